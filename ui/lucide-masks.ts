// Build-time source of the mask icons: one CSS rule per lucide icon, its drawing as a
// data: URL, generated from lucide's icon data so the drawings stay lucide's.
import * as fs from "node:fs";
import { createRequire } from "node:module";
import * as path from "node:path";
import { pathToFileURL } from "node:url";
import type { Plugin } from "vite";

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

const escapeAttr = (v: string | number) => String(v).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");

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

export async function lucideMasksCss(names: readonly string[]): Promise<string> {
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

const VIRTUAL_ID = "virtual:lucide-masks.css";
const RESOLVED_ID = `\0${VIRTUAL_ID}`;

export function lucideMasks(names: readonly string[]): Plugin {
  return {
    name: "brumo-lucide-masks",
    resolveId: (id) => (id === VIRTUAL_ID ? RESOLVED_ID : undefined),
    load: (id) => (id === RESOLVED_ID ? lucideMasksCss(names) : undefined),
  };
}
