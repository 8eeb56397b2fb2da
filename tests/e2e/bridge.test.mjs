// The bridge end to end: pages in Chromium, the WebSocket transport, the real registry, bus
// and note store of `kova --serve`, and the server's refusal of foreign requests.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bridgeCall, recordEvents, recordedEvents, startKova, waitFor } from './harness.mjs';

/** @type {Awaited<ReturnType<typeof startKova>>} */
let kova;
/** @type {Record<'strip' | 'board' | 'edge', import('playwright-core').Page & { kovaConsole: any[] }>} */
const pages = /** @type {any} */ ({});

before(async () => {
  kova = await startKova({ env: { KOVA_DEBUG_EVENTS: '1' } });
  pages.strip = await kova.newPage('strip');
  pages.board = await kova.newPage('board');
  pages.edge = await kova.newPage('edge');
});

after(async () => {
  if (kova) assert.equal(await kova.stop(), 0, 'kova stops cleanly on SIGTERM');
});

/**
 * A raw HTTP request with full control of Host, Origin and the other headers.
 * @param {string} pathAndQuery
 * @param {Record<string, string>} headers
 * @returns {Promise<{ status: number, headers: http.IncomingHttpHeaders }>}
 */
function rawRequest(pathAndQuery, headers = {}) {
  const url = new URL(kova.origin);
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port: url.port, path: pathAndQuery, headers: { Host: url.host, ...headers } },
      (res) => {
        res.resume();
        resolve({ status: res.statusCode ?? 0, headers: res.headers });
      },
    );
    // A successful WebSocket upgrade answers 101 and keeps the socket: report and close it.
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve({ status: res.statusCode ?? 0, headers: res.headers });
    });
    req.on('error', reject);
    req.end();
  });
}

const noteFixture = {
  id: 'n_e2e-bridge-1',
  text: 'hello from the bridge test',
  color: 'p-yellow',
};

describe('commands', () => {
  test('note_save reaches the store on disk and notes_list reads it back', async () => {
    const saved = await bridgeCall(pages.strip, 'invokeRaw', 'note_save', { scope: 'sticky', note: noteFixture });
    assert.deepEqual(saved, { ok: true, value: null });

    const file = path.join(kova.notesDir, 'sticky', `${noteFixture.id}.md`);
    assert.ok(fs.existsSync(file), `${file} written`);
    assert.match(fs.readFileSync(file, 'utf8'), /hello from the bridge test/);

    // Another page, another connection, same store.
    const listed = await bridgeCall(pages.board, 'invokeRaw', 'notes_list', { scope: 'sticky' });
    assert.equal(listed.ok, true);
    const ids = listed.ok ? listed.value.map((/** @type {any} */ n) => n.id) : [];
    assert.ok(ids.includes(noteFixture.id), `notes_list holds the saved note (got ${ids})`);
  });

  test('an argument error comes back with its exact text and runs nothing', async () => {
    const res = await bridgeCall(pages.strip, 'invokeRaw', 'note_save', { note: { ...noteFixture, id: 'n_never' } });
    assert.deepEqual(res, { ok: false, error: 'invalid args `scope` for command `note_save`: missing field `scope`' });
    for (const scope of ['sticky', 'workspace', 'archive', 'trash']) {
      assert.ok(!fs.existsSync(path.join(kova.notesDir, scope, 'n_never.md')));
    }
  });

  test('an unknown command is refused', async () => {
    const res = await bridgeCall(pages.board, 'invokeRaw', 'rm_rf_everything', {});
    assert.equal(res.ok, false);
    assert.match(res.ok ? '' : res.error, /unknown command `rm_rf_everything`/);
  });

  test('invoke (strip/board helper) warns and yields undefined; invokeStrict rejects', async () => {
    const before = pages.board.kovaConsole.length;
    const lax = await bridgeCall(pages.board, 'invoke', 'no_such_command');
    assert.deepEqual(lax, { ok: true, value: undefined });
    const warned = await waitFor(() =>
      pages.board.kovaConsole.slice(before).find((m) => m.type === 'warning' && m.text.includes('no_such_command')),
    );
    assert.match(warned.text, /unknown command/);

    const strict = await bridgeCall(pages.board, 'invokeStrict', 'no_such_command');
    assert.deepEqual(strict, { ok: false, error: 'unknown command `no_such_command`' });

    // Success passes through both helpers unchanged.
    assert.deepEqual(await bridgeCall(pages.board, 'invoke', 'app_version'), { ok: true, value: '1.1.0' });
    assert.deepEqual(await bridgeCall(pages.edge, 'invokeStrict', 'app_version'), { ok: true, value: '1.1.0' });
  });

  test('calls made before the socket opens are queued and each answered by id', async () => {
    // A second instance of the module (distinct URL) opens its own socket; call at once.
    const results = await pages.edge.evaluate(async () => {
      const bridge = await import('./lib/bridge.js?second-instance');
      return Promise.all([
        bridge.invokeRaw('app_version'),
        bridge.invokeRaw('nope_1').catch((e) => `rejected: ${e}`),
        bridge.invokeRaw('notes_list', { scope: 'trash' }),
      ]);
    });
    assert.deepEqual(results, ['1.1.0', 'rejected: unknown command `nope_1`', []]);
  });
});

