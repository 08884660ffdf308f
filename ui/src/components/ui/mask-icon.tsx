import type { MaskIconName } from "@/lib/maskIcons";

interface MaskIconProps {
  name: MaskIconName;
  /** size and colour classes, e.g. "h-3 w-3 text-primary" */
  className?: string;
  /** a tooltip, for an icon that is a mark of its own */
  title?: string;
  "data-quality"?: string;
}

/** A lucide icon as one empty element painted in the text colour (see lib/maskIcons). */
export function MaskIcon({ name, className, title, ...data }: MaskIconProps) {
  const base = name.replace(/-filled$/, "");
  return (
    <span
      aria-hidden={title ? undefined : "true"}
      title={title}
      {...data}
      className={`lucide-mask lucide-mask-${name} lucide-${base}${className ? ` ${className}` : ""}`}
    />
  );
}
