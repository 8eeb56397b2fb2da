// Render benchmark of the strip page in Debian's Chromium (one run, figures relative to a
// baseline measured in the same page):
//   baseline     — build 1,000 card elements of the same shape with no logic, then lay out;
//   first render — renderNotes() of 1,000 notes into an empty list, then lay out;
//   re-render    — renderNotes() after one note's text changed, then lay out;
//   diff save    — one changed note among 1,000: JSON serialisations and note_save calls.
// The page's files come straight from pages/ and the bridge is an in-page fake (no native side),
// so only page work is timed.
//
//   node bench/sticky-render.mjs [--notes 1000] [--rounds 15]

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
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const COUNT = arg('--notes', 1000);
const ROUNDS = arg('--rounds', 15);

function makeNotes(n) {
  const colors = ['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue'];
  return Array.from({ length: n }, (_, i) => ({
    id: `n_bench_${i}`,
    text: `Note ${i}: ${'buy milk and ==eggs== '.repeat(1 + (i % 3))}`,
    color: colors[i % 5],
    tilt: ((i % 7) - 3) / 4,
    hasCheckbox: i % 4 === 0,
    done: i % 9 === 0,
    due: i % 3 === 0 ? `2027-0${1 + (i % 9)}-1${i % 10}` : '',
    dueDeadline: false,
    created: `2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z`,
    updated: `2026-02-01T00:00:${String(i % 60).padStart(2, '0')}Z`,
    ...(i % 10 === 0 ? { height: 236 } : {}),
  }));
}

function fakeBridge(notes) {
  const store = { sticky: notes, archive: [], trash: [], workspace: [] };
  window.__calls = [];
  window.webkit = {
    messageHandlers: {
      kova: {
        postMessage(text) {
          const m = JSON.parse(text);
          if (m.kind !== 'call') return;
          const args = m.args ? JSON.parse(m.args) : {};
          window.__calls.push(m.command);
          const result = m.command === 'notes_list' ? store[args.scope] || [] : null;
          setTimeout(() => window.__kovaBridgeReceive({ kind: 'result', id: m.id, ok: true, result }), 0);
        },
      },
    },
  };
}

/** Runs in the page. */
async function measure(rounds) {
  const S = window.__kovaSticky;
  const area = document.getElementById('noteArea');
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const min = (xs) => Math.min(...xs);
  const notes = S.state.notes;

  const baseline = () => {
    const frag = document.createDocumentFragment();
    for (const n of notes) {
      const el = document.createElement('div');
      el.className = 'note c-' + n.color;
      el.dataset.id = n.id;
      const inner = document.createElement('div');
      inner.className = 'note-inner';
      const text = document.createElement('div');
      text.className = 'note-text';
      text.textContent = n.text;
      inner.append(text);
      const actions = document.createElement('div');
      actions.className = 'note-actions';
      const a = document.createElement('button');
      a.className = 'note-btn';
      const d = document.createElement('button');
      d.className = 'note-btn';
      actions.append(a, d);
      const handle = document.createElement('div');
      handle.className = 'resize-handle';
      el.append(inner, actions, handle);
      frag.append(el);
    }
    area.replaceChildren(frag);
  };

  const time = (fn) => {
    const t0 = performance.now();
    fn();
    void area.offsetHeight; // include style and layout
    return performance.now() - t0;
  };

  const base = [], first = [], again = [];
  for (let r = 0; r < rounds; r++) {
    area.replaceChildren(); void area.offsetHeight;
    base.push(time(baseline));
    area.replaceChildren(); void area.offsetHeight;
    S.resetRenderCache?.();
    first.push(time(() => S.renderNotes()));
    notes[r % notes.length].text += ' edited';
    again.push(time(() => S.renderNotes()));
  }

  // One changed note among all: how many serialisations and saves the diff save makes.
  await S.saver.diffSave(); // settle the edits above
  const calls0 = window.__calls.filter((c) => c === 'note_save').length;
  notes[Math.floor(notes.length / 2)].text += ' once more';
  const orig = JSON.stringify;
  let serialisations = 0;
  JSON.stringify = function (...a) { serialisations++; return orig.apply(this, a); };
  const t0 = performance.now();
  await S.saver.diffSave();
  const diffMs = performance.now() - t0;
  JSON.stringify = orig;
  const saves = window.__calls.filter((c) => c === 'note_save').length - calls0;
  return {
    base: median(base), first: median(first), again: median(again),
    baseMin: min(base), firstMin: min(first), againMin: min(again),
    serialisations, saves, diffMs, cards: area.querySelectorAll('.note').length,
  };
}

const userDataDir = await mkdtemp(path.join(tmpdir(), 'kova-bench-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: '/usr/bin/chromium',
  viewport: { width: 270, height: 900 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const page = await context.newPage();
  await page.route(`${ORIGIN}/**`, async (route) => {
    let p = new URL(route.request().url()).pathname;
    if (p === '/index.html') p = '/sticky/index.html';
    try {
      const body = await readFile(path.join(PAGES, p));
      await route.fulfill({ status: 200, contentType: TYPES[path.extname(p)] || 'application/octet-stream', body });
    } catch {
      await route.fulfill({ status: 404, body: '' });
    }
  });
  await page.addInitScript(fakeBridge, makeNotes(COUNT));
  await page.goto(`${ORIGIN}/index.html`);
  await page.waitForFunction((n) => document.querySelectorAll('#noteArea .note').length >= n * 0.9, COUNT);
  const r = await page.evaluate(measure, ROUNDS);
  const f = (x) => x.toFixed(2);
  console.log(`strip render, ${COUNT} notes, ${ROUNDS} rounds (${r.cards} cards shown); median / best`);
  console.log(`  baseline (plain cards)   ${f(r.base)} / ${f(r.baseMin)} ms`);
  console.log(`  first render             ${f(r.first)} / ${f(r.firstMin)} ms   ${(r.first / r.base).toFixed(2)}x / ${(r.firstMin / r.baseMin).toFixed(2)}x baseline (aim <= 3x)`);
  console.log(`  re-render after an edit  ${f(r.again)} / ${f(r.againMin)} ms   (aim < 16.7 ms)`);
  console.log(`  diff save, 1 change      ${r.saves} note_save, ${r.serialisations} serialisations for ${COUNT} notes, ${f(r.diffMs)} ms`);
} finally {
  await context.close();
  await rm(userDataDir, { recursive: true, force: true });
}
