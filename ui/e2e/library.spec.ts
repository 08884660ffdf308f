import * as fs from "node:fs";
import { expect, test } from "./fixtures";
import { chooseFolder, withLibrary, row, rows, shownNames, status } from "./page";

test.describe("choosing the music folder", () => {
  test("lists the scanned files with their tags and counts them", async ({ page, host }) => {
    await expect(rows(page)).toHaveCount(0);
    await expect(page.getByText("該当するファイルが見つかりません")).toBeVisible();

    await chooseFolder(page, host, host.musicDir, 3);

    await expect(rows(page)).toHaveCount(3);
    expect(await shownNames(page)).toEqual(["Alpha - First Song.mp3", "Beta - Second Song.mp3", "untagged.mp3"]);
    const beta = row(page, "Beta - Second Song.mp3").locator("td");
    await expect(beta.nth(1)).toHaveText("二番目の歌");
    await expect(beta.nth(2)).toHaveText("ベータ");
    await expect(beta.nth(3)).toHaveText("320kbps");
    await expect(beta.nth(4)).toHaveText("0:02");
    const untagged = row(page, "untagged.mp3").locator("td");
    await expect(untagged.nth(1)).toHaveText("-");
    await expect(untagged.nth(2)).toHaveText("-");
    await expect(page.getByTestId("library-count")).toHaveText("3 曲");
  });

  test("a scan of a folder that is gone keeps the old list", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    fs.renameSync(host.musicDir, `${host.musicDir}-moved`);
    try {
      await page.getByTitle("ライブラリを更新").click();
      await expect(status(page)).toHaveText("ファイルの読み込みに失敗しました");
      await expect(rows(page)).toHaveCount(3);
    } finally {
      fs.renameSync(`${host.musicDir}-moved`, host.musicDir);
    }
  });

  test("an empty folder gives an empty table and the count 0", async ({ page, host }) => {
    const empty = `${host.tmpDir}/empty`;
    fs.mkdirSync(empty);
    await chooseFolder(page, host, empty, 0);
    await expect(rows(page)).toHaveCount(0);
    await expect(page.getByTestId("library-count")).toHaveText("0 曲");
  });
});

test.describe("sorting", () => {
  test.use(
    withLibrary([
      { name: "b.mp3", artist: "Zed", bitrate: 128 },
      { name: "C.mp3", artist: "alpha", bitrate: 320 },
      { name: "a.mp3", bitrate: 192 },
    ]),
  );

  test("each sortable header sorts ascending, then descending", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    const header = (name: string) => page.locator("thead th", { hasText: name });

    expect(await shownNames(page)).toEqual(["a.mp3", "b.mp3", "C.mp3"]);
    await header("ファイル名").click();
    expect(await shownNames(page)).toEqual(["C.mp3", "b.mp3", "a.mp3"]);

    await header("アーティスト").click();
    expect(await shownNames(page)).toEqual(["a.mp3", "C.mp3", "b.mp3"]);
    await expect(header("アーティスト").locator("[data-sort-indicator]")).toHaveAttribute("data-sort-indicator", "asc");
    await header("アーティスト").click();
    expect(await shownNames(page)).toEqual(["b.mp3", "C.mp3", "a.mp3"]);

    await header("品質").click();
    expect(await shownNames(page)).toEqual(["b.mp3", "a.mp3", "C.mp3"]);
    await header("品質").click();
    expect(await shownNames(page)).toEqual(["C.mp3", "a.mp3", "b.mp3"]);
    await expect(page.locator("[data-sort-indicator]")).toHaveCount(1);

    // Headers that do not sort change nothing.
    await header("タイトル").click();
    await header("長さ").click();
    expect(await shownNames(page)).toEqual(["C.mp3", "a.mp3", "b.mp3"]);
  });
});

test.describe("searching", () => {
  test("filters by file name, title, artist or album as the user types", async ({ page, host }) => {
    await chooseFolder(page, host, host.musicDir, 3);
    const search = page.locator("#search-input");

    await search.fill("ALPHA");
    expect(await shownNames(page)).toEqual(["Alpha - First Song.mp3"]);
    await search.fill("二番目");
    expect(await shownNames(page)).toEqual(["Beta - Second Song.mp3"]);
    await search.fill("two");
    expect(await shownNames(page)).toEqual(["Beta - Second Song.mp3"]);
    await search.fill("2020");
    await expect(rows(page)).toHaveCount(0);
    await expect(page.getByText("該当するファイルが見つかりません")).toBeVisible();
    await search.fill("   ");
    await expect(rows(page)).toHaveCount(3);

    await page.getByRole("button", { name: "clear search" }).click();
    await expect(search).toHaveValue("");
    await expect(page.getByRole("button", { name: "clear search" })).toHaveCount(0);
    // The count is the library's, whatever the search shows.
    await search.fill("untagged");
    await expect(page.getByTestId("library-count")).toHaveText("3 曲");
  });
});
