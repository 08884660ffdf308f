// The benchmark's libraries of real MP3 files (made once by make_library.py under
// ${XDG_CACHE_HOME:-~/.cache}/brumo-bench/page) and the test host that scans them.
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import { fileURLToPath } from "node:url";
import { librarySpec, syntheticRecords } from "./synthetic.mjs";
import { track } from "./window.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const cacheRoot = path.join(process.env.XDG_CACHE_HOME ?? path.join(os.homedir(), ".cache"), "brumo-bench");

/** The music folder of a library of `count` synthetic records, made when missing. */
export function ensureLibrary(count, coverBytes = 0) {
  const spec = JSON.stringify(librarySpec(syntheticRecords(count), coverBytes));
  const generator = fs.readFileSync(path.join(here, "make_library.py"));
  const stamp = createHash("sha256").update(generator).update(spec).digest("hex").slice(0, 12);
  const label = coverBytes ? `covers-${count}` : `records-${count}`;
  const root = path.join(cacheRoot, "page");
  const folder = path.join(root, `${label}-${stamp}`);
  if (!fs.existsSync(path.join(folder, "done"))) {
    fs.mkdirSync(root, { recursive: true });
    // Libraries of earlier versions of the generator or of the records.
    for (const old of fs.readdirSync(root)) {
      if (old.startsWith(`${label}-`) && old !== path.basename(folder)) fs.rmSync(path.join(root, old), { recursive: true, force: true });
    }
    const specFile = path.join(root, `${label}.spec.json`);
    fs.writeFileSync(specFile, spec);
    console.error(`== making the library ${label} under ${root} (once)`);
    execFileSync("/usr/bin/python3", [path.join(here, "make_library.py"), specFile, folder], { stdio: ["ignore", "ignore", "inherit"] });
    fs.rmSync(specFile);
  }
  return path.join(folder, "music");
}

/** The scan benchmark's library (bench/scan/make_library.py, 2,000 files by default). */
export function ensureScanLibrary(count = 2000) {
  const out = execFileSync("/usr/bin/python3", [path.join(here, "../scan/make_library.py"), cacheRoot, String(count)], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "inherit"],
  });
  return path.join(out.trim(), "music");
}

/** brumo-test-host, started; `invoke` speaks for the page outside it. */
export async function startTestHost(program) {
  const child = track(spawn(program, [], { stdio: ["ignore", "pipe", "inherit"], detached: true }));
  const ready = await new Promise((resolve, reject) => {
    let buffered = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      buffered += chunk;
      const line = buffered.split("\n").find((l) => l.startsWith("BRUMO_TEST_HOST "));
      if (line) resolve(JSON.parse(line.slice("BRUMO_TEST_HOST ".length)));
    });
    child.on("exit", (code) => reject(new Error(`brumo-test-host ended (${code}) before it was ready`)));
  });
  const origin = new URL(ready.url).origin;
  return {
    url: ready.url,
    async invoke(cmd, args) {
      const response = await fetch(new URL("/__brumo__/invoke", ready.url), {
        method: "POST",
        headers: { "X-Brumo-Token": ready.token, "Content-Type": "application/json", Origin: origin },
        body: JSON.stringify({ cmd, args }),
      });
      const answer = await response.json();
      if (!answer.ok) throw new Error(`${cmd}: ${JSON.stringify(answer.value)}`);
      return answer.value;
    },
    stop: () => child.kill("SIGTERM"),
  };
}
