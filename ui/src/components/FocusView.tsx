import { Flame } from "lucide-react";
import CoverImage from "@/components/CoverImage";
import type { Mp3Metadata } from "@/lib/types";

interface FocusViewProps {
  file: Mp3Metadata | null;
  artwork: string | null;
}

const placeholder = <Flame className="w-24 h-24 opacity-10" />;

export default function FocusView({ file, artwork }: FocusViewProps) {
  return (
    <div className="h-full flex flex-col items-center justify-center gap-10 px-4 max-w-full animate-in fade-in zoom-in duration-500">
      <div className="aspect-square w-full max-w-[420px] shrink-0 rounded-2xl overflow-hidden shadow-[0_20px_50px_rgba(0,0,0,0.3)] bg-muted ring-1 ring-primary/10 flex items-center justify-center">
        <CoverImage src={artwork} alt="" className="w-full h-full object-cover" fallback={placeholder} />
      </div>
      <div className="w-full text-center space-y-3">
        <h2 className="text-xl font-bold tracking-tight truncate px-2">
          {file ? file.title || file.filename : "No Selection"}
        </h2>
        <p className="text-[10px] uppercase tracking-[0.5em] text-muted-foreground/60 truncate">
          {file?.artist || "Unknown Artist"}
        </p>
      </div>
    </div>
  );
}
