import { describe, expect, it } from "vitest";
import { applyFilterCutoffs, buildAudioGraph, type AudioGraph } from "./audioGraph";

interface FakeParam {
  value: number;
  targets: [number, number, number][];
  setTargetAtTime(target: number, start: number, constant: number): FakeParam;
}

/** A context whose nodes record their settings, their connections and their automation. */
function fakeContext() {
  const connections: [object, object][] = [];
  const node = (extra: object = {}) => {
    const made = {
      connect(target: object) {
        connections.push([made, target]);
        return target;
      },
      ...extra,
    };
    return made;
  };
  const param = (value: number): FakeParam => ({
    value,
    targets: [],
    setTargetAtTime(target, start, constant) {
      this.targets.push([target, start, constant]);
      return this;
    },
  });
  const sources: unknown[] = [];
  class Context {
    currentTime = 3.25;
    destination = node();
    createAnalyser = () => node({ fftSize: 2048 });
    createBiquadFilter = () => node({ type: "lowpass", frequency: param(350), Q: param(1) });
    createMediaElementSource = (element: unknown) => {
      sources.push(element);
      return node();
    };
  }
  return { Context: Context as unknown as new () => AudioContext, connections, sources };
}

const frequency = (filter: BiquadFilterNode) => (filter as unknown as { frequency: FakeParam }).frequency;

describe("the audio graph", () => {
  it("chains the element's source, the analyser, the low-pass, the high-pass and the speakers", () => {
    const { Context, connections, sources } = fakeContext();
    const element = document.createElement("audio");
    const graph = buildAudioGraph(element, Context);
    expect(sources).toEqual([element]);
    expect(connections).toEqual([
      [graph.source, graph.analyser],
      [graph.analyser, graph.lowpass],
      [graph.lowpass, graph.highpass],
      [graph.highpass, graph.context.destination],
    ]);
    expect(graph.analyser.fftSize).toBe(256);
    expect([graph.lowpass.type, frequency(graph.lowpass).value]).toEqual(["lowpass", 20000]);
    expect([graph.highpass.type, frequency(graph.highpass).value]).toEqual(["highpass", 20]);
    // The quality factor keeps its default.
    expect((graph.lowpass as unknown as { Q: FakeParam }).Q.value).toBe(1);
  });

  it.each([
    [true, 800, 120, [800, 120]],
    [false, 800, 120, [20000, 20]],
    [true, 20000, 20, [20000, 20]],
  ])("active %s with %s Hz and %s Hz approaches %o from now, time constant 0.05 s", (active, lp, hp, [lpTarget, hpTarget]) => {
    const { Context } = fakeContext();
    const graph: AudioGraph = buildAudioGraph(document.createElement("audio"), Context);
    applyFilterCutoffs(graph, active, lp, hp);
    expect(frequency(graph.lowpass).targets).toEqual([[lpTarget, 3.25, 0.05]]);
    expect(frequency(graph.highpass).targets).toEqual([[hpTarget, 3.25, 0.05]]);
  });
});
