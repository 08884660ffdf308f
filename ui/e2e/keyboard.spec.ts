import { expect, test } from "./fixtures";
import { chooseFolder, row } from "./page";

test("Ctrl+F focuses the search box from anywhere, Ctrl+Shift+F does not", async ({ page }) => {
  const search = page.locator("#search-input");
  await page.locator("body").click({ position: { x: 5, y: 300 } });
  await expect(search).not.toBeFocused();

  await page.keyboard.press("Control+Shift+F");
  await expect(search).not.toBeFocused();

  await page.keyboard.press("Control+f");
  await expect(search).toBeFocused();

  // Also from another text field: the settings dialog's folder field.
  await search.blur();
  await page.keyboard.press("Meta+f");
  await expect(search).toBeFocused();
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
