#!/usr/bin/env node
// The page in Debian's Chromium and in the real window (WebKitGTK), side by side:
//   table    1,000, 5,000 and 20,000 records: scan answer to painted table, search keystrokes,
//            a sort (two clicks on the artist header)
//   grid     5,000 files that each carry a 265 KB cover: the first screen of covers, the
//            selected file's cover in the details panel while the grid loads, every cover,
//            the cover requests open at once, the JS heap and the web process's memory
//   startup  the window from its start to the painted table of bench/scan's 2,000 files
//
//   node bench/page/page-bench.mjs [--dist DIR] [--test-host PROGRAM] [--window PROGRAM]
//        [--runs N] [--sizes 1000,5000,20000] [--parts table,grid,startup] [--covers 5000]
//        [--grid-runs N] [--startup-files 2000] [--engines chromium,window] [--stub]
//
// With --test-host, Chromium loads the page from brumo-test-host and scans real files (the
// libraries are made once under ~/.cache/brumo-bench/page); without it (or with --stub) it
// answers the scan from a stub in the page, with the same records, and measures the table
// only. --window names the test build (brumo-testing), run on a private Xvfb. Without --dist
// the page is built into a temporary folder (npm run build in ui/).
import { execFileSync, spawnSync } from "node:child_process";
import * as fs from "node:fs";
import * as http from "node:http";
import { createRequire } from "node:module";
import * as os from "node:os";
import * as path from "node:path";
import { fileURLToPath } from "node:url";

// The window's memory comes through its inspector, over a WebSocket (built in from Node 22).
if (typeof WebSocket === "undefined" && !process.execArgv.includes("--experimental-websocket")) {
  const again = spawnSync(process.execPath, ["--experimental-websocket", ...process.execArgv, ...process.argv.slice(1)], {
    stdio: "inherit",
  });
  process.exit(again.status ?? 1);
}

const { chromiumArgs, chromiumPath } = await import("../../ui/chromium.mjs");
const { expectedRows, syntheticRecords } = await import("./synthetic.mjs");
const { ensureLibrary, ensureScanLibrary, startTestHost } = await import("./library.mjs");
const { BrumoWindow, endStarted, residentSize, startXServer } = await import("./window.mjs");
const { Inspector } = await import("./inspector.mjs");

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../ui");
const { chromium } = createRequire(path.join(uiDir, "package.json"))("playwright-core");

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
const flag = (name) => process.argv.includes(`--${name}`);

const runs = Number(option("runs", "3"));
const gridRuns = Number(option("grid-runs", "1"));
const sizes = option("sizes", "1000,5000,20000").split(",").map(Number);
const parts = new Set(option("parts", "table,grid,startup").split(","));
const coverCount = Number(option("covers", "5000"));
const COVER_BYTES = 265 * 1024;
const startupFiles = Number(option("startup-files", "2000"));
const testHostProgram = option("test-host");
const windowProgram = option("window");
const stub = flag("stub") || !testHostProgram;
const engines = new Set(option("engines", "chromium,window").split(","));
// Typing "night" narrows the list step by step; the backspaces bring every row back.
const KEYS = ["n", "i", "g", "h", "t", "Backspace", "Backspace", "Backspace", "Backspace", "Backspace"];
const X_KEYS = { Backspace: "BackSpace" };
const VIEWPORT = { width: 1920, height: 1080 };

for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => {
    endStarted();
    process.exit(130);
  });
}

const log = (text) => process.stderr.write(`${text}\n`);
const probe = fs.readFileSync(path.join(here, "probe.js"), "utf8");
const hostHook = fs.readFileSync(path.join(here, "host-hook.js"), "utf8");
const stubHost = fs.readFileSync(path.join(here, "stub-host.js"), "utf8");

/** The script that runs in the page before the page's own, for a real host. */
const pageScript = (folder, expect) =>
  `window.__BENCH_FOLDER__ = ${JSON.stringify(folder)};\nwindow.__BENCH_EXPECT__ = ${JSON.stringify(expect)};\n${hostHook}\n${probe}`;

function buildPage() {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "brumo-page-bench-"));
  execFileSync("npm", ["run", "build", "--", "--outDir", out, "--emptyOutDir"], { cwd: uiDir, stdio: "ignore" });
  return out;
}

const MIME = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml" };

