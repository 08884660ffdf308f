import { MaskIcon } from "@/components/ui/mask-icon";
import { qualityLevel, TABLE_MARKS } from "@/lib/quality";

const TILE_COLORS = { high: "text-white opacity-80", medium: "text-white/60", low: "text-white/30" } as const;

interface QualityIconProps {
  bitrate: number | null | undefined;
  /** "table": 12 px with a tooltip; "tile": 10 px in white on a cover */
  presentation?: "table" | "tile";
}

/**
 * The bitrate mark: nothing for a null or 0 bitrate. Every table row and grid tile repeats
 * it, so it is a mask box (lib/maskIcons) in both presentations. The table's rows draw the
 * same mark themselves (fileTableRows).
 */
export default function QualityIcon({ bitrate, presentation = "table" }: QualityIconProps) {
  const level = qualityLevel(bitrate);
  if (!level) return null;
  const { mask, title, color } = TABLE_MARKS[level];
  if (presentation === "tile") {
    return <MaskIcon name={mask} className={`h-2.5 w-2.5 ${TILE_COLORS[level]}`} data-quality={level} />;
  }
  return <MaskIcon name={mask} title={title} className={`h-3 w-3 ${color}`} />;
}
