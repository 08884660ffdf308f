import { fileURLToPath, URL } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { lucideMasks } from "./lucide-masks.ts";
import { MASK_ICONS } from "./src/lib/maskIcons.ts";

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
