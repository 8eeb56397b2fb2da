// A long strip end to end: only the cards near the view are in the page, and scrolling, keyboard
// focus, search, edits and the board's "show this note" behave as if all of them were.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, noteFile } from './harness.mjs';

const COUNT = 300;

/**
 * 300 strip notes in list order n_000 … n_299 (the first 45 dated alike, so the loaded order is
 * the ids' order), some of two lines, a few square, two placed freely.
 */
function longStrip() {
  /** @type {Record<string, string>} */
  const files = {};
  for (let i = 0; i < COUNT; i++) {
    const id = `n_${String(i).padStart(3, '0')}`;
    const fields = { created: `2026-01-01T00:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}Z` };
    if (i < 45) fields.due = '2027-03-08';
    if (i % 23 === 0) fields.height = 236;
    if (i === 150 || i === 290) Object.assign(fields, { x: 10, y: 40 });
    const text = i % 5 === 0 ? `card ${id}\nsecond line of ${id}` : `card ${id}`;
    files[`sticky/${id}.md`] = noteFile(id, text, fields);
  }
  return files;
}

async function openLongStrip() {
  const kova = await startKova({ notes: longStrip() });
  try {
    await kova.context.addInitScript(() => localStorage.setItem('kova-lang', 'en'));
    const page = await kova.newPage('strip');
    await page.setViewportSize({ width: 270, height: 800 });
    await page.waitForFunction((n) => window.__kovaSticky?.state.notes.length === n, COUNT);
    await page.waitForSelector('#noteArea .note');
    return { kova, page };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}

/** @param {any} page */
const shownIds = (page) => page.$$eval('#noteArea > .note', (els) => els.map((e) => e.dataset.id));
/** @param {any} page @param {number} top */
const scrollTo = async (page, top) => {
  await page.evaluate((t) => { document.getElementById('noteList').scrollTop = t; }, top);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
};

test('a long strip keeps only the cards near the view in the page; scrolling brings the others, in place', async () => {
  const { kova, page } = await openLongStrip();
  try {
    const first = await shownIds(page);
    assert.ok(first.includes('n_000') && first.length < COUNT / 2, `a part of the list is drawn (${first.length} cards)`);
    const height = await page.evaluate(() => document.getElementById('noteList').scrollHeight);
    assert.ok(height > COUNT * 60, `the list is as long as all its cards (${height} px)`);

    // to the end: the last card comes, the first goes, and it lies below the one before it
    await scrollTo(page, height);
    await waitFor(async () => (await shownIds(page)).includes('n_299'), { message: 'last card drawn' });
    assert.ok(!(await shownIds(page)).includes('n_000'), 'the first card left the page');
    const [a, b] = await page.evaluate(() => ['n_298', 'n_299'].map((id) => document.querySelector(`.note[data-id="${id}"]`).getBoundingClientRect().top));
    assert.ok(b > a, 'cards keep their order on screen');

    // back to the middle: what is in view does not move when an edit draws the list again
    await scrollTo(page, height / 2);
    const probe = () => page.evaluate(() => {
      const list = document.getElementById('noteList');
      const r = list.getBoundingClientRect();
      const card = [...document.querySelectorAll('#noteArea > .note:not(.free-positioned)')].find((c) => c.getBoundingClientRect().top > r.top + 200); // below the toolbar
      return { id: card.dataset.id, top: card.getBoundingClientRect().top, scroll: list.scrollTop };
    });
    const before = await probe();
    await page.click(`.note[data-id="${before.id}"]`, { button: 'right' }); // next colour: saved and drawn again
    await waitFor(() => /color: ultra-yellow/.test(fs.readFileSync(path.join(kova.notesDir, `sticky/${before.id}.md`), 'utf8')), { message: 'colour saved' });
    const after = await probe();
    assert.equal(after.id, before.id);
    assert.ok(Math.abs(after.top - before.top) < 1, `the card stayed where it was (${before.top} → ${after.top})`);
  } finally {
    await kova.stop();
  }
});

test('Tab walks the cards in list order past the drawn part, and focus survives a redraw', async () => {
  const { kova, page } = await openLongStrip();
  try {
    await page.focus('.note[data-id="n_000"]');
    // each card is reached with Tab, then its two buttons; the card ids seen in turn
    const walked = ['n_000'];
    for (let i = 0; i < 120; i++) {
      await page.keyboard.press('Tab');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const id = await page.evaluate(() => /** @type {HTMLElement | null} */ (document.activeElement?.closest('#noteArea > .note'))?.dataset.id ?? '');
      if (id !== walked.at(-1)) walked.push(id);
    }
    // (n_150 and n_290 are placed freely: in free order they sit where the list has them)
    const want = Array.from({ length: 41 }, (_, i) => `n_${String(i).padStart(3, '0')}`);
    assert.deepEqual(walked, want);

    // a redraw (the search field emptied, an edit elsewhere) keeps the focused card focused
    await page.evaluate(() => window.__kovaSticky.renderNotes());
    await scrollTo(page, 0);
    await page.evaluate(() => window.__kovaSticky.renderNotes());
    assert.equal(await page.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset.id), 'n_040');
  } finally {
    await kova.stop();
  }
});

test('search finds notes far out of view, and the board can show a card that was not drawn', async () => {
  const { kova, page } = await openLongStrip();
  try {
    assert.ok(!(await shownIds(page)).includes('n_277'));
    await page.fill('#searchInput', 'n_277');
    await waitFor(async () => (await shownIds(page)).join() === 'n_277', { message: 'the one hit drawn' });
    await page.fill('#searchInput', 'second line');
    await waitFor(async () => (await shownIds(page)).includes('n_000'), { message: 'hits drawn' });
    await scrollTo(page, 1e6);
    await waitFor(async () => (await shownIds(page)).includes('n_295'), { message: 'last hit drawn at the end' });
    await page.fill('#searchInput', '');

    // "focus-sticky-note" from the board: the card is brought into view and outlined
    await scrollTo(page, 0);
    const board = await kova.newPage('board');
    await board.evaluate(async () => (await import('./lib/bridge.js')).emit('focus-sticky-note', { id: 'n_260' }));
    await waitFor(() => page.evaluate(() => !!document.querySelector('.note[data-id="n_260"].is-focused')), { message: 'card outlined' });
    await waitFor(() => page.evaluate(() => {
      const r = document.querySelector('.note[data-id="n_260"]').getBoundingClientRect();
      return r.top >= 0 && r.bottom <= window.innerHeight;
    }), { message: 'card in view' });
  } finally {
    await kova.stop();
  }
});
