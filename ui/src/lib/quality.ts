export type QualityLevel = "high" | "medium" | "low";

/** The three-step bitrate mark; null or 0 kbit/s gives none. */
export function qualityLevel(bitrate: number | null | undefined): QualityLevel | null {
  if (!bitrate) return null;
  if (bitrate >= 320) return "high";
  if (bitrate >= 192) return "medium";
  return "low";
}
