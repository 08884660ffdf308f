export type QualityLevel = "high" | "medium" | "low";

/** The three-step bitrate mark; null or 0 kbit/s gives none. */
export function qualityLevel(bitrate: number | null | undefined): QualityLevel | null {
  if (!bitrate) return null;
  if (bitrate >= 320) return "high";
  if (bitrate >= 192) return "medium";
  return "low";
}

/** The table's mark of each step: a 12-pixel mask icon with a tooltip. */
export const TABLE_MARKS = {
  high: { mask: "signal", title: "High Quality", color: "text-primary opacity-60" },
  medium: { mask: "signal-medium", title: "Medium Quality", color: "text-muted-foreground opacity-60" },
  low: { mask: "signal-low", title: "Low Quality", color: "text-muted-foreground/40" },
} as const satisfies Record<QualityLevel, { mask: string; title: string; color: string }>;
