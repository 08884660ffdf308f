import * as fs from "node:fs";
import { expect, test } from "./fixtures";
import { chooseFolder, row, status } from "./page";

// Permission bits do not stop root from reading: as root the host runs as "nobody" (see the
// fixtures), so a file with mode 000 is as locked as for a user.

test("a locked file is refused with its status and message box, and nothing else changes", async ({ page, host }) => {
  const locked = host.makeMp3({ name: "Locked - Song.mp3", title: "Locked" });
  fs.chmodSync(locked, 0o000);
  try {
    await chooseFolder(page, host, host.musicDir, 4);
    await row(page, "untagged.mp3").click();
    await expect(page.getByTestId("player-title")).toHaveText("untagged.mp3");

    await row(page, "Locked - Song.mp3").getByTitle("Brumoで再生").click();
    await expect(status(page)).toHaveText("ファイルがロックされています");
    await expect
      .poll(async () => (await host.messages()).map((m) => m.message))
      .toEqual(["ファイルが他のプログラムによってロックされているため、再生できません。"]);
    // Neither selected nor loaded.
    await expect(page.getByTestId("player-title")).toHaveText("untagged.mp3");
    expect(await page.evaluate(() => document.querySelector("audio")!.hasAttribute("src"))).toBe(false);
  } finally {
    fs.chmodSync(locked, 0o644);
  }
});
