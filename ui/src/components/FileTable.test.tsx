import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { record } from "@/lib/testRecords";
import type { Mp3Metadata, SortField, SortOrder } from "@/lib/types";
import FileTable, { FILTERED, ROWS_PER_BODY } from "./FileTable";

function renderTable(
  overrides: { files?: Mp3Metadata[]; allFiles?: Mp3Metadata[]; sortField?: SortField; sortOrder?: SortOrder } = {},
) {
  const props = {
    files: [record({ filename: "a.mp3", bitrate: 320, duration: 61 }), record({ filename: "b.mp3" })],
    selectedPath: null,
    sortField: "filename" as SortField,
    sortOrder: "asc" as SortOrder,
    onSort: vi.fn(),
    onSelect: vi.fn(),
    onDoubleClick: vi.fn(),
    onEdit: vi.fn(),
    onDelete: vi.fn(),
    onOrganize: vi.fn(),
    ...overrides,
  };
  render(<FileTable {...props} />);
  return props;
}

function renderTableWith(overrides: { files: Mp3Metadata[]; allFiles: Mp3Metadata[] }) {
  const props = {
    selectedPath: null,
    sortField: "filename" as SortField,
    sortOrder: "asc" as SortOrder,
    onSort: vi.fn(),
    onSelect: vi.fn(),
    onDoubleClick: vi.fn(),
    onEdit: vi.fn(),
    onDelete: vi.fn(),
    onOrganize: vi.fn(),
    ...overrides,
  };
  const { rerender } = render(<FileTable {...props} />);
  return { props, rerender: (next: typeof props) => rerender(<FileTable {...next} />) };
}

const row = (filename: string) => screen.getByText(filename).closest("tr")!;

