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
    selectedPath: null as string | null,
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

  it("keeps each path's row through a sort, across bodies, and through a rescan, which writes its new texts", () => {
    const count = ROWS_PER_BODY + 10;
    const all = Array.from({ length: count }, (_, i) =>
      record({ filename: `${String(i).padStart(3, "0")}.mp3`, title: `T${i}`, bitrate: 128 }),
    );
    const { rerender, props } = renderTableWith({ files: all, allFiles: all });
    const byPath = () => new Map([...document.querySelectorAll("tbody tr")].map((tr) => [tr.getAttribute("data-path"), tr]));
    const before = byPath();
    const paths = () => [...document.querySelectorAll("tbody tr")].map((tr) => tr.getAttribute("data-path"));

    // A sort: every row moves, none is made anew, and the bodies are filled in the new order.
    const reversed = [...all].reverse();
    rerender({ ...props, files: reversed, allFiles: reversed });
    expect(paths()).toEqual(reversed.map((f) => f.path));
    for (const [path, tr] of byPath()) expect(tr).toBe(before.get(path));
    expect([...document.querySelectorAll("tbody")].map((b) => b.children.length)).toEqual([ROWS_PER_BODY, 10]);

    // A rescan: new records for the same paths keep their rows and show the new tags; a path
    // that went is gone, a new one comes in its place in the order.
    const rescanned = reversed
      .filter((f) => f.filename !== "005.mp3")
      .map((f) => (f.filename === "000.mp3" ? { ...f, title: "New", bitrate: 320, duration: 3725 } : { ...f }));
    rescanned.splice(3, 0, record({ filename: "new.mp3" }));
    rerender({ ...props, files: rescanned, allFiles: rescanned });
    expect(paths()).toEqual(rescanned.map((f) => f.path));
    expect(row("000.mp3")).toBe(before.get("/music/000.mp3"));
    expect(within(row("000.mp3")).getAllByRole("cell").map((c) => c.textContent)).toEqual([
      "000.mp3",
      "New",
      "-",
      "320kbps",
      "62:05",
      "整理する",
    ]);
    expect(row("000.mp3").querySelector("[title='High Quality']")).not.toBeNull();
    expect(screen.queryByText("005.mp3")).toBeNull();
    expect(row("new.mp3").querySelector("[title]:not(button)")).toBeNull();
  });

  it("gives a path that a list repeats one row, and marks the rows after it rightly", () => {
    const [a, b, c] = ["a.mp3", "b.mp3", "c.mp3"].map((filename) => record({ filename }));
    const again = { ...a, title: "again" };
    renderTableWith({ files: [a, again, c], allFiles: [a, again, b, c] });
    expect([...document.querySelectorAll("tbody tr")].map((tr) => `${tr.getAttribute("data-path")}${tr.hasAttribute(FILTERED) ? " filtered" : ""}`)).toEqual([
      "/music/a.mp3",
      "/music/b.mp3 filtered",
      "/music/c.mp3",
    ]);
  });

  it("marks the selected row and the copied name on every row that carries it", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.assign(navigator, { clipboard: { writeText } });
    const files = [
      record({ filename: "same.mp3", path: "/a/same.mp3" }),
      record({ filename: "other.mp3" }),
      record({ filename: "same.mp3", path: "/b/same.mp3" }),
    ];
    const { rerender, props } = renderTableWith({ files, allFiles: files });
    rerender({ ...props, selectedPath: "/b/same.mp3" });
    const selected = [...document.querySelectorAll("tr[data-selected]")];
    expect(selected.map((tr) => tr.getAttribute("data-path"))).toEqual(["/b/same.mp3"]);
    expect(selected[0].classList).toContain("bg-muted");
    rerender({ ...props, selectedPath: null });
    expect(document.querySelectorAll("tr[data-selected], tr.bg-muted")).toHaveLength(0);

    fireEvent.click(within(document.querySelector("tr[data-path='/a/same.mp3']") as HTMLElement).getByTitle("ファイル名をコピー"));
    expect(writeText).toHaveBeenCalledWith("same.mp3");
    await vi.waitFor(() => expect(document.querySelectorAll(".lucide-before-check")).toHaveLength(2));
    expect(within(row("other.mp3")).getByTitle("ファイル名をコピー").classList).toContain("lucide-before-copy");
  });

  it("mounts a row's organize menu on first use, open, as that row's own trigger; its choice selects nothing", async () => {
    const props = renderTable();
    const triggers = () => within(row("b.mp3")).getAllByText("整理する");
    fireEvent.click(triggers()[0]);
    fireEvent.click(await screen.findByText("Song | Artist.mp3"));
    expect(props.onOrganize).toHaveBeenCalledWith("/music/b.mp3", "song_pipe_artist");
    expect(props.onSelect).not.toHaveBeenCalled();
    expect(props.onDoubleClick).not.toHaveBeenCalled();
    // One trigger in the row, the menu's, and none in the other row's place.
    expect(triggers()).toHaveLength(1);
    expect(within(row("a.mp3")).getAllByText("整理する")).toHaveLength(1);
    fireEvent.doubleClick(triggers()[0]);
    expect(props.onDoubleClick).not.toHaveBeenCalled();
  });

  it("keeps the header and shows the notice for an empty list", () => {
    renderTable({ files: [] });
    expect(screen.getByText("ファイル名")).toBeTruthy();
    expect(screen.getByText("該当するファイルが見つかりません")).toBeTruthy();
    expect(screen.getByText("検索ワードを変えるか、ライブラリを更新してください。")).toBeTruthy();
  });
});
