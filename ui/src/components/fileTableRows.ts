// The file table's body rows. A library of 20,000 files has 20,000 rows, each in the document
// at once; React would build every row element by element and, after a sort, move each one
// through its reconciler. Here every row is a clone of one prepared row, its few texts filled
// in, kept per record path: a sort moves the existing rows into the new order, a search marks
// the rows it hides, a rescan refreshes the texts of the rows whose path stays. One listener
// on the table serves the clicks of every row and button.
//
// The rows come in bodies of ROWS_PER_BODY by position. A body off screen skips its styling,
// layout and paint (content-visibility, see index.css), so a keystroke that hides or shows
// thousands of rows does that work only for the bodies in view.
import { buttonVariants } from "@/components/ui/button";
import { formatDuration } from "@/lib/format";
import { beforeIcon } from "@/lib/maskIcons";
import { qualityLevel, TABLE_MARKS, type QualityLevel } from "@/lib/quality";
import type { Mp3Metadata } from "@/lib/types";
import { joinClassNames } from "@/lib/utils";

/** A row the search hides carries this attribute (see index.css). */
export const FILTERED = "data-filtered";
/** The last row shown carries this attribute: it draws no bottom border. */
const LAST = "data-last";
export const ROWS_PER_BODY = 64;

/**
 * The widths of the six columns, the same for the head's cells and every row's: the file
 * name takes two shares of the free width, title and artist one each, never narrower than
 * their headers (a squeezed table scrolls sideways) and never wider than their cut-off; the
 * rest are fixed. Rows are flex boxes, not grids: WebKit lays out thousands of grid rows
 * more than ten times slower.
 */
export const COLUMNS = [
  "flex-[2_1_0%] min-w-0",
  "flex-[1_1_0%] min-w-[120px] max-w-[182px]",
  "flex-[1_1_0%] min-w-[120px] max-w-[182px]",
  "w-[120px] shrink-0",
  "w-[96px] shrink-0",
  "w-[272px] shrink-0",
] as const;

/** What a row's clicks ask for. Every one of them keeps the click from selecting the row. */
export type RowAction = "copy" | "play" | "reveal" | "edit" | "delete" | "organize";

export interface RowHandlers {
  onSelect(file: Mp3Metadata): void;
  onPlay(file: Mp3Metadata): void;
  /** a button of the row; `button` is the clicked element */
  onAction(action: RowAction, file: Mp3Metadata, button: HTMLElement): void;
}

// ---- the prepared row --------------------------------------------------------------------

const ghostButton = (className: string) => joinClassNames(buttonVariants({ variant: "ghost", size: "xs" }), className);
const actionButton = "h-6 w-6 p-0";
const copyBase = "h-5 w-5 p-0 shrink-0 opacity-0 group-hover/name:opacity-100 transition-opacity";
const COPY_CLASS = ghostButton(joinClassNames(copyBase, beforeIcon("copy")));
const COPIED_CLASS = ghostButton(joinClassNames(copyBase, beforeIcon("check"), "before:bg-green-500"));
const ROW_CLASS = "border-b transition-colors hover:bg-muted/50 cursor-pointer";
const SELECTED_CLASSES = ["bg-muted", "font-medium"];
/** The organize trigger's look, the same for the plain button and the menu's own. */
export const ORGANIZE_CLASS = joinClassNames(
  buttonVariants({ variant: "outline", size: "xs" }),
  "h-6 text-[10px] gap-1",
  beforeIcon("folder-tree"),
);

// The row icons are the buttons' own ::before boxes and mask elements (see lib/maskIcons).
const actionClass = (...classes: string[]) => ghostButton(joinClassNames(actionButton, ...classes));
const BUTTONS: ReadonlyArray<{ action: RowAction; title: string; className: string }> = [
  { action: "play", title: "Brumoで再生", className: actionClass(beforeIcon("play-filled"), "before:bg-primary") },
  { action: "reveal", title: "フォルダで開く", className: actionClass(beforeIcon("folder")) },
  { action: "edit", title: "タグを編集", className: actionClass(beforeIcon("pen")) },
  { action: "delete", title: "ファイルを削除", className: actionClass("hover:text-destructive", beforeIcon("trash-2")) },
];

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  attributes: Record<string, string> = {},
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

