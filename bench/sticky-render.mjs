// Render benchmark of the strip page in Debian's Chromium: the same measurements at two list
// sizes in one run (default 100 and 10,000 strip notes, with as many archived), so the cost of
// a larger list shows as a ratio against the smaller one:
//   first render — renderNotes() into an empty list, then lay out;
//   re-render    — renderNotes() after one shown note's text changed, then lay out;
//   search key   — one keystroke in the search field (input event, render, layout): a word put
//                  in at once ("b", "bu", "buy" or "buy m" into the empty field), and the keys of
//                  typing "buy m" one by one: the first key, the keys typing on, the keys
//                  deleting it again (one note edited before each round);
//   diff save    — one changed note among all: JSON serialisations and note_save calls;
//   baseline     — the cards the list put in the page, built as plain elements with no logic.
// Aim: every figure at the larger size at most 2x the same at the smaller. The notes come from
// bench/fixtures.mjs; the page's files come straight from pages/ and the bridge is an in-page
// fake (no native side), so only page work is timed.
//
//   node bench/sticky-render.mjs [--notes 100,10000] [--rounds 15]

import { chromium } from 'playwright-core';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { stripNotes, archiveNotes } from './fixtures.mjs';

// KOVA_PAGES serves another pages tree, e.g. an earlier revision's (bench/pages-before-after.sh).
const PAGES = process.env.KOVA_PAGES
  ? path.resolve(process.env.KOVA_PAGES)
  : path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'pages');
const ORIGIN = 'http://kova.test';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

const argText = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : dflt;
};
const COUNTS = String(argText('--notes', '100,10000')).split(',').map(Number).filter((n) => n > 0);
const ROUNDS = Number(argText('--rounds', 15));

function fakeBridge({ sticky, archive }) {
  const store = { sticky, archive, trash: [], workspace: [] };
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
  const search = /** @type {HTMLInputElement} */ (document.getElementById('searchInput'));
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const min = (xs) => Math.min(...xs);
  const frame = () => new Promise((res) => requestAnimationFrame(() => res(undefined)));

  // the plain copy: the same cards the list shows, with no logic
  const baseline = (shown) => {
    const frag = document.createDocumentFragment();
    for (const n of shown) {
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
  const type = (value) => {
    search.value = value;
    search.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const base = [], first = [], again = [], key = [], key1 = [], keyOn = [], keyBack = [];
  let cards = 0;
  for (let r = 0; r < rounds; r++) {
    await frame();
    area.replaceChildren(); void area.offsetHeight;
    S.resetRenderCache?.();
    first.push(time(() => S.renderNotes()));
    const shownIds = [...area.querySelectorAll('.note')].map((e) => e.dataset.id);
    cards = shownIds.length;
    const byId = new Map(S.state.notes.map((n) => [n.id, n]));
    const shown = shownIds.map((id) => byId.get(id)).filter(Boolean);
    // an edit as the page makes it: a new record for the note, the others kept
    const notes = S.state.notes;
    const at = notes.indexOf(shown[r % Math.max(1, shown.length)]);
    if (at >= 0) notes[at] = { ...notes[at], text: notes[at].text + ' edited' };
    await frame();
    again.push(time(() => S.renderNotes()));
    await frame();
    const word = ['b', 'bu', 'buy', 'buy m'][r % 4];
    key.push(time(() => type(word)));
    type('');
    await frame();
    const typed = 'buy m';
    for (let k = 1; k <= typed.length; k++) {
      (k === 1 ? key1 : keyOn).push(time(() => type(typed.slice(0, k))));
      await frame();
    }
    for (let k = typed.length - 1; k >= 1; k--) {
      keyBack.push(time(() => type(typed.slice(0, k))));
      await frame();
    }
    type('');
    await frame();
    base.push(time(() => baseline(shown)));
    area.replaceChildren();
    S.resetRenderCache?.();
    S.renderNotes();
  }

  // One changed note among all: how many serialisations and saves the diff save makes.
  await S.saver.diffSave(); // settle the edits above
  const orig = JSON.stringify;
  const diff = [];
  let serialisations = 0, saves = 0;
  for (let r = 0; r < rounds; r++) {
    const notes = S.state.notes;
    const calls0 = window.__calls.filter((c) => c === 'note_save').length;
    const at = (Math.floor(notes.length / 2) + r) % notes.length;
    notes[at] = { ...notes[at], text: notes[at].text + ' once more' };
    let count = 0;
    JSON.stringify = function (...a) { count++; return orig.apply(this, a); };
    await frame();
    const t0 = performance.now();
    await S.saver.diffSave();
    diff.push(performance.now() - t0);
    JSON.stringify = orig;
    serialisations = count;
    saves = window.__calls.filter((c) => c === 'note_save').length - calls0;
  }
  const diffMs = median(diff);
  return {
    base: median(base), first: median(first), again: median(again), key: median(key),
    baseMin: min(base), firstMin: min(first), againMin: min(again), keyMin: min(key),
    key1: median(key1), key1Min: min(key1), keyOn: median(keyOn), keyOnMin: min(keyOn),
    keyBack: median(keyBack), keyBackMin: min(keyBack),
    serialisations, saves, diffMs, cards,
  };
}

const userDataDir = await mkdtemp(path.join(tmpdir(), 'kova-bench-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: '/usr/bin/chromium',
  viewport: { width: 270, height: 900 },
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
const results = [];
try {
  for (const count of COUNTS) {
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
    await page.addInitScript(fakeBridge, { sticky: stripNotes(count), archive: archiveNotes(count) });
    await page.addInitScript(() => localStorage.setItem('kova-lang', 'en'));
    await page.goto(`${ORIGIN}/index.html`);
    await page.waitForFunction((n) => window.__kovaSticky?.state.notes.length >= n && document.querySelector('#noteArea .note'), count);
    results.push({ count, ...(await page.evaluate(measure, ROUNDS)) });
    await page.close();
  }
  const f = (x) => x.toFixed(2).padStart(8);
  const row = (label, key) => {
    const cells = results.map((r) => `${f(r[key])} / ${f(r[key + 'Min'])} ms`);
    const ratio = results.length > 1 ? `   ${(results.at(-1)[key] / results[0][key]).toFixed(2)}x` : '';
    console.log(`  ${label.padEnd(24)}${cells.join('   ')}${ratio}`);
  };
  console.log(`strip render, ${ROUNDS} rounds; median / best at ${results.map((r) => `${r.count} notes (${r.cards} cards shown)`).join(', ')};`);
  console.log(`ratio: largest against smallest (aim <= 2x)`);
  row('first render', 'first');
  row('re-render after an edit', 'again');
  row('search, word at once', 'key');
  row('search, first key', 'key1');
  row('search, typing on', 'keyOn');
  row('search, deleting', 'keyBack');
  row('baseline (plain cards)', 'base');
  for (const r of results) {
    console.log(`  diff save, 1 change in ${r.count}: ${r.saves} note_save, ${r.serialisations} serialisations, median ${r.diffMs.toFixed(2)} ms`);
  }
  if (results.length > 1) console.log(`  diff save time ratio ${(results.at(-1).diffMs / results[0].diffMs).toFixed(2)}x`);
} finally {
  await context.close();
  await rm(userDataDir, { recursive: true, force: true });
}