describe('events', () => {
  test('an event from one page reaches all three pages, the sender included', async () => {
    for (const page of Object.values(pages)) await recordEvents(page, 'e2e-ping');
    await bridgeCall(pages.board, 'emit', 'e2e-ping', { n: 1, text: 'ü ✓' });
    for (const [name, page] of Object.entries(pages)) {
      const got = await waitFor(() => recordedEvents(page, 'e2e-ping').then((e) => e.length > 0 && e), {
        message: `e2e-ping on the ${name} page`,
      });
      assert.deepEqual(got, [{ n: 1, text: 'ü ✓' }], name);
    }
    await kova.waitForStderr(/^\[kova\] event e2e-ping \{"n":1/);
  });

  test('a malformed event name is refused natively and delivered nowhere', async () => {
    await recordEvents(pages.strip, 'bad name');
    await bridgeCall(pages.strip, 'emit', 'bad name', 1);
    await kova.waitForStderr(/^\[kova\] refused event .*bad name/);
    // A later valid event arrives, the refused one never did.
    await recordEvents(pages.strip, 'e2e-after');
    await bridgeCall(pages.strip, 'emit', 'e2e-after', null);
    await waitFor(() => recordedEvents(pages.strip, 'e2e-after').then((e) => e.length === 1));
    assert.deepEqual(await recordedEvents(pages.strip, 'bad name'), []);
  });

  test('an unlistened handler no longer runs', async () => {
    const counts = await pages.strip.evaluate(async () => {
      const bridge = await import('./lib/bridge.js');
      let a = 0;
      let b = 0;
      const offA = await bridge.listen('e2e-unlisten', () => { a++; });
      await bridge.listen('e2e-unlisten', () => { b++; });
      await bridge.emit('e2e-unlisten', 1);
      await new Promise((r) => { const t = setInterval(() => { if (b === 1) { clearInterval(t); r(null); } }, 10); });
      offA();
      await bridge.emit('e2e-unlisten', 2);
      await new Promise((r) => { const t = setInterval(() => { if (b === 2) { clearInterval(t); r(null); } }, 10); });
      return { a, b };
    });
    assert.deepEqual(counts, { a: 1, b: 2 });
  });
});

describe('pages', () => {
  test('a reload keeps the bridge (the token is in the path); without it the page is refused', async () => {
    const page = await kova.newPage('edge');
    await page.reload();
    assert.equal(await page.title(), 'KOVA edge');
    assert.deepEqual(await bridgeCall(page, 'invokeRaw', 'app_version'), { ok: true, value: '1.1.0' });
    const bare = await page.goto(`${kova.origin}/edge-zone.html`);
    assert.equal(bare?.status(), 403);
    await page.close();
  });

  test('the font and its licence are served', async () => {
    const res = await pages.strip.evaluate(async () => {
      const out = {};
      for (const p of ['/fonts/yomogi.css', '/fonts/yomogi-cjk.css', '/fonts/Yomogi-Regular.woff2', '/fonts/OFL.txt']) {
        const r = await fetch(`.${p}`);
        out[p] = `${r.status} ${r.headers.get('content-type')}`;
      }
      return out;
    });
    assert.deepEqual(res, {
      '/fonts/yomogi.css': '200 text/css; charset=utf-8',
      '/fonts/yomogi-cjk.css': '200 text/css; charset=utf-8',
      '/fonts/Yomogi-Regular.woff2': '200 font/woff2',
      '/fonts/OFL.txt': '200 text/plain; charset=utf-8',
    });
  });

  test('a mouse-down on the edge zone summons the strip, which hears "expand-here"', async () => {
    const page = pages.edge;
    await recordEvents(pages.strip, 'expand-here');
    const before = page.kovaConsole.length;
    await page.locator('#zone').hover();
    await page.mouse.down();
    await page.mouse.up();
    const got = await waitFor(() => recordedEvents(pages.strip, 'expand-here').then((e) => e.length > 0 && e), {
      message: '"expand-here" on the strip page',
    });
    assert.equal(got.length, 1, 'one press, one summon');
    assert.equal(typeof got[0].left, 'boolean');
    assert.deepEqual(page.kovaConsole.slice(before).filter((m) => m.text.includes('summon_to_cursor_monitor')), []);
  });
});

describe('edge-zone page', () => {
  test('a thin bar at rest; a dark pill with the grip on hover', async () => {
    const page = await kova.newPage('edge');
    await page.setViewportSize({ width: 16, height: 240 });
    const look = () =>
      page.evaluate(() => {
        const zone = /** @type {HTMLElement} */ (document.getElementById('zone'));
        const bar = getComputedStyle(/** @type {Element} */ (document.querySelector('.bar')));
        const grip = getComputedStyle(/** @type {Element} */ (document.querySelector('.grip')));
        return {
          title: document.title,
          tooltip: zone.title,
          cursor: getComputedStyle(zone).cursor,
          dots: zone.querySelectorAll('.grip .dot').length,
          chevrons: zone.querySelectorAll('.grip .chev').length,
          barWidth: bar.width,
          barHeight: bar.height,
          gradient: bar.backgroundImage !== 'none',
          gripOpacity: grip.opacity,
        };
      });
    const rest = await look();
    assert.deepEqual(rest, {
      title: 'KOVA edge',
      tooltip: 'Click to bring KOVA to this screen',
      cursor: 'pointer',
      dots: 3,
      chevrons: 1,
      barWidth: '4px',
      barHeight: '240px',
      gradient: false,
      gripOpacity: '0',
    });
    await page.mouse.move(8, 120);
    const hover = await waitFor(async () => {
      const l = await look();
      return l.barWidth === '16px' && l.gripOpacity === '0.85' && l;
    }, { message: 'the hover pill' });
    assert.equal(hover.gradient, true);
    await page.close();
  });

  test('the tooltip in the language the strip stored', async () => {
    const page = await kova.newPage('edge');
    try {
      await page.evaluate(() => localStorage.setItem('kova-lang', 'de'));
      await page.reload();
      assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.getElementById('zone')?.title]),
        ['de', 'Klicken, um KOVA auf diesen Bildschirm zu holen']);
    } finally {
      await page.evaluate(() => localStorage.removeItem('kova-lang'));
      await page.close();
    }
  });

  test('without a native side a press sends nothing and raises no error', async () => {
    // The page's own files at an origin that is not kova's: no token, so no bridge.
    const context = await kova.browser.newContext();
    const pagesDir = path.resolve(import.meta.dirname, '..', '..', 'pages');
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
    const requested = [];
    await context.route('http://kova.test/**', (route) => {
      const url = new URL(route.request().url());
      requested.push(url.pathname);
      const rel = url.pathname === '/edge-zone.html' ? '/edge-zone/edge-zone.html' : url.pathname;
      const file = path.join(pagesDir, rel);
      if (!file.startsWith(pagesDir) || !fs.existsSync(file)) return route.fulfill({ status: 404 });
      return route.fulfill({ body: fs.readFileSync(file), contentType: types[path.extname(file)] });
    });
    let sockets = 0;
    const page = await context.newPage();
    page.on('websocket', () => { sockets++; });
    /** @type {string[]} */
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
    await page.goto('http://kova.test/edge-zone.html');
    assert.equal(await page.evaluate(async () => (await import('./lib/bridge.js')).hasBridge()), false);
    await page.locator('#zone').hover();
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForTimeout(200);
    assert.equal(sockets, 0);
    assert.deepEqual(problems, []);
    assert.ok(requested.includes('/edge-zone/edge-zone.js'));
    await context.close();
  });
});

