import type { Mp3Metadata } from "./types";

export interface LibraryStats {
  count: number;
  /** total size in GB (two decimals) from 1 GiB on, else in MB (one decimal) */
  size: string;
}

export function libraryStats(files: readonly Mp3Metadata[]): LibraryStats {
  let total = 0;
  for (const f of files) total += f.size;
  const gb = total / 1024 ** 3;
  const size = gb >= 1 ? `${gb.toFixed(2)} GB` : `${(total / 1024 ** 2).toFixed(1)} MB`;
  return { count: files.length, size };
}
