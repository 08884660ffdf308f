import type { Mp3Metadata } from "@/lib/types";

interface AlbumArtGridProps {
  files: Mp3Metadata[];
  selectedPath: string | null;
  onSelect: (file: Mp3Metadata) => void;
  onDoubleClick: (file: Mp3Metadata) => void;
}

/** The cover grid; its tiles come with the grid work. */
export default function AlbumArtGrid({ files }: AlbumArtGridProps) {
  return (
    <div className="h-full overflow-y-auto p-2 pb-10 text-xs text-muted-foreground" data-testid="album-art-grid">
      {files.length} 件
    </div>
  );
}
