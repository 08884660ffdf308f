// A library longer than one of the table's bodies of rows: what a search hides and shows
// across bodies, and that every row, far down too, is laid out where it is drawn.
import * as fs from "node:fs";
import * as path from "node:path";
import { expect, test } from "./fixtures";
import { chooseFolder, rows, shownNames } from "./page";

const COUNT = 150;
const name = (i: number) => `track ${String(i).padStart(3, "0")}${i % 7 === 0 ? " seven" : ""}.mp3`;

test("a search across bodies of rows hides and shows the right rows, and the last row is where it is drawn", async ({
  page,
  host,
}) => {
  // One real file copied under many names: the scan reads each copy.
  const first = host.makeMp3({ name: name(0), title: "Copy", artist: "Many" });
  for (let i = 1; i < COUNT; i++) fs.copyFileSync(first, path.join(host.musicDir, name(i)));
  // The default library's three files come first in name order ("Alpha", "Beta", "untagged" sort apart).
  const total = COUNT + 3;
  await chooseFolder(page, host, host.musicDir, total);
  await expect(rows(page)).toHaveCount(total);
  expect(await page.locator("tbody").count()).toBeGreaterThan(2);

  const search = page.locator("#search-input");
  await search.fill("seven");
  const sevens = Array.from({ length: COUNT }, (_, i) => i)
    .filter((i) => i % 7 === 0)
    .map(name);
  await expect(rows(page)).toHaveCount(sevens.length);
  expect(await shownNames(page)).toEqual(sevens);

  // The last shown row, in the last body, can be scrolled to, is hit where it is drawn and selects.
  const last = rows(page).last();
  await last.scrollIntoViewIfNeeded();
  await expect(last).toBeInViewport();
  const box = (await last.boundingBox())!;
  const hit = await page.evaluate(
    ([x, y]) => document.elementFromPoint(x, y)?.closest("tr")?.getAttribute("data-path") ?? null,
    [box.x + 40, box.y + box.height / 2],
  );
  expect(hit).toBe(path.join(host.musicDir, sevens.at(-1)!));
  await last.click();
  await expect(page.getByTestId("details-panel")).toContainText(sevens.at(-1)!);

  // Clearing brings every row back; the bottom of the list is reached and lies flush with its rows.
  await page.getByRole("button", { name: "clear search" }).click();
  await expect(rows(page)).toHaveCount(total);
  const end = rows(page).last();
  await end.scrollIntoViewIfNeeded();
  await expect(end).toBeInViewport();
  await expect(end).toContainText("untagged.mp3");
  const geometry = await page.evaluate(() => {
    const shown = [...document.querySelectorAll("tbody tr")].filter((tr) => !tr.hasAttribute("data-filtered"));
    const tops = shown.map((tr) => tr.getBoundingClientRect().top);
    const steps = new Set(tops.slice(1).map((top, i) => Math.round(top - tops[i])));
    const scroller = document.querySelector(".file-table")!.parentElement!;
    scroller.scrollTop = scroller.scrollHeight;
    return { steps: [...steps], gap: Math.round(scroller.getBoundingClientRect().bottom - shown.at(-1)!.getBoundingClientRect().bottom) };
  });
  // Every row follows the one before at the same pitch, drawn or not yet drawn.
  expect(geometry.steps).toHaveLength(1);
  expect(geometry.gap).toBe(0);
});
