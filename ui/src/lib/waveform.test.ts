import { describe, expect, it } from "vitest";
import { computePeaks, drawWaveform, primaryColourParts, waveformColours } from "./waveform";

describe("computePeaks", () => {
  it("takes the loudest absolute sample of each whole stretch", () => {
    const samples = new Float32Array([0.1, -0.5, 0.2, 0.3, -0.1, 0.05, 0.9]);
    // 7 samples in 3 stretches of 2; the seventh is not looked at.
    expect(computePeaks(samples, 3).map((v) => Number(v.toFixed(2)))).toEqual([0.5, 0.3, 0.1]);
  });

  it("gives zeros for fewer samples than stretches", () => {
    expect(computePeaks(new Float32Array(999).fill(1))).toEqual(new Array(1000).fill(0));
  });
});

describe("theme colours", () => {
  const style = (value: string) => ({ getPropertyValue: (name: string) => (name === "--primary" ? value : "") });

  it("joins the HSL triple with commas", () => {
    expect(primaryColourParts(style(" 221.2 83.2% 53.3% "))).toBe("221.2,83.2%,53.3%");
    expect(waveformColours("221.2,83.2%,53.3%", 0.5)).toEqual({
      played: "hsl(221.2,83.2%,53.3%)",
      repeat: "hsla(221.2,83.2%,53.3%, 0.5)",
      unplayed: "rgba(128, 128, 128, 0.15)",
    });
  });

  it("falls back to blue without a theme colour", () => {
    expect(primaryColourParts(style(""))).toBe("");
    expect(waveformColours("", 1)).toEqual({
      played: "#3b82f6",
      repeat: "rgba(59, 130, 246, 1)",
      unplayed: "rgba(128, 128, 128, 0.3)",
    });
  });
});

/** A canvas context that records the fills: colour, rectangle and texts. */
function recordingContext() {
  const fills: { style: string; x: number; y: number; w: number; h: number }[] = [];
  const texts: { text: string; x: number; y: number; style: string }[] = [];
  const ctx = {
    fillStyle: "",
    font: "",
    clearRect: () => {},
    fillRect(x: number, y: number, w: number, h: number) {
      fills.push({ style: ctx.fillStyle, x, y, w, h });
    },
    fillText(text: string, x: number, y: number) {
      texts.push({ text, x, y, style: ctx.fillStyle });
    },
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, fills, texts };
}

describe("drawWaveform", () => {
  const colours = { played: "P", repeat: "R", unplayed: "U" };

  it("colours played bars, then the A-B stretch, and marks A and B", () => {
    const { ctx, fills, texts } = recordingContext();
    const peaks = new Array(1000).fill(0.5);
    drawWaveform(ctx, 1000, 60, { peaks, currentTime: 15, duration: 100, aPoint: 10, bPoint: 20, colours });
    const bars = fills.slice(0, 1000).map((f) => f.style);
    expect(bars.slice(0, 150).every((s) => s === "P")).toBe(true);
    expect(bars.slice(150, 201).every((s) => s === "R")).toBe(true);
    expect(bars.slice(201).every((s) => s === "U")).toBe(true);
    expect(fills[0]).toEqual({ style: "P", x: 0, y: (60 - 25.5) / 2, w: 1, h: 25.5 });
    expect(fills.slice(1000)).toEqual([
      { style: "#ef4444", x: 99, y: 0, w: 2, h: 60 },
      { style: "#ef4444", x: 199, y: 0, w: 2, h: 60 },
    ]);
    expect(texts).toEqual([
      { text: "A", x: 104, y: 10, style: "#ef4444" },
      { text: "B", x: 204, y: 10, style: "#ef4444" },
    ]);
  });

  it.each([NaN, Infinity, 0])("with the duration %s: every bar unplayed, no marker", (duration) => {
    const { ctx, fills, texts } = recordingContext();
    drawWaveform(ctx, 1000, 60, { peaks: new Array(1000).fill(0), currentTime: 5, duration, aPoint: 3, bPoint: 4, colours });
    expect(fills).toHaveLength(1000);
    // Silence is drawn at the minimum height.
    expect(fills.every((f) => f.h === 2 && f.style === "U")).toBe(true);
    expect(texts).toEqual([]);
  });

  it("with only B set, no bar takes the A-B colour", () => {
    const { ctx, fills, texts } = recordingContext();
    drawWaveform(ctx, 1000, 60, { peaks: new Array(1000).fill(0.1), currentTime: 0, duration: 100, aPoint: null, bPoint: 50, colours });
    expect(fills.slice(0, 1000).some((f) => f.style === "R")).toBe(false);
    expect(texts.map((t) => t.text)).toEqual(["B"]);
  });
});
