import { expect, test } from "./fixtures";
import { bodyVariable, chooseFolder, openSettings, rows, status } from "./page";

test("background and accent choices set the theme's colour variables at once", async ({ page }) => {
  // Before any choice: the light background with the zinc accent.
  expect(await bodyVariable(page, "--background")).toBe("0 0% 100%");
  expect(await bodyVariable(page, "--primary")).toBe("240 5.9% 10%");

  const dialog = await openSettings(page);
  await dialog.locator('[data-bg-choice="dark"]').click();
  await expect(page.locator("body")).toHaveAttribute("data-bg-mode", "dark");
  expect(await bodyVariable(page, "--background")).toBe("240 10% 3.9%");
  expect(await bodyVariable(page, "--primary-foreground")).toBe("0 0% 98%");

  await dialog.getByTitle("Blue").click();
  await expect(page.locator("body")).toHaveAttribute("data-theme", "blue");
  expect(await bodyVariable(page, "--primary")).toBe("221.2 83.2% 53.3%");
  expect(await bodyVariable(page, "--ring")).toBe("221.2 83.2% 53.3%");
  expect(await bodyVariable(page, "--primary-foreground")).toBe("0 0% 100%");

  await dialog.locator('[data-bg-choice="espresso"]').click();
  expect(await bodyVariable(page, "--background")).toBe("25 15% 10%");
  expect(await bodyVariable(page, "--card")).toBe("25 15% 12%");
  expect(await bodyVariable(page, "--primary")).toBe("221.2 83.2% 53.3%");

  await dialog.locator('[data-bg-choice="sepia"]').click();
  expect(await bodyVariable(page, "--background")).toBe("35 30% 88%");
  expect(await bodyVariable(page, "--primary-foreground")).toBe("0 0% 98%");

  // The dialog, drawn under the body, takes the same colours (after its 200 ms fade).
  const bodyBackground = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  expect(bodyBackground).toBe("rgb(234, 226, 215)");
  await expect.poll(() => dialog.evaluate((el) => getComputedStyle(el).backgroundColor)).toBe(bodyBackground);

  await dialog.getByTitle("Zinc").click();
  await dialog.locator('[data-bg-choice="dark"]').click();
  expect(await bodyVariable(page, "--primary")).toBe("240 5.9% 10%");
  expect(await bodyVariable(page, "--primary-foreground")).toBe("0 0% 98%");
});

test("the settings survive a reload, and the folder is scanned at start", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  const dialog = await openSettings(page);
  await dialog.getByTitle("Rose").click();
  await dialog.locator('[data-bg-choice="sepia"]').click();
  await dialog.getByRole("button", { name: "閉じる" }).click();

  const stored = await page.evaluate(() => localStorage.getItem("brumo-settings"));
  expect(JSON.parse(stored!)).toEqual({
    defaultFolder: host.musicDir,
    theme: "rose",
    bgMode: "sepia",
    waveformOpacity: 0.5,
  });

  await page.reload();
  await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
  await expect(rows(page)).toHaveCount(3);
  await expect(page.locator("body")).toHaveAttribute("data-theme", "rose");
  await expect(page.locator("body")).toHaveAttribute("data-bg-mode", "sepia");
  expect(await bodyVariable(page, "--primary")).toBe("346 77% 49.8%");
  const again = await openSettings(page);
  await expect(again.getByTestId("settings-folder")).toHaveValue(host.musicDir);
});

test("a stored record that is not JSON gives the defaults and no scan", async ({ page }) => {
  await page.evaluate(() => localStorage.setItem("brumo-settings", "{broken"));
  const errors: string[] = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.reload();
  await expect(page.locator("body")).toHaveAttribute("data-bg-mode", "light");
  expect(errors.some((e) => e.startsWith("Failed to parse settings:"))).toBe(true);
  await expect(status(page)).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem("brumo-settings"))).toBe("{broken");
});

test("the folder field reads the placeholder until a folder is chosen", async ({ page, host }) => {
  const dialog = await openSettings(page);
  await expect(dialog.getByTestId("settings-folder")).toHaveValue("フォルダが選択されていません");
  await host.setPickerFolder(null);
  await dialog.getByRole("button", { name: "choose folder" }).click();
  await expect(dialog.getByTestId("settings-folder")).toHaveValue("フォルダが選択されていません");
  await expect(status(page)).toHaveCount(0);
});

test("the waveform-visibility slider saves and rescans at every step; its ends read 10% and 100%", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  const scans = () => host.crashLog().split("DEBUG: Command get_mp3_metadata called with path: ").length - 1;
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("brumo-settings")!).waveformOpacity);
  const dialog = await openSettings(page);
  const slider = dialog.getByTestId("opacity-slider").getByRole("slider");
  const label = dialog.getByText(/^\d+%$/);
  await expect(label).toHaveText("50%");

  let before = scans();
  await slider.press("ArrowRight");
  await expect(label).toHaveText("55%");
  expect(await stored()).toBe(0.55);
  await expect.poll(scans).toBe(before + 1);
  await slider.press("ArrowRight");
  await expect(label).toHaveText("60%");
  expect(await stored()).toBe(0.6);
  await expect.poll(scans).toBe(before + 2);

  for (const [key, text, value] of [
    ["End", "100%", 1],
    ["Home", "10%", 0.1],
  ] as const) {
    before = scans();
    await slider.press(key);
    await expect(label).toHaveText(text);
    expect(await stored()).toBe(value);
    await expect.poll(scans).toBe(before + 1);
  }
  // A drag passes several steps and saves each one it passes.
  before = scans();
  const box = (await dialog.getByTestId("opacity-slider").boundingBox())!;
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  await expect.poll(scans).toBeGreaterThan(before + 1);
  expect(await stored()).toBeCloseTo(0.55, 1);
  await expect(status(page)).toHaveText("3 個のファイルを読み込みました");
});

test("a stored folder that is no text leaves the page working, with no folder", async ({ page }) => {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.evaluate(() => localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: { x: 1 }, theme: "rose" })));
  await page.reload();
  await expect(page.locator("#search-input")).toBeVisible();
  await expect(page.locator("body")).toHaveAttribute("data-theme", "rose");
  await expect(status(page)).toHaveCount(0);
  const dialog = await openSettings(page);
  await expect(dialog.getByTestId("settings-folder")).toHaveValue("フォルダが選択されていません");
  expect(errors).toEqual([]);
});
