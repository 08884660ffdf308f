import { describe, expect, it } from "vitest";
import { spawnParticles, spectrumFrame, themeColour } from "./visualizer";

describe("spectrumFrame", () => {
  it("is the base circle alone in silence", () => {
    const frame = spectrumFrame(new Uint8Array(128), 1200, 1200);
    expect(frame.radius).toBe(240);
    expect(frame.bars).toHaveLength(128);
    expect(frame.outline).toHaveLength(128);
    expect(frame.mean).toBe(0);
    for (const p of frame.outline) expect(Math.hypot(p.x - 600, p.y - 600)).toBeCloseTo(240, 6);
    for (const b of frame.bars) expect(Math.hypot(b.endX - b.startX, b.endY - b.startY)).toBeCloseTo(0, 6);
  });

  it("draws the lower half of the bins, right over the top to the left and back through the bottom", () => {
    const data = new Uint8Array(128);
    data[0] = 255;
    data[100] = 255; // above the drawn half: ignored
    const frame = spectrumFrame(data, 1200, 1200);
    const reach = 1200 / 1.8 - 240;
    // Bin 0 at the right of the circle, at full length, in both halves.
    expect(frame.bars[0].endX).toBeCloseTo(600 + 240 + reach, 6);
    expect(frame.bars[127].endX).toBeCloseTo(600 + 240 + reach, 6);
    // Bin 63 at the left; the upper half passes over the top (y smaller than the centre).
    expect(frame.bars[63].startX).toBeCloseTo(360, 6);
    expect(frame.bars[32].startY).toBeLessThan(600);
    expect(frame.bars[95].startY).toBeGreaterThan(600);
    expect(frame.outline[0].x).toBeCloseTo(600 + 240 + 60, 6);
    expect(frame.mean).toBeCloseTo((2 * 255) / 128, 6);
  });
});

describe("spawnParticles", () => {
  const loud = (mean: number) => ({ ...spectrumFrame(new Uint8Array(128).fill(mean), 1200, 1200) });

  it("adds mean/10 particles in about half of the loud frames", () => {
    expect(spawnParticles(loud(95), () => 0.75)).toHaveLength(9);
    expect(spawnParticles(loud(95), () => 0.25)).toHaveLength(0);
    expect(spawnParticles(loud(20), () => 0.75)).toHaveLength(0);
  });

  it("starts particles on the base circle, flying outwards", () => {
    const [p] = spawnParticles(loud(50), () => 0.75);
    expect(Math.hypot(p.x - 600, p.y - 600)).toBeCloseTo(240, 6);
    expect(p.life).toBe(0);
    expect(p.vx * (p.x - 600) + p.vy * (p.y - 600)).toBeGreaterThan(0);
  });
});

it("themeColour falls back to blue", () => {
  expect(themeColour("", 0.5)).toBe("rgba(59, 130, 246, 0.5)");
  expect(themeColour("346,77%,49.8%", 0.8)).toBe("hsla(346,77%,49.8%, 0.8)");
});
