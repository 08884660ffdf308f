import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Button, type ButtonProps } from "./button";
import { Card } from "./card";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "./dialog";
import { Input } from "./input";
import { DropdownMenuContent, DropdownMenuItem } from "./dropdown-menu";
import { Label } from "./label";
import { Slider } from "./slider";

const BASE =
  "inline-flex items-center justify-center rounded-md text-sm font-medium transition-colors focus-visible:outline-none focus-visible:ring-1 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50";
// The base without the two classes that the sizes sm and lg and the size xs override.
const BASE_NO_ROUNDING = BASE.replace("rounded-md ", "");
const BASE_NO_TEXT = BASE.replace("text-sm ", "");

describe("UI kit", () => {
  afterEach(cleanup);

  it.each<[string, ButtonProps, string]>([
    ["defaults", {}, `${BASE} bg-primary text-primary-foreground hover:bg-primary/90 shadow h-9 px-4 py-2`],
    ["destructive", { variant: "destructive" }, `${BASE} bg-destructive text-destructive-foreground hover:bg-destructive/90 h-9 px-4 py-2`],
    ["outline", { variant: "outline" }, `${BASE} border border-input bg-transparent hover:bg-accent hover:text-accent-foreground h-9 px-4 py-2`],
    ["secondary", { variant: "secondary" }, `${BASE} bg-secondary text-secondary-foreground hover:bg-secondary/80 h-9 px-4 py-2`],
    ["ghost: no background until hovered", { variant: "ghost" }, `${BASE} hover:bg-accent hover:text-accent-foreground h-9 px-4 py-2`],
    ["link", { variant: "link" }, `${BASE} text-primary underline-offset-4 hover:underline h-9 px-4 py-2`],
    ["an unknown variant adds nothing", { variant: "shiny" as ButtonProps["variant"] }, `${BASE} h-9 px-4 py-2`],
    ["sm", { variant: "ghost", size: "sm" }, `${BASE_NO_ROUNDING.replace("text-sm ", "")} hover:bg-accent hover:text-accent-foreground h-8 rounded-md px-3 text-xs`],
    ["lg", { variant: "ghost", size: "lg" }, `${BASE_NO_ROUNDING} hover:bg-accent hover:text-accent-foreground h-10 rounded-md px-8`],
    ["icon", { variant: "ghost", size: "icon" }, `${BASE} hover:bg-accent hover:text-accent-foreground h-9 w-9`],
    ["xs: its text size replaces the base's", { variant: "ghost", size: "xs" }, `${BASE_NO_TEXT} hover:bg-accent hover:text-accent-foreground h-7 px-2 text-[10px]`],
    ["an unknown size adds nothing", { variant: "ghost", size: "huge" as ButtonProps["size"] }, `${BASE} hover:bg-accent hover:text-accent-foreground`],
    [
      "the caller's classes win",
      { variant: "ghost", size: "xs", className: "h-6 w-6 p-0" },
      `${BASE_NO_TEXT} hover:bg-accent hover:text-accent-foreground text-[10px] h-6 w-6 p-0`,
    ],
  ])("Button, %s", (_name, props, classes) => {
    render(<Button {...props}>x</Button>);
    expect(screen.getByRole("button").className).toBe(classes);
  });

  it("the plain components keep their classes, pass other props on and put the caller's last", () => {
    render(
      <>
        <Input data-testid="input" className="h-8" />
        <Label htmlFor="input">name</Label>
        <Card data-testid="card" className="shadow-none" />
      </>,
    );
    const input = screen.getByTestId("input");
    expect(input.hasAttribute("type")).toBe(false);
    expect(input.className.endsWith("disabled:opacity-50 h-8")).toBe(true);
    expect(input.className).not.toContain("h-9");
    expect(screen.getByText("name").className).toBe(
      "text-sm font-medium leading-none peer-disabled:cursor-not-allowed peer-disabled:opacity-70",
    );
    expect(screen.getByTestId("card").className).toBe("rounded-xl border bg-card text-card-foreground shadow-none");
  });

  it("a dialog's content ends with the close button, named Close", () => {
    render(
      <Dialog open>
        <DialogContent aria-describedby={undefined}>
          <DialogHeader>
            <DialogTitle>title</DialogTitle>
          </DialogHeader>
          <DialogFooter>footer</DialogFooter>
        </DialogContent>
      </Dialog>,
    );
    const dialog = screen.getByRole("dialog", { name: "title" });
    const last = dialog.lastElementChild as HTMLElement;
    expect(last).toBe(screen.getByRole("button", { name: "Close" }));
    expect(last.querySelector(".lucide-x")).not.toBeNull();
    expect(screen.getByText("footer").className).toBe("flex flex-col-reverse sm:flex-row sm:justify-end sm:space-x-2");
  });

  it("names every component for the developer tools, the wrapped primitives by their own names", () => {
    const named = { Button, Input, Label, Card, DialogContent, DialogTitle, DialogHeader, DialogFooter, Slider, DropdownMenuContent, DropdownMenuItem };
    for (const [name, component] of Object.entries(named)) {
      expect((component as { displayName?: string }).displayName, name).toBe(name);
    }
  });
});
