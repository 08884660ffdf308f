// The browser tests' fixtures: a fresh brumo-test-host per test, on a fresh temporary folder of
// real MP3 files (encoded by lame, tagged by mid3v2), and the page opened on it.
//
//   import { test, expect } from "./fixtures";
//   test("...", async ({ page, host }) => { ... host.musicDir ... await host.messages() ... });
//
// The host is the program named by BRUMO_TEST_HOST (CTest sets it).
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";
import { test as base, expect } from "@playwright/test";

export { expect };

/** One file of the test library. Tags are written by mid3v2 (ID3v2.4) when given. */
export interface Mp3Spec {
  /** Path below the music folder, "/" between folders ("Artist/Song.mp3"). */
  name: string;
  /** Length of the audio (default 2 s). */
  seconds?: number;
  /** lame's constant bit rate in kbit/s (default 128). */
  bitrate?: number;
  title?: string;
  artist?: string;
  album?: string;
  /** Written as TYER (the scan reads TYER; mid3v2's --year would write TDRC). */
  year?: number;
  /** Attach a small PNG front cover. */
  cover?: boolean;
}

/** The library every test gets unless it sets `test.use({ library: [...] })`. */
export const defaultLibrary: Mp3Spec[] = [
  { name: "Alpha - First Song.mp3", title: "First Song", artist: "Alpha", album: "One", year: 2020, cover: true },
  { name: "Beta - Second Song.mp3", title: "二番目の歌", artist: "ベータ", album: "Two", year: 1999, bitrate: 320 },
  { name: "untagged.mp3", seconds: 3 },
];

/** A message box the page showed (the alert replacement sends plugin:dialog|message). */
export interface HostMessage {
  message: string;
  title: string | null;
  kind: string | null;
}

/** A plug-in call the host answered without a desktop (reveal, open_url, set_size, ...). */
export interface HostCall {
  key: string;
  args: unknown;
}

export interface TestHost {
  /**
   * The page's address with the host's per-run secret ("http://127.0.0.1:PORT/?brumo-secret=…"),
   * as the host printed it to us alone. Without the secret the host serves nothing; the page
   * it serves sets a cookie, so the page's own requests (assets, a reload) carry it too.
   */
  url: string;
  /** The per-run token the bridge requires (the page's host script carries it). */
  token: string;
  /** The temporary music folder with the library's files. */
  musicDir: string;
  /** The host's TMPDIR: the diagnostics log is `tmpDir/brumo_crash_log.txt`. */
  tmpDir: string;
  /** Absolute path of a file of the library. */
  file(name: string): string;
  /** Adds one more real MP3 file below the music folder; gives its absolute path. */
  makeMp3(spec: Mp3Spec): string;
  /** Message boxes shown so far, oldest first. */
  messages(): Promise<HostMessage[]>;
  /** Plug-in calls answered so far, oldest first. */
  calls(): Promise<HostCall[]>;
  /** What the folder picker answers from now on (null: the user cancels). */
  setPickerFolder(folder: string | null): Promise<void>;
  /** The diagnostics log as it is now ("" when there is none yet). */
  crashLog(): string;
  /** Sends one bridge message as the page would, outside the page. */
  invoke(key: string, args?: unknown): Promise<{ ok: boolean; value: unknown }>;
}

// ---- MP3 files -----------------------------------------------------------------------------

function requireTool(name: string): void {
  try {
    execFileSync("sh", ["-c", `command -v ${name}`], { stdio: "ignore" });
  } catch {
    throw new Error(`${name} is needed for the test library (Debian: lame, python3-mutagen)`);
  }
}

