import { describe, expect, it } from "vitest";
import { showFatalErrorScreen } from "./FatalErrorScreen";

describe("showFatalErrorScreen", () => {
  it("replaces the body and shows the stack as plain text", () => {
    document.body.innerHTML = '<div id="other">x</div>';
    const error = new Error("Root element not found");
    error.stack = "Error: Root element not found\n    at <script>alert(1)</script>";
    showFatalErrorScreen(error);
    expect(document.getElementById("other")).toBeNull();
    expect(document.querySelector("h1")!.textContent).toBe("Fatal Error");
    const pre = document.querySelector("pre")!;
    expect(pre.textContent).toBe(error.stack);
    expect(pre.querySelector("script")).toBeNull();
    expect(pre.style.whiteSpace).toBe("pre-wrap");
    expect(document.querySelector("p")!.textContent).toContain("アプリケーションの起動に失敗しました。");
  });

  it.each([
    [{ message: "only a message" }, "only a message"],
    ["a text", "a text"],
    [42, "42"],
  ])("falls back from the stack to the message to the value (%o)", (error, text) => {
    showFatalErrorScreen(error);
    expect(document.querySelector("pre")!.textContent).toBe(text);
  });
});
