// The page bridge against fake transports: the WebKit message handler (the desktop app's
// transport, which the browser tests cannot reach), the WebSocket's queue and close, and the
// no-bridge fallback. Each case loads a fresh module instance after setting up its globals.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

const g = /** @type {any} */ (globalThis);
let instance = 0;
const GLOBALS = ['window', 'webkit', 'location', 'sessionStorage', 'WebSocket', '__kovaBridgeReceive'];

/** Loads pages/lib/bridge.js anew, so it picks its transport from the current globals. */
function loadBridge() {
  instance += 1;
  return import(`../../../pages/lib/bridge.js?instance=${instance}`);
}

afterEach(() => {
  for (const name of GLOBALS) delete g[name];
});

function memoryStorage() {
  const m = new Map();
  return { getItem: (k) => m.get(k) ?? null, setItem: (k, v) => m.set(k, String(v)) };
}

function setUpWebKit() {
  /** @type {any[]} */
  const posted = [];
  g.window = g;
  g.webkit = { messageHandlers: { kova: { postMessage: (text) => posted.push(JSON.parse(text)) } } };
  return posted;
}

test('without a bridge every helper resolves to undefined and nothing is sent', async () => {
  const bridge = await loadBridge();
  assert.equal(bridge.hasBridge(), false);
  assert.equal(await bridge.invokeRaw('app_version'), undefined);
  assert.equal(await bridge.invoke('app_version'), undefined);
  assert.equal(await bridge.invokeStrict('app_version'), undefined);
  assert.equal(await bridge.emit('notes-changed', { source: 'sticky' }), undefined);
  const off = await bridge.listen('notes-changed', () => {});
  assert.equal(typeof off, 'function');
  off();
});

test('WebKit: calls go out in the wire form and results settle by id, in any order', async (t) => {
  const posted = setUpWebKit();
  t.mock.method(console, 'warn', () => {});
  const bridge = await loadBridge();
  assert.equal(bridge.hasBridge(), true);

  const save = bridge.invokeRaw('note_save', { scope: 'sticky', note: { id: 'n_1' } });
  const version = bridge.invokeRaw('app_version');
  const summon = bridge.invokeStrict('summon_to_cursor_monitor');
  assert.deepEqual(
    posted.map(({ kind, command, args }) => ({ kind, command, args })),
    [
      { kind: 'call', command: 'note_save', args: '{"scope":"sticky","note":{"id":"n_1"}}' },
      { kind: 'call', command: 'app_version', args: '' },
      { kind: 'call', command: 'summon_to_cursor_monitor', args: '' },
    ],
  );
  const [idSave, idVersion, idSummon] = posted.map((m) => m.id);
  assert.ok(Number.isInteger(idSave) && new Set([idSave, idVersion, idSummon]).size === 3);

  // The native side answers with objects (evaluated script) or texts; both are accepted.
  g.__kovaBridgeReceive({ kind: 'result', id: idVersion, ok: true, result: '1.1.0' });
  g.__kovaBridgeReceive(JSON.stringify({ kind: 'result', id: idSummon, ok: false, error: 'no screen' }));
  g.__kovaBridgeReceive({ kind: 'result', id: idSave, ok: true, result: null });
  assert.equal(await version, '1.1.0');
  await assert.rejects(summon, (err) => err === 'no screen');
  assert.equal(await save, null);

  // Arguments that cannot be encoded reject instead of throwing at the caller.
  const cyclic = {};
  cyclic.self = cyclic;
  await assert.rejects(bridge.invokeRaw('note_save', cyclic), (err) => typeof err === 'string');
  assert.equal(await bridge.invoke('note_save', { n: 1n }), undefined);
  assert.equal(posted.length, 3);

  // Unknown ids and unreadable texts are ignored.
  g.__kovaBridgeReceive({ kind: 'result', id: 999, ok: true, result: 1 });
  g.__kovaBridgeReceive('{not json');
});

test('WebKit: invoke warns and yields undefined on failure, invokeStrict passes it on', async (t) => {
  const posted = setUpWebKit();
  const bridge = await loadBridge();
  const warn = t.mock.method(console, 'warn', () => {});

  const lax = bridge.invoke('nope', { a: 1 });
  const strict = bridge.invokeStrict('nope');
  for (const m of posted) g.__kovaBridgeReceive({ kind: 'result', id: m.id, ok: false, error: 'unknown command `nope`' });
  assert.equal(await lax, undefined);
  await assert.rejects(strict, (err) => err === 'unknown command `nope`');
  assert.equal(warn.mock.callCount(), 1);
  assert.match(String(warn.mock.calls[0].arguments[0]), /nope.*unknown command/);
});

