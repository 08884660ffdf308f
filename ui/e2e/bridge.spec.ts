// The host bridge in Chromium against brumo-test-host: the page from the asset table, the
// eight commands on real MP3 files, the access check, and the host page script's alert,
// confirm and link handler.
import * as fs from "node:fs";
import * as path from "node:path";
import { expect, test } from "./fixtures";

type Invoke = (key: string, args?: unknown) => Promise<unknown>;

declare global {
  interface Window {
    __BRUMO__?: { invoke: Invoke; windowLabel: string };
  }
}

/** Calls invoke in the page; gives {ok, value} instead of throwing. */
async function call(page: import("@playwright/test").Page, key: string, args: unknown = {}) {
  return page.evaluate(
    async ([k, a]) => {
      try {
        return { ok: true, value: await window.__BRUMO__!.invoke(k as string, a) };
      } catch (error) {
        return { ok: false, value: error instanceof Error ? `Error: ${error.message}` : error };
      }
    },
    [key, args] as const,
  );
}

interface Mp3Record {
  path: string;
  filename: string;
  title: string | null;
  artist: string | null;
  year: number | null;
  bitrate: number | null;
  is_locked: boolean;
  duration: number | null;
}

test("the page loads from the asset table with the bridge in place", async ({ page, host }) => {
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const script = page.waitForResponse((r) => /\/assets\/index-[^/]+\.js$/.test(r.url()));
  await page.reload();
  const response = await script;
  expect(response.status()).toBe(200);
  expect(response.headers()["content-type"]).toContain("text/javascript");
  await expect(page).toHaveTitle("Brumo");
  await expect(page.locator("#root")).not.toBeEmpty();
  expect(await page.evaluate(() => window.__BRUMO__?.windowLabel)).toBe("main");
  // The bridge object cannot be replaced by the page.
  expect(await page.evaluate(() => delete (window as { __BRUMO__?: unknown }).__BRUMO__)).toBe(false);
  // An unknown path is answered with the page shell.
  const shell = await page.request.get(new URL("/settings", host.url).toString());
  expect(shell.headers()["content-type"]).toContain("text/html");
  expect(await shell.text()).toContain('<div id="root"></div>');
  expect(errors).toEqual([]);
  // Without the secret (another user of the machine has only the port) there is nothing.
  const bare = await fetch(new URL("/", host.url));
  expect(bare.status).toBe(403);
  expect(await bare.text()).not.toContain(host.token);
});

test("each own command works through the host", async ({ page, host }) => {
  const scan = async () => {
    const result = await call(page, "get_mp3_metadata", { dirPath: host.musicDir });
    expect(result.ok).toBe(true);
    return result.value as Mp3Record[];
  };
  const records = await scan();
  expect(records.map((r) => r.filename).sort()).toEqual(
    ["Alpha - First Song.mp3", "Beta - Second Song.mp3", "untagged.mp3"].sort(),
  );
  const alpha = records.find((r) => r.filename.startsWith("Alpha"))!;
  expect(alpha).toMatchObject({ title: "First Song", artist: "Alpha", year: 2020, bitrate: 128 });
  expect(records.find((r) => r.filename.startsWith("Beta"))).toMatchObject({
    title: "二番目の歌",
    artist: "ベータ",
    bitrate: 320,
  });

  const art = await call(page, "get_mp3_artwork", { path: alpha.path });
  expect(art.value).toMatch(/^data:image\/png;base64,iVBORw0KGgo/);
  const untagged = records.find((r) => r.filename === "untagged.mp3")!;
  expect((await call(page, "get_mp3_artwork", { path: untagged.path })).value).toBeNull();

  const audio = await call(page, "read_audio_file", { path: untagged.path });
  expect(audio.value).toBe(fs.readFileSync(host.file("untagged.mp3")).toString("base64"));

  const updated = await call(page, "update_mp3_metadata", {
    path: untagged.path,
    metadata: { ...untagged, title: "Now Tagged", artist: "Gamma", album: null, year: 2001 },
  });
  expect(updated).toEqual({ ok: true, value: null });
  expect((await scan()).find((r) => r.filename === "untagged.mp3")).toMatchObject({
    title: "Now Tagged",
    artist: "Gamma",
    year: 2001,
  });

  const renamed = await call(page, "rename_mp3_file", { path: untagged.path, newName: "Renamed" });
  expect(renamed.ok).toBe(true);
  expect(fs.existsSync(host.file("Renamed.mp3"))).toBe(true);
  expect(fs.existsSync(host.file("untagged.mp3"))).toBe(false);

  const organized = await call(page, "organize_mp3", { path: alpha.path, rule: "artist_dash_song" });
  expect(organized.ok).toBe(true);
  expect(fs.existsSync(path.join(host.musicDir, "Alpha", "First Song.mp3"))).toBe(true);

  const beta = records.find((r) => r.filename.startsWith("Beta"))!;
  expect(await call(page, "delete_mp3", { path: beta.path })).toEqual({ ok: true, value: null });
  expect(fs.existsSync(host.file("Beta - Second Song.mp3"))).toBe(false);

  expect(await call(page, "log_to_file", { msg: "hello\nfrom the page" })).toEqual({ ok: true, value: null });
  expect(host.crashLog()).toContain("FRONTEND: hello\nfrom the page\n");

  const missing = await call(page, "get_mp3_metadata", { dirPath: path.join(host.musicDir, "nope") });
  expect(missing).toEqual({
    ok: false,
    value: `The directory does not exist: ${path.join(host.musicDir, "nope")}`,
  });
  expect(await call(page, "delete_mp3", {})).toEqual({
    ok: false,
    value: "invalid args `path` for command `delete_mp3`: command delete_mp3 missing required key path",
  });
});

