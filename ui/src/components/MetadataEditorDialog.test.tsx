import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { record } from "@/lib/testRecords";
import { stubClipboard, windowErrors } from "@/lib/testWindow";
import type { Mp3Metadata } from "@/lib/types";
import MetadataEditorDialog, { parseYear } from "./MetadataEditorDialog";

describe("parseYear", () => {
  it.each([
    ["", null],
    ["2020", 2020],
    ["2020.7", 2020],
    ["-44", -44],
    ["0", 0],
    ["1e3", 1],
    [".5", null],
  ])("%s gives %s", (text, year) => {
    expect(parseYear(text)).toBe(year);
  });
});

/** The dialog as App holds it: the edited record is the caller's state. */
function Harness({ initial, onSave, onCancel }: { initial: Mp3Metadata; onSave: (f: Mp3Metadata) => void; onCancel: () => void }) {
  const [file, setFile] = useState(initial);
  return <MetadataEditorDialog file={file} onChange={setFile} onSave={onSave} onCancel={onCancel} />;
}

describe("MetadataEditorDialog", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const open = (fields: Partial<Mp3Metadata> = {}) => {
    const onSave = vi.fn();
    const onCancel = vi.fn();
    const initial = record({ filename: "a.mp3", title: "T", artist: "Art", year: 1999, bitrate: 320, ...fields });
    render(<Harness initial={initial} onSave={onSave} onCancel={onCancel} />);
    return { onSave, onCancel, initial };
  };

  it("saves the whole record: edits as typed, an emptied field as empty text, untouched ones as scanned", () => {
    const { onSave, initial } = open();
    fireEvent.change(screen.getByLabelText("タイトル"), { target: { value: "" } });
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "b" } });
    fireEvent.change(screen.getByLabelText("リリース年"), { target: { value: "2020.7" } });
    fireEvent.click(screen.getByText("保存する"));
    expect(onSave).toHaveBeenCalledWith({ ...initial, title: "", filename: "b", year: 2020 });
    expect(onSave.mock.calls[0][0].album).toBeNull();
    expect((screen.getByLabelText("リリース年") as HTMLInputElement).value).toBe("2020");
  });

  it("shows a year of 0 as an empty field while the record holds 0", () => {
    const { onSave } = open();
    fireEvent.change(screen.getByLabelText("リリース年"), { target: { value: "0" } });
    expect((screen.getByLabelText("リリース年") as HTMLInputElement).value).toBe("");
    fireEvent.click(screen.getByText("保存する"));
    expect(onSave.mock.calls[0][0].year).toBe(0);
  });

  it.each([
    ["キャンセル", (_: HTMLElement) => fireEvent.click(screen.getByText("キャンセル"))],
    ["Escape", (dialog: HTMLElement) => fireEvent.keyDown(dialog, { key: "Escape" })],
    ["the close button", (_: HTMLElement) => fireEvent.click(screen.getByText("Close"))],
  ])("%s cancels", (_name, dismiss) => {
    const { onCancel, onSave } = open();
    dismiss(screen.getByRole("dialog"));
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });

  it("copies the unsaved artist and marks only its button for 2 seconds; pastes the clipboard whole", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    const readText = vi.fn(() => Promise.resolve(" Pasted\nAlbum "));
    stubClipboard({ writeText, readText });
    const { onSave } = open();
    fireEvent.change(screen.getByLabelText("アーティスト"), { target: { value: "Edited" } });
    const [copyArtist, copyAlbum] = screen.getAllByTitle("コピー");
    await act(async () => fireEvent.click(copyArtist));
    expect(writeText).toHaveBeenCalledWith("Edited");
    expect(copyArtist.querySelector(".lucide-check")).not.toBeNull();
    expect(copyAlbum.querySelector(".lucide-check")).toBeNull();
    await act(async () => vi.advanceTimersByTime(2000));
    expect(copyArtist.querySelector(".lucide-check")).toBeNull();

    await act(async () => fireEvent.click(screen.getAllByTitle("ペースト")[1]));
    fireEvent.click(screen.getByText("保存する"));
    expect(onSave.mock.calls[0][0]).toMatchObject({ artist: "Edited", album: " Pasted\nAlbum " });
  });

  it("the copied mark moves to the album, and the artist's timer clears it early", async () => {
    vi.useFakeTimers();
    stubClipboard({ writeText: vi.fn(() => Promise.resolve()) });
    open({ album: "Alb" });
    const [copyArtist, copyAlbum] = screen.getAllByTitle("コピー");
    const marked = () => [copyArtist, copyAlbum].map((b) => b.querySelector(".lucide-check") !== null);
    await act(async () => fireEvent.click(copyArtist));
    await act(async () => vi.advanceTimersByTime(1500));
    await act(async () => fireEvent.click(copyAlbum));
    expect(marked()).toEqual([false, true]);
    // 2 s after the first copy its timer ends the mark, whatever field holds it.
    await act(async () => vi.advanceTimersByTime(500));
    expect(marked()).toEqual([false, false]);
  });

  it.each([
    ["a refused copy", () => ({ writeText: () => Promise.reject(new Error("denied")) }), "コピー", "Failed to copy!"],
    ["a refused paste", () => ({ readText: () => Promise.reject(new Error("denied")) }), "ペースト", "Failed to paste!"],
    ["a copy without a clipboard", () => undefined, "コピー", "Failed to copy!"],
    ["a paste without a clipboard", () => undefined, "ペースト", "Failed to paste!"],
  ])("%s is logged and changes nothing", async (_name, clipboard, button, logged) => {
    stubClipboard(clipboard());
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { onSave, initial } = open();
    const errors = await windowErrors(() => act(async () => fireEvent.click(screen.getAllByTitle(button)[0])));
    expect(errors).toEqual([]);
    expect(error).toHaveBeenCalledWith(logged, expect.any(Error));
    expect(screen.getAllByTitle("コピー")[0].querySelector(".lucide-check")).toBeNull();
    fireEvent.click(screen.getByText("保存する"));
    expect(onSave).toHaveBeenCalledWith(initial);
    error.mockRestore();
  });

  it("a paste pending while a save moved the file keeps the new path and name, and the fields as shown at the press", async () => {
    let answer: (text: string) => void = () => {};
    stubClipboard({ readText: () => new Promise<string>((resolve) => (answer = resolve)) });
    let setRecord: (file: Mp3Metadata) => void = () => {};
    const seen: Mp3Metadata[] = [];
    function Editing() {
      const [file, setFile] = useState(record({ filename: "b.mp3", title: "T", artist: "Art" }));
      setRecord = setFile;
      const change = (next: Mp3Metadata) => {
        seen.push(next);
        setFile(next);
      };
      return <MetadataEditorDialog file={file} onChange={change} onSave={vi.fn()} onCancel={vi.fn()} />;
    }
    render(<Editing />);
    fireEvent.change(screen.getByLabelText("ファイル名"), { target: { value: "c" } });
    fireEvent.click(screen.getAllByTitle("ペースト")[1]);
    // As App does after a rename whose tag write failed.
    act(() => setRecord({ ...seen[0], path: "/music/c.mp3", filename: "c.mp3" }));
    await act(async () => answer("Pasted"));
    expect(seen.at(-1)).toEqual({ ...record({ filename: "c.mp3", title: "T", artist: "Art" }), path: "/music/c.mp3", album: "Pasted" });
    expect((screen.getByLabelText("ファイル名") as HTMLInputElement).value).toBe("c.mp3");
  });

  it("a paste that answers after the dialog closed does not open it again", async () => {
    let answer: (text: string) => void = () => {};
    stubClipboard({ readText: () => new Promise<string>((resolve) => (answer = resolve)) });
    // As App holds it: the dialog is shown while there is a record.
    function Editing() {
      const [file, setFile] = useState<Mp3Metadata | null>(record({ filename: "a.mp3", artist: "Art" }));
      return file ? <MetadataEditorDialog file={file} onChange={setFile} onSave={vi.fn()} onCancel={() => setFile(null)} /> : null;
    }
    render(<Editing />);
    fireEvent.click(screen.getAllByTitle("ペースト")[0]);
    fireEvent.click(screen.getByText("キャンセル"));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => answer("Late"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
