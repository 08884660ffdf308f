import * as fs from "node:fs";
import { createRequire } from "node:module";
import * as path from "node:path";
import { fileURLToPath, pathToFileURL, URL } from "node:url";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { MASK_ICONS } from "./src/lib/maskIcons.ts";

// ---- lucide icons as CSS masks ----------------------------------------------------------
// One rule per icon of src/lib/maskIcons.ts, its drawing as a data: URL made from lucide's
// own icon data, so the drawings stay lucide's. The page imports "virtual:lucide-masks.css".

type IconNode = [string, Record<string, string | number>][];

async function iconNode(name: string): Promise<IconNode> {
  const require = createRequire(import.meta.url);
  const file = path.join(path.dirname(require.resolve("lucide-react")), "..", "esm", "icons", `${name}.mjs`);
  const module = (await import(pathToFileURL(file).href)) as { __iconData?: { node: IconNode } };
  if (module.__iconData) return module.__iconData.node;
  // An alias (trash-2 is trash) re-exports another icon's module.
  const target = /from '\.\/([a-z0-9-]+)\.mjs'/.exec(fs.readFileSync(file, "utf8"));
  if (!target || target[1] === name) throw new Error(`lucide icon data not found for ${name}`);
  return iconNode(target[1]);
}

const escapeAttr = (v: string | number) =>
  String(v).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

async function svgFor(name: string): Promise<string> {
  const filled = name.endsWith("-filled");
  const nodes = await iconNode(filled ? name.slice(0, -"-filled".length) : name);
  const children = nodes
    .map(([tag, attrs]) => {
      const list = Object.entries(attrs)
        .filter(([k]) => k !== "key")
        .map(([k, v]) => `${k}="${escapeAttr(v)}"`)
        .join(" ");
      return `<${tag} ${list}/>`;
    })
    .join("");
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="${filled ? "#000" : "none"}" ` +
    `stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">${children}</svg>`
  );
}

async function lucideMasksCss(names: readonly string[]): Promise<string> {
  const rules = await Promise.all(
    names.map(async (name) => {
      const url = `url("data:image/svg+xml,${encodeURIComponent(await svgFor(name))}")`;
      return `.lucide-mask-${name},.lucide-before-${name}::before{-webkit-mask-image:${url};mask-image:${url}}`;
    }),
  );
  const mask =
    "background-color:currentColor;-webkit-mask-position:center;mask-position:center;" +
    "-webkit-mask-size:100% 100%;mask-size:100% 100%;-webkit-mask-repeat:no-repeat;mask-repeat:no-repeat";
  return [
    `.lucide-mask{display:inline-block;flex-shrink:0;${mask}}`,
    // The icon of a button as its ::before box, 12 px: no element of its own.
    `.lucide-before::before{content:"";display:block;flex-shrink:0;width:.75rem;height:.75rem;${mask}}`,
    ...rules,
  ].join("\n");
}

function lucideMasks(names: readonly string[]): Plugin {
  const id = "virtual:lucide-masks.css";
  const resolved = `\0${id}`;
  return {
    name: "brumo-lucide-masks",
    resolveId: (source) => (source === id ? resolved : undefined),
    load: (source) => (source === resolved ? lucideMasksCss(names) : undefined),
  };
}

// ---- the page ------------------------------------------------------------------------------

export default defineConfig({
  plugins: [react(), lucideMasks(MASK_ICONS)],
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  build: {
    // One script and one stylesheet: the host embeds exactly what the shell names.
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: false,
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
  },
});
