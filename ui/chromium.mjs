// Debian's Chromium as the browser tests and the page benchmark start it: never a downloaded
// browser, and no attempt to reach the network this machine does not have.
import { execFileSync } from "node:child_process";

/** The browser: BRUMO_CHROMIUM, else `chromium` on PATH. */
export function chromiumPath() {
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

export const chromiumArgs = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  // The desktop window allows autoplay; the page's audio graph relies on it.
  "--autoplay-policy=no-user-gesture-required",
];
