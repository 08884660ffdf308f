/**
 * Lucide icons drawn as CSS masks: one empty element each instead of an SVG tree, for
 * the icons that every table row and grid tile repeats. The stylesheet gets one rule per name from
 * lucide's own drawings (see vite.config.ts); "-filled" also fills the shape.
 */
export const MASK_ICONS = [
  "copy",
  "check",
  "play-filled",
  "folder",
  "pen",
  "trash-2",
  "folder-tree",
  "signal",
  "signal-medium",
  "signal-low",
  "music-2",
] as const;

export type MaskIconName = (typeof MASK_ICONS)[number];

/** Classes that draw the icon as the element's own 12-pixel ::before box. */
export function beforeIcon(name: MaskIconName): string {
  return `lucide-before lucide-before-${name}`;
}
