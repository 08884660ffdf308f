// The player bar driven as a user drives it: its sliders with the pointer and the keys, the
// A-B marks together with seeking and the loop, the waveform's click, the filter panel.
import type { Locator, Page } from "@playwright/test";
import { audioTime, expectABRepeat, filterFrequencies, jumpsSinceB, playbackLog, recordPlayback, reportedTimes, watchAudioGraph } from "./audio";
import { expect, test, type TestHost } from "./fixtures";
import { chooseFolder, openSettings, row, status, withLibrary } from "./page";

test.use(
  withLibrary([
    { name: "Long - Song.mp3", title: "Long Song", seconds: 12 },
    { name: "Short - Song.mp3", title: "Short Song", seconds: 4 },
  ]),
);

const audio = (page: Page) => page.locator("audio");
const playButton = (page: Page) => page.getByRole("button", { name: "play/pause" });
const thumb = (page: Page, id: string) => page.getByTestId(id).getByRole("slider");

/** A press on a slider's track at `fraction` of its width. */
async function pressTrack(slider: Locator, fraction: number): Promise<void> {
  const box = (await slider.boundingBox())!;
  await slider.page().mouse.click(box.x + box.width * fraction, box.y + box.height / 2);
}

/** Plays the file, waits for it to run, then pauses it. */
async function loadPaused(page: Page, host: TestHost, name: string): Promise<number> {
  await chooseFolder(page, host, host.musicDir, 2);
  await row(page, name).dblclick();
  await expect(status(page)).toHaveText("再生中...");
  await expect.poll(() => audioTime(page)).toBeGreaterThan(0.2);
  await playButton(page).click();
  await expect(playButton(page).locator(".lucide-play")).toBeVisible();
  return audio(page).evaluate((a: HTMLAudioElement) => a.duration);
}

test("the seek slider moves the position by pointer and keys, without starting playback", async ({ page, host }) => {
  const duration = await loadPaused(page, host, "Long - Song.mp3");
  const seek = thumb(page, "seek-slider");
  await expect(seek).toHaveAttribute("aria-valuemax", String(duration));

  await pressTrack(page.getByTestId("seek-slider"), 0.5);
  await expect.poll(() => audioTime(page)).toBeCloseTo(duration / 2, 0);
  await expect(page.getByTestId("time-current")).toHaveText("0:06");

  await seek.press("Home");
  await expect.poll(() => audioTime(page)).toBe(0);
  await expect(page.getByTestId("time-current")).toHaveText("0:00");
  // A step is a tenth of a second; PageUp takes ten of them.
  await seek.press("ArrowRight");
  await expect.poll(() => audioTime(page)).toBeCloseTo(0.1, 5);
  await seek.press("PageUp");
  await expect.poll(() => audioTime(page)).toBeCloseTo(1.1, 5);
  await seek.press("End");
  await expect.poll(() => audioTime(page)).toBeCloseTo(duration, 1);
  await expect(page.getByTestId("time-current")).toHaveText((await page.getByTestId("time-duration").textContent())!);
  expect(await audio(page).evaluate((a: HTMLAudioElement) => a.paused)).toBe(true);
  await expect(playButton(page).locator(".lucide-play")).toBeVisible();
});

test("the volume slider sets the element's volume at every step", async ({ page, host }) => {
  await loadPaused(page, host, "Short - Song.mp3");
  const volume = thumb(page, "volume-slider");
  const elementVolume = () => audio(page).evaluate((a: HTMLAudioElement) => a.volume);
  expect(await elementVolume()).toBe(1);
  await volume.press("ArrowLeft");
  expect(await elementVolume()).toBeCloseTo(0.99, 5);
  await volume.press("ArrowLeft");
  expect(await elementVolume()).toBeCloseTo(0.98, 5);
  await volume.press("Home");
  expect(await elementVolume()).toBe(0);
  await pressTrack(page.getByTestId("volume-slider"), 0.5);
  await expect.poll(elementVolume).toBeCloseTo(0.5, 1);
  await expect(volume).toHaveAttribute("aria-valuenow", String(await elementVolume()));
});

