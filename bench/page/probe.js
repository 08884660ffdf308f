// Timing probes, injected after the stub host: when the scan's answer or a keystroke has
// reached the screen. A frame callback after the change is in the document runs once that
// frame is painted. Each frame only makes a cheap test; the full check of the rows runs
// after the time is taken, so the probe adds nothing to what it measures.
(() => {
  const bench = window.__bench;
  // Live, so reading its length each frame costs nothing (one of them is the header's).
  const allRows = document.getElementsByTagName("tr");
  // A row the search hides is marked (the page's earlier builds used the hidden attribute).
  const shown = (row) => !row.hidden && !row.hasAttribute("data-filtered");
  const shownRows = () => [...document.querySelectorAll("tbody tr[data-path]")].filter(shown);
  const rowsMatch = (want) => {
    const rows = shownRows();
    if (rows.length !== want.count) return false;
    if (want.count === 0) return true;
    return rows[0].getAttribute("data-path") === want.first && rows[rows.length - 1].getAttribute("data-path") === want.last;
  };
  const whenPainted = (want, since, ready) =>
    new Promise((resolve, reject) => {
      let tries = 0;
      const check = () => {
        if (!ready()) return requestAnimationFrame(check);
        requestAnimationFrame(() => {
          const elapsed = performance.now() - since();
          if (rowsMatch(want)) resolve(elapsed);
          else if (++tries > 600) reject(new Error(`rows never matched ${JSON.stringify(want)}`));
          else requestAnimationFrame(check);
        });
      };
      requestAnimationFrame(check);
    });

  bench.tablePainted = (want) =>
    whenPainted(
      want,
      () => bench.scanAnsweredAt,
      () => bench.scanAnsweredAt !== null && allRows.length - 1 >= want.count,
    ).then((elapsed) => {
      bench.tablePaintedAt = performance.now();
      return elapsed;
    });

  // The page's first table, watched from the start when the driver tells what it must show
  // (window.__BENCH_EXPECT__), so that no answer can come before the watch begins.
  if (window.__BENCH_EXPECT__) bench.initialTable = bench.tablePainted(window.__BENCH_EXPECT__);

  // A click on a sortable header, to the painted table in the new order.
  bench.sortPainted = (label, want) => {
    const header = [...document.querySelectorAll("thead th")].find((th) => th.textContent.trim() === label);
    const indicator = () => header.querySelector("[data-sort-indicator]")?.getAttribute("data-sort-indicator") ?? null;
    const before = indicator();
    const clickedAt = performance.now();
    header.click();
    return whenPainted(want, () => clickedAt, () => indicator() !== before);
  };

  // ---- the album-art grid --------------------------------------------------------------
  // Every watch starts with the step it times and checks once a frame (the last one every
  // 100 ms), so that no figure waits for another's.

  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const watch = (ready, since, timeoutMs = 600_000, everyFrame = true) =>
    new Promise((resolve, reject) => {
      const check = () => {
        if (ready()) {
          // Changed in the document: shown in the frame after this one's paint.
          frame().then(() => resolve(performance.now() - since));
        } else if (performance.now() - since > timeoutMs) {
          reject(new Error("timed out"));
        } else if (everyFrame) {
          requestAnimationFrame(check);
        } else {
          setTimeout(check, 100);
        }
      };
      check();
    });
  const pictureShown = (img) => img !== null && img.complete && img.naturalWidth > 0;
  const grid = {};

  // A click on the grid button; gives the number of tiles and of those in the first screen
  // once the grid is in the document.
  bench.showGrid = async () => {
    const button = document.querySelector('[title="アルバムアート表示"]');
    const clickedAt = performance.now();
    button.click();
    while (document.querySelector('[data-testid="album-art-grid"]') === null) await frame();
    const view = document.querySelector('[data-testid="album-art-grid"]');
    const box = view.getBoundingClientRect();
    const tiles = [...view.querySelectorAll("[data-path]")];
    const firstScreen = tiles.filter((tile) => {
      const r = tile.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom;
    });
    // From the click to the frame that shows every cover of the first screen, and until no
    // tile waits for its cover any more.
    grid.firstScreen = watch(() => firstScreen.every((tile) => pictureShown(tile.querySelector("img"))), clickedAt);
    grid.settled = watch(() => view.querySelector(".animate-pulse") === null, clickedAt, 600_000, false);
    return { tiles: tiles.length, firstScreenTiles: firstScreen.length };
  };

  // Selects the tile at `index` (from the end when negative) as a click does, and watches
  // for its cover in the details panel (nothing was selected before, so the panel's first
  // picture is the selected file's).
  bench.selectTile = (index) => {
    const tiles = document.querySelectorAll('[data-testid="album-art-grid"] [data-path]');
    const tile = tiles[index < 0 ? tiles.length + index : index];
    const selectedAt = performance.now();
    tile.click();
    grid.details = watch(() => pictureShown(document.querySelector('[data-testid="details-panel"] img[alt="Album Art"]')), selectedAt);
    return tile.getAttribute("data-path");
  };

  bench.firstScreenPainted = () => grid.firstScreen;
  bench.detailsPainted = () => grid.details;
  bench.gridSettled = () => grid.settled;

  bench.coverRequests = () => ({ ...bench.covers });

  bench.armKeystroke = (want) => {
    let pressedAt = null;
    const onKey = (event) => {
      pressedAt = event.timeStamp;
      window.removeEventListener("keydown", onKey, true);
    };
    window.addEventListener("keydown", onKey, true);
    const input = document.getElementById("search-input");
    bench.keystroke = new Promise((resolve, reject) => {
      const wait = () => {
        if (pressedAt === null) return requestAnimationFrame(wait);
        whenPainted(want, () => pressedAt, () => input.value === want.query).then(resolve, reject);
      };
      wait();
    });
  };
})();