/** A 16-bit stereo PCM WAV of a quiet tone. */
function wavBytes(seconds: number): Buffer {
  const rate = 44100;
  const frames = Math.round(seconds * rate);
  const data = Buffer.alloc(frames * 4);
  for (let i = 0; i < frames; i++) {
    const v = Math.round(Math.sin((2 * Math.PI * 440 * i) / rate) * 8000);
    data.writeInt16LE(v, i * 4);
    data.writeInt16LE(v, i * 4 + 2);
  }
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVE", 8, "ascii");
  header.write("fmt ", 12, "ascii");
  header.writeUInt32LE(16, 16); // fmt chunk size
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(2, 22); // channels
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 4, 28); // byte rate
  header.writeUInt16LE(4, 32); // block align
  header.writeUInt16LE(16, 34); // bits per sample
  header.write("data", 36, "ascii");
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

// A valid 1x1 PNG (red pixel), the cover picture.
const coverPng = Buffer.from(
  "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cfc0000003010100c9fe92ef0000000049454e44ae426082",
  "hex",
);

// Encoded audio is the same for every test with the same length and rate: encode it once.
const encodedCache = new Map<string, string>();
let cacheDir: string | undefined;

function workDir(): string {
  if (!cacheDir) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "brumo-e2e-audio-"));
    process.on("exit", () => fs.rmSync(dir, { recursive: true, force: true }));
    cacheDir = dir;
  }
  return cacheDir;
}

function encodedAudio(seconds: number, bitrate: number): string {
  const key = `${seconds}-${bitrate}`;
  const cached = encodedCache.get(key);
  if (cached) return cached;
  const wav = path.join(workDir(), `${key}.wav`);
  const mp3 = path.join(workDir(), `${key}.mp3`);
  fs.writeFileSync(wav, wavBytes(seconds));
  execFileSync("lame", ["--quiet", "-b", String(bitrate), "--cbr", wav, mp3]);
  encodedCache.set(key, mp3);
  return mp3;
}

export function writeMp3(musicDir: string, spec: Mp3Spec): string {
  const target = path.join(musicDir, ...spec.name.split("/"));
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(encodedAudio(spec.seconds ?? 2, spec.bitrate ?? 128), target);
  const args: string[] = [];
  if (spec.title !== undefined) args.push("-t", spec.title);
  if (spec.artist !== undefined) args.push("-a", spec.artist);
  if (spec.album !== undefined) args.push("-A", spec.album);
  if (spec.year !== undefined) args.push("--TYER", String(spec.year));
  if (spec.cover) {
    const cover = path.join(workDir(), "cover.png");
    if (!fs.existsSync(cover)) fs.writeFileSync(cover, coverPng);
    args.push("-p", `${cover}:cover:3:image/png`);
    execFileSync("mid3v2", [...args, target]);
  } else if (args.length > 0) {
    execFileSync("mid3v2", [...args, target]);
  }
  return target;
}

// ---- the host ------------------------------------------------------------------------------

interface Started {
  process: ChildProcess;
  url: string;
  token: string;
  output: string[];
}

function startHost(command: string[], pickerFolder: string, tmpDir: string): Promise<Started> {
  const child = spawn(command[0], [...command.slice(1), "--picker-folder", pickerFolder], {
    env: { ...process.env, TMPDIR: tmpDir },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output: string[] = [];
  return new Promise((resolve, reject) => {
    let buffered = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`brumo-test-host did not start:\n${output.join("")}`));
    }, 20_000);
    child.stderr!.on("data", (chunk: Buffer) => output.push(chunk.toString()));
    child.stdout!.on("data", (chunk: Buffer) => {
      buffered += chunk.toString();
      output.push(chunk.toString());
      const line = buffered.split("\n").find((l) => l.startsWith("BRUMO_TEST_HOST "));
      if (line) {
        clearTimeout(timer);
        const ready = JSON.parse(line.slice("BRUMO_TEST_HOST ".length)) as { url: string; token: string };
        resolve({ process: child, url: ready.url, token: ready.token, output });
      }
    });
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`brumo-test-host ended (${code ?? signal}) before it was ready:\n${output.join("")}`));
    });
  });
}

