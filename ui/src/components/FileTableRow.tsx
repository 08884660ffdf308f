import { Check, Copy, Folder, FolderTree, Pen, Play, Trash2 } from "lucide-react";
import { memo, type SyntheticEvent } from "react";
import QualityIcon from "@/components/QualityIcon";
import { Button } from "@/components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { formatDuration } from "@/lib/format";
import type { Mp3Metadata, OrganizeRule } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

export const ORGANIZE_RULES: ReadonlyArray<{ label: string; rule: OrganizeRule }> = [
  { label: "Artist - Song.mp3", rule: "artist_dash_song" },
  { label: "Artist Song.mp3", rule: "artist_space_song" },
  { label: "Song Artist.mp3", rule: "song_space_artist" },
  { label: "Song | Artist.mp3", rule: "song_pipe_artist" },
  { label: "Song - Artist.mp3", rule: "song_dash_artist" },
];

export interface FileTableRowProps {
  file: Mp3Metadata;
  isSelected: boolean;
  /** the copy button shows its check mark */
  isCopied: boolean;
  onSelect: (file: Mp3Metadata) => void;
  onPlay: (file: Mp3Metadata) => void;
  onReveal: (path: string) => void;
  onEdit: (file: Mp3Metadata) => void;
  onAskDelete: (file: Mp3Metadata) => void;
  onOrganize: (path: string, rule: OrganizeRule) => void;
  onCopyName: (name: string) => void;
}

// Controls inside a row keep their clicks and double clicks from the row, which
// would otherwise select or play the file.
const stop = (event: SyntheticEvent) => event.stopPropagation();
const contained = (action: () => void) => (event: SyntheticEvent) => {
  event.stopPropagation();
  action();
};

const actionButton = "h-6 w-6 p-0";

function FileTableRow({
  file,
  isSelected,
  isCopied,
  onSelect,
  onPlay,
  onReveal,
  onEdit,
  onAskDelete,
  onOrganize,
  onCopyName,
}: FileTableRowProps) {
  return (
    <tr
      data-path={file.path}
      className={joinClassNames(
        "border-b transition-colors hover:bg-muted/50 cursor-pointer",
        isSelected && "bg-muted font-medium",
      )}
      onClick={contained(() => onSelect(file))}
      onDoubleClick={contained(() => onPlay(file))}
    >
      <td className="p-4 align-middle group/name">
        <div className="flex items-center gap-2">
          <span className="text-xs truncate max-w-xs">{file.filename}</span>
          <Button
            variant="ghost"
            size="xs"
            className="h-5 w-5 p-0 shrink-0 opacity-0 group-hover/name:opacity-100 transition-opacity"
            title="ファイル名をコピー"
            onClick={contained(() => onCopyName(file.filename))}
            onDoubleClick={stop}
          >
            {isCopied ? <Check className="h-3 w-3 text-green-500" /> : <Copy className="h-3 w-3" />}
          </Button>
        </div>
      </td>
      <td className="p-4 align-middle">
        <div className="text-xs truncate max-w-[150px]">{file.title || "-"}</div>
      </td>
      <td className="p-4 align-middle">
        <div className="text-[10px] uppercase tracking-wider text-muted-foreground truncate max-w-[150px]">
          {file.artist || "-"}
        </div>
      </td>
      <td className="p-4 align-middle">
        <div className="flex items-center gap-3 font-mono text-[10px] text-muted-foreground">
          <QualityIcon bitrate={file.bitrate} />
          <span>{file.bitrate ? `${file.bitrate}kbps` : "-"}</span>
        </div>
      </td>
      <td className="p-4 align-middle font-mono text-[10px] text-muted-foreground">{formatDuration(file.duration)}</td>
      <td className="p-4 align-middle text-right">
        <div className="flex items-center justify-end gap-2">
          <Button
            variant="ghost"
            size="xs"
            className={actionButton}
            title="Brumoで再生"
            onClick={contained(() => onPlay(file))}
            onDoubleClick={stop}
          >
            <Play className="h-3 w-3 text-primary fill-primary" />
          </Button>
          <Button
            variant="ghost"
            size="xs"
            className={actionButton}
            title="フォルダで開く"
            onClick={contained(() => onReveal(file.path))}
            onDoubleClick={stop}
          >
            <Folder className="h-3 w-3" />
          </Button>
          <Button
            variant="ghost"
            size="xs"
            className={actionButton}
            title="タグを編集"
            onClick={contained(() => onEdit(file))}
            onDoubleClick={stop}
          >
            <Pen className="h-3 w-3" />
          </Button>
          <Button
            variant="ghost"
            size="xs"
            className={joinClassNames(actionButton, "hover:text-destructive")}
            title="ファイルを削除"
            onClick={contained(() => onAskDelete(file))}
            onDoubleClick={stop}
          >
            <Trash2 className="h-3 w-3" />
          </Button>
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="outline" size="xs" className="h-6 text-[10px] gap-1" onClick={stop} onDoubleClick={stop}>
                <FolderTree className="h-3 w-3" />
                整理する
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuLabel>整理ルールを選択</DropdownMenuLabel>
              <DropdownMenuSeparator />
              {ORGANIZE_RULES.map(({ label, rule }) => (
                <DropdownMenuItem
                  key={rule}
                  onClick={stop}
                  onDoubleClick={stop}
                  onSelect={() => onOrganize(file.path, rule)}
                >
                  {label}
                </DropdownMenuItem>
              ))}
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
      </td>
    </tr>
  );
}

export default memo(FileTableRow);
