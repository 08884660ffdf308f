import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { handleUncaughtError, handleUnhandledRejection, rejectionReport, uncaughtErrorReport } from "./errorReport";

describe("report texts", () => {
  it("uncaught error with a stack", () => {
    const error = new Error("boom");
    error.stack = "Error: boom\n    at f (x.js:1:2)";
    expect(uncaughtErrorReport("Uncaught Error: boom", 3, 14, error)).toBe(
      "JS Error: Uncaught Error: boom at 3:14\nError: boom\n    at f (x.js:1:2)",
    );
  });

  it("uncaught error without an error object ends with the line feed", () => {
    expect(uncaughtErrorReport("Script error.", 0, 0, undefined)).toBe("JS Error: Script error. at 0:0\n");
  });

  it.each([
    [new TypeError("bad"), "Unhandled Promise: TypeError: bad"],
    ["Command x not allowed by ACL", "Unhandled Promise: Command x not allowed by ACL"],
    [undefined, "Unhandled Promise: undefined"],
    [{ a: 1 }, "Unhandled Promise: [object Object]"],
    [Symbol("s"), "Unhandled Promise: [object Symbol]"],
  ])("rejection %s", (reason, text) => {
    expect(rejectionReport(reason)).toBe(text);
  });
});

describe("handlers", () => {
  type Invoke = (key: string, args?: Record<string, unknown>) => Promise<unknown>;
  let invoke: ReturnType<typeof vi.fn<Invoke>>;
  const unhandled: unknown[] = [];
  const onUnhandled = (reason: unknown) => unhandled.push(reason);

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    unhandled.length = 0;
    process.on("unhandledRejection", onUnhandled);
  });

  afterEach(() => {
    process.off("unhandledRejection", onUnhandled);
    delete window.__BRUMO__;
    vi.restoreAllMocks();
  });

  const flush = () => new Promise((resolve) => setTimeout(resolve, 20));

  it("an uncaught error goes to the log and one message box, and the engine keeps reporting it", async () => {
    invoke = vi.fn<Invoke>((key) => (key === "log_to_file" ? Promise.reject("host gone") : Promise.resolve(null)));
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    const result = handleUncaughtError("Uncaught Error: x", "app.js", 1, 2, new Error("x"));
    await flush();
    expect(result).toBe(false);
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(["log_to_file", "plugin:dialog|message"]);
    expect((invoke.mock.calls[0][1] as { msg: string }).msg).toMatch(/^JS Error: Uncaught Error: x at 1:2\n/);
    expect(unhandled).toEqual([]);
  });

  it("a failing message box does not feed the rejection handler again", async () => {
    invoke = vi.fn<Invoke>(() => Promise.reject("no message box"));
    window.__BRUMO__ = { invoke, windowLabel: "main" };
    handleUnhandledRejection({ reason: "first" } as PromiseRejectionEvent);
    await flush();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("plugin:dialog|message", { message: "Unhandled Promise: first" });
    expect(unhandled).toEqual([]);
  });
});
