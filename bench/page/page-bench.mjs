#!/usr/bin/env node
// The page with 1,000, 5,000 and 20,000 records in Debian's Chromium: the time from the
// scan's answer to the painted table, and from a search keystroke to the updated table.
//
//   node bench/page/page-bench.mjs [--dist DIR] [--runs N] [--sizes 1000,5000,20000]
//
// Without --dist it builds the page into a temporary folder first (npm run build in ui/).
import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import * as http from "node:http";
import { createRequire } from "node:module";
import * as os from "node:os";
import * as path from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumArgs, chromiumPath } from "../../ui/chromium.mjs";
import { expectedRows, syntheticRecords } from "./synthetic.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../ui");
const { chromium } = createRequire(path.join(uiDir, "package.json"))("playwright-core");

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

const runs = Number(option("runs", "5"));
const sizes = option("sizes", "1000,5000,20000").split(",").map(Number);
// Typing "night" narrows the list step by step; the backspaces bring every row back.
const KEYS = ["n", "i", "g", "h", "t", "Backspace", "Backspace", "Backspace", "Backspace", "Backspace"];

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
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function measure(browser, url, count) {
  const records = syntheticRecords(count);
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.addInitScript(`window.__BENCH_RECORDS__ = ${JSON.stringify(records)};`);
  await page.addInitScript({ path: path.join(here, "stub-host.js") });
  await page.addInitScript({ path: path.join(here, "probe.js") });
  await page.goto(url);
  const table = await page.evaluate((want) => window.__bench.tablePainted(want), expectedRows(records, ""));

  await page.click("#search-input");
  const keystrokes = [];
  let query = "";
  for (const key of KEYS) {
    query = key === "Backspace" ? query.slice(0, -1) : query + key;
    await page.evaluate((want) => window.__bench.armKeystroke(want), expectedRows(records, query));
    await page.keyboard.press(key);
    keystrokes.push(await page.evaluate(() => window.__bench.keystroke));
    if (process.env.BENCH_VERBOSE) console.log(count, JSON.stringify(query), expectedRows(records, query).count, keystrokes.at(-1).toFixed(0));
  }
  const rows = await page.locator("tbody tr[data-path]:not([hidden]):not([data-filtered])").count();
  if (rows !== count) throw new Error(`expected ${count} rows after the search was cleared, saw ${rows}`);

  // Not a target of its own: a header click moves every row, so it shows what the table's
  // structure costs a sort.
  const sorts = [];
  for (const order of ["asc", "desc"]) {
    sorts.push(await page.evaluate(([want]) => window.__bench.sortPainted("アーティスト", want), [expectedRows(records, "", "artist", order)]));
  }
  await page.close();
  return { table, keystrokes, sorts };
}

const dist = option("dist") ?? buildPage();
const server = await serve(dist);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: chromiumPath(),
  headless: true,
  chromiumSandbox: process.getuid?.() !== 0,
  args: chromiumArgs,
});

const results = [];
try {
  for (const count of sizes) {
    const tables = [];
    const keys = [];
    const sorts = [];
    for (let run = 0; run < runs; run++) {
      const { table, keystrokes, sorts: s } = await measure(browser, url, count);
      tables.push(table);
      keys.push(...keystrokes);
      sorts.push(...s);
    }
    results.push({ count, table: median(tables), keyMedian: median(keys), keyMax: Math.max(...keys), sort: median(sorts) });
  }
} finally {
  await browser.close();
  server.close();
}

const pad = (v, n) => String(v).padStart(n);
console.log(`page benchmark (${runs} runs per size, ${KEYS.length} keystrokes per run; Chromium ${browser.version()})`);
console.log(
  `${pad("records", 8)} ${pad("scan -> painted table", 22)} ${pad("keystroke median", 17)} ${pad("keystroke max", 14)} ${pad("sort median", 12)}`,
);
for (const r of results) {
  console.log(
    `${pad(r.count, 8)} ${pad(`${r.table.toFixed(0)} ms`, 22)} ${pad(`${r.keyMedian.toFixed(0)} ms`, 17)} ${pad(`${r.keyMax.toFixed(0)} ms`, 14)} ${pad(`${r.sort.toFixed(0)} ms`, 12)}`,
  );
}
const at5k = results.find((r) => r.count === 5000);
if (at5k) {
  console.log(
    `targets at 5,000: table within 1000 ms (${at5k.table <= 1000 ? "met" : "MISSED"}), ` +
      `keystroke within 200 ms (${at5k.keyMax <= 200 ? "met" : "MISSED"} at the slowest, ${at5k.keyMedian <= 200 ? "met" : "MISSED"} at the median)`,
  );
}