/** The organize menu's trigger as a plain button, until the menu is first used. */
function organizeButton(): HTMLButtonElement {
  const button = element("button", ORGANIZE_CLASS, { type: "button", "data-action": "organize" });
  button.append("整理する");
  return button;
}

const titleText = (file: Mp3Metadata) => file.title || "-";
const artistText = (file: Mp3Metadata) => file.artist || "-";
const bitrateText = (file: Mp3Metadata) => (file.bitrate ? `${file.bitrate}kbps` : "-");

type Level = QualityLevel | "none";

/** The quality cell: the mark (none without a usable bitrate), then the bitrate's text. */
function qualityCell(level: Level): HTMLTableCellElement {
  const cell = element("td", `p-4 flex items-center gap-3 font-mono text-[10px] text-muted-foreground ${COLUMNS[3]}`);
  if (level !== "none") {
    // As QualityIcon draws it for the table.
    const { mask, title, color } = TABLE_MARKS[level];
    cell.append(element("span", `lucide-mask lucide-mask-${mask} lucide-${mask} h-3 w-3 ${color}`, { title }));
  }
  cell.append(document.createTextNode(""));
  return cell;
}

const prepared = new Map<Level, HTMLTableRowElement>();

// Cell order: file name, title, artist, quality, length, actions. Every text is an empty text
// node that a clone fills in.
function preparedRow(level: Level): HTMLTableRowElement {
  let row = prepared.get(level);
  if (row) return row;
  row = element("tr", ROW_CLASS);
  const name = element("td", `p-4 flex items-center gap-2 min-w-0 group/name ${COLUMNS[0]}`);
  const nameText = element("span", "text-xs truncate max-w-xs");
  nameText.append(document.createTextNode(""));
  name.append(nameText, element("button", COPY_CLASS, { type: "button", title: "ファイル名をコピー", "data-action": "copy" }));
  const title = element("td", `p-4 text-xs truncate ${COLUMNS[1]}`);
  const artist = element("td", `p-4 text-[10px] uppercase tracking-wider text-muted-foreground truncate ${COLUMNS[2]}`);
  const length = element("td", `p-4 font-mono text-[10px] text-muted-foreground ${COLUMNS[4]}`);
  for (const cell of [title, artist, length]) cell.append(document.createTextNode(""));
  const actions = element("td", `p-4 flex items-center justify-end gap-2 ${COLUMNS[5]}`);
  for (const { action, title: tooltip, className } of BUTTONS) {
    actions.append(element("button", className, { type: "button", title: tooltip, "data-action": action }));
  }
  // The organize menu mounts at the end of this cell on first use (FileTable).
  actions.append(organizeButton());
  row.append(name, title, artist, qualityCell(level), length, actions);
  prepared.set(level, row);
  return row;
}

// ---- one row -----------------------------------------------------------------------------

// A row keeps only its element and finds its cells again when a rare change needs them:
// thousands of rows holding a handful of nodes each would keep as many more script objects.
interface Row {
  file: Mp3Metadata;
  element: HTMLTableRowElement;
  copied: boolean;
}

const cells = (row: HTMLTableRowElement) => row.children as HTMLCollectionOf<HTMLTableCellElement>;
// Cell order: file name, title, artist, quality, length, actions.
const nameText = (row: HTMLTableRowElement) => cells(row)[0].firstChild!.firstChild as Text;
const copyButtonOf = (row: HTMLTableRowElement) => cells(row)[0].lastChild as HTMLElement;
const cellText = (row: HTMLTableRowElement, index: number) => cells(row)[index].lastChild as Text;

/** The cell a row's organize menu mounts into, at its end. */
const actionsCellOf = (row: HTMLTableRowElement) => cells(row)[5];

function makeRow(file: Mp3Metadata): Row {
  const element = preparedRow(qualityLevel(file.bitrate) ?? "none").cloneNode(true) as HTMLTableRowElement;
  element.setAttribute("data-path", file.path);
  const name = element.firstChild as HTMLElement;
  const title = name.nextSibling as HTMLElement;
  const artist = title.nextSibling as HTMLElement;
  const quality = artist.nextSibling as HTMLElement;
  const length = quality.nextSibling as HTMLElement;
  (name.firstChild!.firstChild as Text).data = file.filename;
  (title.firstChild as Text).data = titleText(file);
  (artist.firstChild as Text).data = artistText(file);
  (quality.lastChild as Text).data = bitrateText(file);
  (length.firstChild as Text).data = formatDuration(file.duration);
  return { file, element, copied: false };
}