test('WebKit: events reach every listener of their name; unlisten and throwing handlers', async (t) => {
  const posted = setUpWebKit();
  const bridge = await loadBridge();
  t.mock.method(console, 'error', () => {});

  /** @type {string[]} */
  const seen = [];
  const offA = await bridge.listen('menu-area', (p) => seen.push(`a:${p}`));
  await bridge.listen('menu-area', () => { throw new Error('boom'); });
  await bridge.listen('menu-area', (p) => seen.push(`c:${p}`));
  await bridge.listen('tab-hover', (p) => seen.push(`tab:${p}`));

  g.__kovaBridgeReceive({ kind: 'event', event: 'menu-area', payload: true });
  offA();
  offA();  // a second call is harmless
  g.__kovaBridgeReceive({ kind: 'event', event: 'menu-area', payload: false });
  g.__kovaBridgeReceive({ kind: 'event', event: 'unheard', payload: 1 });
  assert.deepEqual(seen, ['a:true', 'c:true', 'c:false']);

  await bridge.emit('notes-changed', { source: 'sticky' });
  await bridge.emit('ws-collapse-request');
  assert.deepEqual(posted, [
    { kind: 'emit', event: 'notes-changed', payload: { source: 'sticky' } },
    { kind: 'emit', event: 'ws-collapse-request', payload: null },
  ]);
});

class FakeSocket {
  /** @type {FakeSocket[]} */
  static all = [];
  constructor(url) {
    this.url = url;
    this.readyState = 0;
    /** @type {string[]} */
    this.sent = [];
    /** @type {Record<string, Function[]>} */
    this.handlers = {};
    FakeSocket.all.push(this);
  }
  addEventListener(type, fn) {
    (this.handlers[type] ??= []).push(fn);
  }
  send(text) {
    if (this.readyState !== 1) throw new Error('not open');
    this.sent.push(text);
  }
  fire(type, ev = {}) {
    if (type === 'open') this.readyState = 1;
    if (type === 'close') this.readyState = 3;
    for (const fn of this.handlers[type] ?? []) fn(ev);
  }
}

function setUpSocket(search, storage = memoryStorage(), pathname = '/index.html') {
  FakeSocket.all = [];
  g.window = g;
  g.location = { search, pathname, host: '127.0.0.1:4321', protocol: 'http:' };
  g.sessionStorage = storage;
  g.WebSocket = FakeSocket;
}

test('WebSocket: the token comes from the URL, then from session storage on reload', async () => {
  const token = '0123456789abcdef0123456789abcdef';
  setUpSocket('', memoryStorage(), `/${token}/workspace.html`);
  await loadBridge();
  assert.equal(FakeSocket.all[0].url, `ws://127.0.0.1:4321/${token}/bridge`);

  const storage = memoryStorage();
  setUpSocket('?token=abc123', storage);
  await loadBridge();
  assert.equal(FakeSocket.all[0].url, 'ws://127.0.0.1:4321/abc123/bridge');

  setUpSocket('', storage);
  const reloaded = await loadBridge();
  assert.equal(reloaded.hasBridge(), true);
  assert.equal(FakeSocket.all[0].url, 'ws://127.0.0.1:4321/abc123/bridge');

  setUpSocket('', memoryStorage());
  const stranger = await loadBridge();
  assert.equal(stranger.hasBridge(), false);
  assert.equal(FakeSocket.all.length, 0);
});

test('WebSocket: calls and emits before open are queued in order; close rejects what is pending', async () => {
  setUpSocket('?token=t');
  const bridge = await loadBridge();
  const socket = FakeSocket.all[0];

  const first = bridge.invokeRaw('app_version');
  await bridge.emit('notes-changed', { source: 'workspace' });
  const second = bridge.invokeRaw('notes_list', { scope: 'trash' });
  assert.deepEqual(socket.sent, []);
  socket.fire('open');
  const sent = socket.sent.map((s) => JSON.parse(s));
  assert.deepEqual(sent.map((m) => m.command ?? m.event), ['app_version', 'notes-changed', 'notes_list']);

  socket.fire('message', { data: JSON.stringify({ kind: 'result', id: sent[0].id, ok: true, result: '1.1.0' }) });
  assert.equal(await first, '1.1.0');

  socket.fire('close');
  await assert.rejects(second, (err) => err === 'bridge connection closed');
  await assert.rejects(bridge.invokeRaw('app_version'), (err) => err === 'bridge connection closed');
  // The lax helper still yields no value instead of throwing.
  const warn = console.warn;
  console.warn = () => {};
  try {
    assert.equal(await bridge.invoke('app_version'), undefined);
    assert.equal(await bridge.emit('late', 1), undefined);
  } finally {
    console.warn = warn;
  }
});

test('start steps reach the start handler where the app has one, never the bridge', async () => {
  const posted = setUpWebKit();
  /** @type {string[]} */
  const traced = [];
  let bridge = await loadBridge();
  bridge.startStep('notes-rendered'); // no handler: nothing happens
  g.webkit.messageHandlers.kovaStart = { postMessage: (step) => traced.push(step) };
  bridge = await loadBridge();
  bridge.startStep('notes-rendered');
  assert.deepEqual(traced, ['notes-rendered']);
  assert.deepEqual(posted, []);
  g.webkit.messageHandlers.kovaStart = { postMessage: () => { throw new Error('gone'); } };
  assert.doesNotThrow(() => bridge.startStep('notes-rendered'));
});
