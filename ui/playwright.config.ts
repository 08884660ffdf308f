import { defineConfig } from "@playwright/test";
import { chromiumArgs, chromiumPath } from "./chromium.mjs";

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