test("a duration without an end reads 0:00, gives the slider no range and throws nothing", async ({ page, host }) => {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await loadPaused(page, host, "Long - Song.mp3");
  await page.getByRole("button", { name: "A", exact: true }).click();
  // As a stream reports it: the element knows no end.
  await audio(page).evaluate((a: HTMLAudioElement) => {
    Object.defineProperty(a, "duration", { configurable: true, get: () => Infinity });
    a.dispatchEvent(new Event("timeupdate"));
  });
  await expect(page.getByTestId("time-duration")).toHaveText("0:00");
  const seek = thumb(page, "seek-slider");
  await expect(seek).toHaveAttribute("aria-valuemax", "0");
  await seek.press("End");
  await pressTrack(page.getByTestId("seek-slider"), 0.7);
  await page.getByTestId("waveform").click({ position: { x: 100, y: 20 } });
  expect(errors).toEqual([]);
  expect((await host.messages()).map((m) => m.message)).toEqual([]);
  // The A marker is not drawn at the left edge.
  const redAtLeftEdge = await page.getByTestId("waveform").evaluate((canvas: HTMLCanvasElement) => {
    const pixels = canvas.getContext("2d")!.getImageData(0, 0, 3, canvas.height).data;
    let red = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] > 200 && pixels[i + 1] < 100 && pixels[i + 3] > 0) red++;
    return red;
  });
  expect(redAtLeftEdge).toBe(0);
});

/**
 * Presses the seek slider at `fraction` and waits for the time update the seek produces, by
 * when the page has handled it; gives the position it reported.
 */
async function seekTo(page: Page, fraction: number, duration: number): Promise<number> {
  const from = (await playbackLog(page)).length;
  await pressTrack(page.getByTestId("seek-slider"), fraction);
  // The slider's steps are a tenth of a second; no other update lies this close.
  const near = (t: number) => Math.abs(t - duration * fraction) < 0.2;
  await expect.poll(async () => reportedTimes(await playbackLog(page), from).some(near)).toBe(true);
  return reportedTimes(await playbackLog(page), from).find(near)!;
}

test("seeking past B while paused returns to A; seeking between them stays", async ({ page, host }) => {
  await recordPlayback(page);
  const duration = await loadPaused(page, host, "Long - Song.mp3");
  const a = await seekTo(page, 0.25, duration);
  await page.getByRole("button", { name: "A", exact: true }).click();
  await expect(status(page)).toHaveText("点Aを設定しました");
  await seekTo(page, 0.5, duration);
  await page.getByRole("button", { name: "B", exact: true }).click();
  await expect(status(page)).toHaveText("点Bを設定しました");

  await seekTo(page, 0.75, duration);
  await expect.poll(() => audioTime(page)).toBeCloseTo(a, 5);
  const between = await seekTo(page, 0.4, duration);
  expect(await audioTime(page)).toBeCloseTo(between, 5);
  // The waveform's click seeks the same way.
  await page.getByTestId("waveform").click({ position: { x: (await page.getByTestId("waveform").boundingBox())!.width * 0.9, y: 20 } });
  await expect.poll(() => audioTime(page)).toBeCloseTo(a, 5);
  expect(await audio(page).evaluate((el: HTMLAudioElement) => el.paused)).toBe(true);
});

test("with the loop on, the A-B stretch repeats; cleared, the file plays round from its start", async ({ page, host }) => {
  await recordPlayback(page);
  const duration = await loadPaused(page, host, "Short - Song.mp3");
  await seekTo(page, 0.25, duration);
  await page.getByRole("button", { name: "A", exact: true }).click();
  await seekTo(page, 0.6, duration);
  await page.getByRole("button", { name: "B", exact: true }).click();
  await page.getByTitle("1曲ループ").click();
  expect(await audio(page).evaluate((el: HTMLAudioElement) => el.loop)).toBe(true);
  await seekTo(page, 0.3, duration);
  await playButton(page).click();

  // Three rounds take longer than the rest of the file: playback stays inside the stretch.
  await expect.poll(async () => jumpsSinceB(await playbackLog(page)), { timeout: 15_000 }).toBeGreaterThanOrEqual(3);
  expectABRepeat(await playbackLog(page));
  expect(await audio(page).evaluate((el: HTMLAudioElement) => el.ended || el.paused)).toBe(false);

  await page.getByRole("button", { name: "解除" }).click();
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeGreaterThan(3.3);
  await expect.poll(() => audioTime(page), { timeout: 10_000 }).toBeLessThan(1);
  await expect(playButton(page).locator(".lucide-pause")).toBeVisible();
});

