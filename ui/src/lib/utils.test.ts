import { describe, expect, it } from "vitest";
import { joinClassNames } from "./utils";

describe("joinClassNames", () => {
  it("skips false values", () => {
    expect(joinClassNames("a", false, undefined, "", null, "b")).toBe("a b");
  });

  it("lets later Tailwind classes win, shorthands removing longhands", () => {
    expect(joinClassNames("h-9 px-4 py-2", "h-6 w-6 p-0")).toBe("h-6 w-6 p-0");
    expect(joinClassNames("text-sm font-medium", "text-[10px]")).toBe("font-medium text-[10px]");
  });
});
