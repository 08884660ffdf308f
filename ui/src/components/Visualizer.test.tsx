import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawSpectrumFrame, type Particle } from "@/lib/visualizer";
import Visualizer from "./Visualizer";

// The drawing itself is the library's (tested there); here only the loop that runs it.
vi.mock("@/lib/visualizer", async (original) => ({
  ...(await original<typeof import("@/lib/visualizer")>()),
  drawSpectrumFrame: vi.fn(),
}));

/** Animation frames that run when the test says so; a cancelled one never runs. */
function frames() {
  const pending = new Map<number, FrameRequestCallback>();
  let next = 0;
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    pending.set(++next, callback);
    return next;
  });
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => pending.delete(id));
  return {
    pending: () => pending.size,
    run: () => {
      const due = [...pending.values()];
      pending.clear();
      for (const callback of due) callback(0);
    },
  };
}

const analyser = () =>
  ({ frequencyBinCount: 128, getByteFrequencyData: vi.fn() }) as unknown as AnalyserNode & {
    getByteFrequencyData: ReturnType<typeof vi.fn>;
  };

const draws = () => vi.mocked(drawSpectrumFrame).mock.calls;
const particlesOf = (call: Parameters<typeof drawSpectrumFrame>) => call[4] as Particle[];

describe("Visualizer", () => {
  beforeEach(() => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue({} as unknown as CanvasRenderingContext2D);
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    vi.mocked(drawSpectrumFrame).mockClear();
  });

  it("draws at once and then once per display frame, reading the analyser each time", () => {
    const f = frames();
    const node = analyser();
    render(<Visualizer analyserNode={node} theme="zinc" />);
    expect(draws()).toHaveLength(1);
    f.run();
    f.run();
    expect(draws()).toHaveLength(3);
    expect(node.getByteFrequencyData).toHaveBeenCalledTimes(3);
    // One particle list for the life of the loop.
    expect(new Set(draws().map(particlesOf)).size).toBe(1);
    expect(f.pending()).toBe(1);
  });

  it("stops when the view is left", () => {
    const f = frames();
    const { unmount } = render(<Visualizer analyserNode={analyser()} theme="zinc" />);
    f.run();
    unmount();
    expect(f.pending()).toBe(0);
    f.run();
    expect(draws()).toHaveLength(2);
  });

  it("restarts on a theme change, without the old loop's frame and with no particles", () => {
    const f = frames();
    const node = analyser();
    const { rerender } = render(<Visualizer analyserNode={node} theme="zinc" />);
    f.run();
    const before = particlesOf(draws()[1]);
    before.push({ x: 1, y: 1, vx: 0, vy: 0, life: 0, maxLife: 100, size: 1 });
    rerender(<Visualizer analyserNode={node} theme="rose" />);
    // The new loop drew its first frame at once; only its own next frame is pending.
    expect(draws()).toHaveLength(3);
    expect(f.pending()).toBe(1);
    const after = particlesOf(draws()[2]);
    expect(after).not.toBe(before);
    expect(after).toEqual([]);
    f.run();
    expect(draws()).toHaveLength(4);
    expect(particlesOf(draws()[3])).toBe(after);
  });

  it("without an analyser draws nothing and asks for no frame", () => {
    const f = frames();
    render(<Visualizer analyserNode={null} theme="zinc" />);
    expect(draws()).toHaveLength(0);
    expect(f.pending()).toBe(0);
  });
});
