import { logToFile, showMessage } from "./bridge";

/** "JS Error: {message} at {line}:{column}", a line feed, then the stack if any. */
export function uncaughtErrorReport(message: unknown, line: unknown, column: unknown, error: unknown): string {
  const stack = error instanceof Object && "stack" in error && error.stack ? String(error.stack) : "";
  return `JS Error: ${String(message)} at ${String(line)}:${String(column)}\n${stack}`;
}

/** "Unhandled Promise: {reason}", the reason converted as a template string does. */
export function rejectionReport(reason: unknown): string {
  let text: string;
  try {
    text = `${reason}`;
  } catch {
    // Symbols and objects without a prototype do not convert.
    text = Object.prototype.toString.call(reason);
  }
  return `Unhandled Promise: ${text}`;
}

export function handleUncaughtError(
  message: string | Event,
  source?: string,
  line?: number,
  column?: number,
  error?: Error,
): boolean {
  void source;
  const report = uncaughtErrorReport(message, line, column, error);
  console.error(report);
  logToFile(report).catch(() => {});
  showMessage(report);
  // Let the engine report the error as usual too.
  return false;
}

export function handleUnhandledRejection(event: PromiseRejectionEvent): void {
  const report = rejectionReport(event.reason);
  console.error(report);
  showMessage(report);
}

export function installErrorHandlers(target: Window = window): void {
  target.onerror = handleUncaughtError;
  target.onunhandledrejection = handleUnhandledRejection;
}
