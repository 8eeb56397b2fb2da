// End-to-end harness: runs the real native side in its browser-hosted mode and drives the
// pages in Debian's Chromium through playwright-core. It builds nothing: build first
// (scripts/build.sh), or point KOVA_BIN at another binary; KOVA_PAGES_DIR=pages serves the pages
// from that folder instead of the binary's embedded copy (page work without a native build).
//
//   import { startKova, bridgeCall, recordEvents, recordedEvents, waitFor } from './harness.mjs';
//
//   const kova = await startKova({
//     notes: { 'sticky/n_1.md': '---\nid: n_1\n...---\ntext\n' },  // files below ~/Documents/KOVA
//     args: ['--screens', '0,0,1440,900;1440,0,1920,1080'],       // extra kova arguments
//     env: { KOVA_DEBUG_EVENTS: '1' },                             // extra environment
//   });
//   const strip = await kova.newPage('strip');   // 'strip' | 'board' | 'edge'
//   ...
//   await kova.stop();                           // always, e.g. in after()
//
// startKova(options) resolves to:
//   urls       { strip, board, edge }: the page URLs kova printed (they carry its token)
//   origin     "http://127.0.0.1:<port>";  token: the run's token
//   home       the fresh temporary HOME (XDG_DATA_HOME is home/.local/share)
//   notesDir   home/Documents/KOVA
//   browser, context   Playwright's Browser (shared, see below) and this kova's own BrowserContext
//   newPage(which)     a new tab showing that page, loaded; page.kovaConsole is the list of
//                      its console messages ({type, text}) and uncaught errors ({type:'pageerror'})
//   stderr()           kova's standard error so far (text)
//   waitForStderr(re, timeoutMs)  resolves with the first stderr line matching re
//   stop()             closes its browser context, stops kova with SIGTERM, removes the
//                      temporary HOME (kept when KOVA_KEEP_HOME=1); resolves to kova's exit code
// Under `node --test` the tests of one file share one Chromium, each kova with a fresh context
// (its own storage, cache and pages), closed after the file's last test: starting Chromium
// costs more than most tests. Elsewhere (the screenshot scripts) the browser closes with the
// last running kova.
// If anything fails during start, whatever was started is stopped and the error says why
// (with kova's stderr).
//
// Helpers that run inside a page, on the page's own instance of /lib/bridge.js:
//   bridgeCall(page, fn, ...args)  calls one export (invokeRaw, invoke, invokeStrict, emit,
//                                  hasBridge) and resolves to {ok: true, value} or
//                                  {ok: false, error} (the rejection text)
//   recordEvents(page, name)       starts recording the payloads of one event in that page
//   recordedEvents(page, name)     the payloads recorded so far
//   waitFor(fn, {timeout, interval})  polls an async predicate until it returns a truthy value;
//                                     the error of a timeout ends with each running kova's
//                                     pages' last console lines and bridge messages and its
//                                     last stderr lines

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const PAGE_NAMES = /** @type {const} */ ({
  strip: 'strip',
  sticky: 'strip',
  board: 'board',
  workspace: 'board',
  edge: 'edge',
  'edge-zone': 'edge',
});

/** @type {Promise<import('playwright-core').Browser> | null} */
let sharedBrowser = null;
let browserUsers = 0;
// Set in the processes `node --test` starts for each file; hooks registered here run after the
// file's last test.
const underTestRunner = Boolean(process.env.NODE_TEST_CONTEXT);
if (underTestRunner) after(() => closeSharedBrowser());

async function closeSharedBrowser() {
  const launched = sharedBrowser;
  sharedBrowser = null;
  if (launched) await (await launched.catch(() => null))?.close().catch(() => {});
}

/** Chromium for one more kova: the running one, or a new one when none runs (or it died). */
function acquireBrowser() {
  browserUsers++;
  if (!sharedBrowser) {
    const launching = chromium.launch({
      executablePath: process.env.KOVA_CHROMIUM ?? '/usr/bin/chromium',
      headless: true,
      // Playwright gives every launch a fresh temporary --user-data-dir.
      args: CHROMIUM_ARGS,
    });
    sharedBrowser = launching;
    launching.then(
      (b) => b.on('disconnected', () => { if (sharedBrowser === launching) sharedBrowser = null; }),
      () => { if (sharedBrowser === launching) sharedBrowser = null; },
    );
  }
  return sharedBrowser;
}

