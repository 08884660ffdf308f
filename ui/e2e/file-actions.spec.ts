import * as fs from "node:fs";
import * as path from "node:path";
import { expect, test } from "./fixtures";
import { chooseFolder, openEditor, row, rows, status } from "./page";

test.describe("deleting", () => {
  test("a no keeps the file, a yes removes it from disk and from the table", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    const file = host.file("untagged.mp3");
    const question = page.getByRole("dialog").getByText("「untagged.mp3」を削除してもよろしいですか？");

    await row(page, "untagged.mp3").getByTitle("ファイルを削除").click();
    await expect(question).toBeVisible();
    await page.getByRole("button", { name: "キャンセル" }).click();
    await expect(question).toBeHidden();
    expect(fs.existsSync(file)).toBe(true);
    await expect(rows(page)).toHaveCount(3);

    // Escape is a no as well.
    await row(page, "untagged.mp3").getByTitle("ファイルを削除").click();
    await expect(question).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(question).toBeHidden();
    expect(fs.existsSync(file)).toBe(true);

    await row(page, "untagged.mp3").getByTitle("ファイルを削除").click();
    await page.getByRole("button", { name: "削除する" }).click();
    await expect(rows(page)).toHaveCount(2);
    await expect(row(page, "untagged.mp3")).toHaveCount(0);
    expect(fs.existsSync(file)).toBe(false);
    await expect(status(page)).toHaveText("2 個のファイルを読み込みました");
    // No confirm box of the host was ever asked for.
    expect((await host.calls()).map((c) => c.key)).not.toContain("plugin:dialog|confirm");
  });
});

test.describe("organizing", () => {
  test("the menu's rule moves the file into its artist folder and retags it", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    const target = row(page, "Alpha - First Song.mp3");
    await target.getByRole("button", { name: "整理する" }).click();
    const menu = page.getByRole("menu");
    await expect(menu.getByText("整理ルールを選択")).toBeVisible();
    await expect(menu.getByRole("menuitem")).toHaveText([
      "Artist - Song.mp3",
      "Artist Song.mp3",
      "Song Artist.mp3",
      "Song | Artist.mp3",
      "Song - Artist.mp3",
    ]);
    await menu.getByRole("menuitem", { name: "Artist - Song.mp3" }).click();

    await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
    expect(fs.existsSync(host.file("Alpha - First Song.mp3"))).toBe(false);
    expect(fs.existsSync(path.join(host.musicDir, "Alpha", "First Song.mp3"))).toBe(true);
    await expect(row(page, "First Song.mp3")).toHaveCount(1);
    // Using the menu never selected the row.
    await expect(page.getByText("ファイルを選択すると詳細が表示されます")).toBeVisible();
  });

  test("a rule whose separator is missing reports the command's text and moves nothing", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    await row(page, "untagged.mp3").getByRole("button", { name: "整理する" }).click();
    await page.getByRole("menuitem", { name: "Artist - Song.mp3" }).click();
    await expect(status(page)).toHaveText("整理失敗: ファイル名に ' - ' が含まれていません");
    expect(fs.existsSync(host.file("untagged.mp3"))).toBe(true);
  });
});

test("reveal sends the file's path as a one-element list", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  const path = await row(page, "untagged.mp3").getAttribute("data-path");
  await row(page, "untagged.mp3").getByTitle("フォルダで開く").click();
  await expect
    .poll(async () => (await host.calls()).filter((c) => c.key === "plugin:opener|reveal_item_in_dir"))
    .toEqual([{ key: "plugin:opener|reveal_item_in_dir", args: { paths: [path] } }]);
  expect(path).toBe(fs.realpathSync(host.file("untagged.mp3")));
});

test("selecting a file shows its details and its cover as a quoted glow", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  await row(page, "Alpha - First Song.mp3").click();
  await expect(page.getByTestId("details-panel")).toContainText("First Song");
  const glow = page.getByTestId("cover-glow");
  await expect(glow).toHaveCount(1);
  const style = await glow.getAttribute("style");
  expect(style).toMatch(/background-image: url\("data:image\/png;base64,[A-Za-z0-9+/=]+"\)/);
  await row(page, "untagged.mp3").click();
  await expect(glow).toHaveCount(0);
});

