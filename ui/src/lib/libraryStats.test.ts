import { describe, expect, it } from "vitest";
import { libraryStats } from "./libraryStats";
import { record } from "./testRecords";

const withSizes = (...sizes: number[]) => sizes.map((size, i) => record({ filename: `${i}`, size }));

describe("libraryStats", () => {
  it.each([
    [[], "0.0 MB"],
    [[5_000_000], "4.8 MB"],
    [[1_073_741_823], "1024.0 MB"],
    [[1_073_741_824], "1.00 GB"],
    [[1_073_741_824, 536_870_912], "1.50 GB"],
  ])("%o bytes give %s", (sizes, text) => {
    expect(libraryStats(withSizes(...sizes))).toEqual({ count: sizes.length, size: text });
  });
});
