import { describe, expect, it } from "vitest";
import { metadataRefusal, YEAR_OUT_OF_RANGE } from "./metadataCheck";
import { record } from "./testRecords";

describe("metadataRefusal", () => {
  it.each([
    [null, null],
    [0, null],
    [2020, null],
    [-44, null],
    [2147483647, null],
    [-2147483648, null],
    [2147483648, YEAR_OUT_OF_RANGE],
    [-2147483649, YEAR_OUT_OF_RANGE],
    [99999999999, YEAR_OUT_OF_RANGE],
    // parseInt of a long digit string gives a float the host reads as no integer at all.
    [1e22, YEAR_OUT_OF_RANGE],
    [NaN, YEAR_OUT_OF_RANGE],
  ])("the year %s gives %s", (year, refusal) => {
    expect(metadataRefusal(record({ filename: "a.mp3", year }))).toBe(refusal);
  });
});
