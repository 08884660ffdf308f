// The page's audio graph as the browser specs see it. An init script records the nodes the
// page creates (the page itself keeps them private), so a spec can read the analyser and
// the filters' frequencies of the real graph.
import type { Page } from "@playwright/test";

interface Watched {
  contexts: AudioContext[];
  analysers: AnalyserNode[];
  filters: BiquadFilterNode[];
  connections: [string, string][];
}

declare global {
  interface Window {
    __audioWatch?: Watched;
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
