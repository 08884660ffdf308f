import type { Mp3Metadata, SortField, SortOrder } from "./types";

const lower = (text: string | null | undefined) => (text ?? "").toLowerCase();

// The four searched fields of a record, lower-cased once: a record never changes (a
// rescan brings new ones), and every keystroke searches the whole library.
const searchedFields = new WeakMap<Mp3Metadata, readonly string[]>();

function fieldsOf(file: Mp3Metadata): readonly string[] {
  let fields = searchedFields.get(file);
  if (!fields) {
    fields = [lower(file.filename), lower(file.title), lower(file.artist), lower(file.album)];
    searchedFields.set(file, fields);
  }
  return fields;
}

/**
 * Records whose file name, title, artist or album contains the query, lower-cased.
 * A query that is blank after trimming keeps everything; otherwise the whole query,
 * blanks included, is the needle.
 */
export function filterFiles(files: readonly Mp3Metadata[], query: string): Mp3Metadata[] {
  if (query.trim() === "") return files.slice();
  const needle = query.toLowerCase();
  return files.filter((f) => fieldsOf(f).some((field) => field.includes(needle)));
}

interface Keyed {
  file: Mp3Metadata;
  index: number;
  primary: string | number;
  secondary: number;
}

function keyOf(file: Mp3Metadata, index: number, field: SortField): Keyed {
  switch (field) {
    case "quality":
      return { file, index, primary: file.bitrate || 0, secondary: file.sample_rate || 0 };
    case "artist":
      return { file, index, primary: lower(file.artist), secondary: 0 };
    default:
      return { file, index, primary: lower(file.filename), secondary: 0 };
  }
}

function compareKeys(a: string | number, b: string | number): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Stable sort by the field. Text keys compare by UTF-16 code units (no locale).
 * "desc" reverses unequal comparisons only: ties keep the input order.
 */
export function sortFiles(files: readonly Mp3Metadata[], field: SortField, order: SortOrder): Mp3Metadata[] {
  const direction = order === "desc" ? -1 : 1;
  // Keys are computed once per record, not once per comparison.
  const keyed = files.map((f, i) => keyOf(f, i, field));
  keyed.sort((a, b) => {
    const byPrimary = compareKeys(a.primary, b.primary);
    if (byPrimary !== 0) return byPrimary * direction;
    const bySecondary = compareKeys(a.secondary, b.secondary);
    if (bySecondary !== 0) return bySecondary * direction;
    return a.index - b.index;
  });
  return keyed.map((k) => k.file);
}

/** The filtered and sorted list the views show; `files` itself is never reordered. */
export function visibleFiles(
  files: readonly Mp3Metadata[],
  query: string,
  field: SortField,
  order: SortOrder,
): Mp3Metadata[] {
  return sortFiles(filterFiles(files, query), field, order);
}

/** The sort state after a click on a sortable header. */
export function nextSort(
  current: { field: SortField; order: SortOrder },
  clicked: SortField,
): { field: SortField; order: SortOrder } {
  if (clicked === current.field) return { field: clicked, order: current.order === "asc" ? "desc" : "asc" };
  return { field: clicked, order: "asc" };
}
