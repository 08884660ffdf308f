import autoprefixer from "autoprefixer";
import tailwindcss from "tailwindcss";

// Tailwind declares some forty --tw-* variables on every element and its ::before and
// ::after, so that a utility never sees a value set on an ancestor. For the thousands of
// table rows and grid tiles that doubles the engines' style work (WebKit's above all), and
// nothing inside a row or a tile needs the reset: their elements inherit the defaults from
// the row's body or the tile, and none of them sets a --tw-* value that a descendant of its
// own would read.
const LIGHT = ".file-table > tbody *, .album-tile *";

function lightRowsAndTiles() {
  return {
    postcssPlugin: "brumo-light-rows-and-tiles",
    Rule(rule) {
      if (!rule.nodes?.some((node) => node.type === "decl" && node.prop === "--tw-border-spacing-x")) return;
      if (rule.selector.includes(LIGHT)) return;
      rule.selectors = rule.selectors.map((selector) => {
        if (selector === "*") return `:where(:not(${LIGHT}))`;
        if (selector === "::before" || selector === "::after") return `:where(:not(${LIGHT}))${selector}`;
        return selector;
      });
    },
  };
}
lightRowsAndTiles.postcss = true;

export default {
  plugins: [tailwindcss(), lightRowsAndTiles(), autoprefixer()],
};
