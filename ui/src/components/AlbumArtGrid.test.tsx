import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { record } from "@/lib/testRecords";
import { MAX_OPEN } from "@/lib/coverQueue";
import AlbumArtGrid from "./AlbumArtGrid";

// The engine's object URLs, as a table the tests can read.
const objects = new Map<string, Blob>();

/** The bytes and type behind a tile's object URL, or null once it is revoked. */
async function picture(url: string | null): Promise<{ type: string; bytes: number[] } | null> {
  const blob = url ? objects.get(url) : undefined;
  return blob ? { type: blob.type, bytes: [...new Uint8Array(await blob.arrayBuffer())] } : null;
}

describe("AlbumArtGrid", () => {
  beforeEach(() => {
    let made = 0;
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      const url = `blob:test/${++made}`;
      objects.set(url, blob as Blob);
      return url;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void objects.delete(url));
  });

  afterEach(() => {
    cleanup();
    delete window.__BRUMO__;
    vi.restoreAllMocks();
    objects.clear();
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
      answers.get("/music/a.mp3")!("data:image/png;base64,AQID");
      answers.get("/music/b.mp3")!(null);
      fails.get("/music/c.mp3")!("unreadable");
    });
    expect(document.querySelectorAll(".animate-pulse")).toHaveLength(0);
    // The cover's bytes, behind an object URL.
    const src = screen.getByAltText("Ay").getAttribute("src");
    expect(src).toMatch(/^blob:/);
    expect(await picture(src)).toEqual({ type: "image/png", bytes: [1, 2, 3] });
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
    // A tile that goes away gives its picture up.
    cleanup();
    expect(await picture(src)).toBeNull();
  });

  it("shows a picture that is no Base64 data: URL as the text it is", async () => {
    window.__BRUMO__ = { invoke: vi.fn(() => Promise.resolve("data:image/png,not-base64")), windowLabel: "main" };
    render(<AlbumArtGrid files={[record({ filename: "a.mp3" })]} selectedPath={null} onSelect={vi.fn()} onDoubleClick={vi.fn()} />);
    expect(await screen.findByAltText("a.mp3")).toHaveProperty("src", "data:image/png,not-base64");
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

  it("keeps at most MAX_OPEN requests open, serves them in the grid's order and drops those of tiles that went away", async () => {
    const answers = new Map<string, (v: unknown) => void>();
    const invoke = vi.fn(
      (_key: string, args?: Record<string, unknown>) => new Promise((resolve) => answers.set(String(args!.path), resolve)),
    );
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    const files = Array.from({ length: MAX_OPEN + 6 }, (_, i) => record({ filename: `${i}.mp3` }));
    const asked = () => invoke.mock.calls.map((c) => Number(String(c[1]!.path).replace(/^\/music\/|\.mp3$/g, "")));
    const upTo = (n: number) => Array.from({ length: n }, (_, i) => i);
    const props = { selectedPath: null, onSelect: vi.fn(), onDoubleClick: vi.fn() };
    const { rerender } = render(<AlbumArtGrid files={files} {...props} />);
    expect(asked()).toEqual(upTo(MAX_OPEN));

    // A search hides the four tiles after the next one while their requests wait: they are
    // never sent, and the last tile's comes after the next one's.
    const last = files.length - 1;
    rerender(<AlbumArtGrid files={[...files.slice(0, MAX_OPEN + 1), files[last]]} {...props} />);
    await act(async () => answers.get("/music/0.mp3")!("data:image/png;base64,AAAA"));
    expect(asked()).toEqual(upTo(MAX_OPEN + 1));
    await act(async () => {
      answers.get("/music/1.mp3")!(null);
      answers.get("/music/2.mp3")!(null);
    });
    expect(asked()).toEqual([...upTo(MAX_OPEN + 1), last]);
    expect(screen.getByAltText("0.mp3").getAttribute("src")).toMatch(/^blob:/);
  });

  it("goes on after a failed request and drops the answer of a tile that went away while it was open", async () => {
    const pending: Array<{ path: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
    const invoke = vi.fn(
      (_key: string, args?: Record<string, unknown>) =>
        new Promise((resolve, reject) => pending.push({ path: String(args!.path), resolve, reject })),
    );
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    const files = Array.from({ length: 6 }, (_, i) => record({ filename: `${i}.mp3` }));
    const props = { selectedPath: null, onSelect: vi.fn(), onDoubleClick: vi.fn() };
    const { rerender } = render(<AlbumArtGrid files={files} {...props} />);
    rerender(<AlbumArtGrid files={files.slice(1)} {...props} />);
    await act(async () => {
      pending[0].resolve("data:image/png;base64,AAAA"); // tile 0 is gone
      pending[1].reject("unreadable");
    });
    expect(pending.map((p) => p.path.replace("/music/", ""))).toEqual(["0.mp3", "1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3"]);
    expect(document.querySelector('[data-path="/music/1.mp3"] .animate-pulse')).toBeNull();
    expect(document.querySelector('[data-path="/music/1.mp3"] .lucide-music-2')).not.toBeNull();
    expect(document.querySelectorAll("img")).toHaveLength(0);
  });

  it("shows the notice across the grid for an empty list", () => {
    render(<AlbumArtGrid files={[]} selectedPath={null} onSelect={vi.fn()} onDoubleClick={vi.fn()} />);
    expect(screen.getByText("検索ワードを変えるか、表示条件を確認してください。")).toBeTruthy();
  });
});
