import { ChevronDown, ChevronUp, Clock, Search } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import DeleteConfirmDialog from "@/components/DeleteConfirmDialog";
import FileTableRow from "@/components/FileTableRow";
import { revealItemInDir } from "@/lib/bridge";
import { writeClipboardText } from "@/lib/clipboard";
import type { Mp3Metadata, OrganizeRule, SortField, SortOrder } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

interface FileTableProps {
  /** the rows to show, in order */
  files: Mp3Metadata[];
  /**
   * The whole library in the same order, `files` being the part of it that the search
   * keeps. Its other rows stay in the document, hidden, so that a keystroke in the
   * search box hides and shows rows instead of building thousands of them anew.
   */
  allFiles?: Mp3Metadata[];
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

// A row the search hides carries this attribute. Not the `hidden` attribute: the
// stylesheet's sibling rules (space-y-*) name that one, so flipping it on a row would
// restyle every row after it too.
export const FILTERED = "data-filtered";

// The rows come in bodies of this many. Each body skips its styling, layout and paint
// while it is off screen (content-visibility), so a keystroke that shows or hides
// thousands of rows does that work only for the bodies in view; every row stays in the
// document.
export const ROWS_PER_BODY = 64;

/**
 * Hides the rows whose records `files` does not hold, sizes each body to its shown rows,
 * and marks the last shown row (it draws no bottom border). Runs before the browser
 * paints, so no hidden row is seen. The rows are `allFiles` in order, so the i-th row
 * shows the i-th record.
 */
function useSearchVisibility(
  table: RefObject<HTMLTableElement | null>,
  files: Mp3Metadata[],
  allFiles: Mp3Metadata[],
) {
  const lastShown = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    const bodies = table.current?.tBodies;
    if (!bodies) return;
    const shown = files.length === allFiles.length ? null : new Set(files);
    let last: HTMLElement | null = null;
    let index = 0;
    for (let b = 0; b < bodies.length; b++) {
      const body = bodies[b];
      const rows = body.children;
      let count = 0;
      for (let r = 0; r < rows.length; r++, index++) {
        const row = rows[r] as HTMLElement;
        const hide = shown !== null && !shown.has(allFiles[index]);
        if (row.hasAttribute(FILTERED) !== hide) row.toggleAttribute(FILTERED, hide);
        if (!hide) {
          last = row;
          count++;
        }
      }
      // An off-screen body is as high as its shown rows (the row height is the stylesheet's).
      const height = `calc(var(--file-row-height) * ${count})`;
      if (body.style.getPropertyValue("contain-intrinsic-block-size") !== height) {
        body.style.setProperty("contain-intrinsic-block-size", height);
      }
    }
    if (lastShown.current !== last) {
      lastShown.current?.removeAttribute("data-last");
      last?.setAttribute("data-last", "");
      lastShown.current = last;
    }
  });
}

// A rejected reveal is left to the page's rejection handler.
const reveal = (path: string) => void revealItemInDir(path);

function FileTable({
  files,
  allFiles = files,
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
  const tableRef = useRef<HTMLTableElement>(null);
  useSearchVisibility(tableRef, files, allFiles);

  const copyFilename = useCallback((name: string) => {
    writeClipboardText(name).then(
      () => {
        setCopiedName(name);
        setTimeout(() => setCopiedName(null), 2000);
      },
      (error) => console.error("Failed to copy!", error),
    );
  }, []);

  const rowElements = useMemo(
    () =>
      allFiles.map((file) => (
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
      )),
    [allFiles, selectedPath, copiedName, onSelect, onDoubleClick, onEdit, onOrganize, copyFilename],
  );

  // The same elements while the rows are the same: React then skips every body, and a
  // keystroke that only hides rows costs nothing per row here. The first rows after an
  // empty list come in new bodies, each built whole before it is inserted once.
  const tableBodies = useMemo(() => {
    const bodies: ReactNode[] = [];
    for (let start = 0; start < rowElements.length; start += ROWS_PER_BODY) {
      bodies.push(<tbody key={start}>{rowElements.slice(start, start + ROWS_PER_BODY)}</tbody>);
    }
    return bodies;
  }, [rowElements]);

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
        <table ref={tableRef} className="file-table w-full caption-bottom text-sm">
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
          {tableBodies}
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