describe('server refusals', () => {
  const cases = [
    { label: 'no token', path: '/index.html', headers: {}, status: 403 },
    { label: 'wrong token', path: '/00000000000000000000000000000000/index.html', headers: {}, status: 403 },
    { label: 'token in the query', path: '/index.html?token=TOKEN', headers: {}, status: 403 },
    { label: 'foreign Origin', path: '/TOKEN/index.html', headers: { Origin: 'http://evil.example' }, status: 403 },
    { label: 'foreign Host', path: '/TOKEN/index.html', headers: { Host: 'evil.example' }, status: 403 },
    { label: 'localhost Host', path: '/TOKEN/index.html', headers: { Host: 'localhost:PORT' }, status: 403 },
    { label: 'own Origin with token', path: '/TOKEN/index.html', headers: { Origin: 'ORIGIN' }, status: 200 },
    { label: 'module with token', path: '/TOKEN/lib/bridge.js', headers: {}, status: 200 },
    { label: 'cookie only', path: '/lib/bridge.js', headers: { Cookie: 'kova_token_PORT=TOKEN' }, status: 403 },
    { label: 'missing file', path: '/TOKEN/nope.js', headers: {}, status: 404 },
  ];
  const upgrade = {
    Connection: 'Upgrade',
    Upgrade: 'websocket',
    'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
  };
  const wsCases = [
    { label: 'WebSocket without token', path: '/bridge', headers: upgrade, status: 403 },
    { label: 'WebSocket with the token in the query', path: '/bridge?token=TOKEN', headers: upgrade, status: 403 },
    { label: 'WebSocket from a foreign Origin', path: '/TOKEN/bridge', headers: { ...upgrade, Origin: 'http://evil.example' }, status: 403 },
    { label: 'WebSocket with token', path: '/TOKEN/bridge', headers: { ...upgrade, Origin: 'ORIGIN' }, status: 101 },
  ];

  /** @param {string} s */
  const fill = (s) =>
    s.replace('TOKEN', kova.token ?? '').replace('PORT', new URL(kova.origin).port).replace('ORIGIN', kova.origin);

  for (const c of [...cases, ...wsCases]) {
    test(c.label, async () => {
      const headers = Object.fromEntries(Object.entries(c.headers).map(([k, v]) => [k, fill(v)]));
      const res = await rawRequest(fill(c.path), headers);
      assert.equal(res.status, c.status);
    });
  }

  test('a page response sets no cookie and carries the page CSP', async () => {
    const res = await rawRequest(`/${kova.token}/index.html`);
    assert.equal(res.headers['set-cookie'], undefined);
    assert.match(String(res.headers['content-security-policy']), /^default-src 'self';.*connect-src 'self'/);
  });
});
