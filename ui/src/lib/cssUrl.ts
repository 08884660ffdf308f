/**
 * A CSS url() value for an image URL taken from a file's tag. The URL carries the
 * tag's MIME type as stored, so it is quoted and escaped: no character of it can end
 * the string or the declaration.
 */
export function cssUrl(url: string): string {
  const escaped = url.replace(/[\\"\n\r\f]/g, (c) => {
    if (c === "\\" || c === '"') return `\\${c}`;
    return `\\${c.charCodeAt(0).toString(16)} `;
  });
  return `url("${escaped}")`;
}
