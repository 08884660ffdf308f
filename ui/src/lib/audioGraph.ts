/** The page's one Web Audio chain: source, analyser, low-pass, high-pass, speakers. */
export interface AudioGraph {
  context: AudioContext;
  source: MediaElementAudioSourceNode;
  analyser: AnalyserNode;
  lowpass: BiquadFilterNode;
  highpass: BiquadFilterNode;
}

/** Cut-offs that leave the sound as it is (the filters stay in the chain). */
export const BYPASS_LOWPASS_HZ = 20000;
export const BYPASS_HIGHPASS_HZ = 20;
/** Time constant of every cut-off change, seconds. */
export const CUTOFF_SMOOTHING_S = 0.05;

type AudioContextConstructor = new () => AudioContext;

/** The standard constructor, or the older prefixed one; null where neither exists. */
export function audioContextConstructor(): AudioContextConstructor | null {
  const w = window as unknown as { AudioContext?: AudioContextConstructor; webkitAudioContext?: AudioContextConstructor };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

/** Builds the chain for the element; from then on the element is heard only through it. */
export function buildAudioGraph(element: HTMLMediaElement, Context: AudioContextConstructor): AudioGraph {
  const context = new Context();
  const analyser = context.createAnalyser();
  analyser.fftSize = 256;
  const lowpass = context.createBiquadFilter();
  lowpass.type = "lowpass";
  lowpass.frequency.value = BYPASS_LOWPASS_HZ;
  const highpass = context.createBiquadFilter();
  highpass.type = "highpass";
  highpass.frequency.value = BYPASS_HIGHPASS_HZ;
  const source = context.createMediaElementSource(element);
  source.connect(analyser);
  analyser.connect(lowpass);
  lowpass.connect(highpass);
  highpass.connect(context.destination);
  return { context, source, analyser, lowpass, highpass };
}

/** Lets both filters approach their cut-offs: the sliders' while active, wide open otherwise. */
export function applyFilterCutoffs(
  graph: Pick<AudioGraph, "context" | "lowpass" | "highpass">,
  active: boolean,
  lowpassHz: number,
  highpassHz: number,
): void {
  const now = graph.context.currentTime;
  graph.lowpass.frequency.setTargetAtTime(active ? lowpassHz : BYPASS_LOWPASS_HZ, now, CUTOFF_SMOOTHING_S);
  graph.highpass.frequency.setTargetAtTime(active ? highpassHz : BYPASS_HIGHPASS_HZ, now, CUTOFF_SMOOTHING_S);
}
