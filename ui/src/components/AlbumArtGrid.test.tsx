import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { record } from "@/lib/testRecords";
import AlbumArtGrid from "./AlbumArtGrid";

describe("AlbumArtGrid", () => {
  afterEach(() => {
    cleanup();
    delete window.__BRUMO__;
  });

  it("fetches each tile's cover and shows the picture, the placeholder or nothing but the pulse", async () => {
    const answers = new Map<string, (v: unknown) => void>();
    const fails = new Map<string, (e: unknown) => void>();
    const invoke = vi.fn(
      (_key: string, args?: Record<string, unknown>) =>
        new Promise((resolve, reject) => {
          answers.set(String(args!.path), resolve);
          fails.set(String(args!.path), reject);
        }),
    );
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    const files = [
      record({ filename: "a.mp3", title: "Ay", bitrate: 320 }),
      record({ filename: "b.mp3", artist: "Bee" }),
      record({ filename: "c.mp3" }),
    ];
    const onSelect = vi.fn();
    const onDoubleClick = vi.fn();
    render(<AlbumArtGrid files={files} selectedPath="/music/b.mp3" onSelect={onSelect} onDoubleClick={onDoubleClick} />);
    expect(invoke.mock.calls.map((c) => c[1])).toEqual(files.map((f) => ({ path: f.path })));
    expect(document.querySelectorAll(".animate-pulse")).toHaveLength(3);

    await act(async () => {
      answers.get("/music/a.mp3")!("data:image/png;base64,AAAA");
      answers.get("/music/b.mp3")!(null);
      fails.get("/music/c.mp3")!("unreadable");
    });
    expect(document.querySelectorAll(".animate-pulse")).toHaveLength(0);
    expect(screen.getByAltText("Ay").getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(document.querySelectorAll(".lucide-music-2, .lucide-music2")).toHaveLength(2);
    // Only a usable bitrate gets the badge; no title shows the file name, no artist a dash.
    expect(document.querySelectorAll("[data-quality]")).toHaveLength(1);
    expect(screen.getByText("b.mp3")).toBeTruthy();
    expect(screen.getAllByText("—")).toHaveLength(2);
    expect(document.querySelector('[data-path="/music/b.mp3"]')!.hasAttribute("data-selected")).toBe(true);

    fireEvent.click(screen.getByText("c.mp3"));
    fireEvent.doubleClick(screen.getByText("c.mp3"));
    expect(onSelect).toHaveBeenCalledWith(files[2]);
    expect(onDoubleClick).toHaveBeenCalledWith(files[2]);
  });

  it("drops the answer for a tile that went away", async () => {
    let answer: (v: unknown) => void = () => {};
    window.__BRUMO__ = { invoke: vi.fn(() => new Promise((r) => (answer = r))), windowLabel: "main" };
    const errors = vi.spyOn(console, "error");
    const { unmount } = render(
      <AlbumArtGrid files={[record({ filename: "a.mp3" })]} selectedPath={null} onSelect={vi.fn()} onDoubleClick={vi.fn()} />,
    );
    unmount();
    await act(async () => answer("data:image/png;base64,AAAA"));
    expect(errors).not.toHaveBeenCalled();
  });

  it("shows the notice across the grid for an empty list", () => {
    render(<AlbumArtGrid files={[]} selectedPath={null} onSelect={vi.fn()} onDoubleClick={vi.fn()} />);
    expect(screen.getByText("検索ワードを変えるか、表示条件を確認してください。")).toBeTruthy();
  });
});
