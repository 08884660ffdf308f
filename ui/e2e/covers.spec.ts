// A cover that cannot be decoded: taggers leave first pictures whose bytes are no image.
// Wherever a cover is drawn, the placeholder shows in its place.
import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import * as path from "node:path";
import { expect, test } from "./fixtures";
import { chooseFolder, row, withLibrary } from "./page";

test.use(withLibrary([{ name: "Broken - Cover.mp3", title: "Broken Cover", artist: "Broken" }]));

test("a picture that is no image shows the placeholder in the panel, the grid and the focus view", async ({ page, host }) => {
  const junk = path.join(host.tmpDir, "junk.png");
  fs.writeFileSync(junk, "this is not a picture at all");
  execFileSync("mid3v2", ["-p", `${junk}:cover:3:image/png`, host.file("Broken - Cover.mp3")]);
  await chooseFolder(page, host, host.musicDir, 1);
  await row(page, "Broken - Cover.mp3").click();

  // The host hands the bytes over as they are; the page cannot decode them.
  const answer = await host.invoke("get_mp3_artwork", { path: host.file("Broken - Cover.mp3") });
  expect(String(answer.value)).toMatch(/^data:image\/png;base64,/);

  // The cover has arrived: its glow lies behind the page.
  await expect(page.getByTestId("cover-glow")).toHaveCount(1);
  const panel = page.getByTestId("details-panel");
  await expect(panel.locator(".lucide-music-2, .lucide-music2")).toBeVisible();
  await expect(panel.locator("img")).toHaveCount(0);

  await page.getByTitle("アルバムアート表示").click();
  const tile = page.locator('[data-path$="Broken - Cover.mp3"]');
  await expect(tile.locator(".animate-pulse")).toHaveCount(0);
  await expect(tile.locator(".lucide-music-2, .lucide-music2")).toBeVisible();
  await expect(tile.locator("img")).toHaveCount(0);

  await page.getByTitle("集中モード").click();
  await expect(page.getByRole("heading", { name: "Broken Cover" })).toBeVisible();
  await expect(page.locator("main .lucide-flame")).toBeVisible();
  await expect(page.locator("main img")).toHaveCount(0);
});
