import { expect, test } from "./fixtures";

test("an uncaught error reaches the console, the diagnostics log and one message box", async ({ page, host }) => {
  const consoleErrors: string[] = [];
  page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error("boom in a handler");
    });
  });
  await expect.poll(() => host.crashLog()).toContain("FRONTEND: JS Error: Uncaught Error: boom in a handler at ");
  await expect
    .poll(async () => (await host.messages()).map((m) => m.message))
    .toEqual([expect.stringMatching(/^JS Error: Uncaught Error: boom in a handler at \d+:\d+\nError: boom in a handler/)]);
  // The console reaches the test over another channel than the host's requests: wait for it.
  await expect
    .poll(() => consoleErrors.some((e) => e.startsWith("JS Error: Uncaught Error: boom in a handler")))
    .toBe(true);
  // The page goes on working.
  await page.getByTitle("設定").click();
  await expect(page.getByRole("dialog", { name: "アプリケーション設定" })).toBeVisible();
});

test("an unhandled rejection shows a message box and writes no log line", async ({ page, host }) => {
  const logBefore = host.crashLog();
  await page.evaluate(() => {
    void Promise.reject("Command x not allowed by ACL");
  });
  await expect
    .poll(async () => (await host.messages()).map((m) => m.message))
    .toEqual(["Unhandled Promise: Command x not allowed by ACL"]);
  expect(host.crashLog()).toBe(logBefore);
});

test("focus mode asks for the narrow window and shows the focus view; leaving asks for 1280 by 800", async ({ page, host }) => {
  await page.getByTitle("集中モード").click();
  await expect(page.getByText("No Selection")).toBeVisible();
  await expect(page.getByText("Unknown Artist")).toBeVisible();
  await expect(page.getByTitle("リスト表示")).toHaveCount(0);
  await page.getByTitle("標準モード").click();
  await expect(page.getByTitle("リスト表示")).toBeVisible();
  await expect
    .poll(async () => (await host.calls()).filter((c) => c.key === "plugin:window|set_size").map((c) => c.args))
    .toEqual([
      { label: "main", value: { Logical: { width: 500, height: 800 } } },
      { label: "main", value: { Logical: { width: 1280, height: 800 } } },
    ]);
});

test("a refused resize: the layout switches all the same and the refusal shows in a message box", async ({ page, host }) => {
  await page.route("**/__brumo__/invoke", async (route) => {
    if (route.request().postDataJSON().cmd === "plugin:window|set_size") {
      await route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: false, value: "the window cannot be resized" }) });
    } else {
      await route.continue();
    }
  });
  await page.getByTitle("集中モード").click();
  await expect(page.getByText("No Selection")).toBeVisible();
  await expect
    .poll(async () => (await host.messages()).map((m) => m.message))
    .toEqual(["Unhandled Promise: the window cannot be resized"]);
  // Pressed again, the toggle switches back and asks again.
  await page.getByTitle("標準モード").click();
  await expect(page.getByTitle("リスト表示")).toBeVisible();
  await expect.poll(async () => (await host.messages()).length).toBe(2);
  expect((await host.calls()).filter((c) => c.key === "plugin:window|set_size")).toEqual([]);
});
