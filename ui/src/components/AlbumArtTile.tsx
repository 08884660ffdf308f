import { Music2, Play } from "lucide-react";
import { memo, useEffect, useState } from "react";
import CoverImage from "@/components/CoverImage";
import QualityIcon from "@/components/QualityIcon";
import { getMp3Artwork } from "@/lib/bridge";
import type { Mp3Metadata } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

interface AlbumArtTileProps {
  file: Mp3Metadata;
  isSelected: boolean;
  onSelect: (file: Mp3Metadata) => void;
  onDoubleClick: (file: Mp3Metadata) => void;
}

function AlbumArtTile({ file, isSelected, onSelect, onDoubleClick }: AlbumArtTileProps) {
  const [tileArtwork, setTileArtwork] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  // fetchTileArtwork: an answer for a tile that went away, or for another path, is dropped.
  useEffect(() => {
    let current = true;
    getMp3Artwork(file.path).then(
      (picture) => {
        if (!current) return;
        setTileArtwork(picture);
        setIsLoading(false);
      },
      () => {
        if (current) setIsLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [file.path]);

  const name = file.title || file.filename;
  return (
    <div
      data-path={file.path}
      data-selected={isSelected ? "" : undefined}
      className={joinClassNames(
        "group flex flex-col gap-3 p-3 rounded-xl border-2 cursor-pointer transition-all duration-300",
        isSelected
          ? "bg-primary/5 border-primary shadow-[0_0_15px_hsl(var(--primary)/0.1)]"
          : "border-transparent hover:bg-muted/50 hover:border-muted-foreground/20",
      )}
      onClick={() => onSelect(file)}
      onDoubleClick={() => onDoubleClick(file)}
    >
      <div className="relative aspect-square w-full rounded-lg overflow-hidden bg-muted shadow-sm flex items-center justify-center">
        {isLoading ? (
          <div className="absolute inset-0 bg-muted-foreground/10 animate-pulse" />
        ) : (
          <CoverImage
            src={tileArtwork}
            alt={name}
            className="w-full h-full object-cover transition-transform duration-500 group-hover:scale-105"
            fallback={<Music2 className="h-12 w-12 text-muted-foreground/20" />}
          />
        )}
        {file.bitrate ? (
          <div className="absolute top-2 right-2 z-10 rounded-full p-1.5 bg-black/20 backdrop-blur-md border border-white/5 shadow-lg">
            <QualityIcon bitrate={file.bitrate} presentation="tile" />
          </div>
        ) : null}
        <div
          className={joinClassNames(
            "absolute inset-0 flex items-center justify-center transition-opacity duration-300",
            isSelected ? "opacity-100 bg-primary/20" : "opacity-0 bg-black/40 group-hover:opacity-100",
          )}
        >
          <div className="h-12 w-12 rounded-full bg-primary shadow-lg flex items-center justify-center translate-y-2 group-hover:translate-y-0 transition-transform duration-300">
            <Play className="h-6 w-6 text-primary-foreground fill-current ml-1" />
          </div>
        </div>
      </div>
      <div className="flex flex-col gap-1 min-w-0">
        <span className={joinClassNames("text-xs font-bold truncate", isSelected ? "text-primary" : "text-foreground")}>
          {name}
        </span>
        <span className="text-[10px] text-muted-foreground uppercase tracking-widest opacity-60 truncate">
          {file.artist || "—"}
        </span>
      </div>
    </div>
  );
}

export default memo(AlbumArtTile);