test("a key the capability refuses gets the ACL text", async ({ page }) => {
  for (const key of ["plugin:window|set_title", "Get_mp3_metadata", "plugin:fs|copy_file", "eval"]) {
    expect(await call(page, key, { label: "main", title: "x" })).toEqual({
      ok: false,
      value: `Command ${key} not allowed by ACL`,
    });
  }
});

test("plugin:dialog|confirm is refused, also through window.confirm", async ({ page }) => {
  expect(await call(page, "plugin:dialog|confirm", { message: "消しますか？" })).toEqual({
    ok: false,
    value: "Command plugin:dialog|confirm not allowed by ACL",
  });
  const viaConfirm = await page.evaluate(async () => {
    const answer = window.confirm("消しますか？") as unknown as Promise<boolean>;
    const isPromise = answer instanceof Promise;
    try {
      await answer;
      return { isPromise, refusal: null };
    } catch (error) {
      return { isPromise, refusal: error };
    }
  });
  expect(viaConfirm).toEqual({ isPromise: true, refusal: "Command plugin:dialog|confirm not allowed by ACL" });
});

test("alert returns at once and shows a message box", async ({ page, host }) => {
  const returned = await page.evaluate(() => window.alert("再生エラー"));
  expect(returned).toBeUndefined();
  await expect.poll(() => host.messages()).toEqual([{ message: "再生エラー", title: null, kind: "info" }]);
});

test("a message box that fails does not feed the rejection handler", async ({ page }) => {
  let attempts = 0;
  await page.route("**/__brumo__/invoke", async (route) => {
    attempts += 1;
    await route.abort();
  });
  const consoleErrors: string[] = [];
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(m.text());
  });
  const unhandled = await page.evaluate(async () => {
    let count = 0;
    window.addEventListener("unhandledrejection", () => (count += 1));
    window.alert("first");
    await new Promise((r) => setTimeout(r, 1000));
    return count;
  });
  expect(unhandled).toBe(0);
  expect(attempts).toBe(1);
  expect(consoleErrors.some((t) => t.includes("the message box could not be shown"))).toBe(true);
});

test("the folder picker answers with the folder the tests set", async ({ page, host }) => {
  const pick = () => call(page, "plugin:dialog|open", { options: { directory: true, multiple: false } });
  expect(await pick()).toEqual({ ok: true, value: host.musicDir });
  await host.setPickerFolder(null);
  expect(await pick()).toEqual({ ok: true, value: null });
  await host.setPickerFolder("/elsewhere");
  expect(await pick()).toEqual({ ok: true, value: "/elsewhere" });
});

