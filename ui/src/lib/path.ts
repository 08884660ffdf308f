/** The last component of a path the native side gave, whose separators may be "/" or "\\". */
export function lastPathComponent(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}
