import { Search } from "lucide-react";
import { useState } from "react";
import AlbumArtTile from "@/components/AlbumArtTile";
import { CoverQueue } from "@/lib/coverQueue";
import type { Mp3Metadata } from "@/lib/types";

interface AlbumArtGridProps {
  files: Mp3Metadata[];
  selectedPath: string | null;
  onSelect: (file: Mp3Metadata) => void;
  onDoubleClick: (file: Mp3Metadata) => void;
}

export default function AlbumArtGrid({ files, selectedPath, onSelect, onDoubleClick }: AlbumArtGridProps) {
  // Every tile asks for its cover through the grid's queue (lib/coverQueue).
  const [covers] = useState(() => new CoverQueue());
  return (
    <div
      data-testid="album-art-grid"
      className="grid h-full content-start overflow-y-auto gap-6 p-2 pb-10 grid-cols-2 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5 2xl:grid-cols-6"
    >
      {files.map((file) => (
        <AlbumArtTile
          key={file.path}
          file={file}
          isSelected={file.path === selectedPath}
          onSelect={onSelect}
          onDoubleClick={onDoubleClick}
          covers={covers}
        />
      ))}
      {files.length === 0 ? (
        <div className="col-span-full h-[400px] flex flex-col items-center justify-center gap-2 text-muted-foreground">
          <div className="rounded-full bg-muted/30 p-4">
            <Search className="h-8 w-8 opacity-20" />
          </div>
          <p className="text-xs font-medium">該当するファイルが見つかりません</p>
          <p className="text-[10px] opacity-60">検索ワードを変えるか、表示条件を確認してください。</p>
        </div>
      ) : null}
    </div>
  );
}