/** A rescan's new record for the same path: only the texts that differ are written. */
function refresh(row: Row, file: Mp3Metadata) {
  const old = row.file;
  row.file = file;
  if (old === file) return;
  const element = row.element;
  if (old.filename !== file.filename) nameText(element).data = file.filename;
  if (titleText(old) !== titleText(file)) cellText(element, 1).data = titleText(file);
  if (artistText(old) !== artistText(file)) cellText(element, 2).data = artistText(file);
  if (old.bitrate !== file.bitrate) {
    const level = qualityLevel(file.bitrate) ?? "none";
    if (level !== (qualityLevel(old.bitrate) ?? "none")) cells(element)[3].replaceWith(qualityCell(level));
    cellText(element, 3).data = bitrateText(file);
  }
  if (old.duration !== file.duration) cellText(element, 4).data = formatDuration(file.duration);
}

// ---- the bodies --------------------------------------------------------------------------

export interface RowState {
  /** every record, in the table's order */
  allFiles: readonly Mp3Metadata[];
  /** the records the search keeps, in the same order */
  files: readonly Mp3Metadata[];
  selectedPath: string | null;
  copiedName: string | null;
}

export class TableRows {
  private readonly rows = new Map<string, Row>();
  /** The rows in the table's order. */
  private ordered: Row[] = [];
  private readonly bodies: HTMLTableSectionElement[] = [];
  private order: readonly Mp3Metadata[] = [];
  private shown: readonly Mp3Metadata[] = [];
  private last: Row | null = null;
  private selected: Row | null = null;
  private copiedName: string | null = null;

  /** The bodies go at the end of `table`, after its head. */
  constructor(
    private readonly table: HTMLTableElement,
    private readonly handlers: RowHandlers,
  ) {
    table.addEventListener("click", this.onClick);
    table.addEventListener("dblclick", this.onDoubleClick);
  }

  dispose() {
    this.table.removeEventListener("click", this.onClick);
    this.table.removeEventListener("dblclick", this.onDoubleClick);
    for (const body of this.bodies) body.remove();
    this.bodies.length = 0;
    this.rows.clear();
  }

  /** Brings the rows to the state; gives the paths whose rows went away. */
  update(state: RowState): string[] {
    const arranged = state.allFiles !== this.order;
    const gone = arranged ? this.arrange(state.allFiles) : [];
    if (arranged || state.files !== this.shown) this.mark(state.allFiles, state.files);
    this.select(state.selectedPath);
    if (arranged || state.copiedName !== this.copiedName) this.markCopied(state.copiedName);
    return gone;
  }

  /** One row per record, in order: kept rows move, new ones come, missing ones go. */
  private arrange(files: readonly Mp3Metadata[]): string[] {
    const wanted = new Set<string>();
    const ordered: Row[] = [];
    for (const file of files) {
      // Paths are unique in a scan; a repeated one would share its row, so it is left out.
      if (wanted.has(file.path)) continue;
      wanted.add(file.path);
      let row = this.rows.get(file.path);
      if (row) {
        refresh(row, file);
      } else {
        row = makeRow(file);
        this.rows.set(file.path, row);
      }
      ordered.push(row);
    }
    const gone: string[] = [];
    for (const [path, row] of this.rows) {
      if (wanted.has(path)) continue;
      row.element.remove();
      this.rows.delete(path);
      if (this.selected === row) this.selected = null;
      if (this.last === row) this.last = null;
      gone.push(path);
    }
    const count = Math.ceil(ordered.length / ROWS_PER_BODY);
    while (this.bodies.length > count) this.bodies.pop()!.remove();
    for (let b = 0; b < count; b++) {
      const slice = ordered.slice(b * ROWS_PER_BODY, (b + 1) * ROWS_PER_BODY);
      let body = this.bodies[b];
      if (!body) {
        // A new body is filled before it is inserted, once.
        body = document.createElement("tbody");
        for (const row of slice) body.append(row.element);
        this.table.append(body);
        this.bodies.push(body);
        continue;
      }
      // Rows already in place stay; the others move (or come) before the first row that is
      // not yet where it belongs. What is left after the slice belongs to later bodies.
      let next: ChildNode | null = body.firstChild;
      for (const row of slice) {
        if (row.element === next) next = next.nextSibling;
        else body.insertBefore(row.element, next);
      }
    }
    this.order = files;
    this.ordered = ordered;
    return gone;
  }

