// A stand-in for the host's page script, injected before the page: answers the scan with
// the records in window.__BENCH_RECORDS__ and notes when it answered.
(() => {
  const records = window.__BENCH_RECORDS__ ?? [];
  window.__bench = { scanAnsweredAt: null, scans: 0 };
  const invoke = (cmd, args) => {
    if (cmd === "get_mp3_metadata") {
      return new Promise((resolve) => {
        // A fresh array per answer, as a real scan gives.
        const list = records.map((r) => ({ ...r }));
        setTimeout(() => {
          window.__bench.scans += 1;
          window.__bench.scanAnsweredAt = performance.now();
          resolve(list);
        }, 0);
      });
    }
    if (cmd === "get_mp3_artwork") return Promise.resolve(null);
    if (cmd === "read_audio_file") return Promise.reject("not in the benchmark");
    return Promise.resolve(null);
  };
  Object.defineProperty(window, "__BRUMO__", { value: Object.freeze({ invoke, windowLabel: "main" }) });
  localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: "/music" }));
})();
