/** Number of bars of the waveform: one per thousandth of the file. */
export const WAVEFORM_BUCKETS = 1000;

/**
 * The loudest absolute sample of each of `buckets` equal stretches. Samples past the last
 * whole stretch are not looked at; fewer samples than stretches give all zeros.
 */
export function computePeaks(samples: Float32Array, buckets = WAVEFORM_BUCKETS): number[] {
  const q = Math.floor(samples.length / buckets);
  const peaks = new Array<number>(buckets).fill(0);
  for (let i = 0; i < buckets; i++) {
    let peak = 0;
    const end = i * q + q;
    for (let j = i * q; j < end; j++) {
      const v = Math.abs(samples[j]);
      if (v > peak) peak = v;
    }
    peaks[i] = peak;
  }
  return peaks;
}

/** The bytes of Base64 text, by the platform's own decoder. */
export function decodeBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * The theme's primary colour as the canvases use it: the body's "--primary" HSL triple
 * with its parts joined by commas, or "" when the stylesheet gives none.
 */
export function primaryColourParts(style: Pick<CSSStyleDeclaration, "getPropertyValue">): string {
  return style
    .getPropertyValue("--primary")
    .trim()
    .split(/[\s,]+/)
    .filter(Boolean)
    .join(",");
}

export interface WaveformColours {
  played: string;
  repeat: string;
  unplayed: string;
}

export function waveformColours(parts: string, opacity: number): WaveformColours {
  return {
    played: parts ? `hsl(${parts})` : "#3b82f6",
    repeat: parts ? `hsla(${parts}, ${opacity})` : `rgba(59, 130, 246, ${opacity})`,
    unplayed: `rgba(128, 128, 128, ${opacity * 0.3})`,
  };
}

export interface WaveformState {
  peaks: readonly number[];
  currentTime: number;
  duration: number;
  aPoint: number | null;
  bPoint: number | null;
  colours: WaveformColours;
}

const MARKER = "#ef4444";

/** Draws the bars and the A-B markers onto a W by H surface. */
export function drawWaveform(ctx: CanvasRenderingContext2D, width: number, height: number, s: WaveformState): void {
  const { peaks, currentTime, aPoint, bPoint, colours } = s;
  // A duration the element does not know (0 or NaN while it loads, Infinity for a stream)
  // places nothing: every bar unplayed, no marker.
  const duration = Number.isFinite(s.duration) && s.duration > 0 ? s.duration : NaN;
  const w = width / peaks.length;
  ctx.clearRect(0, 0, width, height);
  for (let i = 0; i < peaks.length; i++) {
    const x = i * w;
    const t = (i / peaks.length) * duration;
    const played = t < currentTime;
    const h = Math.max(2, peaks[i] * height * 0.85);
    const inRepeat = aPoint !== null && bPoint !== null && t >= aPoint && t <= bPoint;
    ctx.fillStyle = played ? colours.played : inRepeat ? colours.repeat : colours.unplayed;
    ctx.fillRect(x, (height - h) / 2, Math.max(1, w - 1), h);
  }
  const marker = (point: number | null, letter: string) => {
    if (point === null) return;
    const x = (point / duration) * width;
    if (!Number.isFinite(x)) return;
    ctx.fillStyle = MARKER;
    ctx.fillRect(x - 1, 0, 2, height);
    ctx.font = "8px sans-serif";
    ctx.fillText(letter, x + 4, 10);
  };
  marker(aPoint, "A");
  marker(bPoint, "B");
}