async function stopHost(started: Started): Promise<void> {
  if (started.process.exitCode !== null) return;
  await new Promise<void>((resolve) => {
    started.process.once("exit", () => resolve());
    started.process.kill("SIGTERM");
    setTimeout(() => started.process.kill("SIGKILL"), 3_000).unref();
  });
}

type Fixtures = {
  library: Mp3Spec[];
  /**
   * The host never runs as root: when the tests run as root it runs as the user "nobody", and
   * the test folder is handed to "nobody", so that its page acts with no more rights than a
   * user's (a file without read permission is then really locked).
   */
  host: TestHost;
};

function nobody(): { uid: number; gid: number } {
  const id = (flag: string) => Number(execFileSync("id", [flag, "nobody"], { encoding: "utf8" }).trim());
  return { uid: id("-u"), gid: id("-g") };
}

function chownTree(target: string, owner: { uid: number; gid: number }): void {
  fs.chownSync(target, owner.uid, owner.gid);
  if (fs.statSync(target).isDirectory()) {
    for (const entry of fs.readdirSync(target)) chownTree(path.join(target, entry), owner);
  }
}

export const test = base.extend<Fixtures>({
  library: [defaultLibrary, { option: true }],

  host: async ({ library }, use) => {
    const program = process.env.BRUMO_TEST_HOST;
    if (!program) throw new Error("BRUMO_TEST_HOST must name the brumo-test-host program");
    requireTool("lame");
    requireTool("mid3v2");

    const root = fs.mkdtempSync(path.join(os.tmpdir(), "brumo-e2e-"));
    const musicDir = path.join(root, "music");
    const tmpDir = path.join(root, "tmp");
    fs.mkdirSync(musicDir);
    fs.mkdirSync(tmpDir);
    for (const spec of library) writeMp3(musicDir, spec);

    const owner = process.getuid?.() === 0 ? nobody() : null;
    const command = [program];
    if (owner) {
      requireTool("setpriv");
      chownTree(root, owner);
      command.unshift("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups");
    }
    const started = await startHost(command, musicDir, tmpDir);
    const headers = { "X-Brumo-Token": started.token, "Content-Type": "application/json" };
    const testApi = (p: string) => new URL(`/__brumo_test__/${p}`, started.url).toString();
    const getJson = async <T>(p: string): Promise<T> => {
      const response = await fetch(testApi(p), { headers });
      if (!response.ok) throw new Error(`${p}: ${response.status} ${await response.text()}`);
      return (await response.json()) as T;
    };

    const host: TestHost = {
      url: started.url,
      token: started.token,
      musicDir,
      tmpDir,
      file: (name) => path.join(musicDir, ...name.split("/")),
      makeMp3: (spec) => {
        const made = writeMp3(musicDir, spec);
        if (owner) chownTree(musicDir, owner);
        return made;
      },
      messages: () => getJson<HostMessage[]>("messages"),
      calls: () => getJson<HostCall[]>("calls"),
      setPickerFolder: async (folder) => {
        const response = await fetch(testApi("picker"), {
          method: "POST",
          headers,
          body: JSON.stringify({ folder }),
        });
        if (!response.ok) throw new Error(`picker: ${response.status} ${await response.text()}`);
      },
      crashLog: () => {
        const file = path.join(tmpDir, "brumo_crash_log.txt");
        return fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "";
      },
      invoke: async (key, args = {}) => {
        const origin = new URL(started.url).origin;
        const response = await fetch(new URL("/__brumo__/invoke", started.url), {
          method: "POST",
          headers: { ...headers, Origin: origin },
          body: JSON.stringify({ cmd: key, args }),
        });
        if (!response.ok) throw new Error(`invoke: ${response.status} ${await response.text()}`);
        return (await response.json()) as { ok: boolean; value: unknown };
      },
    };

    try {
      await use(host);
    } finally {
      await stopHost(started);
      fs.rmSync(root, { recursive: true, force: true });
    }
  },

  page: async ({ page, host }, use) => {
    await page.goto(host.url);
    await use(page);
  },
});
