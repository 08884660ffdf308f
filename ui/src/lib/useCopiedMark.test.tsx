import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { stubClipboard } from "./testWindow";
import { useCopiedMark } from "./useCopiedMark";

describe("useCopiedMark", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("leaving ends the mark's timer, and a copy answered after it starts none", async () => {
    vi.useFakeTimers();
    let answer: () => void = () => {};
    const writeText = vi.fn(() => Promise.resolve());
    stubClipboard({ writeText });
    const { result, unmount } = renderHook(() => useCopiedMark<string>("Failed to copy!"));
    await act(async () => result.current[1]("a", "a"));
    expect(result.current[0]).toBe("a");
    expect(vi.getTimerCount()).toBe(1);

    writeText.mockImplementation(() => new Promise<void>((resolve) => (answer = resolve)));
    act(() => result.current[1]("b", "b"));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
    await act(async () => answer());
    expect(vi.getTimerCount()).toBe(0);
  });
});
