// The page's audio graph and its playback as the browser specs see them. Init scripts record
// the nodes the page creates (the page itself keeps them private), so a spec can read the
// analyser and the filters' frequencies of the real graph, and every position the element
// reported, so a spec can check the A-B repeat at each update instead of sampling it.
import { expect, type Page } from "@playwright/test";

interface Watched {
  contexts: AudioContext[];
  analysers: AnalyserNode[];
  filters: BiquadFilterNode[];
  connections: [string, string][];
}

declare global {
  interface Window {
    __audioWatch?: Watched;
    __playbackLog?: PlaybackEntry[];
  }
}

/** Installs the recorder and reloads the page, so that the graph is built under it. */
export async function watchAudioGraph(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const watched: Watched = { contexts: [], analysers: [], filters: [], connections: [] };
    window.__audioWatch = watched;
    const proto = AudioContext.prototype as unknown as Record<string, (...args: unknown[]) => AudioNode>;
    const createAnalyser = proto.createAnalyser;
    proto.createAnalyser = function (this: AudioContext) {
      const node = createAnalyser.call(this) as AnalyserNode;
      watched.contexts.push(this);
      watched.analysers.push(node);
      return node;
    };
    const createBiquadFilter = proto.createBiquadFilter;
    proto.createBiquadFilter = function (this: AudioContext) {
      const node = createBiquadFilter.call(this) as BiquadFilterNode;
      watched.filters.push(node);
      return node;
    };
    const name = (node: unknown) =>
      node instanceof AnalyserNode
        ? "analyser"
        : node instanceof BiquadFilterNode
          ? node.type
          : node instanceof MediaElementAudioSourceNode
            ? "source"
            : node instanceof AudioDestinationNode
              ? "destination"
              : String(node);
    const connect = AudioNode.prototype.connect as (this: AudioNode, ...args: unknown[]) => unknown;
    (AudioNode.prototype as unknown as { connect: typeof connect }).connect = function (this: AudioNode, ...args) {
      watched.connections.push([name(this), name(args[0])]);
      return connect.apply(this, args);
    };
  });
  await page.reload();
}

/** The loudest bin the page's analyser reads now (0 while nothing reaches it). */
export function analyserPeak(page: Page): Promise<number> {
  return page.evaluate(() => {
    const analyser = window.__audioWatch!.analysers[0];
    const bins = new Uint8Array(analyser.frequencyBinCount);
    analyser.getByteFrequencyData(bins);
    return Math.max(...bins);
  });
}

/** The state of the page's one audio context ("suspended", "running"). */
export function graphState(page: Page): Promise<string> {
  return page.evaluate(() => window.__audioWatch!.contexts[0].state);
}

/** The current frequencies of the page's low-pass and high-pass filters. */
export function filterFrequencies(page: Page): Promise<{ lowpass: number; highpass: number }> {
  return page.evaluate(() => {
    const byType = (t: BiquadFilterType) => window.__audioWatch!.filters.find((f) => f.type === t)!;
    return { lowpass: byType("lowpass").frequency.value, highpass: byType("highpass").frequency.value };
  });
}

/** The element's playback position. */
export function audioTime(page: Page): Promise<number> {
  return page.evaluate(() => document.querySelector("audio")!.currentTime);
}

// ---- what playback reported ------------------------------------------------------------------

/**
 * One entry of the playback log: a time update with the position it reported, the file's
 * end, or a press on a button (by its text).
 */
export type PlaybackEntry = { kind: "time"; t: number } | { kind: "ended" } | { kind: "press"; label: string };

/**
 * Installs a recorder of the element's time updates, its ends and the presses on buttons, in
 * the order the page sees them, and reloads the page under it. It listens on the document in
 * the capture phase, before the page's own handlers: a time update is logged with the position
 * it reported, before an A-B jump acts on it, and a press before the page handles it.
 */
export async function recordPlayback(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const log: PlaybackEntry[] = [];
    window.__playbackLog = log;
    const position = (event: Event) => (event.target as HTMLMediaElement).currentTime;
    document.addEventListener("timeupdate", (event) => log.push({ kind: "time", t: position(event) }), true);
    document.addEventListener("ended", () => log.push({ kind: "ended" }), true);
    document.addEventListener(
      "click",
      (event) => {
        const button = (event.target as Element).closest?.("button");
        if (button) log.push({ kind: "press", label: button.textContent ?? "" });
      },
      true,
    );
  });
  await page.reload();
}

/** The playback log so far. */
export function playbackLog(page: Page): Promise<PlaybackEntry[]> {
  return page.evaluate(() => window.__playbackLog!);
}

/** The positions reported from entry `from` of the log on. */
export function reportedTimes(log: PlaybackEntry[], from = 0): number[] {
  return log.slice(from).flatMap((entry) => (entry.kind === "time" ? [entry.t] : []));
}

function lastPress(log: PlaybackEntry[], label: string): number {
  const index = log.findLastIndex((entry) => entry.kind === "press" && entry.label === label);
  if (index < 0) throw new Error(`no press on "${label}" in the playback log`);
  return index;
}

/**
 * What App may have taken as its position at the last press on `label`: the position last
 * reported before it, or the one before that when the page had not drawn the last report yet.
 */
export function positionsAtPress(log: PlaybackEntry[], label: string): number[] {
  return reportedTimes(log.slice(0, lastPress(log, label))).slice(-2).reverse();
}

/** The times playback went back since the last press on B. */
export function jumpsSinceB(log: PlaybackEntry[]): number {
  const times = reportedTimes(log, lastPress(log, "B"));
  return times.filter((t, i) => i > 0 && t < times[i - 1]).length;
}

/**
 * The A-B repeat as the log shows it from the last press on B on: after every reported time at
 * or past B the next one below B is at A, every other one is followed by one no earlier, and the
 * file never ends.
 * Gives the marks that fit.
 */
export function expectABRepeat(log: PlaybackEntry[]): { a: number; b: number } {
  const since = lastPress(log, "B");
  expect(log.slice(since).filter((entry) => entry.kind === "ended")).toEqual([]);
  const times = reportedTimes(log, since);
  // A report past B makes App jump to A; reports the element had already queued may still
  // come, all past B, so the first one below B after it must be at A. Below B, time only runs on.
  const fits = (a: number, b: number) =>
    times.slice(0, -1).some((t) => t >= b) &&
    times.every((t, i) => {
      if (i + 1 === times.length) return true;
      if (t < b) return times[i + 1] >= t;
      const back = times.slice(i + 1).find((later) => later < b);
      return back === undefined || Math.abs(back - a) < 0.1;
    });
  for (const a of positionsAtPress(log, "A")) {
    for (const b of positionsAtPress(log, "B")) if (fits(a, b)) return { a, b };
  }
  throw new Error(`no A and B fit the reported times: ${JSON.stringify(log)}`);
}
