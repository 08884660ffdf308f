import { describe, expect, it } from "vitest";
import { cssUrl } from "./cssUrl";

// Parses a declaration the way the page's style attribute would be read back.
function backgroundOf(value: string): { image: string; color: string } {
  const el = document.createElement("div");
  el.setAttribute("style", `background-image: ${value}`);
  return { image: el.style.backgroundImage, color: el.style.backgroundColor };
}

describe("cssUrl", () => {
  it("quotes a plain data URL", () => {
    expect(cssUrl("data:image/png;base64,AAAA")).toBe('url("data:image/png;base64,AAAA")');
  });

  it.each([
    ["quote", 'image/png");background-color:red;x:("'],
    ["parenthesis", "image/png);background-color:red;x:("],
    ["backslash", "image/png\\\");background-color:red;x:("],
    ["line feed", "image/png\n;background-color:red"],
  ])("keeps a MIME type holding a %s inside the value", (_kind, mime) => {
    const value = cssUrl(`data:${mime};base64,AAAA`);
    const parsed = backgroundOf(value);
    expect(parsed.color).toBe("");
    expect(value.startsWith('url("')).toBe(true);
    expect(value.endsWith('")')).toBe(true);
    // Inside the quotes no unescaped quote or line break is left.
    const body = value.slice(5, -2);
    expect(body.replace(/\\./g, "")).not.toMatch(/["\n\r\f]/);
  });
});
