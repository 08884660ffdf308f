import { expect, test } from "./fixtures";
import { chooseFolder, openEditor, row } from "./page";

test("Ctrl+F focuses the search box from anywhere, Ctrl+Shift+F does not", async ({ page }) => {
  const search = page.locator("#search-input");
  await page.locator("body").click({ position: { x: 5, y: 300 } });
  await expect(search).not.toBeFocused();

  await page.keyboard.press("Control+Shift+F");
  await expect(search).not.toBeFocused();

  await page.keyboard.press("Control+f");
  await expect(search).toBeFocused();

  // Meta+F as well, from wherever the focus is.
  await search.blur();
  await page.keyboard.press("Meta+f");
  await expect(search).toBeFocused();
});

test("Ctrl+F inside another text field is taken by the page; the modal editor keeps the focus", async ({ page, host }) => {
  const dialog = await openEditor(page, host, "untagged.mp3");
  const title = dialog.getByLabel("タイトル");
  await title.click();
  await page.keyboard.type("abc");
  // Read after the page's own listener, which was added first.
  await page.evaluate(() => {
    window.addEventListener("keydown", (e) => {
      if (e.key === "f") (window as unknown as { cancelled: boolean }).cancelled = e.defaultPrevented;
    });
  });
  await page.keyboard.press("Control+f");
  await expect.poll(() => page.evaluate(() => (window as unknown as { cancelled?: boolean }).cancelled)).toBe(true);
  // The dialog, being modal, holds on to the focus.
  await expect(title).toBeFocused();
  await expect(dialog).toBeVisible();

  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
  await page.keyboard.press("Control+f");
  await expect(page.locator("#search-input")).toBeFocused();
  // From the search box's own text the shortcut keeps the text and the focus.
  await page.keyboard.type("un");
  await page.keyboard.press("Control+f");
  await expect(page.locator("#search-input")).toHaveValue("un");
  await expect(page.locator("#search-input")).toBeFocused();
});

test("the shortcut's default action is cancelled, Ctrl+Shift+F keeps its own", async ({ page }) => {
  const prevented = await page.evaluate(() => {
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    return {
      ctrlF: press({ key: "f", ctrlKey: true }),
      metaF: press({ key: "f", metaKey: true }),
      ctrlShiftF: press({ key: "F", ctrlKey: true, shiftKey: true }),
      plainF: press({ key: "f" }),
    };
  });
  expect(prevented).toEqual({ ctrlF: true, metaF: true, ctrlShiftF: false, plainF: false });
});

test("a right click opens no menu, on a row or in a text field", async ({ page, host }) => {
  await chooseFolder(page, host, host.musicDir, 3);
  const cancelled = () =>
    page.evaluate(
      () =>
        new Promise<boolean>((resolve) => {
          // Runs after the page's own listener on the document.
          window.addEventListener("contextmenu", (e) => resolve(e.defaultPrevented), { once: true });
        }),
    );
  let result = cancelled();
  await row(page, "untagged.mp3").click({ button: "right" });
  expect(await result).toBe(true);
  await expect(page.getByRole("menu")).toHaveCount(0);

  result = cancelled();
  await page.locator("#search-input").click({ button: "right" });
  expect(await result).toBe(true);
});
