import { describe, expect, it } from "vitest";
import { formatCutoff, formatDuration, formatFileSize, formatKilohertz, formatTime } from "./format";

describe("formatTime", () => {
  it.each([
    [NaN, "0:00"],
    [Infinity, "0:00"],
    [-Infinity, "0:00"],
    [0, "0:00"],
    [59.9, "0:59"],
    [60, "1:00"],
    [605.5, "10:05"],
    [3600, "60:00"],
  ])("%s s gives %s", (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });
});

describe("formatDuration", () => {
  it.each([
    [null, "-"],
    [0, "0:00"],
    [59, "0:59"],
    [3725, "62:05"],
  ])("%s s gives %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1152, "1.13 KB"],
    [1536, "1.5 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1 MB"],
    [5_366_336, "5.12 MB"],
    [1_073_741_824, "1 GB"],
    [1024 ** 4, "1024 GB"],
  ])("%s bytes give %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe("formatKilohertz", () => {
  it.each([
    [44100, "44.1"],
    [48000, "48"],
    [22050, "22.05"],
    [11025, "11.025"],
    [null, "0"],
  ])("%s Hz gives %s", (hz, text) => {
    expect(formatKilohertz(hz)).toBe(text);
  });
});

describe("formatCutoff", () => {
  it.each([
    [800, "800Hz"],
    [999, "999Hz"],
    [1000, "1.0k"],
    [12500, "12.5k"],
    [20000, "20.0k"],
  ])("%s Hz gives %s", (hz, text) => {
    expect(formatCutoff(hz)).toBe(text);
  });
});
