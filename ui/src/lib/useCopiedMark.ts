import { useCallback, useEffect, useRef, useState } from "react";
import { writeClipboardText } from "@/lib/clipboard";

/** How long a copy button shows its mark. */
const COPIED_MARK_MS = 2000;

/**
 * Copying to the clipboard with a mark of what was copied: `copy(text, mark)` writes the text
 * and, once written, shows `mark` for 2 seconds. Every successful copy starts its own timer,
 * which clears the mark whatever it holds by then. A refused copy is logged as `failure` with
 * the error and marks nothing. Leaving the page ends the timers, and an answer that comes after
 * it marks nothing.
 */
export function useCopiedMark<T>(failure: string): [T | null, (text: string, mark: T) => void] {
  const [marked, setMarked] = useState<T | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    const pending = timers.current;
    return () => {
      mounted.current = false;
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const copy = useCallback(
    (text: string, mark: T) => {
      writeClipboardText(text).then(
        () => {
          if (!mounted.current) return;
          setMarked(mark);
          const timer = setTimeout(() => {
            timers.current.delete(timer);
            setMarked(null);
          }, COPIED_MARK_MS);
          timers.current.add(timer);
        },
        (error) => console.error(failure, error),
      );
    },
    [failure],
  );
  return [marked, copy];
}
