import { memo, useEffect, useState } from "react";
import CoverImage from "@/components/CoverImage";
import QualityIcon from "@/components/QualityIcon";
import { dropPicture, pictureUrl, type CoverQueue } from "@/lib/coverQueue";
import type { Mp3Metadata } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

interface AlbumArtTileProps {
  file: Mp3Metadata;
  isSelected: boolean;
  onSelect: (file: Mp3Metadata) => void;
  onDoubleClick: (file: Mp3Metadata) => void;
  /** the grid's cover requests */
  covers: CoverQueue;
}

// A grid has a tile per file, thousands of them: the icons are mask boxes (lib/maskIcons),
// the play button's icon is the circle's own ::before box.
function AlbumArtTile({ file, isSelected, onSelect, onDoubleClick, covers }: AlbumArtTileProps) {
  const [tileArtwork, setTileArtwork] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  // fetchTileArtwork: an answer for a tile that went away, or for another path, is dropped;
  // a request still waiting in the grid's queue goes away with the tile, and so does the
  // picture it got (an object URL, see pictureUrl).
  useEffect(() => {
    let picture: string | null = null;
    const cancel = covers.request(file.path, (outcome) => {
      if (outcome.ok && outcome.picture !== null) {
        picture = pictureUrl(outcome.picture);
        setTileArtwork(picture);
      }
      setIsLoading(false);
    });
    return () => {
      cancel();
      dropPicture(picture);
    };
  }, [covers, file.path]);

  const name = file.title || file.filename;
  const placeholder = (
    <span aria-hidden="true" className="lucide-mask lucide-mask-music-2 lucide-music-2 h-12 w-12 text-muted-foreground/20" />
  );
  return (
    <div
      data-path={file.path}
      data-selected={isSelected ? "" : undefined}
      className={joinClassNames(
        "album-tile group flex flex-col gap-3 p-3 rounded-xl border-2 cursor-pointer transition-all duration-300",
        isSelected
          ? "bg-primary/5 border-primary shadow-[0_0_15px_hsl(var(--primary)/0.1)]"
          : "border-transparent hover:bg-muted/50 hover:border-muted-foreground/20",
      )}
      onClick={() => onSelect(file)}
      onDoubleClick={() => onDoubleClick(file)}
    >
      <div className="album-tile-art relative aspect-square w-full rounded-lg overflow-hidden bg-muted shadow-sm flex items-center justify-center">
        {isLoading ? (
          <div className="absolute inset-0 bg-muted-foreground/10 animate-pulse" />
        ) : (
          <CoverImage
            src={tileArtwork}
            alt={name}
            className="w-full h-full object-cover transition-transform duration-500 group-hover:scale-105"
            fallback={placeholder}
          />
        )}
        {file.bitrate ? (
          <div className="absolute top-2 right-2 z-10 flex rounded-full p-1.5 bg-black/20 backdrop-blur-md border border-white/5 shadow-lg">
            <QualityIcon bitrate={file.bitrate} presentation="tile" />
          </div>
        ) : null}
        <div
          className={joinClassNames(
            "album-tile-play absolute inset-0 flex items-center justify-center transition-opacity duration-300",
            isSelected ? "opacity-100 bg-primary/20" : "opacity-0 bg-black/40 group-hover:opacity-100",
          )}
        >
          <div className="h-12 w-12 rounded-full bg-primary shadow-lg flex items-center justify-center translate-y-2 group-hover:translate-y-0 transition-transform duration-300 lucide-before lucide-before-play-filled before:h-6 before:w-6 before:ml-1 before:bg-primary-foreground" />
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
