// The theme layer as the stylesheet computes it: every colour variable for every
// background mode and accent, set through the two body attributes.
import { expect, test } from "./fixtures";

const SURFACES = [
  "--background",
  "--foreground",
  "--card",
  "--card-foreground",
  "--popover",
  "--popover-foreground",
  "--secondary",
  "--secondary-foreground",
  "--muted",
  "--muted-foreground",
  "--accent",
  "--accent-foreground",
  "--border",
  "--input",
] as const;

// Per mode, the fourteen surface values in the order above.
const MODES: Record<string, string[]> = {
  light: [
    "0 0% 100%", "240 10% 3.9%", "0 0% 100%", "240 10% 3.9%", "0 0% 100%", "240 10% 3.9%",
    "240 4.8% 95.9%", "240 5.9% 10%", "240 4.8% 95.9%", "240 3.8% 46.1%", "240 4.8% 95.9%",
    "240 5.9% 10%", "240 5.9% 90%", "240 5.9% 90%",
  ],
  dark: [
    "240 10% 3.9%", "0 0% 98%", "240 10% 3.9%", "0 0% 98%", "240 10% 3.9%", "0 0% 98%",
    "240 3.7% 15.9%", "0 0% 98%", "240 3.7% 15.9%", "240 5% 64.9%", "240 3.7% 15.9%",
    "0 0% 98%", "240 3.7% 15.9%", "240 3.7% 15.9%",
  ],
  espresso: [
    "25 15% 10%", "30 20% 90%", "25 15% 12%", "30 20% 90%", "25 15% 10%", "30 20% 90%",
    "25 10% 20%", "30 20% 90%", "25 10% 18%", "25 10% 60%", "25 10% 20%",
    "30 20% 90%", "25 10% 18%", "25 10% 18%",
  ],
  sepia: [
    "35 30% 88%", "25 30% 20%", "35 30% 92%", "25 30% 20%", "35 30% 88%", "25 30% 20%",
    "35 20% 82%", "25 30% 20%", "35 20% 80%", "25 20% 45%", "35 20% 82%",
    "25 30% 20%", "35 20% 75%", "35 20% 75%",
  ],
};

const ACCENTS: Record<string, string> = {
  zinc: "240 5.9% 10%",
  slate: "215 25% 27%",
  stone: "25 5% 45%",
  rose: "346 77% 49.8%",
  blue: "221.2 83.2% 53.3%",
  green: "142.1 76.2% 36.3%",
  violet: "262.1 83.3% 57.8%",
};

const VARIABLES = [...SURFACES, "--primary", "--primary-foreground", "--destructive", "--destructive-foreground", "--ring", "--radius"];

/** What the Part's tables give for a pair of attribute values (null: the attribute is absent). */
function expected(mode: string | null, theme: string | null): Record<string, string> {
  const surfaces = MODES[mode ?? ""] ?? MODES.light;
  const primary = ACCENTS[theme ?? ""] ?? ACCENTS.zinc;
  const darkSurface = mode === "dark" || mode === "espresso";
  const values: Record<string, string> = {};
  SURFACES.forEach((name, i) => (values[name] = surfaces[i]));
  values["--primary"] = primary;
  values["--ring"] = primary;
  values["--primary-foreground"] = darkSurface && theme !== "zinc" ? "0 0% 100%" : "0 0% 98%";
  values["--destructive"] = "0 84.2% 60.2%";
  values["--destructive-foreground"] = "0 0% 98%";
  values["--radius"] = ".5rem";
  return values;
}

test("every mode and accent gives the Part's colour variables on the body", async ({ page }) => {
  const modes = [null, "light", "dark", "espresso", "sepia", "midnight"];
  const themes = [null, ...Object.keys(ACCENTS), "teal"];
  const cases = modes.flatMap((mode) => themes.map((theme) => ({ mode, theme })));
  const computed = await page.evaluate(
    ({ cases, names }) =>
      cases.map(({ mode, theme }) => {
        const body = document.body;
        if (mode === null) body.removeAttribute("data-bg-mode");
        else body.setAttribute("data-bg-mode", mode);
        if (theme === null) body.removeAttribute("data-theme");
        else body.setAttribute("data-theme", theme);
        const style = getComputedStyle(body);
        return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()]));
      }),
    { cases, names: VARIABLES },
  );
  cases.forEach(({ mode, theme }, i) => {
    expect(computed[i], `data-bg-mode=${mode} data-theme=${theme}`).toEqual(expected(mode, theme));
  });
});

test("the bound classes paint with the variables, dialogs under the body included", async ({ page }) => {
  await page.evaluate(() => {
    document.body.setAttribute("data-bg-mode", "espresso");
    document.body.setAttribute("data-theme", "green");
  });
  await page.getByTitle("設定").click();
  const dialog = page.getByRole("dialog", { name: "アプリケーション設定" });
  await expect(dialog).toBeVisible();
  const close = dialog.getByRole("button", { name: "閉じる" });
  // espresso's background 25 15% 10%; green's primary 142.1 76.2% 36.3% with white text on it.
  const body = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  expect(body).toBe("rgb(29, 25, 22)");
  // The dialog is drawn under the body (after its opening fade).
  await expect.poll(() => dialog.evaluate((el) => getComputedStyle(el).backgroundColor)).toBe(body);
  expect(await close.evaluate((el) => getComputedStyle(el).backgroundColor)).toBe("rgb(22, 163, 74)");
  expect(await close.evaluate((el) => getComputedStyle(el).color)).toBe("rgb(255, 255, 255)");
});
