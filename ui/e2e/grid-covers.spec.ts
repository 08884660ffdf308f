// The grid's cover requests against the real host, which answers one command at a time: the
// grid keeps only a few open, in its order, so that the details panel's cover of the file the
// user selects comes at once instead of after every tile's; tiles a search hides drop theirs.
import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import * as path from "node:path";
import type { Page } from "@playwright/test";
import { expect, test, type TestHost } from "./fixtures";
import { chooseFolder, withLibrary } from "./page";

const COUNT = 150;
const name = (i: number) => `track ${String(i).padStart(3, "0")}.mp3`;

test.use(withLibrary([]));

/** COUNT copies of one file whose cover is a JPEG of noise of some 250 KB. */
function makeLibrary(host: TestHost) {
  const cover = path.join(host.tmpDir, "cover.jpg");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "nullsrc=s=800x800,geq=random(1)*255:128:128", "-frames:v", "1", "-q:v", "8", "-y", cover]);
  const first = host.makeMp3({ name: name(0), title: "Song", artist: "Many" });
  execFileSync("mid3v2", ["-p", `${cover}:cover:3:image/jpeg`, first]);
  for (let i = 1; i < COUNT; i++) fs.copyFileSync(first, path.join(host.musicDir, name(i)));
}

// Before the page: counts the cover requests the page hands to the bridge (the host script
// posts every call with fetch), the most open at once and their order.
async function watchCoverRequests(page: Page) {
  await page.addInitScript(() => {
    const seen = { open: 0, mostOpen: 0, paths: [] as string[] };
    (window as unknown as { __covers: typeof seen }).__covers = seen;
    const nativeFetch = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      const body = typeof init?.body === "string" ? init.body : "";
      if (!body.startsWith('{"cmd":"get_mp3_artwork"')) return nativeFetch(input, init);
      seen.paths.push(JSON.parse(body).args.path);
      seen.mostOpen = Math.max(seen.mostOpen, ++seen.open);
      try {
        const response = await nativeFetch(input, init);
        await response.clone().text();
        return response;
      } finally {
        seen.open--;
      }
    };
  });
  return () => page.evaluate(() => (window as unknown as { __covers: { mostOpen: number; paths: string[] } }).__covers);
}

const loading = (page: Page) => page.getByTestId("album-art-grid").locator(".animate-pulse");

test("the selected file's cover comes before the grid's, which keeps a few requests open, in its order", async ({
  page,
  host,
}) => {
  makeLibrary(host);
  const covers = await watchCoverRequests(page);
  await page.reload();
  await chooseFolder(page, host, host.musicDir, COUNT);
  await page.getByTitle("アルバムアート表示").click();
  const grid = page.getByTestId("album-art-grid");
  await expect(grid.locator("[data-path]")).toHaveCount(COUNT);
  // The last file, while the grid waits for nearly all of its covers.
  await grid.locator("[data-path]").last().click();
  const stillLoading = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const check = () => {
          const picture = document.querySelector<HTMLImageElement>('[data-testid="details-panel"] img[alt="Album Art"]');
          if (picture?.complete) resolve(document.querySelectorAll('[data-testid="album-art-grid"] .animate-pulse').length);
          else requestAnimationFrame(check);
        };
        check();
      }),
  );
  expect(stillLoading).toBeGreaterThan(COUNT / 2);
  await expect(page.getByTestId("details-panel")).toContainText(name(COUNT - 1));

  await expect(loading(page)).toHaveCount(0, { timeout: 60_000 });
  await expect(grid.locator("img")).toHaveCount(COUNT);
  const seen = await covers();
  // The grid's few (MAX_OPEN in lib/coverQueue), and the details panel's one beside them.
  expect(seen.mostOpen).toBeLessThanOrEqual(9);
  const tiles = await grid.locator("[data-path]").evaluateAll((all) => all.map((t) => t.getAttribute("data-path")));
  expect(seen.paths.filter((p) => p !== tiles.at(-1))).toEqual(tiles.slice(0, -1));
});

test("tiles a search hides before their covers come never ask for them", async ({ page, host }) => {
  makeLibrary(host);
  const covers = await watchCoverRequests(page);
  await page.reload();
  await chooseFolder(page, host, host.musicDir, COUNT);
  await page.getByTitle("アルバムアート表示").click();
  await page.locator("#search-input").fill(name(COUNT - 1));
  const grid = page.getByTestId("album-art-grid");
  await expect(grid.locator("[data-path]")).toHaveCount(1);
  await expect(loading(page)).toHaveCount(0);
  await expect(grid.locator("img")).toHaveCount(1);
  // The few that were open when the search came, and the one tile left.
  expect((await covers()).paths.length).toBeLessThan(30);
});