function serve(dist) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    let file = path.join(dist, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ""));
    if (!file.startsWith(dist) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      file = path.join(dist, "index.html");
    }
    res.writeHead(200, { "Content-Type": MIME[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const median = (values) => {
  const s = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- one page, driven the same way in both engines -------------------------------------------

/** What a driver offers: evaluate a probe call, press a key, read the memory. */
function chromiumDriver(page, cdp, browserCdp) {
  return {
    call: (name, ...args) => page.evaluate(([n, a]) => window.__bench[n](...a), [name, args]),
    eval: (body) => page.evaluate(`(async () => { ${body} })()`),
    key: (key) => page.keyboard.press(key),
    async memory() {
      await cdp.send("HeapProfiler.collectGarbage");
      const heap = await cdp.send("Runtime.getHeapUsage");
      const { processInfo } = await browserCdp.send("SystemInfo.getProcessInfo");
      const sizes = processInfo.filter((p) => p.type === "renderer").map((p) => residentSize(p.id)).filter(Boolean);
      const biggest = sizes.sort((a, b) => b.rss - a.rss)[0] ?? null;
      return { heap: heap.usedSize, rss: biggest?.rss ?? NaN, peak: biggest?.peak ?? NaN };
    },
  };
}

function windowDriver(brumo, inspector) {
  return {
    call: (name, ...args) => brumo.call(name, ...args),
    eval: (body) => brumo.eval(body),
    key: (key) => brumo.key(X_KEYS[key] ?? key),
    async memory() {
      const heap = inspector ? await inspector.javascriptHeap() : NaN;
      const size = residentSize(brumo.webProcess());
      return { heap, rss: size?.rss ?? NaN, peak: size?.peak ?? NaN };
    },
  };
}

/** The table of one page: its first paint, the keystrokes and two sorts. */
async function measureTable(driver, records) {
  const table = await driver.eval("return await window.__bench.initialTable;");
  await driver.eval("document.getElementById('search-input').focus(); return true;");
  const keystrokes = [];
  let query = "";
  for (const key of KEYS) {
    query = key === "Backspace" ? query.slice(0, -1) : query + key;
    await driver.call("armKeystroke", expectedRows(records, query));
    await driver.key(key);
    keystrokes.push(await driver.eval("return await window.__bench.keystroke;"));
  }
  // A header click moves every row: what the table's structure costs a sort.
  const sorts = [];
  for (const order of ["asc", "desc"]) {
    sorts.push(await driver.call("sortPainted", "アーティスト", expectedRows(records, "", "artist", order)));
  }
  return { table, keystrokes, sorts };
}

/** The grid of one page, switched to from the painted table. */
async function measureGrid(driver) {
  await driver.eval("return await window.__bench.initialTable;");
  const before = await driver.memory();
  const shown = await driver.call("showGrid");
  // Selected at once, while the grid's covers are on their way.
  await driver.call("selectTile", -1);
  const firstScreen = await driver.call("firstScreenPainted");
  const details = await driver.call("detailsPainted");
  const atFirstScreen = await driver.memory();
  const settled = await driver.call("gridSettled");
  const requests = await driver.call("coverRequests");
  const after = await driver.memory();
  return { ...shown, firstScreen, details, settled, requests, before, atFirstScreen, after };
}

// ---- the engines ---------------------------------------------------------------------------

async function withChromium(body) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: chromiumArgs,
  });
  try {
    return await body(browser);
  } finally {
    await browser.close();
  }
}

async function chromiumPage(browser, url, script) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.addInitScript(script);
  const cdp = await page.context().newCDPSession(page);
  const browserCdp = await browser.newBrowserCDPSession();
  await page.goto(url);
  return { page, driver: chromiumDriver(page, cdp, browserCdp) };
}

async function withWindow(body) {
  const x = await startXServer();
  try {
    return await body(x);
  } finally {
    x.stop();
  }
}

let inspectorPort = 9400 + (process.pid % 400);

async function windowPage(x, folder, expect, { inspect = false } = {}) {
  const script = path.join(os.tmpdir(), `brumo-page-bench-${process.pid}.js`);
  fs.writeFileSync(script, pageScript(folder, expect));
  const env = {};
  const port = ++inspectorPort;
  if (inspect) env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
  const brumo = new BrumoWindow(windowProgram, x, { pageScript: script, env });
  await brumo.ready;
  // The control answers once the window exists; the page comes a moment later.
  for (let tries = 0; ; tries++) {
    const ready = await brumo.eval("return !!(window.__bench && window.__bench.initialTable);").catch(() => false);
    if (ready) break;
    if (tries > 300) throw new Error("the page did not start in the window");
    await sleep(20);
  }
  const inspector = inspect ? await Inspector.connect(port) : null;
  return {
    brumo,
    driver: windowDriver(brumo, inspector),
    close: async () => {
      inspector?.close();
      await brumo.close();
      fs.rmSync(script, { force: true });
    },
  };
}