test("a click on the waveform seeks to its share of the duration", async ({ page, host }) => {
  const duration = await loadPaused(page, host, "Long - Song.mp3");
  const waveform = page.getByTestId("waveform");
  const width = (await waveform.boundingBox())!.width;
  for (const fraction of [0.5, 0.25, 0.9]) {
    await waveform.click({ position: { x: width * fraction, y: 20 } });
    await expect.poll(() => audioTime(page)).toBeCloseTo(duration * fraction, 1);
  }
});

test("the played bars take a new accent at once while paused", async ({ page, host }) => {
  await loadPaused(page, host, "Long - Song.mp3");
  await thumb(page, "seek-slider").press("End");
  /** The colour of a played bar at its middle, and the accent's own colour as a canvas paints it. */
  const colours = () =>
    page.getByTestId("waveform").evaluate((canvas: HTMLCanvasElement) => {
      const bar = [...canvas.getContext("2d")!.getImageData(100, 30, 1, 1).data.slice(0, 3)];
      const parts = getComputedStyle(document.body).getPropertyValue("--primary").trim().split(/[\s,]+/).join(",");
      const probe = document.createElement("canvas").getContext("2d")!;
      probe.fillStyle = `hsl(${parts})`;
      probe.fillRect(0, 0, 1, 1);
      return { bar, accent: [...probe.getImageData(0, 0, 1, 1).data.slice(0, 3)] };
    });
  await expect.poll(async () => (await colours()).bar.join()).toBe((await colours()).accent.join());
  const zinc = (await colours()).bar;
  const dialog = await openSettings(page);
  await dialog.getByTitle("Rose").click();
  await expect(page.locator("body")).toHaveAttribute("data-theme", "rose");
  const rose = await colours();
  expect(rose.bar).toEqual(rose.accent);
  expect(rose.bar).not.toEqual(zinc);
});

test("the filter panel: bypassed at start with its sliders locked; active, the filters follow the sliders", async ({ page, host }) => {
  await watchAudioGraph(page);
  await chooseFolder(page, host, host.musicDir, 2);
  const toggle = page.getByRole("button", { name: /^(BYPASS|ACTIVE)$/ });
  const lpf = thumb(page, "lpf-slider");
  const hpf = thumb(page, "hpf-slider");
  const labels = page.locator("footer").getByText(/^(\d+Hz|\d+\.\dk)$/);
  await expect(toggle).toHaveText("BYPASS");
  await expect(labels).toHaveText(["20.0k", "20Hz"]);
  await expect(page.getByTestId("lpf-slider")).toHaveAttribute("data-disabled", "");
  await expect(page.getByTestId("hpf-slider")).toHaveAttribute("data-disabled", "");
  // A press on a locked slider moves nothing.
  await pressTrack(page.getByTestId("lpf-slider"), 0.1);
  await expect(labels).toHaveText(["20.0k", "20Hz"]);
  expect(await filterFrequencies(page)).toEqual({ lowpass: 20000, highpass: 20 });

  await toggle.click();
  await expect(toggle).toHaveText("ACTIVE");
  await expect(page.getByTestId("lpf-slider")).not.toHaveAttribute("data-disabled", "");
  await lpf.press("Home");
  await lpf.press("ArrowRight");
  await hpf.press("End");
  await expect(labels).toHaveText(["300Hz", "5000Hz"]);
  await expect.poll(async () => Math.round((await filterFrequencies(page)).lowpass)).toBe(300);
  await expect.poll(async () => Math.round((await filterFrequencies(page)).highpass)).toBe(5000);
  await lpf.press("End");
  await expect(labels).toHaveText(["20.0k", "5000Hz"]);
  await expect.poll(async () => Math.round((await filterFrequencies(page)).lowpass)).toBe(20000);
  await lpf.press("PageDown");
  await expect(labels).toHaveText(["19.0k", "5000Hz"]);

  // Bypassed again, the filters open while the sliders keep their values for the next time.
  await toggle.click();
  await expect(toggle).toHaveText("BYPASS");
  await expect(labels).toHaveText(["19.0k", "5000Hz"]);
  await expect
    .poll(async () => Object.values(await filterFrequencies(page)).map(Math.round))
    .toEqual([20000, 20]);
  await toggle.click();
  await expect
    .poll(async () => Object.values(await filterFrequencies(page)).map(Math.round))
    .toEqual([19000, 5000]);
});