describe("FileTable", () => {
  afterEach(() => {
    cleanup();
    delete window.__BRUMO__;
  });

  it("shows one row per record with its cells", () => {
    renderTable();
    const cells = within(row("a.mp3")).getAllByRole("cell");
    expect(cells.map((c) => c.textContent)).toEqual(["a.mp3", "-", "-", "320kbps", "1:01", "整理する"]);
    expect(within(row("b.mp3")).getAllByRole("cell")[3].textContent).toBe("-");
  });

  it("selects on click and plays on double click", () => {
    const props = renderTable();
    fireEvent.click(row("a.mp3"));
    fireEvent.doubleClick(row("a.mp3"));
    expect(props.onSelect).toHaveBeenCalledWith(props.files[0]);
    expect(props.onDoubleClick).toHaveBeenCalledWith(props.files[0]);
  });

  it.each(["ファイル名をコピー", "Brumoで再生", "フォルダで開く", "タグを編集", "ファイルを削除"])(
    "the %s button keeps clicks and double clicks from the row",
    (title) => {
      window.__BRUMO__ = { invoke: vi.fn(() => Promise.resolve(null)), windowLabel: "main" };
      Object.assign(navigator, { clipboard: { writeText: vi.fn(() => Promise.resolve()) } });
      const props = renderTable();
      const button = within(row("a.mp3")).getByTitle(title);
      fireEvent.click(button);
      fireEvent.doubleClick(button);
      expect(props.onSelect).not.toHaveBeenCalled();
      // Only the play button plays, and only once: from its click.
      expect(props.onDoubleClick).toHaveBeenCalledTimes(title === "Brumoで再生" ? 1 : 0);
    },
  );

  it("reveals the record's path as a one-element list", () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    renderTable();
    fireEvent.click(within(row("a.mp3")).getByTitle("フォルダで開く"));
    expect(invoke).toHaveBeenCalledWith("plugin:opener|reveal_item_in_dir", { paths: ["/music/a.mp3"] });
  });

  it("deletes only after a yes in the in-page question", () => {
    const props = renderTable();
    fireEvent.click(within(row("b.mp3")).getByTitle("ファイルを削除"));
    expect(screen.getByText("「b.mp3」を削除してもよろしいですか？")).toBeTruthy();
    fireEvent.click(screen.getByText("キャンセル"));
    expect(screen.queryByText("「b.mp3」を削除してもよろしいですか？")).toBeNull();
    expect(props.onDelete).not.toHaveBeenCalled();

    fireEvent.click(within(row("b.mp3")).getByTitle("ファイルを削除"));
    fireEvent.click(screen.getByText("削除する"));
    expect(props.onDelete).toHaveBeenCalledWith("/music/b.mp3");
    expect(props.onSelect).not.toHaveBeenCalled();
  });

  it("sorts from the three sortable headers only and marks the active one", () => {
    const props = renderTable({ sortField: "artist", sortOrder: "desc" });
    for (const text of ["ファイル名", "タイトル", "アーティスト", "品質", "長さ", "アクション"]) {
      fireEvent.click(screen.getByText(text));
    }
    expect(props.onSort.mock.calls).toEqual([["filename"], ["artist"], ["quality"]]);
    const marks = document.querySelectorAll("[data-sort-indicator]");
    expect(marks).toHaveLength(1);
    expect(marks[0].getAttribute("data-sort-indicator")).toBe("desc");
    expect(marks[0].closest("th")!.textContent).toBe("アーティスト");
  });

  it("keeps the rows a search hides in the document, marked, and marks the last one shown", () => {
    const all = ["a.mp3", "b.mp3", "c.mp3", "d.mp3"].map((filename) => record({ filename }));
    renderTable({ files: [all[0], all[2]], allFiles: all });
    const state = () =>
      [...document.querySelectorAll("tbody tr")].map(
        (tr) =>
          `${tr.textContent!.slice(0, 5)}${tr.hasAttribute(FILTERED) ? " filtered" : ""}${tr.hasAttribute("data-last") ? " last" : ""}`,
      );
    expect(state()).toEqual(["a.mp3", "b.mp3 filtered", "c.mp3 last", "d.mp3 filtered"]);
    // Not the hidden attribute: sibling rules of the stylesheet would restyle every later row.
    expect(document.querySelectorAll("tbody tr[hidden]")).toHaveLength(0);
    expect(screen.queryByText("該当するファイルが見つかりません")).toBeNull();
    cleanup();
    renderTable({ files: [], allFiles: all });
    expect(state()).toEqual(["a.mp3 filtered", "b.mp3 filtered", "c.mp3 filtered", "d.mp3 filtered"]);
    expect(screen.getByText("該当するファイルが見つかりません")).toBeTruthy();
  });

  it("puts the rows in order into bodies of a fixed size, each as high as its shown rows", () => {
    const count = ROWS_PER_BODY * 2 + 3;
    const all = Array.from({ length: count }, (_, i) => record({ filename: `${String(i).padStart(4, "0")}.mp3` }));
    // Every third record is shown.
    const shown = all.filter((_, i) => i % 3 === 0);
    const { rerender, props } = renderTableWith({ files: shown, allFiles: all });
    const bodies = [...document.querySelectorAll("tbody")];
    expect(bodies.map((b) => b.children.length)).toEqual([ROWS_PER_BODY, ROWS_PER_BODY, 3]);
    expect([...document.querySelectorAll("tbody tr")].map((tr) => tr.getAttribute("data-path"))).toEqual(
      all.map((f) => f.path),
    );
    const shownIn = (body: Element) => [...body.children].filter((tr) => !tr.hasAttribute(FILTERED)).length;
    expect(bodies.map(shownIn)).toEqual([22, 21, 1]);
    expect(bodies.map((b) => (b as HTMLElement).style.getPropertyValue("contain-intrinsic-block-size"))).toEqual(
      bodies.map((b) => `calc(var(--file-row-height) * ${shownIn(b)})`),
    );
    expect(document.querySelectorAll("tr[data-last]")).toHaveLength(1);
    expect(document.querySelector("tr[data-last]")!.getAttribute("data-path")).toBe(shown.at(-1)!.path);

    // Clearing the search shows every row and sizes every body for all of its rows.
    rerender({ ...props, files: all, allFiles: all });
    expect(document.querySelectorAll(`tbody tr[${FILTERED}]`)).toHaveLength(0);
    expect(
      [...document.querySelectorAll("tbody")].map((b) => (b as HTMLElement).style.getPropertyValue("contain-intrinsic-block-size")),
    ).toEqual([ROWS_PER_BODY, ROWS_PER_BODY, 3].map((n) => `calc(var(--file-row-height) * ${n})`));
    expect(document.querySelector("tr[data-last]")!.getAttribute("data-path")).toBe(all.at(-1)!.path);
  });

  it("keeps the header and shows the notice for an empty list", () => {
    renderTable({ files: [] });
    expect(screen.getByText("ファイル名")).toBeTruthy();
    expect(screen.getByText("該当するファイルが見つかりません")).toBeTruthy();
    expect(screen.getByText("検索ワードを変えるか、ライブラリを更新してください。")).toBeTruthy();
  });
});
