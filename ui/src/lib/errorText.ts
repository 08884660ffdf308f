/** A rejection as the status line shows it: its message when it has one, else the value as text. */
export function errorText(error: unknown): string {
  if (error instanceof Object && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return String(error);
}
