interface WaveformProps {
  b64Data: string | null;
  currentTime: number;
  duration: number;
  onSeek: (seconds: number) => void;
  aPoint: number | null;
  bPoint: number | null;
  opacity: number;
  theme: string;
}

/** Overview of the loaded file; the drawing comes with the waveform work. */
export default function Waveform({ duration, onSeek }: WaveformProps) {
  return (
    <canvas
      width={1000}
      height={60}
      className="w-full h-12 cursor-pointer"
      onClick={(e) => {
        const box = e.currentTarget.getBoundingClientRect();
        onSeek(((e.clientX - box.left) / box.width) * duration);
      }}
    />
  );
}
