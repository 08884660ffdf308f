import { describe, expect, it } from "vitest";
import { qualityLevel } from "./quality";

describe("qualityLevel", () => {
  it.each([
    [null, null],
    [undefined, null],
    [0, null],
    [1, "low"],
    [191, "low"],
    [192, "medium"],
    [319, "medium"],
    [320, "high"],
    [999, "high"],
  ])("%s kbit/s gives %s", (bitrate, level) => {
    expect(qualityLevel(bitrate)).toBe(level);
  });
});
