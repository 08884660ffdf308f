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
    );

  // A click on a sortable header, to the painted table in the new order.
  bench.sortPainted = (label, want) => {
    const header = [...document.querySelectorAll("thead th")].find((th) => th.textContent.trim() === label);
    const indicator = () => header.querySelector("[data-sort-indicator]")?.getAttribute("data-sort-indicator") ?? null;
    const before = indicator();
    const clickedAt = performance.now();
    header.click();
    return whenPainted(want, () => clickedAt, () => indicator() !== before);
  };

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