test("links that ask for a new window go to the opener, other schemes stay", async ({ page, host }) => {
  const passed = await page.evaluate(() => {
    const outcomes: Record<string, boolean> = {};
    // Registered after the host's handler: records what reached the page's default action and
    // keeps the test page where it is.
    window.addEventListener("click", (e) => {
      const a = (e.target as Element).closest("a");
      if (a) outcomes[a.id] = !e.defaultPrevented;
      e.preventDefault();
    });
    const click = (id: string, href: string, init: MouseEventInit & { target?: string } = {}) => {
      const a = document.createElement("a");
      a.id = id;
      a.href = href;
      if (init.target) a.target = init.target;
      document.body.append(a);
      if (id === "handled") a.addEventListener("click", (e) => e.preventDefault());
      a.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }));
    };
    click("blank", "https://example.com/blank", { target: "_blank" });
    click("ctrl", "https://example.com/ctrl", { ctrlKey: true });
    click("shift", "https://example.com/shift", { shiftKey: true });
    click("plain", "https://example.com/plain");
    click("alt", "https://example.com/alt", { target: "_blank", altKey: true });
    click("middle", "https://example.com/middle", { target: "_blank", button: 1 });
    click("file", "file:///etc/passwd", { target: "_blank" });
    click("handled", "https://example.com/handled", { target: "_blank" });
    click("mail", "mailto:someone@example.com", { target: "_blank" });
    return outcomes;
  });
  // The opener took these; the others went on to the page's default handling.
  expect(passed).toEqual({
    blank: false,
    ctrl: false,
    shift: false,
    plain: true,
    alt: true,
    middle: true,
    file: true,
    handled: false,
    mail: false,
  });
  await expect
    .poll(async () =>
      (await host.calls())
        .filter((c) => c.key === "plugin:opener|open_url")
        .map((c) => (c.args as { url: string }).url)
        // Each click is its own request; over HTTP they may land in any order.
        .sort(),
    )
    .toEqual([
      "https://example.com/blank",
      "https://example.com/ctrl",
      "https://example.com/shift",
      "mailto:someone@example.com",
    ]);
});

test("reveal and the window resize reach the desktop stand-ins", async ({ page, host }) => {
  const file = host.file("untagged.mp3");
  expect(await call(page, "plugin:opener|reveal_item_in_dir", { paths: [file] })).toEqual({ ok: true, value: null });
  expect(
    await call(page, "plugin:window|set_size", { label: "main", value: { Logical: { width: 500, height: 800 } } }),
  ).toEqual({ ok: true, value: null });
  expect(await call(page, "plugin:window|inner_size", { label: "main" })).toEqual({
    ok: true,
    value: { width: 500, height: 800 },
  });
  expect(await host.calls()).toEqual([
    { key: "plugin:opener|reveal_item_in_dir", args: { paths: [file] } },
    { key: "plugin:window|set_size", args: { label: "main", value: { Logical: { width: 500, height: 800 } } } },
  ]);
});

test("the bridge wants the token and the page's own origin", async ({ page, host }) => {
  const status = await page.evaluate(async () => {
    const r = await fetch("/__brumo__/invoke", { method: "POST", body: '{"cmd":"log_to_file","args":{"msg":"x"}}' });
    return r.status;
  });
  expect(status).toBe(403);
  const foreign = await fetch(new URL("/__brumo__/invoke", host.url), {
    method: "POST",
    headers: { "X-Brumo-Token": host.token, Origin: "http://evil.example", "Content-Type": "application/json" },
    body: JSON.stringify({ cmd: "get_mp3_metadata", args: { dirPath: host.musicDir } }),
  });
  expect(await foreign.json()).toEqual({ ok: false, value: "Command get_mp3_metadata not allowed by ACL" });
  expect(host.crashLog()).not.toContain("FRONTEND: x");
});

test.describe("permission bits stop the host", () => {
  test("a file without read permission is listed as locked and its audio is refused", async ({ page, host }) => {
    fs.chmodSync(host.file("untagged.mp3"), 0o000);
    const scan = await call(page, "get_mp3_metadata", { dirPath: host.musicDir });
    const locked = (scan.value as Mp3Record[]).find((r) => r.filename === "untagged.mp3");
    expect(locked).toMatchObject({ is_locked: true, title: null, duration: null, bitrate: null });
    expect(await call(page, "read_audio_file", { path: locked!.path })).toEqual({
      ok: false,
      value: "ファイル読み込み失敗: Permission denied (os error 13)",
    });
    expect(host.crashLog()).toContain("DEBUG: Command read_audio_file called for: ");
  });
});

test("the host never acts with root's rights", async ({ page, host }) => {
  test.skip(process.getuid?.() !== 0, "only root has rights beyond a user's");
  // Files of root's that a user may not read or write.
  const unreadable = path.join(host.tmpDir, "root-only.txt");
  const unwritable = path.join(host.tmpDir, "root-owned.txt");
  fs.writeFileSync(unreadable, "secret", { mode: 0o600 });
  fs.writeFileSync(unwritable, "keep", { mode: 0o644 });
  expect(await call(page, "plugin:fs|read_file", { path: unreadable })).toEqual({
    ok: false,
    value: `failed to read file at path: ${unreadable} with error: Permission denied (os error 13)`,
  });
  expect(await call(page, "plugin:fs|write_file", { path: unwritable, data: [120] })).toEqual({
    ok: false,
    value: `failed to open file at path: ${unwritable} with error: Permission denied (os error 13)`,
  });
  expect(fs.readFileSync(unwritable, "utf8")).toBe("keep");
});
