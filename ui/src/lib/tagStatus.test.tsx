import { CircleCheck, Coffee, Flame } from "lucide-react";
import { describe, expect, it } from "vitest";
import { getTagStatus, tagScore } from "./tagStatus";
import { record } from "./testRecords";

const full = { title: "t", artist: "a", album: "b", year: 2001, bitrate: 320 };

describe("tagScore", () => {
  it.each([
    ["nothing", {}, 0],
    ["year only", { year: 1999 }, 10],
    ["a negative year counts", { year: -44 }, 10],
    ["a year of 0 does not count", { year: 0 }, 0],
    ["an empty title does not count", { title: "" }, 0],
    ["album only", { album: "x" }, 15],
    ["four tags at 256 kbit/s", { ...full, bitrate: 256 }, 75],
    ["title and artist at 320", { title: "t", artist: "a", bitrate: 320 }, 75],
    ["319 kbit/s misses the bitrate points", { ...full, bitrate: 319 }, 75],
    ["everything", full, 100],
  ])("%s", (_name, fields, score) => {
    expect(tagScore(record({ filename: "f", ...fields }))).toBe(score);
  });
});

describe("getTagStatus", () => {
  it("gives no rating without a record", () => {
    expect(getTagStatus(null)).toBeNull();
  });

  it.each([
    [full, "Perfectly Brumoed", "text-amber-500", Flame],
    [{ ...full, bitrate: 128 }, "Well Done", "text-amber-600/80", Coffee],
    [{ title: "t", artist: "a" }, "Medium", "text-muted-foreground", CircleCheck],
    [{ title: "t", album: "b", year: 1 }, "Medium", "text-muted-foreground", CircleCheck],
    [{ title: "t", album: "b" }, "Lightly Brumoed", "text-muted-foreground/40", null],
    [{}, "Lightly Brumoed", "text-muted-foreground/40", null],
  ])("%o is %s", (fields, label, color, icon) => {
    const status = getTagStatus(record({ filename: "f", ...fields }))!;
    expect(status.label).toBe(label);
    expect(status.color).toBe(color);
    if (icon === null) expect(status.icon).toBeNull();
    else {
      expect(status.icon!.type).toBe(icon);
      expect((status.icon!.props as { className: string }).className).toBe("h-3 w-3");
    }
  });
});
