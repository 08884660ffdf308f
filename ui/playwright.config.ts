import { execFileSync } from "node:child_process";
import { defineConfig } from "@playwright/test";

// Debian's Chromium, never a downloaded browser: from BRUMO_CHROMIUM, else `chromium` on PATH.
function chromiumPath(): string {
  const configured = process.env.BRUMO_CHROMIUM;
  if (configured) return configured;
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], {
      encoding: "utf8",
    }).trim();
  } catch {
    throw new Error("chromium was not found on PATH (set BRUMO_CHROMIUM to its path)");
  }
}

// The machine has no network: these keep Chromium from trying to reach one.
const chromiumArgs = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  // The desktop window allows autoplay; the page's audio graph relies on it.
  "--autoplay-policy=no-user-gesture-required",
];

export default defineConfig({
  testDir: "e2e",
  outputDir: process.env.BRUMO_E2E_OUTPUT ?? "test-results",
  // Every test starts its own host on its own folder; workers only compete for the CPU.
  fullyParallel: true,
  workers: Number(process.env.BRUMO_E2E_WORKERS ?? 3),
  timeout: 60_000,
  expect: { timeout: 10_000 },
  reporter: [["list"]],
  use: {
    browserName: "chromium",
    headless: true,
    // Chromium's sandbox cannot start as root; everyone else keeps it.
    launchOptions: {
      executablePath: chromiumPath(),
      args: chromiumArgs,
      chromiumSandbox: process.getuid?.() !== 0,
    },
    viewport: { width: 1280, height: 800 },
    trace: "off",
    screenshot: "only-on-failure",
  },
});
