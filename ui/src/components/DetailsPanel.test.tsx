import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getTagStatus } from "@/lib/tagStatus";
import { record } from "@/lib/testRecords";
import { stubClipboard, windowErrors } from "@/lib/testWindow";
import type { Mp3Metadata } from "@/lib/types";
import DetailsPanel from "./DetailsPanel";

const show = (fields: Partial<Mp3Metadata>, artwork: string | null = null) => {
  const file = record({ filename: "song.mp3", ...fields });
  return render(<DetailsPanel file={file} artwork={artwork} status={getTagStatus(file)} />);
};

/** The value beside a label of the two definition lists. */
const value = (label: string) => screen.getByText(label, { selector: "dt" }).nextElementSibling!.textContent;

describe("DetailsPanel", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("without a file shows only the hint", () => {
    render(<DetailsPanel file={null} artwork={null} status={null} />);
    expect(screen.getByText("ファイルを選択すると詳細が表示されます")).toBeTruthy();
    expect(screen.queryByTestId("details-panel")).toBeNull();
  });

  it.each([
    [{ year: 0 }, "リリース年", "-"],
    [{ year: null }, "リリース年", "-"],
    [{ year: -44 }, "リリース年", "-44"],
    [{ year: 2020 }, "リリース年", "2020"],
    [{ title: "" }, "タイトル", "-"],
    [{ bitrate: 320, sample_rate: 44100 }, "品質", "320 kbps(44.1 kHz)"],
    [{ bitrate: 0, sample_rate: 48000 }, "品質", "- kbps(48 kHz)"],
    [{ bitrate: null, sample_rate: null }, "品質", "- kbps(0 kHz)"],
    [{ bitrate: 128, sample_rate: 11025 }, "品質", "128 kbps(11.025 kHz)"],
    [{ size: 1152 }, "サイズ", "1.13 KB"],
    [{ duration: 605 }, "長さ", "10:05"],
    [{ duration: null }, "長さ", "-"],
  ])("%o shows %s as %s", (fields, label, text) => {
    show(fields);
    expect(value(label)).toBe(text);
  });

  it("a record scoring 0 shows its badge without an icon, and the path in the footer", () => {
    show({ path: "/music/deep/song.mp3" });
    expect(screen.getByText("Lightly Brumoed").previousElementSibling).toBeNull();
    expect(screen.getByText("/music/deep/song.mp3")).toBeTruthy();
  });

  it("copies the file name and marks the button for 2 seconds", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    stubClipboard({ writeText });
    show({ filename: "Alpha - One.mp3" });
    const button = screen.getByTitle("ファイル名をコピー");
    await act(async () => fireEvent.click(button));
    expect(writeText).toHaveBeenCalledWith("Alpha - One.mp3");
    expect(button.querySelector(".lucide-check")!.getAttribute("class")).toContain("text-green-500");
    await act(async () => vi.advanceTimersByTime(1999));
    expect(button.querySelector(".lucide-check")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(button.querySelector(".lucide-check")).toBeNull();
    expect(button.querySelector(".lucide-copy")).not.toBeNull();
  });

  it.each([
    ["refused", { writeText: () => Promise.reject(new Error("denied")) }],
    ["missing", undefined],
  ])("a %s clipboard is logged as \"Failed to copy:\" and marks nothing", async (_name, clipboard) => {
    stubClipboard(clipboard);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    show({});
    const errors = await windowErrors(() => act(async () => fireEvent.click(screen.getByTitle("ファイル名をコピー"))));
    expect(errors).toEqual([]);
    expect(error).toHaveBeenCalledWith("Failed to copy:", expect.any(Error));
    expect(screen.getByTitle("ファイル名をコピー").querySelector(".lucide-check")).toBeNull();
  });

  it("shows the cover, and the placeholder for a picture that cannot be decoded", () => {
    const { rerender } = show({}, "data:image/png;base64,AAAA");
    const picture = screen.getByAltText("Album Art");
    fireEvent.error(picture);
    expect(screen.queryByAltText("Album Art")).toBeNull();
    expect(document.querySelector(".lucide-music-2, .lucide-music2")).not.toBeNull();
    // The next file's cover is tried again.
    const file = record({ filename: "other.mp3" });
    rerender(<DetailsPanel file={file} artwork="data:image/png;base64,BBBB" status={getTagStatus(file)} />);
    expect(screen.getByAltText("Album Art").getAttribute("src")).toBe("data:image/png;base64,BBBB");
  });
});
