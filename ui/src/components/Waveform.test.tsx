import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import Waveform from "./Waveform";

/** Decodes that finish when the test says so: one per context, in the order they began. */
function decoders() {
  const started: { data: string; finish: (level: number) => void; fail: () => void; closed: () => boolean }[] = [];
  class FakeContext {
    closed = false;
    decodeAudioData(bytes: ArrayBuffer) {
      const data = String.fromCharCode(...new Uint8Array(bytes));
      return new Promise((resolve, reject) => {
        started.push({
          data,
          // Every sample at `level`: each of the 1000 peaks is `level`.
          finish: (level) => resolve({ getChannelData: () => new Float32Array(1000).fill(level) }),
          fail: () => reject(new DOMException("Unable to decode audio data", "EncodingError")),
          closed: () => this.closed,
        });
      });
    }
    close() {
      this.closed = true;
      return Promise.resolve();
    }
  }
  Object.defineProperty(window, "AudioContext", { value: FakeContext, configurable: true, writable: true });
  return started;
}

/** The canvas's fills since the last clear: what is on screen. */
function canvas() {
  let fills: { style: string; h: number }[] = [];
  const ctx = {
    fillStyle: "",
    font: "",
    clearRect: () => (fills = []),
    fillRect: (_x: number, _y: number, _w: number, h: number) => fills.push({ style: ctx.fillStyle, h }),
    fillText: () => {},
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(ctx as unknown as CanvasRenderingContext2D);
  return { bars: () => fills.slice(0, 1000) };
}

const b64 = (text: string) => btoa(text);
const props = { currentTime: 0, duration: 100, onSeek: () => {}, aPoint: null, bPoint: null, opacity: 0.5, theme: "zinc" };

describe("Waveform", () => {
  let primary = "240 5.9% 10%";
  beforeEach(() => {
    const real = window.getComputedStyle;
    vi.spyOn(window, "getComputedStyle").mockImplementation((element) => {
      const style = real(element);
      return { getPropertyValue: (name: string) => (name === "--primary" ? primary : style.getPropertyValue(name)) } as CSSStyleDeclaration;
    });
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    primary = "240 5.9% 10%";
    delete (window as { AudioContext?: unknown }).AudioContext;
  });

  it("drops a decode that ends after a newer file's", async () => {
    const started = decoders();
    const screen = canvas();
    const { rerender } = render(<Waveform {...props} b64Data={b64("old")} />);
    rerender(<Waveform {...props} b64Data={b64("new")} />);
    expect(started.map((d) => d.data)).toEqual(["old", "new"]);
    await act(async () => started[1].finish(1));
    expect(screen.bars()[0].h).toBeCloseTo(51);
    await act(async () => started[0].finish(0.5));
    expect(screen.bars()[0].h).toBeCloseTo(51);
    // Both contexts are closed all the same.
    expect(started.every((d) => d.closed())).toBe(true);
  });

  it.each([
    ["data the decoder rejects", (started: ReturnType<typeof decoders>) => started[1].fail(), b64("bad")],
    ["text that is not Base64", () => {}, "not base64!"],
  ])("keeps the old bars for %s and says so on the console", async (_name, failSecond, data) => {
    const started = decoders();
    const screen = canvas();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { rerender } = render(<Waveform {...props} currentTime={50} b64Data={b64("good")} />);
    await act(async () => started[0].finish(0.5));
    const shown = screen.bars();
    expect(shown).toHaveLength(1000);
    rerender(<Waveform {...props} currentTime={50} b64Data={data} />);
    await act(async () => failSecond(started));
    expect(error).toHaveBeenCalledWith("Waveform generation failed:", expect.anything());
    // Still drawn, and still redrawn as playback moves.
    rerender(<Waveform {...props} currentTime={60} b64Data={data} />);
    expect(screen.bars().map((b) => b.h)).toEqual(shown.map((b) => b.h));
    expect(screen.bars().filter((b) => b.style === "hsl(240,5.9%,10%)")).toHaveLength(600);
    if (started[1]) expect(started[1].closed()).toBe(true);
  });

  it("repaints the played bars in a new accent while paused", async () => {
    const started = decoders();
    const screen = canvas();
    const { rerender } = render(<Waveform {...props} currentTime={30} b64Data={b64("x")} />);
    await act(async () => started[0].finish(0.5));
    expect(screen.bars()[0].style).toBe("hsl(240,5.9%,10%)");
    primary = "346.8 77.2% 49.8%";
    rerender(<Waveform {...props} currentTime={30} theme="rose" b64Data={b64("x")} />);
    const played = screen.bars().slice(0, 300);
    expect(new Set(played.map((b) => b.style))).toEqual(new Set(["hsl(346.8,77.2%,49.8%)"]));
  });

  it.each([
    [0, 0],
    [250, 25],
    [500, 50],
    [1000, 100],
  ])("a click %s px into a 1000-px box seeks to %s s of 100", (x, seconds) => {
    decoders();
    canvas();
    const onSeek = vi.fn();
    const { container } = render(<Waveform {...props} onSeek={onSeek} b64Data={null} />);
    const element = container.querySelector("canvas")!;
    vi.spyOn(element, "getBoundingClientRect").mockReturnValue({ left: 40, width: 1000 } as DOMRect);
    fireEvent.click(element, { clientX: 40 + x });
    expect(onSeek).toHaveBeenCalledWith(seconds);
  });
});
