import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import App from "./App";
import { record } from "./lib/testRecords";
import type { Mp3Metadata } from "./lib/types";

// jsdom cannot lay out Radix sliders (no ResizeObserver, and a 0-to-0 range is NaN
// percent there); the sliders are not what these tests look at.
vi.mock("@/components/ui/slider", () => ({ Slider: () => null }));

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
});