// ---- the parts -----------------------------------------------------------------------------

const results = { table: { chromium: [], window: [] }, grid: {}, startup: null };
const versions = {};

async function scanned(host, folder) {
  return host.invoke("get_mp3_metadata", { dirPath: folder });
}

function summarise(count, list) {
  return {
    count,
    table: median(list.map((r) => r.table)),
    keyMedian: median(list.flatMap((r) => r.keystrokes)),
    keyMax: Math.max(...list.flatMap((r) => r.keystrokes)),
    sort: median(list.flatMap((r) => r.sorts)),
  };
}

async function tablePart() {
  const dist = stub ? (option("dist") ?? buildPage()) : null;
  const server = stub ? await serve(dist) : null;
  const host = stub ? null : await startTestHost(testHostProgram);
  try {
    for (const count of sizes) {
      let records;
      let folder = null;
      if (stub) {
        records = syntheticRecords(count);
      } else {
        folder = ensureLibrary(count);
        records = await scanned(host, folder);
      }
      const expect = expectedRows(records, "");
      if (engines.has("chromium")) log(`== table, ${count} records: Chromium`);
      if (engines.has("chromium")) await withChromium(async (browser) => {
        versions.chromium = browser.version();
        const list = [];
        for (let run = 0; run < runs; run++) {
          const script = stub
            ? `window.__BENCH_RECORDS__ = ${JSON.stringify(records)};\nwindow.__BENCH_EXPECT__ = ${JSON.stringify(expect)};\n${stubHost}\n${probe}`
            : pageScript(folder, expect);
          const { page, driver } = await chromiumPage(browser, stub ? `http://127.0.0.1:${server.address().port}/` : host.url, script);
          list.push(await measureTable(driver, records));
          await page.close();
        }
        results.table.chromium.push(summarise(count, list));
      });
      if (!windowProgram || stub || !engines.has("window")) continue;
      log(`== table, ${count} records: the window`);
      await withWindow(async (x) => {
        const list = [];
        for (let run = 0; run < runs; run++) {
          const w = await windowPage(x, folder, expect);
          try {
            list.push(await measureTable(w.driver, records));
          } finally {
            await w.close();
          }
        }
        results.table.window.push(summarise(count, list));
      });
    }
  } finally {
    host?.stop();
    server?.close();
  }
}

async function gridPart() {
  const folder = ensureLibrary(coverCount, COVER_BYTES);
  const host = await startTestHost(testHostProgram);
  try {
    const records = await scanned(host, folder);
    const expect = expectedRows(records, "");
    results.grid.chromium = [];
    if (engines.has("chromium")) log(`== grid, ${coverCount} covers: Chromium`);
    if (engines.has("chromium")) await withChromium(async (browser) => {
      for (let run = 0; run < gridRuns; run++) {
        const { page, driver } = await chromiumPage(browser, host.url, pageScript(folder, expect));
        results.grid.chromium.push(await measureGrid(driver));
        await page.close();
      }
    });
    if (!windowProgram || !engines.has("window")) return;
    log(`== grid, ${coverCount} covers: the window`);
    results.grid.window = [];
    await withWindow(async (x) => {
      for (let run = 0; run < gridRuns; run++) {
        const w = await windowPage(x, folder, expect, { inspect: true });
        try {
          results.grid.window.push(await measureGrid(w.driver));
        } finally {
          await w.close();
        }
      }
    });
  } finally {
    host.stop();
  }
}

async function startupPart() {
  if (!windowProgram || !engines.has("window")) return;
  const folder = ensureScanLibrary(startupFiles);
  const host = await startTestHost(testHostProgram);
  let records;
  try {
    records = await scanned(host, folder);
  } finally {
    host.stop();
  }
  const expect = expectedRows(records, "");
  log(`== start-up with ${records.length} files: the window`);
  const list = [];
  await withWindow(async (x) => {
    // The first start also fills the page cache; it is not counted.
    for (let run = 0; run <= runs; run++) {
      const w = await windowPage(x, folder, expect);
      try {
        await w.driver.eval("return await window.__bench.initialTable;");
        const times = await w.driver.eval(
          "const b = window.__bench; return { answered: performance.timeOrigin + b.scanAnsweredAt, painted: performance.timeOrigin + b.tablePaintedAt };",
        );
        if (run > 0) list.push({ answered: times.answered - w.brumo.startedAt, painted: times.painted - w.brumo.startedAt });
      } finally {
        await w.close();
      }
      await sleep(500);
    }
  });
  results.startup = {
    files: records.length,
    answered: median(list.map((r) => r.answered)),
    painted: median(list.map((r) => r.painted)),
    runs: list.length,
  };
}

