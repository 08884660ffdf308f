// The album-art grid's cover requests. Every tile asks for its cover, but the host answers
// its commands one at a time: thousands of requests sent at once would hold every other
// command (the details panel's cover among them) behind them, and their answers would come
// in all at once. So at most MAX_OPEN grid requests are open; the others wait here, first
// asked first served, which is the grid's order (tiles ask as they mount, in order). A tile
// that goes away takes its waiting request with it, and an answer for a tile that went away
// is dropped. Other cover requests (the details panel's) go to the host directly. Each grid
// has its own queue, for as long as it is shown.
import { getMp3Artwork } from "./bridge";

export const MAX_OPEN = 8;

export type CoverOutcome = { ok: true; picture: string | null } | { ok: false };

type Fetch = (path: string) => Promise<string | null>;

interface Waiting {
  path: string;
  done: (outcome: CoverOutcome) => void;
  cancelled: boolean;
}

export class CoverQueue {
  private readonly waiting = new Set<Waiting>();
  private open = 0;

  constructor(
    private readonly fetch: Fetch = getMp3Artwork,
    private readonly maxOpen = MAX_OPEN,
  ) {}

  /**
   * Asks for the cover of `path`; `done` gets the outcome, unless the returned function was
   * called before (the tile went away).
   */
  request(path: string, done: (outcome: CoverOutcome) => void): () => void {
    const entry: Waiting = { path, done, cancelled: false };
    this.waiting.add(entry);
    this.pump();
    return () => {
      entry.cancelled = true;
      this.waiting.delete(entry);
    };
  }

  /** Requests waiting, and requests open at the host. */
  get counts(): { waiting: number; open: number } {
    return { waiting: this.waiting.size, open: this.open };
  }

  private pump() {
    while (this.open < this.maxOpen && this.waiting.size > 0) {
      // A Set iterates in insertion order: the first one asked.
      const entry = this.waiting.values().next().value as Waiting;
      this.waiting.delete(entry);
      this.send(entry);
    }
  }

  private send(entry: Waiting) {
    this.open++;
    let reply: Promise<string | null>;
    try {
      reply = this.fetch(entry.path);
    } catch {
      reply = Promise.reject(new Error("no host"));
    }
    reply
      .then(
        (picture) => ({ ok: true, picture }) as const,
        () => ({ ok: false }) as const,
      )
      .then((outcome) => {
        this.open--;
        try {
          if (!entry.cancelled) entry.done(outcome);
        } finally {
          this.pump();
        }
      });
  }
}

/**
 * A tile's picture: the bytes of the cover's `data:` URL as a Blob behind an object URL.
 * Thousands of tiles would otherwise each keep a third more than the picture's size as text
 * in the script's heap, and again in their image elements. Where the engine has no object
 * URLs, or the text is no Base64 `data:` URL, the text itself. The caller revokes it
 * (`dropPicture`) when its tile goes away.
 */
export function pictureUrl(dataUrl: string): string {
  const match = /^data:([^;,]*);base64,/.exec(dataUrl);
  if (!match || typeof URL.createObjectURL !== "function") return dataUrl;
  try {
    const bytes = decodeBase64(dataUrl.slice(match[0].length));
    return URL.createObjectURL(new Blob([bytes], { type: match[1] }));
  } catch {
    // Text that is no Base64: the engine shows it as it would the data: URL (the placeholder).
    return dataUrl;
  }
}

export function dropPicture(url: string | null) {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}

function decodeBase64(text: string): Uint8Array<ArrayBuffer> {
  const native = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array<ArrayBuffer> }).fromBase64;
  if (native) return native(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
