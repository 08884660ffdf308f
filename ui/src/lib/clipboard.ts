// The web platform's asynchronous clipboard. Where it is missing (a page that is not a
// secure context, an engine without it) a call rejects as a refused one does, so every
// caller reports it on the console instead of throwing out of its click handler.

function clipboard(): Clipboard {
  const found = (navigator as Navigator | undefined)?.clipboard;
  if (!found) throw new Error("the clipboard is not available");
  return found;
}

export function writeClipboardText(text: string): Promise<void> {
  try {
    return clipboard().writeText(text);
  } catch (error) {
    return Promise.reject(error);
  }
}

export function readClipboardText(): Promise<string> {
  try {
    return clipboard().readText();
  } catch (error) {
    return Promise.reject(error);
  }
}