  /**
   * Marks the rows the search hides and the last row shown, and sizes each body to its shown
   * rows: an off-screen body is as high as them (the row height is the stylesheet's).
   */
  private mark(allFiles: readonly Mp3Metadata[], files: readonly Mp3Metadata[]) {
    this.shown = files;
    // `files` keeps the order of `allFiles`: one walk through both tells every row's fate.
    const all = files.length === allFiles.length;
    let next = 0;
    let last: Row | null = null;
    for (let b = 0; b < this.bodies.length; b++) {
      let count = 0;
      const end = Math.min(this.ordered.length, (b + 1) * ROWS_PER_BODY);
      for (let i = b * ROWS_PER_BODY; i < end; i++) {
        const row = this.ordered[i];
        // A repeated path's second record has no row of its own.
        while (!all && next < files.length && this.rows.get(files[next].path)?.file !== files[next]) next++;
        const hide = !all && files[next] !== row.file;
        if (!hide) next++;
        if (row.element.hasAttribute(FILTERED) !== hide) row.element.toggleAttribute(FILTERED, hide);
        if (!hide) {
          last = row;
          count++;
        }
      }
      const height = `calc(var(--file-row-height) * ${count})`;
      const body = this.bodies[b];
      if (body.style.getPropertyValue("contain-intrinsic-block-size") !== height) {
        body.style.setProperty("contain-intrinsic-block-size", height);
      }
    }
    if (this.last !== last) {
      this.last?.element.removeAttribute(LAST);
      last?.element.setAttribute(LAST, "");
      this.last = last;
    }
  }

  private select(path: string | null) {
    const row = path === null ? null : (this.rows.get(path) ?? null);
    if (row === this.selected) return;
    if (this.selected) this.setSelected(this.selected, false);
    if (row) this.setSelected(row, true);
    this.selected = row;
  }

  private setSelected(row: Row, on: boolean) {
    row.element.toggleAttribute("data-selected", on);
    for (const name of SELECTED_CLASSES) row.element.classList.toggle(name, on);
  }

  // Every row whose file name is the copied one shows the mark.
  private markCopied(name: string | null) {
    this.copiedName = name;
    for (const row of this.rows.values()) {
      const copied = name !== null && row.file.filename === name;
      if (copied === row.copied) continue;
      row.copied = copied;
      copyButtonOf(row.element).className = copied ? COPIED_CLASS : COPY_CLASS;
    }
  }

  private rowAt(target: EventTarget | null): { row: Row; button: HTMLElement | null } | null {
    if (!(target instanceof Element)) return null;
    const element = target.closest("tr");
    const path = element?.getAttribute("data-path");
    const row = path == null ? undefined : this.rows.get(path);
    if (!row || row.element !== element) return null;
    const button = target.closest<HTMLElement>("[data-action]");
    return { row, button: button && row.element.contains(button) ? button : null };
  }

  // A click on a row selects it; a click on one of its buttons does what the button says and
  // never selects. Either way the click stops at the row.
  private readonly onClick = (event: MouseEvent) => {
    const hit = this.rowAt(event.target);
    if (!hit || this.inMountedMenu(event.target, hit)) return;
    event.stopPropagation();
    if (hit.button) {
      this.handlers.onAction(hit.button.getAttribute("data-action") as RowAction, hit.row.file, hit.button);
    } else {
      this.handlers.onSelect(hit.row.file);
    }
  };

  // A double click on a row plays it; on a button it does nothing more than the two clicks.
  private readonly onDoubleClick = (event: MouseEvent) => {
    const hit = this.rowAt(event.target);
    if (!hit || this.inMountedMenu(event.target, hit)) return;
    event.stopPropagation();
    if (!hit.button) this.handlers.onPlay(hit.row.file);
  };

  // A mounted organize menu is React's (FileTable): its trigger handles its own events. It is
  // the one button of the actions cell without an action of ours.
  private inMountedMenu(target: EventTarget | null, hit: { row: Row; button: HTMLElement | null }): boolean {
    if (hit.button !== null || !(target instanceof Element)) return false;
    const button = target.closest("button");
    return button !== null && actionsCellOf(hit.row.element).contains(button);
  }
}
