import { ChevronDown, ChevronUp, Clock, Search } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal, flushSync } from "react-dom";
import DeleteConfirmDialog from "@/components/DeleteConfirmDialog";
import { COLUMNS, TableRows, type RowAction, type RowHandlers } from "@/components/fileTableRows";
import OrganizeMenu from "@/components/OrganizeMenu";
import { revealItemInDir } from "@/lib/bridge";
import { writeClipboardText } from "@/lib/clipboard";
import type { Mp3Metadata, OrganizeRule, SortField, SortOrder } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

export { FILTERED, ROWS_PER_BODY } from "@/components/fileTableRows";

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
  // Rows whose organize menu has been used: the menu stays mounted in the row from then on.
  const [menus, setMenus] = useState<ReadonlyArray<{ path: string; slot: HTMLElement }>>([]);
  const tableRef = useRef<HTMLTableElement>(null);
  const rowsRef = useRef<TableRows | null>(null);

  const copyFilename = useCallback((name: string) => {
    writeClipboardText(name).then(
      () => {
        setCopiedName(name);
        setTimeout(() => setCopiedName(null), 2000);
      },
      (error) => console.error("Failed to copy!", error),
    );
  }, []);

  // The rows call the props of the latest render.
  const latest = useRef({ onSelect, onDoubleClick, onEdit, onOrganize, copyFilename });
  latest.current = { onSelect, onDoubleClick, onEdit, onOrganize, copyFilename };

  useLayoutEffect(() => {
    const table = tableRef.current!;
    const mountMenu = (file: Mp3Metadata, button: HTMLElement) => {
      // The menu comes in (open) at the end of the cell before the plain button goes, so the
      // row never lacks its trigger.
      const slot = button.parentElement!;
      flushSync(() => setMenus((list) => [...list, { path: file.path, slot }]));
      button.remove();
    };
    const handlers: RowHandlers = {
      onSelect: (file) => latest.current.onSelect(file),
      onPlay: (file) => latest.current.onDoubleClick(file),
      onAction(action: RowAction, file: Mp3Metadata, button: HTMLElement) {
        const props = latest.current;
        if (action === "copy") props.copyFilename(file.filename);
        else if (action === "play") props.onDoubleClick(file);
        else if (action === "reveal") reveal(file.path);
        else if (action === "edit") props.onEdit(file);
        else if (action === "delete") setDeleteTarget(file);
        else mountMenu(file, button);
      },
    };
    const rows = new TableRows(table, handlers);
    rowsRef.current = rows;
    return () => {
      rows.dispose();
      rowsRef.current = null;
      setMenus([]);
    };
  }, []);

  useLayoutEffect(() => {
    const gone = rowsRef.current!.update({ allFiles, files, selectedPath, copiedName });
    if (gone.length > 0) {
      const left = new Set(gone);
      setMenus((list) => (list.some((m) => left.has(m.path)) ? list.filter((m) => !left.has(m.path)) : list));
    }
  }, [allFiles, files, selectedPath, copiedName]);

  const header = (column: number, label: ReactNode, field?: SortField, className?: string) => (
    <th
      className={joinClassNames(
        "h-10 px-4 text-left align-middle font-medium text-muted-foreground",
        COLUMNS[column],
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
        {/* Its bodies of rows are TableRows', never React's. */}
        <table ref={tableRef} className="file-table w-full caption-bottom text-sm">
          <thead className="sticky top-0 z-10 bg-background border-b">
            <tr>
              {header(0, "ファイル名", "filename")}
              {header(1, "タイトル")}
              {header(2, "アーティスト", "artist")}
              {header(3, "品質", "quality")}
              {header(
                4,
                <>
                  <Clock className="h-3 w-3" />
                  長さ
                </>,
              )}
              {header(5, "アクション", undefined, "text-right")}
            </tr>
          </thead>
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
      {menus.map(({ path, slot }) =>
        createPortal(<OrganizeMenu path={path} onOrganize={onOrganize} />, slot, path),
      )}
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
