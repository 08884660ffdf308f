import { describe, expect, it } from "vitest";
import { lastPathComponent } from "./path";

describe("lastPathComponent", () => {
  it.each([
    ["/music/c.mp3", "c.mp3"],
    ["C:\\music\\c.mp3", "c.mp3"],
    ["C:\\music/deep\\c.mp3", "c.mp3"],
    ["/music\\c.mp3", "c.mp3"],
    ["c.mp3", "c.mp3"],
  ])("%s gives %s", (path, name) => {
    expect(lastPathComponent(path)).toBe(name);
  });
});
