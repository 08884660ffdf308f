import { audioTime, expectABRepeat, jumpsSinceB, playbackLog, recordPlayback } from "./audio";
import { expect, test } from "./fixtures";
import { chooseFolder, withLibrary, row, status } from "./page";

test.use(
  withLibrary([
    { name: "Long - Song.mp3", title: "Long Song", artist: "Long", seconds: 12 },
    { name: "Other - Song.mp3", title: "Other Song", artist: "Other", seconds: 12 },
  ]),
);

test("a double click plays the file: status, selection and advancing time", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 2);
  await row(page, "Long - Song.mp3").dblclick();

  await expect(status(page)).toHaveText("再生中...");
  await expect(row(page, "Long - Song.mp3")).toHaveAttribute("data-selected");
  await expect(page.getByTestId("player-title")).toHaveText("Long Song");
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(0.5);
  await expect(page.getByRole("button", { name: "play/pause" }).locator(".lucide-pause")).toBeVisible();
  await expect(page.getByTestId("time-duration")).toHaveText("0:12");
});

test("playing the file that is already playing starts it again from the start", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 2);
  await row(page, "Long - Song.mp3").dblclick();
  await expect(status(page)).toHaveText("再生中...");
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(2.5);

  await row(page, "Long - Song.mp3").getByTitle("Brumoで再生").click();
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeLessThan(2);
  await expect(status(page)).toHaveText("再生中...");
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(0.3);
});

test("the play button of a row plays that file, and a double click on it plays it once", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 2);
  await page.evaluate(() => {
    (window as unknown as { reads: number }).reads = 0;
    const audio = document.querySelector("audio")!;
    new MutationObserver(() => (window as unknown as { reads: number }).reads++).observe(audio, {
      attributes: true,
      attributeFilter: ["src"],
    });
  });
  await row(page, "Other - Song.mp3").getByTitle("フォルダで開く").dblclick();
  await expect(row(page, "Other - Song.mp3")).not.toHaveAttribute("data-selected");
  await row(page, "Other - Song.mp3").getByTitle("Brumoで再生").click();
  await expect(status(page)).toHaveText("再生中...");
  await expect(page.getByTestId("player-title")).toHaveText("Other Song");
  expect(await page.evaluate(() => (window as unknown as { reads: number }).reads)).toBe(1);
});

test("A-B repeat jumps back to A, the waveform is drawn, and the marks clear", async ({ page, host }) => {
  await recordPlayback(page);
  await chooseFolder(page, host, host.musicDir, 2);
  await row(page, "Long - Song.mp3").dblclick();
  await expect(status(page)).toHaveText("再生中...");
  // The waveform decodes the file itself and draws its bars.
  await expect
    .poll(() =>
      page.getByTestId("waveform").evaluate((canvas: HTMLCanvasElement) => {
        const pixels = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
        let painted = 0;
        for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) painted++;
        return painted;
      }),
    )
    .toBeGreaterThan(1000);

  await expect.poll(() => audioTime(page)).toBeGreaterThan(1);
  await page.getByRole("button", { name: "A", exact: true }).click();
  await expect(status(page)).toHaveText("点Aを設定しました");
  await expect.poll(() => audioTime(page)).toBeGreaterThan(2.5);
  // B is App's position at the press, the last one reported before it: playback has already
  // passed it, so the first update after the press jumps back.
  await page.getByRole("button", { name: "B", exact: true }).click();
  await expect(status(page)).toHaveText("点Bを設定しました");
  await expect.poll(async () => jumpsSinceB(await playbackLog(page)), { timeout: 15_000 }).toBeGreaterThanOrEqual(3);
  const { b } = expectABRepeat(await playbackLog(page));

  await page.getByRole("button", { name: "解除" }).click();
  await expect(status(page)).toHaveText("A-Bリピートを解除しました");
  await expect(page.getByRole("button", { name: "解除" })).toHaveCount(0);
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(b + 1);
});
