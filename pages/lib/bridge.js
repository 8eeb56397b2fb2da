// The page side of the native bridge: command calls, event emission and listening.
//
// Transport, chosen once when this module loads:
//   1. the WebKit script message handler "kova" (the desktop app);
//   2. a WebSocket to the browser-hosted mode, when the page was served by it (its token is
//      the first segment of the page's path, /<token>/index.html; a `token` in the URL's
//      query, or one kept in sessionStorage, is used when the path has none);
//   3. none: every helper resolves to undefined and nothing is sent.
//
// Wire format (JSON texts):
//   page → native  {"kind":"call","id":N,"command":"name","args":"<JSON text or empty>"}
//                  {"kind":"emit","event":"name","payload":<JSON>}
//   native → page  {"kind":"result","id":N,"ok":true,"result":<JSON>}
//                  {"kind":"result","id":N,"ok":false,"error":"text"}
//                  {"kind":"event","event":"name","payload":<JSON>}
// The native side delivers every event to every page, the sender included.

/** @typedef {(payload: any) => void} EventHandler */
/** @typedef {() => void} Unlisten */
/** @typedef {{ resolve: (value: any) => void, reject: (reason: string) => void }} Pending */
/**
 * @typedef {object} Transport
 * @property {(text: string) => void} send  queue or post one message text
 */

const TOKEN_KEY = 'kova-bridge-token'; // session storage, not the shared local storage

/** @type {any} */
const g = globalThis;

/** @type {Map<number, Pending>} */
const pending = new Map();
/** @type {Map<string, Set<EventHandler>>} */
const listeners = new Map();
let nextId = 1;

/** @returns {string | null} the browser-hosted mode's token, if this page was served by it */
function findToken() {
  try {
    const fromPath = /^\/([0-9a-f]{32})\//.exec(g.location?.pathname ?? '');
    if (fromPath) return fromPath[1];
    const fromUrl = new URLSearchParams(g.location?.search ?? '').get('token');
    if (fromUrl) {
      try { g.sessionStorage?.setItem(TOKEN_KEY, fromUrl); } catch { /* storage may be off */ }
      return fromUrl;
    }
    return g.sessionStorage?.getItem(TOKEN_KEY) ?? null;
  } catch {
    return null;
  }
}

/** @param {any} message  a parsed native → page message */
function receive(message) {
  if (typeof message === 'string') {
    try {
      message = JSON.parse(message);
    } catch {
      console.warn('[kova] bridge: unreadable message from native side');
      return;
    }
  }
  if (!message || typeof message !== 'object') return;
  if (message.kind === 'result') {
    const entry = pending.get(message.id);
    if (!entry) return;
    pending.delete(message.id);
    // A command that returns nothing answers null, as the native side encodes it.
    if (message.ok) entry.resolve(message.result);
    else entry.reject(String(message.error ?? 'command failed'));
  } else if (message.kind === 'event') {
    const set = listeners.get(message.event);
    if (!set) return;
    // Copy first: a handler may unlisten itself or others while we iterate.
    for (const handler of [...set]) {
      try {
        handler(message.payload);
      } catch (err) {
        console.error(`[kova] listener for "${message.event}" threw`, err);
      }
    }
  }
}

/** @param {string} reason */
function failAllPending(reason) {
  const entries = [...pending.values()];
  pending.clear();
  for (const entry of entries) entry.reject(reason);
}

/** @returns {Transport | null} */
function webkitTransport() {
  const handler = g.webkit?.messageHandlers?.kova;
  if (!handler) return null;
  return { send: (text) => handler.postMessage(text) };
}

/** @returns {Transport | null} */
function socketTransport() {
  const token = findToken();
  if (!token || typeof g.WebSocket !== 'function' || !g.location) return null;
  const scheme = g.location.protocol === 'https:' ? 'wss:' : 'ws:';
  const url = `${scheme}//${g.location.host}/${encodeURIComponent(token)}/bridge`;
  /** @type {string[]} messages sent before the socket opened */
  let queue = [];
  let closed = false;
  /** @type {WebSocket} */
  const socket = new g.WebSocket(url);
  socket.addEventListener('open', () => {
    const waiting = queue;
    queue = [];
    for (const text of waiting) socket.send(text);
  });
  socket.addEventListener('message', (ev) => receive(ev.data));
  socket.addEventListener('close', () => {
    closed = true;
    queue = [];
    failAllPending('bridge connection closed');
  });
  return {
    send(text) {
      if (closed) throw new Error('bridge connection closed');
      if (socket.readyState === 1) socket.send(text);
      else queue.push(text);
    },
  };
}

