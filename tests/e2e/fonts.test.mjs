// The handwriting font's Japanese faces come in only when a page's text needs them: pages
// showing Latin text keep the one small sheet; Japanese text shown, typed or used by the
// interface's language brings the second sheet in, and its glyphs are then drawn in the font.
import test from 'node:test';
import assert from 'node:assert/strict';
import { openPages, noteFile, waitFor } from './harness.mjs';

/** Whether the page has added the Japanese faces' sheet. @param {import('playwright-core').Page} page */
const hasCjkSheet = (page) => page.evaluate(() => document.querySelector('link[href$="fonts/yomogi-cjk.css"]') !== null);

/** How many faces of the handwriting font the page knows. @param {import('playwright-core').Page} page */
const yomogiFaces = (page) => page.evaluate(() => [...document.fonts].filter((f) => f.family.replace(/['"]/g, '') === 'Yomogi').length);

/** Loads the face that draws `ch` and says whether one did. @param {import('playwright-core').Page} page @param {string} ch */
const drawnInYomogi = (page, ch) => page.evaluate(async (c) => (await document.fonts.load('16px Yomogi', c)).length > 0, ch);

test('Latin text keeps the small sheet; Japanese typed, shown or in the language brings the faces in', async (t) => {
  await t.test('Latin notes in English: no Japanese faces until Japanese is typed', async () => {
    const { kova, strip, board } = await openPages({
      'sticky/n_1.md': noteFile('n_1', 'Buy milk and bread'),
      'workspace/n_2.md': noteFile('n_2', 'Plan the trip', { x: 40, y: 120 }),
    });
    try {
      await strip.waitForSelector('.note');
      assert.equal(await hasCjkSheet(strip), false);
      assert.equal(await hasCjkSheet(board), false);
      assert.ok((await yomogiFaces(strip)) < 20, 'only the first sheet\'s faces');
      assert.equal(await drawnInYomogi(strip, 'a'), true);

      await strip.click('#searchInput');
      await strip.keyboard.type('買い物');
      await waitFor(() => hasCjkSheet(strip), { message: 'the strip adds the Japanese faces' });
      await waitFor(async () => (await yomogiFaces(strip)) > 100, { message: 'the faces are known' });
      assert.equal(await drawnInYomogi(strip, '買'), true);
      assert.equal(await hasCjkSheet(board), false);
    } finally {
      await kova.stop();
    }
  });

  await t.test('a board note in Japanese brings them into the board only', async () => {
    const { kova, strip, board } = await openPages({
      'sticky/n_1.md': noteFile('n_1', 'Buy milk'),
      'workspace/n_2.md': noteFile('n_2', '旅行の計画', { x: 40, y: 120 }),
    });
    try {
      await waitFor(() => hasCjkSheet(board), { message: 'the board adds the Japanese faces' });
      await waitFor(async () => (await yomogiFaces(board)) > 100, { message: 'the faces are known' });
      assert.equal(await drawnInYomogi(board, '旅'), true);
      assert.equal(await hasCjkSheet(strip), false);
    } finally {
      await kova.stop();
    }
  });

  await t.test('the Japanese interface has them from the start', async () => {
    const { kova, strip, board } = await openPages({ 'sticky/n_1.md': noteFile('n_1', 'Buy milk') }, { storage: { 'kova-lang': 'ja' } });
    try {
      assert.equal(await hasCjkSheet(strip), true);
      assert.equal(await hasCjkSheet(board), true);
    } finally {
      await kova.stop();
    }
  });
});
