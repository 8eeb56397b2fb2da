// Where a note is shown, end to end: in the view whose folder holds its file (a move that fails
// says so and leaves the note in place), and on the board at the place its file records.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { openPages, noteFile, waitFor } from './harness.mjs';
import { STICKY_DICT } from '../../pages/sticky/i18n-dict.js';

/** Waits until the element's box stops moving (a panel or drawer sliding open). @param {any} page @param {string} sel */
async function standStill(page, sel) {
  let last = '';
  for (let i = 0; i < 40; i++) {
    const now = JSON.stringify(await (await page.waitForSelector(sel)).boundingBox());
    if (now === last) return;
    last = now;
    await page.waitForTimeout(100);
  }
}

test('the board draws its notes at their places once the panel has its size', async () => {
  const { kova, board } = await openPages({
    'workspace/n_far.md': noteFile('n_far', 'far right', { x: 900, y: 500 }),
  }, { strip: false, boardSize: { width: 1200, height: 800 }, storage: { 'ws-width': '998', 'ws-view-mode': 'free' } });
  try {
    await standStill(board, '#wsContent');
    await board.waitForTimeout(300);
    const width = await board.$eval('#wsNotes', (e) => e.clientWidth);
    assert.equal(width, 950);
    const left = await board.$eval('#wsNotes .ws-note[data-id="n_far"]', (e) => e.style.left);
    assert.equal(left, '900px', 'drawn where it is stored, not where a half-open panel put it');
  } finally {
    await kova.stop();
  }
});

test('a restart with the month calendar shown opens it at today', async () => {
  const { kova, board } = await openPages({}, { strip: false, boardSize: { width: 1200, height: 800 },
    storage: { 'ws-width': '900', 'ws-view-mode': 'calendar' } });
  try {
    await standStill(board, '#wsContent');
    await board.waitForTimeout(500);
    const today = await board.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    const seen = await board.$eval('.mc-scroller', (s, ymd) => {
      const c = s.querySelector(`.mc-cell[data-date="${ymd}"]`);
      if (!c) return null;
      const sr = s.getBoundingClientRect();
      const cr = c.getBoundingClientRect();
      return { top: cr.top - sr.top, bottom: cr.bottom - sr.top, height: sr.height };
    }, today);
    assert.ok(seen, 'today has a cell');
    assert.ok(seen.top >= 0 && seen.bottom <= seen.height, `today's week is in view (${JSON.stringify(seen)})`);
  } finally {
    await kova.stop();
  }
});

