// What the page specs share: the few ways a user drives the page, and where to read it.
import type { Locator, Page } from "@playwright/test";
import { defaultLibrary, expect, type Mp3Spec, type TestHost } from "./fixtures";

/** The table's body rows that are shown (a search marks the others), in order. */
export const rows = (page: Page): Locator => page.locator("tbody tr[data-path]:not([data-filtered])");

/** One row by its file name. */
export const row = (page: Page, filename: string): Locator =>
  rows(page).filter({ has: page.locator("td:first-child span", { hasText: filename }) });

export const status = (page: Page): Locator => page.getByTestId("status-message");

/** File names of the rows, top to bottom. */
export async function shownNames(page: Page): Promise<string[]> {
  return rows(page).locator("td:first-child span").allTextContents();
}

/** Opens the settings dialog. */
export async function openSettings(page: Page): Promise<Locator> {
  await page.getByTitle("設定").click();
  const dialog = page.getByRole("dialog", { name: "アプリケーション設定" });
  await expect(dialog).toBeVisible();
  return dialog;
}

/**
 * Chooses the music folder the way a user does: settings, the folder button, the host's
 * picker (which answers `folder`), and waits for the scan's count.
 */
export async function chooseFolder(page: Page, host: TestHost, folder: string, count: number): Promise<void> {
  await host.setPickerFolder(folder);
  const dialog = await openSettings(page);
  await dialog.getByRole("button", { name: "choose folder" }).click();
  await expect(status(page)).toHaveText(`${count} 個のファイルを読み込みました`);
  await dialog.getByRole("button", { name: "閉じる" }).click();
  await expect(dialog).toBeHidden();
}

/**
 * Chooses the music folder, presses the edit button of the file's row and gives the metadata
 * editor it opened. `count` is the number of files the scan finds (the default library's).
 */
export async function openEditor(page: Page, host: TestHost, filename: string, count = defaultLibrary.length): Promise<Locator> {
  await chooseFolder(page, host, host.musicDir, count);
  await row(page, filename).getByTitle("タグを編集").click();
  const dialog = page.getByRole("dialog", { name: "メタデータの編集" });
  await expect(dialog).toBeVisible();
  return dialog;
}

/** The computed value of a theme variable on the body, trimmed. */
export async function bodyVariable(page: Page, name: string): Promise<string> {
  return page.evaluate((n) => getComputedStyle(document.body).getPropertyValue(n).trim(), name);
}

/**
 * The library option for `test.use`. A bare array there would be read as a fixture
 * tuple (value, options), so the list goes in as the tuple's value.
 */
export function withLibrary(specs: Mp3Spec[]) {
  return { library: [specs, { option: true }] as [Mp3Spec[], { option: true }] };
}
