// The window's JS heap as WebKit's own inspector counts it: the "javascript" category of its
// memory tracking (what the Web Inspector's memory timeline shows), after a full collection.
// The window is started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT; its page is the
// first target of the remote inspector there.

export class Inspector {
  static async connect(port, timeoutMs = 20_000) {
    const deadline = Date.now() + timeoutMs;
    let socketPath = null;
    while (socketPath === null) {
      try {
        const page = await (await fetch(`http://127.0.0.1:${port}/`)).text();
        socketPath = /\/socket\/\d+\/\d+\/WebPage/.exec(page)?.[0] ?? null;
      } catch {
        // not listening yet
      }
      if (socketPath === null) {
        if (Date.now() > deadline) throw new Error(`no inspectable page on port ${port}`);
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
    const inspector = new Inspector(new WebSocket(`ws://127.0.0.1:${port}${socketPath}`));
    await inspector.opened;
    return inspector;
  }

  constructor(socket) {
    this.socket = socket;
    this.ids = 0;
    this.pending = new Map();
    this.listeners = new Set();
    this.target = new Promise((resolve) => (this.onTarget = resolve));
    this.opened = new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error("the inspector's socket failed"));
    });
    socket.onmessage = (event) => this.#message(JSON.parse(event.data));
  }

  #message(message) {
    if (message.method === "Target.targetCreated" && message.params.targetInfo.type === "page") {
      this.onTarget(message.params.targetInfo.targetId);
      return;
    }
    if (message.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(message.params.message);
    if (inner.id !== undefined && this.pending.has(inner.id)) {
      const { resolve, reject } = this.pending.get(inner.id);
      this.pending.delete(inner.id);
      if (inner.error) reject(new Error(`${inner.error.message}`));
      else resolve(inner.result);
    } else if (inner.method) {
      for (const listener of this.listeners) listener(inner);
    }
  }

  /** One command to the page target. */
  async send(method, params = {}) {
    const targetId = await this.target;
    const id = ++this.ids;
    const answer = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
    this.socket.send(
      JSON.stringify({ id: ++this.ids, method: "Target.sendMessageToTarget", params: { targetId, message: JSON.stringify({ id, method, params }) } }),
    );
    return answer;
  }

  /** Bytes of the JS heap after a full collection. */
  async javascriptHeap() {
    if (!this.heapEnabled) {
      await this.send("Heap.enable");
      this.heapEnabled = true;
    }
    await this.send("Heap.gc");
    const update = new Promise((resolve) => {
      const listener = (event) => {
        if (event.method !== "Memory.trackingUpdate") return;
        this.listeners.delete(listener);
        resolve(event.params.event.categories.find((c) => c.type === "javascript")?.size ?? NaN);
      };
      this.listeners.add(listener);
    });
    await this.send("Memory.startTracking");
    const size = await update;
    await this.send("Memory.stopTracking");
    return size;
  }

  close() {
    this.socket.close();
  }
}
