import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class texts (false values skipped); later Tailwind classes win conflicts. */
export function joinClassNames(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
