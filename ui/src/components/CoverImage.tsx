import { useState, type ReactNode } from "react";

interface CoverImageProps {
  /** the picture's URL; null (or empty) for a file without one */
  src: string | null;
  alt: string;
  className?: string;
  /** drawn instead of the picture when there is none or its bytes are no image the engine can decode */
  fallback: ReactNode;
}

/**
 * A cover picture, or the placeholder when there is none or it cannot be decoded: a tag's
 * first picture may hold bytes that are no image, and the engine would draw its broken-image
 * icon with the alternative text over it.
 */
export default function CoverImage({ src, alt, className, fallback }: CoverImageProps) {
  const [failed, setFailed] = useState<string | null>(null);
  if (!src || failed === src) return <>{fallback}</>;
  return <img src={src} alt={alt} className={className} onError={() => setFailed(src)} />;
}
