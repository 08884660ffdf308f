import { CircleCheck, Coffee, Flame } from "lucide-react";
import type { ReactElement } from "react";
import type { Mp3Metadata } from "./types";

export interface TagStatus {
  label: string;
  /** text-colour class applied to the icon and the label */
  color: string;
  icon: ReactElement | null;
}

const filled = (text: string | null | undefined) => typeof text === "string" && text !== "";

/** Tag completeness, 0 to 100. */
export function tagScore(file: Mp3Metadata): number {
  let score = 0;
  if (filled(file.title)) score += 25;
  if (filled(file.artist)) score += 25;
  if (filled(file.album)) score += 15;
  if (file.year != null && file.year !== 0) score += 10;
  if ((file.bitrate ?? 0) >= 320) score += 25;
  return score;
}

/** The rating of a record, or null when nothing is selected. */
export function getTagStatus(file: Mp3Metadata | null): TagStatus | null {
  if (!file) return null;
  const score = tagScore(file);
  if (score >= 100) return { label: "Perfectly Brumoed", color: "text-amber-500", icon: <Flame className="h-3 w-3" /> };
  if (score >= 75) return { label: "Well Done", color: "text-amber-600/80", icon: <Coffee className="h-3 w-3" /> };
  if (score >= 50)
    return { label: "Medium", color: "text-muted-foreground", icon: <CircleCheck className="h-3 w-3" /> };
  return { label: "Lightly Brumoed", color: "text-muted-foreground/40", icon: null };
}
