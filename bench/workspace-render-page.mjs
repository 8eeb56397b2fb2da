// Opens the workspace page in Debian's Chromium without a native side: files come straight from
// pages/ and the bridge is an in-page fake that answers commands from a note list and records
// every call. Used by the render benchmark (no disk or process timing in the way).

import { chromium } from 'playwright-core';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// KOVA_PAGES serves another pages tree, e.g. an earlier revision's (bench/pages-before-after.sh).
const PAGES = process.env.KOVA_PAGES
  ? path.resolve(process.env.KOVA_PAGES)
  : path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'pages');
const ORIGIN = 'http://kova.test';
const ALIASES = { '/workspace.html': '/workspace/workspace.html', '/index.html': '/sticky/index.html' };
const DATA_PATH = '/__bench/notes.json';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

/**
 * The fake bridge, run in the page before its scripts. The note lists come from DATA_PATH, read
 * at the first call: tens of thousands of notes are too much to pass in the script itself.
 */
function fakeBridge({ storage, dataPath }) {
  for (const [k, v] of Object.entries(storage || {})) localStorage.setItem(k, v);
  /** @type {Promise<Record<string, object[]>> | null} */
  let loading = null;
  const stores = () => (loading ||= fetch(dataPath).then((r) => r.json()));
  window.__calls = [];
  const reply = (msg) => stores().then(() => setTimeout(() => window.__kovaBridgeReceive(msg), 0));
  window.webkit = {
    messageHandlers: {
      kova: {
        postMessage(text) {
          const m = JSON.parse(text);
          if (m.kind !== 'call') return;
          const args = m.args ? JSON.parse(m.args) : {};
          window.__calls.push({ command: m.command, args });
          if (m.command !== 'notes_list') return void reply({ kind: 'result', id: m.id, ok: true, result: null });
          stores().then((store) => reply({ kind: 'result', id: m.id, ok: true, result: store[args.scope] || [] }));
        },
      },
    },
  };
}

/**
 * @param {{notes?: object[], sticky?: object[], archive?: object[], storage?: Record<string, string>,
 *   viewport?: {width: number, height: number}}} opts  the board's notes, the strip's and the archive
 */
export async function openWorkspace(opts = {}) {
  const userDir = await mkdtemp(path.join(tmpdir(), 'kova-bench-'));
  const context = await chromium.launchPersistentContext(userDir, {
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: opts.viewport || { width: 1400, height: 900 },
  });
  const data = JSON.stringify({ workspace: opts.notes || [], sticky: opts.sticky || [], archive: opts.archive || [], trash: [] });
  await context.route(`${ORIGIN}/**`, async (route) => {
    let p = new URL(route.request().url()).pathname;
    if (p === DATA_PATH) return route.fulfill({ body: data, contentType: 'application/json' });
    p = ALIASES[p] || p;
    try {
      const body = await readFile(path.join(PAGES, path.normalize(p)));
      await route.fulfill({ body, contentType: TYPES[path.extname(p)] || 'application/octet-stream' });
    } catch {
      await route.fulfill({ status: 404, body: '' });
    }
  });
  const page = await context.newPage();
  await page.addInitScript(fakeBridge, { storage: opts.storage || {}, dataPath: DATA_PATH });
  await page.goto(`${ORIGIN}/workspace.html`);
  return {
    page,
    async close() {
      await context.close();
      await rm(userDir, { recursive: true, force: true });
    },
  };
}
