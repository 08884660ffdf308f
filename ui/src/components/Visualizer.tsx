interface VisualizerProps {
  analyserNode: AnalyserNode | null;
  theme: string;
}

/** The spectrum view; the drawing loop comes with the audio graph. */
export default function Visualizer(props: VisualizerProps) {
  void props;
  return (
    <div className="h-full w-full flex items-center justify-center">
      <canvas width={1200} height={1200} className="max-w-full max-h-full object-contain drop-shadow-2xl" />
    </div>
  );
}
