// The cover frames of the details panel and the focus view stay square whatever height
// their column has: the panel scrolls, the focus view does not squash the picture.
import type { Locator } from "@playwright/test";
import { expect, test } from "./fixtures";
import { chooseFolder, row } from "./page";

async function size(locator: Locator): Promise<{ width: number; height: number }> {
  const box = (await locator.boundingBox())!;
  return { width: Math.round(box.width), height: Math.round(box.height) };
}

test("the details panel's cover frame is square and the panel scrolls", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  await row(page, "Alpha - First Song.mp3").click();
  const panel = page.getByTestId("details-panel");
  const picture = panel.getByAltText("Album Art");
  await expect(picture).toBeVisible();
  const frame = await size(picture);
  expect(frame.height).toBe(frame.width);
  // As wide as the 320-pixel column less its padding (and the panel's scrollbar).
  const inner = await panel.evaluate((el) => el.clientWidth - 32);
  expect(frame.width).toBe(inner);
  // Everything below the frame is reached by scrolling the panel.
  const location = panel.getByText("場所");
  await location.scrollIntoViewIfNeeded();
  await expect(location).toBeInViewport();
  expect(await panel.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
});

test("the focus view's frame stays square in a short window", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  await row(page, "Alpha - First Song.mp3").click();
  await page.getByTitle("集中モード").click();
  const frame = page.locator("main img[alt='']");
  await expect(frame).toBeVisible();
  for (const viewport of [
    { width: 500, height: 800 },
    { width: 500, height: 600 },
  ]) {
    await page.setViewportSize(viewport);
    const box = await size(frame);
    expect(box.height, `${viewport.width} by ${viewport.height}`).toBe(box.width);
  }
  await expect(page.getByRole("heading", { name: "First Song" })).toBeVisible();
});
