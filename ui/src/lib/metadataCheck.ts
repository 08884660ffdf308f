import type { Mp3Metadata } from "./types";

/** The tag record stores the year as a signed 32-bit integer. */
export const YEAR_MIN = -(2 ** 31);
export const YEAR_MAX = 2 ** 31 - 1;

export const YEAR_OUT_OF_RANGE = "リリース年が範囲外です";

/**
 * Why the tag update would refuse the edited record, or null. Checked before a save
 * touches the disk, so that a refused save renames nothing either.
 */
export function metadataRefusal(record: Mp3Metadata): string | null {
  const { year } = record;
  if (year !== null && !(Number.isInteger(year) && year >= YEAR_MIN && year <= YEAR_MAX)) return YEAR_OUT_OF_RANGE;
  return null;
}