/** @type {Transport | null} */
const transport = (() => {
  if (typeof g.window === 'undefined') return null;
  const chosen = webkitTransport() ?? socketTransport();
  if (chosen) g.__kovaBridgeReceive = receive;
  return chosen;
})();

/**
 * Tells the desktop app that a step of the start is done ("notes-rendered": it then loads
 * the board's page; KOVA_TRACE_START=1 prints "[kova] start <step> <ms>"). Not a command and
 * without an answer; nothing happens outside the desktop app.
 * @param {string} step  lower-case words joined by "-"
 */
export function startStep(step) {
  try {
    g.webkit?.messageHandlers?.kovaStart?.postMessage(step);
  } catch {
    // tracing is best effort
  }
}

/** @returns {boolean} whether a native side is reachable from this page */
export function hasBridge() {
  return transport !== null;
}

/**
 * Calls a native command.
 * @param {string} command
 * @param {object} [args]  the argument object; omitted or null sends no arguments
 * @returns {Promise<any>} the result (null for "nothing"); rejects with the error text;
 *   undefined with no bridge
 */
export function invokeRaw(command, args) {
  if (!transport) return Promise.resolve(undefined);
  const id = nextId++;
  return new Promise((resolve, reject) => {
    try {
      // Inside the promise: arguments that cannot be encoded (a cycle, a BigInt) reject.
      const argsText = args === undefined || args === null ? '' : JSON.stringify(args);
      const text = JSON.stringify({ kind: 'call', id, command, args: argsText });
      pending.set(id, { resolve, reject });
      transport.send(text);
    } catch (err) {
      pending.delete(id);
      reject(String(err instanceof Error ? err.message : err));
    }
  });
}

/**
 * Calls a native command; a failure is logged as a warning and yields undefined.
 * The strip's and the board's command helper.
 * @param {string} command
 * @param {object} [args]
 * @returns {Promise<any>}
 */
export async function invoke(command, args) {
  try {
    return await invokeRaw(command, args);
  } catch (err) {
    console.warn(`[kova] command ${command} failed: ${err}`);
    return undefined;
  }
}

/**
 * Calls a native command and passes failures on. The edge zone's command helper.
 * @param {string} command
 * @param {object} [args]
 * @returns {Promise<any>}
 */
export function invokeStrict(command, args) {
  return invokeRaw(command, args);
}

/**
 * Sends an event to every page (this one included). Resolves once handed to the transport.
 * @param {string} name
 * @param {any} [payload]
 * @returns {Promise<void>}
 */
export async function emit(name, payload) {
  if (!transport) return;
  try {
    const text = JSON.stringify({ kind: 'emit', event: name, payload: payload ?? null });
    transport.send(text);
  } catch (err) {
    console.warn(`[kova] emit ${name} failed: ${err instanceof Error ? err.message : err}`);
  }
}

/**
 * Sends an event and waits until it has come back from the native side (every event is
 * delivered to its sender too), at most `timeoutMs`. For an event sent right before the page
 * goes away: a socket closed by the unload may drop a message still in its buffer.
 * @param {string} name
 * @param {any} [payload]
 * @param {number} [timeoutMs]
 * @returns {Promise<boolean>} whether it came back in time
 */
export async function emitDelivered(name, payload, timeoutMs = 1500) {
  if (!transport) return false;
  /** @type {() => void} */
  let heard = () => {};
  const back = new Promise((resolve) => {
    heard = () => resolve(true);
  });
  const unlisten = await listen(name, () => heard());
  try {
    await emit(name, payload);
    return await Promise.race([back, new Promise((resolve) => setTimeout(() => resolve(false), timeoutMs))]);
  } finally {
    unlisten();
  }
}

/**
 * Registers a handler for an event; the handler receives the payload.
 * @param {string} name
 * @param {EventHandler} handler
 * @returns {Promise<Unlisten>} removes this handler
 */
export async function listen(name, handler) {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  // Wrap so that listening twice with one function yields two independent registrations.
  /** @type {EventHandler} */
  const entry = (payload) => handler(payload);
  set.add(entry);
  return () => {
    const current = listeners.get(name);
    if (!current) return;
    current.delete(entry);
    if (current.size === 0) listeners.delete(name);
  };
}