test.describe("editing", () => {
  test("saving renames the file on disk and writes the tags the user typed", async ({ page, host }) => {
    const dialog = await openEditor(page, host, "untagged.mp3");
    await expect(dialog.getByLabel("ファイル名")).toBeFocused();
    await page.keyboard.type("Renamed.mp3");
    await dialog.getByLabel("タイトル").fill("新しい題");
    await dialog.getByLabel("アーティスト").fill("Someone");
    await dialog.getByLabel("リリース年").fill("2001");
    await dialog.getByRole("button", { name: "保存する" }).click();

    await expect(dialog).toBeHidden();
    await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
    expect(fs.existsSync(host.file("untagged.mp3"))).toBe(false);
    expect(fs.existsSync(host.file("Renamed.mp3"))).toBe(true);
    const cells = row(page, "Renamed.mp3").locator("td");
    await expect(cells.nth(1)).toHaveText("新しい題");
    await expect(cells.nth(2)).toHaveText("Someone");
  });

  test("cancelling keeps the file as it was", async ({ page, host }) => {
    const before = fs.readFileSync(host.file("untagged.mp3"));
    const dialog = await openEditor(page, host, "untagged.mp3");
    await dialog.getByLabel("タイトル").fill("never saved");
    await page.keyboard.press("Escape");
    await expect(dialog).toBeHidden();
    expect(fs.readFileSync(host.file("untagged.mp3")).equals(before)).toBe(true);
  });
  test("a year beyond 32 bits is refused before the rename; corrected, the save goes through", async ({ page, host }) => {
    const before = fs.readFileSync(host.file("untagged.mp3"));
    const dialog = await openEditor(page, host, "untagged.mp3");
    await dialog.getByLabel("ファイル名").fill("Renamed.mp3");
    await dialog.getByLabel("タイトル").fill("Kept");
    await dialog.getByLabel("リリース年").fill("99999999999");
    await dialog.getByRole("button", { name: "保存する" }).click();
    await expect(status(page)).toHaveText("更新失敗: リリース年が範囲外です");
    expect(fs.existsSync(host.file("Renamed.mp3"))).toBe(false);
    expect(fs.readFileSync(host.file("untagged.mp3")).equals(before)).toBe(true);

    await dialog.getByLabel("リリース年").fill("2147483647");
    await dialog.getByRole("button", { name: "保存する" }).click();
    await expect(dialog).toBeHidden();
    await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
    await expect(row(page, "Renamed.mp3").locator("td").nth(1)).toHaveText("Kept");
    expect(fs.existsSync(host.file("untagged.mp3"))).toBe(false);
  });

  test("when the tag write fails after the rename, saving again writes the tags to the renamed file", async ({ page, host }) => {
    // The host refuses the first tag write, as a file that cannot be written would.
    let refused = 0;
    await page.route("**/__brumo__/invoke", async (route) => {
      if (route.request().postDataJSON().cmd === "update_mp3_metadata" && refused++ === 0) {
        await route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: false, value: "書き込めませんでした" }) });
      } else {
        await route.continue();
      }
    });
    const dialog = await openEditor(page, host, "untagged.mp3");
    // Without ".mp3": the rename adds it.
    await dialog.getByLabel("ファイル名").fill("Renamed");
    await dialog.getByLabel("タイトル").fill("Second try");
    await dialog.getByRole("button", { name: "保存する" }).click();
    await expect(status(page)).toHaveText("更新失敗: 書き込めませんでした");
    expect(fs.existsSync(host.file("Renamed.mp3"))).toBe(true);
    // The list and the editor already name the file as it now is.
    await expect(row(page, "Renamed.mp3")).toHaveAttribute("data-path", fs.realpathSync(host.file("Renamed.mp3")));
    await expect(row(page, "untagged.mp3")).toHaveCount(0);
    await expect(dialog.getByLabel("ファイル名")).toHaveValue("Renamed.mp3");
    await expect(dialog.getByLabel("タイトル")).toHaveValue("Second try");

    await dialog.getByRole("button", { name: "保存する" }).click();
    await expect(dialog).toBeHidden();
    await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
    await expect(row(page, "Renamed.mp3").locator("td").nth(1)).toHaveText("Second try");
  });

  test("two quick presses on save rename, write and rescan once", async ({ page, host }) => {
    const dialog = await openEditor(page, host, "untagged.mp3");
    const commands: string[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/__brumo__/invoke")) commands.push(request.postDataJSON().cmd);
    });
    await dialog.getByLabel("ファイル名").fill("Once.mp3");
    await dialog.getByRole("button", { name: "保存する" }).dblclick();
    await expect(dialog).toBeHidden();
    await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
    expect(commands).toEqual(["rename_mp3_file", "update_mp3_metadata", "get_mp3_metadata"]);
    expect(fs.existsSync(host.file("Once.mp3"))).toBe(true);
  });

  test("a press outside the editor cancels it", async ({ page, host }) => {
    const before = fs.readFileSync(host.file("untagged.mp3"));
    const dialog = await openEditor(page, host, "untagged.mp3");
    await dialog.getByLabel("タイトル").fill("never saved");
    await page.mouse.click(10, 400);
    await expect(dialog).toBeHidden();
    expect(fs.readFileSync(host.file("untagged.mp3")).equals(before)).toBe(true);
    await expect(row(page, "untagged.mp3").locator("td").nth(1)).toHaveText("-");
  });
});

test("the album-art grid shows a tile per file, with its cover, and selects from it", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  await page.getByTitle("アルバムアート表示").click();
  const grid = page.getByTestId("album-art-grid");
  await expect(grid.locator("[data-path]")).toHaveCount(3);
  // The picture is the cover's bytes behind an object URL.
  await expect(grid.getByAltText("First Song")).toHaveAttribute("src", /^blob:/);
  await expect.poll(() => grid.getByAltText("First Song").evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1);
  await grid.getByText("untagged.mp3").click();
  await expect(page.getByTestId("player-title")).toHaveText("untagged.mp3");
  await expect(grid.locator("[data-selected]")).toHaveCount(1);
});
