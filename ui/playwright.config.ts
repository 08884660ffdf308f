import { defineConfig } from "@playwright/test";
import { chromiumArgs, chromiumPath } from "./chromium.mjs";

// Chromium as the window runs the page, and once more under Chromium's own autoplay policy
// (media and Web Audio wait for a gesture), which only the specs of that project face.
const autoplayFlag = "--autoplay-policy=no-user-gesture-required";
const ownPolicySpecs = /autoplay-policy\.spec\.ts$/;
const launchOptions = (args: string[]) => ({
  executablePath: chromiumPath(),
  args,
  // Chromium's sandbox cannot start as root; everyone else keeps it.
  chromiumSandbox: process.getuid?.() !== 0,
});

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
    launchOptions: launchOptions(chromiumArgs),
    viewport: { width: 1280, height: 800 },
    trace: "off",
    screenshot: "only-on-failure",
  },
  projects: [
    { name: "page", testIgnore: ownPolicySpecs },
    {
      name: "no-autoplay",
      testMatch: ownPolicySpecs,
      use: { launchOptions: launchOptions(chromiumArgs.filter((arg: string) => arg !== autoplayFlag)) },
    },
  ],
});
