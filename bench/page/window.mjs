// The real window for the page benchmark: a private Xvfb, and the test build (brumo-testing)
// started on it under its own session bus, driven through its remote control on standard
// input (eval, key; see src/webview/gtk/test_control.hpp).
import { spawn } from "node:child_process";
import * as fs from "node:fs";
import * as os from "node:os";
import * as path from "node:path";

/**
 * The processes this benchmark started, each in a process group of its own, so that an
 * interrupted run ends them and whatever they started (the window's web processes).
 */
const started = new Set();

export function track(child) {
  started.add(child);
  child.on("exit", () => started.delete(child));
  return child;
}

export function endStarted() {
  for (const child of started) {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

/** Lines of a child's stream, handed to `onLine` one by one. */
function readLines(stream, onLine) {
  let buffered = "";
  stream.setEncoding("utf8");
  stream.on("data", (chunk) => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf("\n")) >= 0) {
      onLine(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
    }
  });
}

/** Xvfb on a free display, 1920 by 1080 like the screen the Chromium runs get. */
export async function startXServer() {
  const server = track(
    spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
      stdio: ["ignore", "pipe", "ignore"],
      detached: true,
    }),
  );
  const display = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Xvfb did not start")), 20_000);
    readLines(server.stdout, (line) => {
      if (line.trim() === "") return;
      clearTimeout(timer);
      resolve(`:${line.trim()}`);
    });
    server.on("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return {
    display,
    pid: server.pid,
    stop: () => server.kill("SIGTERM"),
  };
}

/** The web process of the window: the WebKitWebProcess below `pid`, or null. */
function webProcessBelow(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), name });
    } catch {
      // ended meanwhile
    }
  }
  const queue = [pid];
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()) ?? []) {
      if (child.name.startsWith("WebKitWebProces")) return child.pid;
      queue.push(child.pid);
    }
  }
  return null;
}

/** Resident and peak resident size of a process, in bytes (from /proc/PID/status). */
export function residentSize(pid) {
  if (pid === null) return null;
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const kb = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? NaN) * 1024;
    return { rss: kb("VmRSS"), peak: kb("VmHWM") };
  } catch {
    return null;
  }
}

/**
 * One start of the test build. `pageScript` is a file of script run in the page at document
 * start (the probe); `env` adds variables. `startedAt` is the wall-clock time (ms) of the
 * spawn, for the start-up figure.
 */
export class BrumoWindow {
  constructor(program, xserver, { pageScript, env = {} } = {}) {
    this.home = fs.mkdtempSync(path.join(os.tmpdir(), "brumo-page-bench-home-"));
    fs.mkdirSync(path.join(this.home, "tmp"));
    this.requests = 0;
    this.waiting = new Map();
    this.output = [];
    const environment = { ...process.env };
    for (const name of ["XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"]) {
      delete environment[name];
    }
    Object.assign(environment, {
      DISPLAY: xserver.display,
      HOME: this.home,
      TMPDIR: path.join(this.home, "tmp"),
      GDK_BACKEND: "x11",
      NO_AT_BRIDGE: "1",
      ...(pageScript ? { BRUMO_TEST_PAGE_SCRIPT: pageScript } : {}),
      ...env,
    });
    this.startedAt = performance.timeOrigin + performance.now();
    this.process = track(
      spawn("dbus-run-session", ["--", program], { env: environment, stdio: ["pipe", "pipe", "pipe"], detached: true }),
    );
    this.ready = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the window did not start:\n${this.output.join("\n")}`)), 60_000);
      this.onReady = () => {
        clearTimeout(timer);
        resolve();
      };
      this.process.on("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`the window ended (${code}):\n${this.output.slice(-40).join("\n")}`));
      });
    });
    readLines(this.process.stdout, (line) => this.#line(line));
    readLines(this.process.stderr, (line) => this.output.push(line));
  }

  #line(line) {
    this.output.push(line);
    if (this.output.length > 2000) this.output.splice(0, 1000);
    if (line === "TEST-CONTROL READY") return this.onReady();
    const match = /^(EVAL|KEY) (\d+) (OK|ERR)(?: (.*))?$/.exec(line);
    if (!match) return;
    const waiter = this.waiting.get(`${match[1]} ${match[2]}`);
    if (!waiter) return;
    this.waiting.delete(`${match[1]} ${match[2]}`);
    if (match[3] === "OK") waiter.resolve(match[4] === undefined ? null : match[4]);
    else waiter.reject(new Error(`${match[1]} failed: ${match[4]}`));
  }

  #send(kind, argument) {
    const id = ++this.requests;
    const answer = new Promise((resolve, reject) => this.waiting.set(`${kind} ${id}`, { resolve, reject }));
    this.process.stdin.write(`${kind.toLowerCase()} ${id} ${argument}\n`);
    return answer;
  }

  /** Runs `body` (an async function's body, one line) in the page; gives its JSON value. */
  async eval(body) {
    const text = await this.#send("EVAL", body.replace(/\n/g, " "));
    return text === null ? null : JSON.parse(text);
  }

  /** Calls a function of the page's window.__bench with JSON arguments, awaiting its promise. */
  call(name, ...args) {
    return this.eval(`return await window.__bench.${name}(...${JSON.stringify(args)});`);
  }

  /** Presses one key (an X keysym name). */
  key(name) {
    return this.#send("KEY", name);
  }

  webProcess() {
    return webProcessBelow(this.process.pid);
  }

  async close() {
    if (this.process.exitCode === null) {
      const ended = new Promise((resolve) => this.process.once("exit", resolve));
      this.process.stdin.write("close\n");
      const timer = setTimeout(() => process.kill(-this.process.pid, "SIGKILL"), 5_000);
      await ended;
      clearTimeout(timer);
    }
    fs.rmSync(this.home, { recursive: true, force: true });
  }
}
