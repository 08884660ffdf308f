import { memo, type SyntheticEvent } from "react";
import QualityIcon from "@/components/QualityIcon";
import { Button } from "@/components/ui/button";
import OrganizeMenu from "@/components/OrganizeMenu";
import { formatDuration } from "@/lib/format";
import { beforeIcon } from "@/lib/maskIcons";
import type { Mp3Metadata, OrganizeRule } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";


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

// Row icons are the buttons' own ::before boxes (see lib/maskIcons): a long table
// then holds a third fewer elements.
const actionButton = "h-6 w-6 p-0";
const playButton = joinClassNames(actionButton, beforeIcon("play-filled"), "before:bg-primary");
const revealButton = joinClassNames(actionButton, beforeIcon("folder"));
const editButton = joinClassNames(actionButton, beforeIcon("pen"));
const deleteButton = joinClassNames(actionButton, "hover:text-destructive", beforeIcon("trash-2"));
const copyBase = "h-5 w-5 p-0 shrink-0 opacity-0 group-hover/name:opacity-100 transition-opacity";
const copyButton = joinClassNames(copyBase, beforeIcon("copy"));
const copiedButton = joinClassNames(copyBase, beforeIcon("check"), "before:bg-green-500");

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
      data-selected={isSelected ? "" : undefined}
      className={joinClassNames(
        "border-b transition-colors hover:bg-muted/50 cursor-pointer",
        isSelected && "bg-muted font-medium",
      )}
      onClick={contained(() => onSelect(file))}
      onDoubleClick={contained(() => onPlay(file))}
    >
      <td className="p-4 flex items-center gap-2 min-w-0 group/name">
        <span className="text-xs truncate max-w-xs">{file.filename}</span>
        <Button
          variant="ghost"
          size="xs"
          className={isCopied ? copiedButton : copyButton}
          title="ファイル名をコピー"
          onClick={contained(() => onCopyName(file.filename))}
          onDoubleClick={stop}
         />
      </td>
      <td className="p-4 text-xs truncate max-w-[182px]">{file.title || "-"}</td>
      <td className="p-4 text-[10px] uppercase tracking-wider text-muted-foreground truncate max-w-[182px]">
        {file.artist || "-"}
      </td>
      <td className="p-4 flex items-center gap-3 font-mono text-[10px] text-muted-foreground">
        <QualityIcon bitrate={file.bitrate} />
        {file.bitrate ? `${file.bitrate}kbps` : "-"}
      </td>
      <td className="p-4 font-mono text-[10px] text-muted-foreground">{formatDuration(file.duration)}</td>
      <td className="p-4 flex items-center justify-end gap-2">
        <Button
          variant="ghost"
          size="xs"
          className={playButton}
          title="Brumoで再生"
          onClick={contained(() => onPlay(file))}
          onDoubleClick={stop}
         />
        <Button
          variant="ghost"
          size="xs"
          className={revealButton}
          title="フォルダで開く"
          onClick={contained(() => onReveal(file.path))}
          onDoubleClick={stop}
         />
        <Button
          variant="ghost"
          size="xs"
          className={editButton}
          title="タグを編集"
          onClick={contained(() => onEdit(file))}
          onDoubleClick={stop}
         />
        <Button
          variant="ghost"
          size="xs"
          className={deleteButton}
          title="ファイルを削除"
          onClick={contained(() => onAskDelete(file))}
          onDoubleClick={stop}
         />
        <OrganizeMenu path={file.path} onOrganize={onOrganize} />
      </td>
    </tr>
  );
}

export default memo(FileTableRow);