async function releaseBrowser() {
  browserUsers--;
  if (!underTestRunner && browserUsers === 0) await closeSharedBrowser();
}

/**
 * What the running kova instances have printed, for the message of a wait that timed out: a
 * flaky failure in CI then says what the pages and kova saw.
 * @type {Set<() => string>}
 */
const liveReports = new Set();

/** The last lines of each running kova's pages' consoles and of its stderr. */
function liveReport() {
  return [...liveReports].map((r) => r()).join('\n');
}

/**
 * Polls `fn` until it returns a truthy value.
 * @template T
 * @param {() => Promise<T> | T} fn
 * @param {{ timeout?: number, interval?: number, message?: string }} [opts]
 * @returns {Promise<T>}
 */
export async function waitFor(fn, { timeout = 10_000, interval = 50, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    if (Date.now() > deadline) {
      const report = liveReport();
      throw new Error(`timed out waiting for ${message} (last: ${last})${report ? `\n${report}` : ''}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

/**
 * @param {{ notes?: Record<string, string>, args?: string[], env?: Record<string, string>,
 *           startTimeout?: number }} [options]
 */
export async function startKova(options = {}) {
  const bin = path.resolve(repoRoot, process.env.KOVA_BIN ?? 'build/kova');
  if (!fs.existsSync(bin)) {
    throw new Error(`${bin} does not exist: build kova first (scripts/build.sh) or set KOVA_BIN`);
  }
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'kova-e2e-'));
  const dataHome = path.join(home, '.local', 'share');
  const notesDir = path.join(home, 'Documents', 'KOVA');
  fs.mkdirSync(dataHome, { recursive: true });
  for (const [rel, content] of Object.entries(options.notes ?? {})) {
    const file = path.join(notesDir, rel);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, content);
  }

  // KOVA_PAGES_DIR serves a pages tree from disk instead of the binary's own copy, so page work
  // can be tested against a binary built from another tree.
  const pagesDir = process.env.KOVA_PAGES_DIR ? ['--pages-dir', path.resolve(process.env.KOVA_PAGES_DIR)] : [];
  const child = spawn(bin, ['--serve', '--port', '0', ...pagesDir, ...(options.args ?? [])], {
    cwd: home,
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: dataHome,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      ...(options.env ?? {}),
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  /** @type {((line: string) => void)[]} */
  const stderrWatchers = [];
  let stderrPartial = '';
  child.stdout.setEncoding('utf8').on('data', (d) => { stdout += d; });
  child.stderr.setEncoding('utf8').on('data', (d) => {
    stderr += d;
    stderrPartial += d;
    const lines = stderrPartial.split('\n');
    stderrPartial = lines.pop() ?? '';
    for (const line of lines) for (const w of [...stderrWatchers]) w(line);
  });
  /** @type {Promise<number | null>} */
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? (signal ? -1 : null))));
  let running = true;
  exited.then(() => { running = false; });

  /** @type {import('playwright-core').Browser | null} */
  let browser = null;
  /** @type {import('playwright-core').BrowserContext | null} */
  let context = null;
  let holdsBrowser = false;

  const stopProcess = async () => {
    if (running) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      const code = await exited;
      clearTimeout(timer);
      return code;
    }
    return exited;
  };
  /** @type {{ name: string, log: { type: string, text: string }[], wire: string[] }[]} */
  const pageLogs = [];
  const report = () => {
    const tail = (/** @type {string[]} */ lines, n = 15) => lines.slice(-n).map((l) => `  ${l}`).join('\n');
    const parts = pageLogs.map(({ name, log, wire }) => `--- ${name} console ---\n${tail(log.map((m) => `${m.type}: ${m.text}`))}`
      + `\n--- ${name} bridge ---\n${tail(wire, 40)}`);
    parts.push(`--- kova stderr ---\n${tail(stderr.split('\n').filter(Boolean))}`);
    return parts.join('\n');
  };
  liveReports.add(report);
  const cleanup = async () => {
    liveReports.delete(report);
    if (context) await context.close().catch(() => {});
    if (holdsBrowser) {
      holdsBrowser = false;
      await releaseBrowser();
    }
    const code = await stopProcess();
    if (process.env.KOVA_KEEP_HOME !== '1') fs.rmSync(home, { recursive: true, force: true });
    return code;
  };

  try {
    const urls = await waitFor(
      () => {
        if (!running) throw new Error('kova exited');
        const found = {};
        for (const m of stdout.matchAll(/^\[kova\] serve (strip|board|edge) (\S+)$/gm)) found[m[1]] = m[2];
        return found.strip && found.board && found.edge ? found : null;
      },
      { timeout: options.startTimeout ?? 20_000, interval: 25, message: 'kova to print its URLs' },
    ).catch((err) => {
      throw new Error(`kova --serve did not start: ${err.message}\n--- stderr ---\n${stderr}`);
    });
    const first = new URL(urls.strip);
    const origin = first.origin;
    const token = first.pathname.split('/')[1];

    holdsBrowser = true;
    browser = await acquireBrowser();
    const ownContext = await browser.newContext();
    context = ownContext;

    /**
     * @param {'strip' | 'board' | 'edge' | 'sticky' | 'workspace' | 'edge-zone'} which
     */
    const newPage = async (which) => {
      const name = PAGE_NAMES[which];
      if (!name) throw new Error(`unknown page ${which}`);
      const page = await ownContext.newPage();
      /** @type {{ type: string, text: string }[]} */
      const log = [];
      page.on('console', (msg) => log.push({ type: msg.type(), text: msg.text() }));
      page.on('pageerror', (err) => log.push({ type: 'pageerror', text: String(err?.message ?? err) }));
      Object.assign(page, { kovaConsole: log });
      /** @type {string[]} */
      const wire = [];
      page.on('websocket', (ws) => {
        const keep = (/** @type {string} */ line) => { wire.push(line); if (wire.length > 40) wire.shift(); };
        ws.on('framesent', (f) => keep(`> ${String(f.payload).slice(0, 160)}`));
        ws.on('framereceived', (f) => keep(`< ${String(f.payload).slice(0, 160)}`));
      });
      pageLogs.push({ name, log, wire });
      await page.goto(urls[name], { waitUntil: 'load' });
      return /** @type {import('playwright-core').Page & { kovaConsole: typeof log }} */ (page);
    };

    return {
      urls,
      origin,
      token,
      home,
      notesDir,
      browser,
      context: ownContext,
      newPage,
      stderr: () => stderr,
      /**
       * @param {RegExp} re
       * @param {number} [timeoutMs]
       * @returns {Promise<string>}
       */
      waitForStderr(re, timeoutMs = 10_000) {
        const seen = stderr.split('\n').find((l) => re.test(l));
        if (seen) return Promise.resolve(seen);
        return new Promise((resolve, reject) => {
          const watcher = (/** @type {string} */ line) => {
            if (!re.test(line)) return;
            done();
            resolve(line);
          };
          const timer = setTimeout(() => {
            done();
            reject(new Error(`no stderr line matching ${re} within ${timeoutMs} ms\n--- stderr ---\n${stderr}`));
          }, timeoutMs);
          const done = () => {
            clearTimeout(timer);
            const i = stderrWatchers.indexOf(watcher);
            if (i >= 0) stderrWatchers.splice(i, 1);
          };
          stderrWatchers.push(watcher);
        });
      },
      stop: cleanup,
    };
  } catch (err) {
    await cleanup();
    throw err;
  }
}

/**
 * Calls one export of the page's bridge module inside the page.
 * @param {import('playwright-core').Page} page
 * @param {'invokeRaw' | 'invoke' | 'invokeStrict' | 'emit' | 'hasBridge'} fn
 * @param {...any} args
 * @returns {Promise<{ ok: true, value: any } | { ok: false, error: string }>}
 */
export function bridgeCall(page, fn, ...args) {
  return page.evaluate(async ({ fn, args }) => {
    const bridge = await import('./lib/bridge.js');
    try {
      return { ok: true, value: await bridge[fn](...args) };
    } catch (err) {
      return { ok: false, error: String(err) };
    }
  }, { fn, args });
}

/**
 * Starts recording the payloads of event `name` in the page.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 */
export async function recordEvents(page, name) {
  await page.evaluate(async (name) => {
    const bridge = await import('./lib/bridge.js');
    const w = /** @type {any} */ (window);
    w.__kovaRecorded ??= {};
    w.__kovaRecorded[name] ??= [];
    await bridge.listen(name, (payload) => w.__kovaRecorded[name].push(payload));
  }, name);
}

/**
 * The payloads of event `name` recorded in the page so far.
 * @param {import('playwright-core').Page} page
 * @param {string} name
 * @returns {Promise<any[]>}
 */
export function recordedEvents(page, name) {
  return page.evaluate((name) => /** @type {any} */ (window).__kovaRecorded?.[name] ?? [], name);
}

/**
 * A note file as the store writes its first fields; `fields` adds or overrides front-matter lines
 * in the order given.
 * @param {string} id
 * @param {string} text
 * @param {Record<string, string | number | boolean>} [fields]
 */
export function noteFile(id, text, fields = {}) {
  const f = { color: 'p-yellow', tilt: 0, checkbox: false, done: false, created: '2026-01-01T00:00:00Z', updated: '2026-01-01T00:00:00Z', ...fields };
  const lines = ['---', `id: ${id}`];
  for (const [k, v] of Object.entries(f)) lines.push(`${k}: ${v}`);
  lines.push('---', text, '');
  return lines.join('\n');
}

/**
 * An init script that records every command the page sends over the bridge socket, before the
 * page's scripts run: `window.__kovaCalls` holds {command, args}. Read it with `sentCommands`.
 */
export function spyOnCalls() {
  const w = /** @type {any} */ (window);
  w.__kovaCalls = [];
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function (data) {
    try {
      const m = JSON.parse(String(data));
      if (m.kind === 'call') w.__kovaCalls.push({ command: m.command, args: m.args ? JSON.parse(m.args) : null });
    } catch { /* not ours */ }
    return send.call(this, data);
  };
}

/**
 * The arguments of every call of `command` the page sent so far (with `spyOnCalls` installed).
 * @param {import('playwright-core').Page} page
 * @param {string} command
 */
export function sentCommands(page, command) {
  return page.evaluate((c) => /** @type {any} */ (window).__kovaCalls.filter((x) => x.command === c).map((x) => x.args), command);
}

/**
 * Starts kova with the files given and opens the strip and the board, strip first, with the
 * local-storage entries seeded once per tab (English unless `storage` says otherwise). Either page
 * can be left out; `spy` installs `spyOnCalls` in both. Stops kova if anything fails on the way.
 * The file helpers take paths below the notes folder; `read` gives '' for a missing file and `has`
 * is true only for a regular file.
 * @param {Record<string, string>} notes
 * @param {{strip?: boolean, board?: boolean, spy?: boolean, storage?: Record<string, string>,
 *          boardSize?: {width: number, height: number}}} [opts]
 */
export async function openPages(notes, opts = {}) {
  const kova = await startKova({ notes });
  try {
    if (opts.spy) await kova.context.addInitScript(spyOnCalls);
    await kova.context.addInitScript((entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of entries) localStorage.setItem(k, v);
    }, Object.entries({ 'kova-lang': 'en', ...opts.storage }));
    const open = async (/** @type {string} */ which, /** @type {{width: number, height: number}} */ size) => {
      const page = await kova.newPage(which);
      await page.setViewportSize(size);
      return page;
    };
    const strip = opts.strip === false ? null : await open('strip', { width: 270, height: 800 });
    const board = opts.board === false ? null : await open('board', opts.boardSize ?? { width: 1200, height: 900 });
    const file = (/** @type {string} */ rel) => path.join(kova.notesDir, rel);
    const has = (/** @type {string} */ rel) => fs.existsSync(file(rel)) && fs.statSync(file(rel)).isFile();
    const read = (/** @type {string} */ rel) => (has(rel) ? fs.readFileSync(file(rel), 'utf8') : '');
    return { kova, strip, board, file, has, read };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}

/** The front-matter value `key: value` of a note file's text, or null. @param {string} text @param {string} key */
export const field = (text, key) => new RegExp(`\\n${key}: (.*)\\n`).exec(text)?.[1] ?? null;

/** Local "YYYY-MM-DD" of today moved by `days`. @param {number} days */
export function day(days) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}
