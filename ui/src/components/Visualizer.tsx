import { useEffect, useRef } from "react";
import { drawSpectrumFrame, type Particle } from "@/lib/visualizer";
import { primaryColourParts } from "@/lib/waveform";

interface VisualizerProps {
  analyserNode: AnalyserNode | null;
  /** a change restarts the drawing loop */
  theme: string;
}

export default function Visualizer({ analyserNode, theme }: VisualizerProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    if (!analyserNode) return;
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    const particles: Particle[] = [];
    const data = new Uint8Array(analyserNode.frequencyBinCount);
    let frame = 0;
    const draw = () => {
      frame = requestAnimationFrame(draw);
      analyserNode.getByteFrequencyData(data);
      drawSpectrumFrame(ctx, canvas.width, canvas.height, data, particles, primaryColourParts(getComputedStyle(document.body)));
    };
    draw();
    return () => cancelAnimationFrame(frame);
  }, [analyserNode, theme]);

  return (
    <div className="h-full w-full flex items-center justify-center">
      <canvas
        ref={canvasRef}
        width={1200}
        height={1200}
        data-testid="visualizer"
        className="max-w-full max-h-full object-contain drop-shadow-2xl"
      />
    </div>
  );
}
