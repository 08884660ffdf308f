const FATAL_NOTE =
  "アプリケーションの起動に失敗しました。この画面が表示されている場合は、フロントエンド（React）側でエラーが発生しています。";

function errorText(error: unknown): string {
  if (error instanceof Object) {
    const { stack, message } = error as { stack?: unknown; message?: unknown };
    if (stack) return String(stack);
    if (message) return String(message);
  }
  return String(error);
}

/**
 * Replaces the body when the page cannot even mount. Built with DOM calls, not
 * React, since React is what failed; the error text goes in as plain text.
 */
export function showFatalErrorScreen(error: unknown, doc: Document = document): void {
  const block = doc.createElement("div");
  block.style.padding = "20px";
  block.style.background = "#fee";
  block.style.color = "#900";
  block.style.fontFamily = "sans-serif";

  const heading = doc.createElement("h1");
  heading.style.margin = "0 0 10px 0";
  heading.textContent = "Fatal Error";

  const pre = doc.createElement("pre");
  pre.style.whiteSpace = "pre-wrap";
  pre.textContent = errorText(error);

  const note = doc.createElement("p");
  note.textContent = FATAL_NOTE;

  block.append(heading, pre, note);
  doc.body.replaceChildren(block);
}
