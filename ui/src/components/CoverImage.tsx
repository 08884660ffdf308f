import { useState, type ReactNode } from "react";

interface CoverImageProps {
  src: string;
  alt: string;
  className?: string;
  /** drawn instead of the picture when its bytes are no image the engine can decode */
  fallback: ReactNode;
}

/**
 * A cover picture, or the placeholder when it cannot be decoded: a tag's first picture may
 * hold bytes that are no image, and the engine would draw its broken-image icon with the
 * alternative text over it.
 */
export default function CoverImage({ src, alt, className, fallback }: CoverImageProps) {
  const [failed, setFailed] = useState<string | null>(null);
  if (failed === src) return <>{fallback}</>;
  return <img src={src} alt={alt} className={className} onError={() => setFailed(src)} />;
}
