import { ChevronDown, ChevronUp, Clock, Search } from "lucide-react";
import { memo, useCallback, useState, type ReactNode } from "react";
import DeleteConfirmDialog from "@/components/DeleteConfirmDialog";
import FileTableRow from "@/components/FileTableRow";
import { revealItemInDir } from "@/lib/bridge";
import type { Mp3Metadata, OrganizeRule, SortField, SortOrder } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

interface FileTableProps {
  files: Mp3Metadata[];
  selectedPath: string | null;
  sortField: SortField;
  sortOrder: SortOrder;
  onSort: (field: SortField) => void;
  onSelect: (file: Mp3Metadata) => void;
  onDoubleClick: (file: Mp3Metadata) => void;
  onEdit: (file: Mp3Metadata) => void;
  onDelete: (path: string) => void;
  onOrganize: (path: string, rule: OrganizeRule) => void;
}

// A rejected reveal is left to the page's rejection handler.
const reveal = (path: string) => void revealItemInDir(path);

function FileTable({
  files,
  selectedPath,
  sortField,
  sortOrder,
  onSort,
  onSelect,
  onDoubleClick,
  onEdit,
  onDelete,
  onOrganize,
}: FileTableProps) {
  const [copiedName, setCopiedName] = useState<string | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<Mp3Metadata | null>(null);

  const copyFilename = useCallback((name: string) => {
    navigator.clipboard.writeText(name).then(
      () => {
        setCopiedName(name);
        setTimeout(() => setCopiedName(null), 2000);
      },
      (error) => console.error("Failed to copy!", error),
    );
  }, []);

  const header = (label: ReactNode, field?: SortField, className?: string) => (
    <th
      className={joinClassNames(
        "h-10 px-4 text-left align-middle font-medium text-muted-foreground",
        field && "cursor-pointer hover:text-foreground",
        className,
      )}
      onClick={field ? () => onSort(field) : undefined}
      data-sort-field={field}
    >
      <div className={joinClassNames("flex items-center gap-1", className?.includes("text-right") && "justify-end")}>
        {label}
        {field && field === sortField ? (
          sortOrder === "asc" ? (
            <ChevronUp className="h-3 w-3" data-sort-indicator="asc" />
          ) : (
            <ChevronDown className="h-3 w-3" data-sort-indicator="desc" />
          )
        ) : null}
      </div>
    </th>
  );

  return (
    <div className="h-full rounded-md border overflow-hidden">
      <div className="h-full overflow-auto">
        <table className="file-table w-full caption-bottom text-sm">
          <thead className="sticky top-0 z-10 bg-background border-b">
            <tr>
              {header("ファイル名", "filename")}
              {header("タイトル")}
              {header("アーティスト", "artist")}
              {header("品質", "quality")}
              {header(
                <>
                  <Clock className="h-3 w-3" />
                  長さ
                </>,
              )}
              {header("アクション", undefined, "text-right")}
            </tr>
          </thead>
          <tbody className="[&_tr:last-child]:border-0">
            {files.map((file) => (
              <FileTableRow
                key={file.path}
                file={file}
                isSelected={file.path === selectedPath}
                isCopied={copiedName !== null && copiedName === file.filename}
                onSelect={onSelect}
                onPlay={onDoubleClick}
                onReveal={reveal}
                onEdit={onEdit}
                onAskDelete={setDeleteTarget}
                onOrganize={onOrganize}
                onCopyName={copyFilename}
              />
            ))}
          </tbody>
        </table>
        {files.length === 0 ? (
          <div className="flex min-h-[300px] flex-col items-center justify-center gap-2 text-muted-foreground">
            <div className="rounded-full bg-muted p-4">
              <Search className="h-8 w-8 opacity-20" />
            </div>
            <p className="text-xs font-medium">該当するファイルが見つかりません</p>
            <p className="text-[10px] opacity-60">検索ワードを変えるか、ライブラリを更新してください。</p>
          </div>
        ) : null}
      </div>
      {deleteTarget ? (
        <DeleteConfirmDialog
          filename={deleteTarget.filename}
          onConfirm={() => {
            setDeleteTarget(null);
            onDelete(deleteTarget.path);
          }}
          onCancel={() => setDeleteTarget(null)}
        />
      ) : null}
    </div>
  );
}

export default memo(FileTable);
