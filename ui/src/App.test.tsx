import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import App from "./App";
import { record } from "./lib/testRecords";
import { windowErrors } from "./lib/testWindow";
import type { Mp3Metadata } from "./lib/types";

// jsdom cannot lay out Radix sliders (no ResizeObserver, and a 0-to-0 range is NaN
// percent there); only a slider's place and width matter to these tests.
vi.mock("@/components/ui/slider", () => ({
  Slider: ({ className, "data-testid": testId }: { className?: string; "data-testid"?: string }) => (
    <div data-testid={testId} className={className} />
  ),
}));

type Handler = (args: Record<string, unknown>) => unknown;

/** A host whose commands answer from the given handlers; every call is recorded. */
function fakeHost(handlers: Record<string, Handler>) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke = vi.fn(async (key: string, args: Record<string, unknown> = {}) => {
    calls.push([key, args]);
    const handler = handlers[key];
    if (!handler) return null;
    return handler(args);
  });
  window.__BRUMO__ = { invoke, windowLabel: "main" };
  return calls;
}

const library = (): Mp3Metadata[] => [
  record({ filename: "b.mp3", title: "Bee" }),
  record({ filename: "a.mp3", title: "Ay", artist: "Art" }),
];

describe("App", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  });

  afterEach(() => {
    cleanup();
    delete window.__BRUMO__;
    vi.restoreAllMocks();
    document.body.removeAttribute("data-theme");
    document.body.removeAttribute("data-bg-mode");
  });

  it("starts without a folder: no scan, no status, the root colours' attributes", async () => {
    const calls = fakeHost({});
    render(<App />);
    expect(document.body.getAttribute("data-theme")).toBe("zinc");
    expect(document.body.getAttribute("data-bg-mode")).toBe("light");
    await act(async () => {});
    expect(calls).toEqual([]);
    expect(screen.queryByTestId("status-message")).toBeNull();
    expect(screen.queryByTestId("library-count")).toBeNull();
  });

  it("scans the stored folder at start and shows the count", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music", bgMode: "dark" }));
    const calls = fakeHost({ get_mp3_metadata: () => library() });
    render(<App />);
    expect(document.body.getAttribute("data-bg-mode")).toBe("dark");
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("2 個のファイルを読み込みました"));
    expect(calls).toEqual([["get_mp3_metadata", { dirPath: "/music" }]]);
    expect(screen.getByTestId("library-count").textContent).toBe("2 曲");
    // Shown sorted by file name; the scan's order is kept underneath.
    const names = [...document.querySelectorAll("tbody tr")].map((tr) => tr.querySelector("span")!.textContent);
    expect(names).toEqual(["a.mp3", "b.mp3"]);
  });

  it("every save rescans the folder and stores the whole record", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music", mine: 1 }));
    const calls = fakeHost({ get_mp3_metadata: () => library() });
    render(<App />);
    await waitFor(() => expect(calls).toHaveLength(1));
    fireEvent.click(screen.getByTitle("設定"));
    fireEvent.click(screen.getByTitle("Violet"));
    expect(document.body.getAttribute("data-theme")).toBe("violet");
    expect(JSON.parse(localStorage.getItem("brumo-settings")!)).toEqual({
      defaultFolder: "/music",
      theme: "violet",
      bgMode: "light",
      waveformOpacity: 0.5,
      mine: 1,
    });
    await waitFor(() => expect(calls).toHaveLength(2));
  });

  it("a failed rescan keeps the list and says so", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let fail = false;
    vi.spyOn(console, "error").mockImplementation(() => {});
    fakeHost({
      get_mp3_metadata: () => {
        if (fail) throw "The directory does not exist: /music";
        return library();
      },
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fail = true;
    fireEvent.click(screen.getByTitle("ライブラリを更新"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("ファイルの読み込みに失敗しました"));
    expect(document.querySelectorAll("tbody tr")).toHaveLength(2);
  });

  it("a rescan brings the selected record's new tags; the cover is not fetched again", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let title = "Old";
    const calls = fakeHost({
      get_mp3_metadata: () => [record({ filename: "a.mp3", title })],
      get_mp3_artwork: () => null,
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    fireEvent.click(document.querySelector("tbody tr")!);
    await waitFor(() => expect(screen.getByTestId("player-title").textContent).toBe("Old"));
    title = "New";
    fireEvent.click(screen.getByTitle("ライブラリを更新"));
    await waitFor(() => expect(screen.getByTestId("player-title").textContent).toBe("New"));
    expect(calls.filter(([key]) => key === "get_mp3_artwork")).toHaveLength(1);
  });

  it("a locked file is refused: status, message box, nothing selected or read", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    const calls = fakeHost({ get_mp3_metadata: () => [record({ filename: "l.mp3", is_locked: true })] });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    fireEvent.doubleClick(document.querySelector("tbody tr")!);
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("ファイルがロックされています"));
    expect(calls.map(([key]) => key)).toEqual(["get_mp3_metadata", "plugin:dialog|message"]);
    expect(calls[1][1]).toEqual({ message: "ファイルが他のプログラムによってロックされているため、再生できません。" });
    expect(screen.getByTestId("player-title").textContent).toBe("曲が選択されていません");
  });

  it("deleting the selected file clears the selection and rescans", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let files = library();
    const calls = fakeHost({
      get_mp3_metadata: () => files,
      get_mp3_artwork: () => null,
      delete_mp3: ({ path }) => {
        files = files.filter((f) => f.path !== path);
        return null;
      },
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    const rowA = screen.getByText("a.mp3").closest("tr")!;
    fireEvent.click(rowA);
    await waitFor(() => expect(screen.getByTestId("player-title").textContent).toBe("Ay"));
    fireEvent.click(rowA.querySelector('[title="ファイルを削除"]')!);
    fireEvent.click(screen.getByText("削除する"));
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(1));
    expect(screen.getByTestId("player-title").textContent).toBe("曲が選択されていません");
    expect(calls.filter(([key]) => key === "delete_mp3")).toEqual([["delete_mp3", { path: "/music/a.mp3" }]]);
    expect(screen.getByTestId("status-message").textContent).toBe("1 個のファイルを読み込みました");
  });

  it("saving a new name renames first, writes the tags to the new path, closes the editor and rescans", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let renamed = false;
    const calls = fakeHost({
      get_mp3_metadata: () => (renamed ? [record({ filename: "c.mp3", path: "/music/c.mp3" })] : library()),
      rename_mp3_file: () => {
        renamed = true;
        return "/music\\c.mp3";
      },
      update_mp3_metadata: () => null,
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.click(screen.getByText("b.mp3").closest("tr")!.querySelector('[title="タグを編集"]')!);
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c.mp3" } });
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("1 個のファイルを読み込みました"));
    expect(screen.queryByText("メタデータの編集")).toBeNull();
    const keys = calls.map(([key]) => key);
    expect(keys).toEqual(["get_mp3_metadata", "rename_mp3_file", "update_mp3_metadata", "get_mp3_metadata"]);
    expect(calls[1][1]).toEqual({ path: "/music/b.mp3", newName: "c.mp3" });
    // The tags go to the path the rename gave; the record keeps its old path and the new name.
    expect(calls[2][1]).toEqual({
      path: "/music\\c.mp3",
      metadata: { ...library()[0], filename: "c.mp3" },
    });
  });

  it("a failed rename keeps the editor with its edits and neither writes tags nor rescans", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    const calls = fakeHost({
      get_mp3_metadata: () => library(),
      rename_mp3_file: () => Promise.reject("ファイルが既に存在します: /music/a.mp3"),
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.click(screen.getByText("b.mp3").closest("tr")!.querySelector('[title="タグを編集"]')!);
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "a.mp3" } });
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() =>
      expect(screen.getByTestId("status-message").textContent).toBe("更新失敗: ファイルが既に存在します: /music/a.mp3"),
    );
    expect((screen.getByLabelText("ファイル名") as HTMLInputElement).value).toBe("a.mp3");
    expect(calls.map(([key]) => key)).toEqual(["get_mp3_metadata", "rename_mp3_file"]);
  });

  it("saving an unchanged name only writes the tags, with the fields as typed", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    const calls = fakeHost({ get_mp3_metadata: () => library(), update_mp3_metadata: () => null });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.click(screen.getByText("a.mp3").closest("tr")!.querySelector('[title="タグを編集"]')!);
    fireEvent.change(screen.getByLabelText("タイトル"), { target: { value: "" } });
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(calls.map(([key]) => key)).toEqual(["get_mp3_metadata", "update_mp3_metadata", "get_mp3_metadata"]));
    // An emptied field is the empty text, a field never touched keeps its null.
    expect(calls[1][1]).toEqual({ path: "/music/a.mp3", metadata: { ...library()[1], title: "" } });
  });

  it("organize: the command's text after the prefix on failure, no rescan; a rescan after success", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let fail = true;
    const calls = fakeHost({
      get_mp3_metadata: () => library(),
      organize_mp3: () => (fail ? Promise.reject(new Error("区切りが見つかりません")) : "/music\\Art\\a.mp3"),
    });
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    const trigger = () => within(screen.getByText("a.mp3").closest("tr")!).getByText("整理する");
    // The first click mounts the row's menu and opens it; from then on it is the menu's own trigger.
    fireEvent.click(trigger());
    fireEvent.click(await screen.findByText("Artist - Song.mp3"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("整理失敗: 区切りが見つかりません"));
    expect(calls.filter(([key]) => key === "get_mp3_metadata")).toHaveLength(1);
    expect(calls.at(-1)).toEqual(["organize_mp3", { path: "/music/a.mp3", rule: "artist_dash_song" }]);

    fail = false;
    fireEvent.keyDown(trigger(), { key: "Enter" });
    fireEvent.click(await screen.findByText("Artist - Song.mp3"));
    await waitFor(() => expect(calls.filter(([key]) => key === "get_mp3_metadata")).toHaveLength(2));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("2 個のファイルを読み込みました"));
  });

  it("a click on the waveform while the duration is unknown throws nothing and moves nothing", async () => {
    fakeHost({});
    render(<App />);
    const audio = document.querySelector("audio")!;
    // jsdom's element has no media: its duration is NaN, as a real one's is while it loads.
    fireEvent.timeUpdate(audio);
    const errors = await windowErrors(() => fireEvent.click(screen.getByTestId("waveform"), { clientX: 10 }));
    expect(errors).toEqual([]);
    expect(audio.currentTime).toBe(0);
    expect(screen.getByTestId("time-current").textContent).toBe("0:00");
  });

  // ---- saving the editor -----------------------------------------------------------------

  const openEditor = async (filename: string) => {
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.click(document.querySelector(`tbody tr[data-path="/music/${filename}"] [title="タグを編集"]`)!);
  };

  it("a year beyond 32 bits is refused before the rename: nothing is renamed or written", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    const calls = fakeHost({ get_mp3_metadata: () => library() });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    await openEditor("b.mp3");
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c.mp3" } });
    fireEvent.change(screen.getByLabelText("リリース年"), { target: { value: "99999999999" } });
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("更新失敗: リリース年が範囲外です"));
    // On the console, as every other failed save.
    expect(error).toHaveBeenCalledWith("リリース年が範囲外です");
    expect(calls.map(([key]) => key)).toEqual(["get_mp3_metadata"]);
    // The editor keeps the edits for a correction.
    expect((screen.getByLabelText("ファイル名") as HTMLInputElement).value).toBe("c.mp3");
  });

  it("after a rename whose tag write failed, the editor and the list follow the new path; saving again writes there", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let failUpdate = true;
    const calls = fakeHost({
      get_mp3_metadata: () => library(),
      get_mp3_artwork: () => null,
      rename_mp3_file: () => "/music/c.mp3",
      update_mp3_metadata: () => (failUpdate ? Promise.reject("ファイルに書き込めません") : null),
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
    fireEvent.click(screen.getByText("b.mp3").closest("tr")!);
    await waitFor(() => expect(screen.getByTestId("player-title").textContent).toBe("Bee"));
    await openEditor("b.mp3");
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c.mp3" } });
    fireEvent.change(screen.getByLabelText("タイトル"), { target: { value: "Edited" } });
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("更新失敗: ファイルに書き込めません"));
    // The row and the selection now name the file where it is; the edits stay in the editor.
    expect(document.querySelector('tbody tr[data-path="/music/c.mp3"]')).not.toBeNull();
    expect(document.querySelector('tbody tr[data-path="/music/b.mp3"]')).toBeNull();
    expect(screen.getByTestId("details-panel").textContent).toContain("/music/c.mp3");
    expect((screen.getByLabelText("タイトル") as HTMLInputElement).value).toBe("Edited");

    failUpdate = false;
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(screen.queryByText("メタデータの編集")).toBeNull());
    const keys = calls.map(([key]) => key).filter((key) => key !== "get_mp3_artwork");
    expect(keys).toEqual([
      "get_mp3_metadata",
      "rename_mp3_file",
      "update_mp3_metadata",
      "update_mp3_metadata",
      "get_mp3_metadata",
    ]);
    const updates = calls.filter(([key]) => key === "update_mp3_metadata");
    expect(updates[1][1]).toEqual({
      path: "/music/c.mp3",
      metadata: { ...library()[0], path: "/music/c.mp3", filename: "c.mp3", title: "Edited" },
    });
  });

  it.each([["/music/c.mp3"], ["C:\\music\\c.mp3"]])(
    "after a rename to a name without .mp3 (to %s) whose tag write failed, the name is the one on disk",
    async (renamedPath) => {
      localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
      let failUpdate = true;
      const calls = fakeHost({
        get_mp3_metadata: () => library(),
        get_mp3_artwork: () => null,
        rename_mp3_file: ({ newName }) => (newName === "c" ? renamedPath : Promise.reject("unexpected name")),
        update_mp3_metadata: () => (failUpdate ? Promise.reject("ファイルに書き込めません") : null),
      });
      vi.spyOn(console, "error").mockImplementation(() => {});
      render(<App />);
      await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
      fireEvent.click(screen.getByText("b.mp3").closest("tr")!);
      await openEditor("b.mp3");
      fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c" } });
      fireEvent.click(screen.getByText("保存する"));
      await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("更新失敗: ファイルに書き込めません"));
      const moved = [...document.querySelectorAll("tbody tr")].find((tr) => tr.getAttribute("data-path") === renamedPath)!;
      expect(moved.querySelector("td")!.textContent).toBe("c.mp3");
      expect(screen.getByTestId("details-panel").textContent).toContain("c.mp3");
      expect((screen.getByLabelText("ファイル名") as HTMLInputElement).value).toBe("c.mp3");

      failUpdate = false;
      fireEvent.click(screen.getByText("保存する"));
      await waitFor(() => expect(screen.queryByText("メタデータの編集")).toBeNull());
      expect(calls.filter(([key]) => key === "rename_mp3_file")).toHaveLength(1);
      expect(calls.filter(([key]) => key === "update_mp3_metadata").at(-1)![1]).toEqual({
        path: renamedPath,
        metadata: { ...library()[0], path: renamedPath, filename: "c.mp3" },
      });
    },
  );

  it("the save button is disabled while a save runs: two quick presses rename once", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    let finishRename: (path: string) => void = () => {};
    const calls = fakeHost({
      get_mp3_metadata: () => library(),
      rename_mp3_file: () => new Promise((resolve) => (finishRename = resolve)),
      update_mp3_metadata: () => null,
    });
    render(<App />);
    await openEditor("b.mp3");
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c.mp3" } });
    const save = screen.getByText("保存する");
    fireEvent.click(save);
    fireEvent.click(save);
    await waitFor(() => expect(calls.filter(([key]) => key === "rename_mp3_file")).toHaveLength(1));
    expect((save as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finishRename("/music/c.mp3"));
    await waitFor(() => expect(screen.queryByText("メタデータの編集")).toBeNull());
    expect(calls.map(([key]) => key)).toEqual(["get_mp3_metadata", "rename_mp3_file", "update_mp3_metadata", "get_mp3_metadata"]);
  });

  it("a failed save gives the button back", async () => {
    localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
    fakeHost({ get_mp3_metadata: () => library(), update_mp3_metadata: () => Promise.reject("denied") });
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<App />);
    await openEditor("a.mp3");
    fireEvent.click(screen.getByText("保存する"));
    await waitFor(() => expect(screen.getByTestId("status-message").textContent).toBe("更新失敗: denied"));
    expect((screen.getByText("保存する") as HTMLButtonElement).disabled).toBe(false);
  });

  // ---- stored settings ------------------------------------------------------------------

  it.each([['{"defaultFolder":{"x":1}}'], ['{"defaultFolder":5}'], ['{"defaultFolder":["/music"]}']])(
    "a stored folder that is no text (%s) counts as none: the page draws, scans nothing",
    async (stored) => {
      localStorage.setItem("brumo-settings", stored);
      const calls = fakeHost({});
      render(<App />);
      await act(async () => {});
      expect(screen.getByPlaceholderText("ライブラリを検索...")).toBeTruthy();
      expect(calls).toEqual([]);
      fireEvent.click(screen.getByTitle("設定"));
      expect((screen.getByTestId("settings-folder") as HTMLInputElement).value).toBe("フォルダが選択されていません");
    },
  );

  // ---- A-B repeat ------------------------------------------------------------------------

  describe("A-B repeat", () => {
    /** The page with one file loaded; `at` moves the element and reports a time update. */
    const loaded = async () => {
      localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
      const calls = fakeHost({
        get_mp3_metadata: () => library(),
        get_mp3_artwork: () => null,
        read_audio_file: () => "AAAA",
      });
      // jsdom has no Web Audio: the waveform reports that it cannot decode.
      vi.spyOn(console, "error").mockImplementation(() => {});
      render(<App />);
      await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(2));
      const audio = document.querySelector("audio")!;
      const at = (seconds: number) => {
        audio.currentTime = seconds;
        fireEvent.timeUpdate(audio);
      };
      const press = (name: "A" | "B") => fireEvent.click(screen.getByRole("button", { name }));
      const isSet = (name: "A" | "B") => screen.getByRole("button", { name }).className.includes("bg-secondary");
      const messages = () => calls.filter(([key]) => key === "plugin:dialog|message").map(([, args]) => args.message);
      return { audio, at, press, isSet, messages };
    };

    it.each([
      { name: "B at A's position is refused", steps: [[5, "A"], [5, "B"]], a: true, b: false, refused: true },
      { name: "B before A is refused", steps: [[5, "A"], [3, "B"]], a: true, b: false, refused: true },
      { name: "B without A is kept", steps: [[5, "B"]], a: false, b: true, refused: false },
      { name: "A at B drops B", steps: [[8, "B"], [8, "A"]], a: true, b: false, refused: false },
      { name: "A after B drops B", steps: [[8, "B"], [9, "A"]], a: true, b: false, refused: false },
      { name: "A before B keeps B", steps: [[8, "B"], [2, "A"]], a: true, b: true, refused: false },
    ] as const)("$name", async ({ steps, a, b, refused }) => {
      const page = await loaded();
      let lastStatus = "";
      for (const [seconds, mark] of steps) {
        page.at(seconds);
        page.press(mark);
        const text = screen.getByTestId("status-message").textContent!;
        if (refused && mark === "B") expect(text).toBe(lastStatus);
        lastStatus = text;
      }
      expect(page.isSet("A")).toBe(a);
      expect(page.isSet("B")).toBe(b);
      expect(screen.queryByRole("button", { name: "解除" })).not.toBeNull();
      await waitFor(() => expect(page.messages()).toEqual(refused ? ["点Bは点Aより後である必要があります"] : []));
    });

    it("jumps back to A at B only while both are set", async () => {
      const page = await loaded();
      page.at(9);
      page.press("B");
      page.at(9.5);
      expect(page.audio.currentTime).toBe(9.5);
      page.at(2);
      page.press("A");
      page.at(9);
      expect(page.audio.currentTime).toBe(2);
      fireEvent.click(screen.getByRole("button", { name: "解除" }));
      expect(screen.getByTestId("status-message").textContent).toBe("A-Bリピートを解除しました");
      expect(screen.queryByRole("button", { name: "解除" })).toBeNull();
      page.at(9.5);
      expect(page.audio.currentTime).toBe(9.5);
    });

    it("a new load clears both marks once the file is read", async () => {
      const page = await loaded();
      page.at(1);
      page.press("A");
      page.at(4);
      page.press("B");
      fireEvent.doubleClick(screen.getByText("a.mp3").closest("tr")!);
      await waitFor(() => expect(screen.queryByRole("button", { name: "解除" })).toBeNull());
      expect(page.isSet("A")).toBe(false);
      expect(page.isSet("B")).toBe(false);
    });

    it("before any file is loaded, A takes the position 0", async () => {
      const page = await loaded();
      page.press("A");
      page.at(0);
      page.press("B");
      await waitFor(() => expect(page.messages()).toEqual(["点Bは点Aより後である必要があります"]));
    });
  });

  // ---- focus mode ------------------------------------------------------------------------

  it("focus mode narrows the player bar, hides its A-B and filter controls and keeps their state", async () => {
    fakeHost({});
    render(<App />);
    const footer = document.querySelector("footer")!;
    const volumeIcon = () => footer.querySelector(".lucide-volume-2")!.parentElement!;
    const volumeSlider = () => screen.getByTestId("volume-slider").className.split(" ");
    const titleBlock = () => screen.getByRole("button", { name: "play/pause" }).parentElement!.parentElement!.className.split(" ");
    fireEvent.click(screen.getByRole("button", { name: "A" }));
    fireEvent.click(screen.getByText("BYPASS"));
    expect(footer.className).toContain("px-10");
    expect(volumeIcon().className).toContain("w-[180px]");
    expect(volumeSlider()).toContain("w-24");
    expect(titleBlock()).toContain("min-w-[300px]");
    expect(titleBlock()).not.toContain("flex-1");

    fireEvent.click(screen.getByTitle("集中モード"));
    expect(footer.className).toContain("px-6");
    expect(footer.className).not.toContain("px-10");
    expect(screen.queryByRole("button", { name: "A" })).toBeNull();
    expect(screen.queryByRole("button", { name: "解除" })).toBeNull();
    expect(screen.queryByText("Filter System")).toBeNull();
    expect(volumeIcon().className).toContain("w-24");
    expect(volumeSlider()).toContain("w-16");
    expect(volumeSlider()).not.toContain("w-24");
    expect(titleBlock()).toEqual(expect.arrayContaining(["flex-1", "min-w-0"]));
    expect(titleBlock()).not.toContain("min-w-[300px]");

    fireEvent.click(screen.getByTitle("標準モード"));
    expect(footer.className).toContain("px-10");
    expect(screen.getByRole("button", { name: "A" }).className).toContain("bg-secondary");
    expect(screen.getByText("ACTIVE")).toBeTruthy();
    expect(volumeIcon().className).toContain("w-[180px]");
  });
});
