// Run by the "no-autoplay" project: Chromium with its own autoplay policy, where media and
// Web Audio need a user's gesture. The audio graph's context is created at page start,
// before any gesture, so it starts suspended.
import { analyserPeak, audioTime, graphState, watchAudioGraph } from "./audio";
import { expect, test } from "./fixtures";
import { chooseFolder, row, status, withLibrary } from "./page";

test.use(withLibrary([{ name: "Long - Song.mp3", title: "Long Song", seconds: 12 }]));

test("a double click plays audibly although the context started suspended", async ({ page, host }) => {
  await watchAudioGraph(page);
  expect(await graphState(page)).toBe("suspended");
  await chooseFolder(page, host, host.musicDir, 1);
  await row(page, "Long - Song.mp3").dblclick();

  await expect(status(page)).toHaveText("再生中...");
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(0.5);
  await expect.poll(() => analyserPeak(page), { timeout: 10_000 }).toBeGreaterThan(0);
  expect(await graphState(page)).toBe("running");
});
