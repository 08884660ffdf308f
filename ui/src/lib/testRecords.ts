import type { Mp3Metadata } from "./types";

/** A scanned record for tests; fields not given are empty. */
export function record(fields: Partial<Mp3Metadata> & { filename: string }): Mp3Metadata {
  return {
    path: `/music/${fields.filename}`,
    title: null,
    artist: null,
    album: null,
    year: null,
    duration: null,
    size: 0,
    is_locked: false,
    bitrate: null,
    sample_rate: null,
    ...fields,
  };
}
