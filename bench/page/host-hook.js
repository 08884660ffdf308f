// Injected before the page when it runs against a real host (brumo-test-host in Chromium, the
// window): sets the music folder the page scans at start, and watches the host bridge's
// transport (fetch, or the window's message handler) for when the scan's answer arrives and
// how many cover requests are open. window.__BENCH_FOLDER__ is set before this runs.
(() => {
  const bench = (window.__bench = { scanAnsweredAt: null, scans: 0 });
  const covers = (bench.covers = { sent: 0, open: 0, mostOpen: 0, answered: 0 });
  localStorage.setItem("brumo-settings", JSON.stringify({ defaultFolder: window.__BENCH_FOLDER__ }));

  const commandOf = (text) => (typeof text === "string" ? /^\{"cmd":"([^"]*)"/.exec(text)?.[1] : undefined);
  // A request is open from the moment the page hands it to the transport until its reply's
  // text is in the page (before the host script parses it).
  const open = (command) => {
    if (command === "get_mp3_artwork") {
      covers.sent += 1;
      covers.open += 1;
      covers.mostOpen = Math.max(covers.mostOpen, covers.open);
    }
    return () => {
      if (command === "get_mp3_artwork") {
        covers.open -= 1;
        covers.answered += 1;
      }
      if (command === "get_mp3_metadata") {
        bench.scans += 1;
        bench.scanAnsweredAt = performance.now();
      }
    };
  };
  const closing = (reply, close) =>
    reply.then(
      (value) => {
        close();
        return value;
      },
      (error) => {
        close();
        throw error;
      },
    );

  const handler = window.webkit?.messageHandlers?.brumo;
  if (handler) {
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (text) => closing(post(text), open(commandOf(text)));
    return;
  }
  const nativeFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const command = commandOf(init?.body);
    if (command === undefined) return nativeFetch(input, init);
    const close = open(command);
    return nativeFetch(input, init).then(
      (r) => {
        const text = r.text.bind(r);
        r.text = () => closing(text(), close);
        return r;
      },
      (error) => {
        close();
        throw error;
      },
    );
  };
})();
