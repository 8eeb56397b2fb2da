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
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

/** The fake bridge, run in the page before its scripts. */
function fakeBridge({ notes, storage }) {
  for (const [k, v] of Object.entries(storage || {})) localStorage.setItem(k, v);
  const store = { workspace: notes || [], sticky: [], archive: [], trash: [] };
  window.__calls = [];
  const reply = (msg) => setTimeout(() => window.__kovaBridgeReceive(msg), 0);
  window.webkit = {
    messageHandlers: {
      kova: {
        postMessage(text) {
          const m = JSON.parse(text);
          if (m.kind !== 'call') return;
          const args = m.args ? JSON.parse(m.args) : {};
          window.__calls.push({ command: m.command, args });
          let result = null;
          if (m.command === 'notes_list') result = store[args.scope] || [];
          reply({ kind: 'result', id: m.id, ok: true, result });
        },
      },
    },
  };
}

/**
 * @param {{notes?: object[], storage?: Record<string, string>, viewport?: {width: number, height: number}}} opts
 */
export async function openWorkspace(opts = {}) {
  const userDir = await mkdtemp(path.join(tmpdir(), 'kova-bench-'));
  const context = await chromium.launchPersistentContext(userDir, {
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: opts.viewport || { width: 1400, height: 900 },
  });
  await context.route(`${ORIGIN}/**`, async (route) => {
    let p = new URL(route.request().url()).pathname;
    p = ALIASES[p] || p;
    try {
      const body = await readFile(path.join(PAGES, path.normalize(p)));
      await route.fulfill({ body, contentType: TYPES[path.extname(p)] || 'application/octet-stream' });
    } catch {
      await route.fulfill({ status: 404, body: '' });
    }
  });
  const page = await context.newPage();
  await page.addInitScript(fakeBridge, { notes: opts.notes || [], storage: opts.storage || {} });
  await page.goto(`${ORIGIN}/workspace.html`);
  return {
    page,
    async close() {
      await context.close();
      await rm(userDir, { recursive: true, force: true });
    },
  };
}
