// What the page's unit tests change in the window and watch of it.

/** Gives the page this clipboard from now on (undefined: none at all). */
export function stubClipboard(clipboard: Partial<Clipboard> | undefined): void {
  Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true, writable: true });
}

/**
 * Collects the errors that reach the window, as the page-wide handler would see them, while
 * `during` runs; they are kept from jsdom's own report.
 */
export async function windowErrors(during: () => unknown): Promise<unknown[]> {
  const errors: unknown[] = [];
  const onError = (event: ErrorEvent) => {
    errors.push(event.error);
    event.preventDefault();
  };
  window.addEventListener("error", onError);
  try {
    await during();
  } finally {
    window.removeEventListener("error", onError);
  }
  return errors;
}
