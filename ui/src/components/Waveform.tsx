import { useEffect, useRef, useState } from "react";
import { audioContextConstructor } from "@/lib/audioGraph";
import { computePeaks, decodeBase64, drawWaveform, primaryColourParts, waveformColours } from "@/lib/waveform";

interface WaveformProps {
  b64Data: string | null;
  currentTime: number;
  duration: number;
  onSeek: (seconds: number) => void;
  aPoint: number | null;
  bPoint: number | null;
  opacity: number;
  /** only to repaint when the accent changes */
  theme: string;
}

export default function Waveform({ b64Data, currentTime, duration, onSeek, aPoint, bPoint, opacity, theme }: WaveformProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [peaks, setPeaks] = useState<number[]>([]);

  // computePeaks: the file decoded once more, in a context of its own. A result for data
  // that is no longer current is dropped, so a slow decode never replaces a newer file's.
  useEffect(() => {
    if (!b64Data) {
      setPeaks([]);
      return;
    }
    let current = true;
    void (async () => {
      let context: AudioContext | null = null;
      try {
        const bytes = decodeBase64(b64Data);
        const Context = audioContextConstructor();
        if (!Context) throw new Error("Web Audio is not available");
        context = new Context();
        const buffer = await context.decodeAudioData(bytes.buffer as ArrayBuffer);
        const next = computePeaks(buffer.getChannelData(0));
        if (current) setPeaks(next);
        await context.close();
      } catch (error) {
        console.error("Waveform generation failed:", error);
        if (context) await context.close().catch(() => {});
      }
    })();
    return () => {
      current = false;
    };
  }, [b64Data]);

  // drawWaveform
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || peaks.length === 0) return;
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    const colours = waveformColours(primaryColourParts(getComputedStyle(document.body)), opacity);
    drawWaveform(ctx, canvas.width, canvas.height, { peaks, currentTime, duration, aPoint, bPoint, colours });
  }, [peaks, currentTime, duration, aPoint, bPoint, opacity, theme]);

  return (
    <canvas
      ref={canvasRef}
      width={1000}
      height={60}
      data-testid="waveform"
      className="w-full h-12 cursor-pointer"
      onClick={(e) => {
        const box = e.currentTarget.getBoundingClientRect();
        onSeek(((e.clientX - box.left) / box.width) * duration);
      }}
    />
  );
}
