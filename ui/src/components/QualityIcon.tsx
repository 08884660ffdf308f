import { Signal, SignalLow, SignalMedium } from "lucide-react";
import { MaskIcon } from "@/components/ui/mask-icon";
import { qualityLevel, TABLE_MARKS } from "@/lib/quality";
import { joinClassNames } from "@/lib/utils";

const ICONS = { high: Signal, medium: SignalMedium, low: SignalLow } as const;
const TILE_COLORS = { high: "text-white opacity-80", medium: "text-white/60", low: "text-white/30" } as const;

interface QualityIconProps {
  bitrate: number | null | undefined;
  /** "table": 12 px with a tooltip; "tile": 10 px in white on a cover */
  presentation?: "table" | "tile";
}

/** The bitrate mark: nothing for a null or 0 bitrate. */
export default function QualityIcon({ bitrate, presentation = "table" }: QualityIconProps) {
  const level = qualityLevel(bitrate);
  if (!level) return null;
  const Icon = ICONS[level];
  if (presentation === "tile") {
    return <Icon data-quality={level} className={joinClassNames("h-2.5 w-2.5", TILE_COLORS[level])} />;
  }
  // The table repeats the mark on every row: drawn as a mask there.
  const { mask, title, color } = TABLE_MARKS[level];
  return <MaskIcon name={mask} title={title} className={`h-3 w-3 ${color}`} />;
}
