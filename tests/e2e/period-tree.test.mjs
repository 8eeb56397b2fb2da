// The tree (drawer's map tab and its own mode) and the period view end to end, with both pages
// against the real store in a temporary HOME. Date changes are checked in the files themselves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, noteFile } from './harness.mjs';

const STRIP = { width: 270, height: 800 };
const BOARD = { width: 1200, height: 900 };
const SHOTS = process.env.KOVA_SHOTS_DIR || '';

/** Local "YYYY-MM-DD" of today moved by `days`. @param {number} days */
function day(days) {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

/**
 * Starts kova with the files given and opens the board (and the strip unless `strip` is false).
 * @param {Record<string, string>} notes
 * @param {{strip?: boolean, storage?: Record<string, string>}} [opts]
 */
async function open(notes, opts = {}) {
  const kova = await startKova({ notes });
  try {
    await kova.context.addInitScript((entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of entries) localStorage.setItem(k, v);
    }, Object.entries({ 'kova-lang': 'en', 'ws-width': '1100', ...opts.storage }));
    let strip = null;
    if (opts.strip !== false) {
      strip = await kova.newPage('strip');
      await strip.setViewportSize(STRIP);
    }
    const board = await kova.newPage('board');
    await board.setViewportSize(BOARD);
    const read = (/** @type {string} */ rel) => {
      const f = path.join(kova.notesDir, rel);
      return fs.existsSync(f) ? fs.readFileSync(f, 'utf8') : '';
    };
    return { kova, strip, board, read };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}

/** The front-matter line `key: value` of a note file, or null. @param {string} text @param {string} key */
const field = (text, key) => new RegExp(`\\n${key}: (.*)\\n`).exec(text)?.[1] ?? null;

/** @param {import('playwright-core').Page} page @param {string} name */
async function shot(page, name) {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `${name}.png`) });
}

test('tree in the drawer: nested boxes, a cycle shown once per member, toggling, double-click enters', async () => {
  const { kova, board } = await open({
    'workspace/n_outer.md': noteFile('n_outer', 'Outer box', { isProject: true, x: 40, y: 40 }),
    'workspace/n_inner.md': noteFile('n_inner', 'Inner box', { isProject: true, project: 'n_outer', x: 40, y: 40 }),
    'workspace/n_leaf.md': noteFile('n_leaf', 'Leaf note', { project: 'n_inner', x: 30, y: 30 }),
    'workspace/n_ca.md': noteFile('n_ca', 'Cycle A', { isProject: true, project: 'n_cb', x: 300, y: 40 }),
    'workspace/n_cb.md': noteFile('n_cb', 'Cycle B', { isProject: true, project: 'n_ca', x: 300, y: 40 }),
    'workspace/n_free.md': noteFile('n_free', 'Loose note', { x: 500, y: 300 }),
  }, { strip: false, storage: { 'ws-drawer-state': 'large', 'ws-drawer-mode': 'map' } });
  try {
    const tree = '.ws-drawer .ws-tree-wrap';
    await board.waitForSelector(`${tree} .ws-tree-item[data-id="n_leaf"]`);
    // four boxes: all open at first; the leaf hangs under inner under outer
    const leafPath = await board.$eval(`${tree} .ws-tree-item[data-id="n_leaf"]`, (li) => {
      const ids = [];
      for (let p = li.parentElement?.closest('.ws-tree-item'); p; p = p.parentElement?.closest('.ws-tree-item')) ids.push(p.dataset.id);
      return ids;
    });
    assert.deepEqual(leafPath, ['n_inner', 'n_outer']);
    const roots = await board.$$eval(`${tree} > .ws-tree-root > .ws-tree-item`, (els) => els.map((e) => e.dataset.id));
    assert.deepEqual(roots, ['n_ca', 'n_cb', 'n_outer', 'n_free']);
    await shot(board, 'tree-drawer-en');

    // a click on a box row closes it; its children are not built
    await board.click(`${tree} .ws-tree-item[data-id="n_outer"] > .ws-tree-row .ws-tree-name`);
    await waitFor(async () => (await board.$(`${tree} .ws-tree-item[data-id="n_inner"]`)) === null, { message: 'outer closed' });
    assert.equal(await board.getAttribute(`${tree} .ws-tree-item[data-id="n_outer"] .ws-tree-twirl`, 'aria-expanded'), 'false');
    await board.click(`${tree} .ws-tree-item[data-id="n_outer"] > .ws-tree-row .ws-tree-twirl`);
    await board.waitForSelector(`${tree} .ws-tree-item[data-id="n_leaf"]`);

    // double-clicking the leaf enters the box it sits in
    await board.dblclick(`${tree} .ws-tree-item[data-id="n_leaf"] > .ws-tree-row`);
    await board.waitForSelector('#wsNotes [data-id="n_leaf"]');
    assert.equal(await board.$('#wsNotes [data-id="n_free"]'), null);
  } finally {
    await kova.stop();
  }
});

test('tree mode: a click on a row switches to the board inside that box', async () => {
  const { kova, board } = await open({
    'workspace/n_box.md': noteFile('n_box', '箱', { isProject: true, x: 40, y: 40 }),
    'workspace/n_in.md': noteFile('n_in', '中の付箋', { project: 'n_box', x: 30, y: 30 }),
    'workspace/n_done.md': noteFile('n_done', '済んだ仕事', { project: 'n_box', done: true, color: 'post-green', x: 30, y: 90 }),
  }, { strip: false, storage: { 'kova-lang': 'ja' } });
  try {
    // its switcher button is hidden; a stored "sitemap" opens the board, so the button is pressed
    await board.waitForSelector('#wsNotes [data-id="n_box"]');
    await board.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#wsModeToggle [data-mode="sitemap"]')).click());
    await board.waitForSelector('#wsSitemap .ws-tree-item[data-id="n_in"]');
    await shot(board, 'tree-mode-ja');
    await board.click('#wsSitemap .ws-tree-item[data-id="n_in"] > .ws-tree-row');
    await board.waitForSelector('#wsNotes [data-id="n_in"]');
    assert.equal(await board.evaluate(() => localStorage.getItem('ws-view-mode')), 'free');
  } finally {
    await kova.stop();
  }
});
