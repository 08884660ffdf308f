// Timing probes, injected after the stub host: when the scan's answer or a keystroke has
// reached the screen. A frame callback after the rows are in the document runs once that
// frame is painted.
(() => {
  const bench = window.__bench;
  const rowsMatch = (want) => {
    const rows = document.querySelectorAll("tbody tr[data-path]:not([hidden])");
    if (rows.length !== want.count) return false;
    if (want.count === 0) return true;
    return rows[0].getAttribute("data-path") === want.first && rows[rows.length - 1].getAttribute("data-path") === want.last;
  };
  const whenPainted = (want, since) =>
    new Promise((resolve) => {
      const check = () => {
        if (rowsMatch(want)) requestAnimationFrame(() => resolve(performance.now() - since()));
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    });

  bench.tablePainted = (want) =>
    new Promise((resolve) => {
      const wait = () => {
        if (bench.scanAnsweredAt === null) return requestAnimationFrame(wait);
        whenPainted(want, () => bench.scanAnsweredAt).then(resolve);
      };
      wait();
    });

  bench.armKeystroke = (want) => {
    let pressedAt = null;
    const onKey = (event) => {
      pressedAt = event.timeStamp;
      window.removeEventListener("keydown", onKey, true);
    };
    window.addEventListener("keydown", onKey, true);
    bench.keystroke = new Promise((resolve) => {
      const wait = () => {
        if (pressedAt === null) return requestAnimationFrame(wait);
        whenPainted(want, () => pressedAt).then(resolve);
      };
      wait();
    });
  };
})();