// ---- the report ----------------------------------------------------------------------------

const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(0)} ms` : "-");
const mb = (v) => (Number.isFinite(v) ? `${(v / 2 ** 20).toFixed(0)} MB` : "-");
const pad = (v, n) => String(v).padStart(n);
const verdict = (value, limit) => (Number.isFinite(value) ? (value <= limit ? "met" : "MISSED") : "not measured");

function report() {
  const lines = [];
  const engines = [`Chromium ${versions.chromium ?? ""}`.trim()];
  if (windowProgram) engines.push(`WebKitGTK window (${path.basename(windowProgram)})`);
  lines.push(`page benchmark: ${engines.join(" | ")}; ${runs} runs per size`);
  if (results.table.chromium.length > 0) {
    lines.push("");
    lines.push(
      stub
        ? "Table (Chromium with a stub host in the page; the window needs --test-host)"
        : "Table (a real scan of real files: Chromium through brumo-test-host, the window through its own bridge)",
    );
    const header = ["records", "engine", "scan answer -> painted", "keystroke median", "keystroke slowest", "sort median"];
    const widths = [8, 10, 23, 17, 18, 12];
    lines.push(header.map((h, i) => pad(h, widths[i])).join(" "));
    for (const [name, list] of [["Chromium", results.table.chromium], ["WebKitGTK", results.table.window]]) {
      for (const r of list) {
        lines.push([r.count, name, ms(r.table), ms(r.keyMedian), ms(r.keyMax), ms(r.sort)].map((v, i) => pad(v, widths[i])).join(" "));
      }
    }
    for (const [name, list] of [["Chromium", results.table.chromium], ["WebKitGTK", results.table.window]]) {
      const big = list.find((r) => r.count === 20000);
      const mid = list.find((r) => r.count === 5000);
      if (!big && !mid) continue;
      lines.push(
        `targets, ${name}: at 20,000 the table within 1000 ms (${verdict(big?.table, 1000)}), the slowest keystroke within 150 ms ` +
          `(${verdict(big?.keyMax, 150)}), a sort within 300 ms (${verdict(big?.sort, 300)}); at 5,000 a sort within 100 ms (${verdict(mid?.sort, 100)})`,
      );
    }
  }
  for (const [name, list] of [["Chromium", results.grid.chromium], ["WebKitGTK", results.grid.window]]) {
    if (!list || list.length === 0) continue;
    lines.push("");
    lines.push(`Grid, ${name}: ${coverCount} files with a ${COVER_BYTES / 1024} KB cover each (${list.length} run${list.length > 1 ? "s" : ""}, median)`);
    const m = (pick) => median(list.map(pick));
    lines.push(`  tiles ${list[0].tiles}, in the first screen ${list[0].firstScreenTiles}`);
    lines.push(`  first screen of covers painted after the switch   ${ms(m((r) => r.firstScreen))}`);
    lines.push(`  details cover painted after the selection         ${ms(m((r) => r.details))}`);
    lines.push(`  every cover in after the switch                   ${ms(m((r) => r.settled))}`);
    lines.push(`  cover requests: sent ${m((r) => r.requests.sent)}, open at once at most ${m((r) => r.requests.mostOpen)}`);
    for (const [label, pick] of [["before the switch", (r) => r.before], ["at the first screen", (r) => r.atFirstScreen], ["every cover in", (r) => r.after]]) {
      lines.push(
        `  ${label.padEnd(20)} JS heap ${pad(mb(m((r) => pick(r).heap)), 8)}, web process resident ${pad(mb(m((r) => pick(r).rss)), 8)} (peak ${mb(m((r) => pick(r).peak))})`,
      );
    }
    lines.push(
      `  targets: first screen within 1000 ms (${verdict(m((r) => r.firstScreen), 1000)}), details cover within 300 ms (${verdict(m((r) => r.details), 300)})`,
    );
  }
  if (results.startup) {
    const s = results.startup;
    lines.push("");
    lines.push(`Start-up of the window with bench/scan's ${s.files} files (median of ${s.runs}, after one warm-up start)`);
    lines.push(`  from the program's start to the scan's answer in the page   ${ms(s.answered)}`);
    lines.push(`  from the program's start to the painted table               ${ms(s.painted)}`);
  }
  console.log(lines.join("\n"));
}

try {
  if (parts.has("table")) await tablePart();
  if (parts.has("grid") && !stub) await gridPart();
  if (parts.has("startup") && !stub) await startupPart();
} finally {
  endStarted();
  report();
}
