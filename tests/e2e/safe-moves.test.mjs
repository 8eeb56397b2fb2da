// Where a note is shown, end to end: in the view whose folder holds its file (a move that fails
// says so and leaves the note in place), and on the board at the place its file records.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { openPages, noteFile, waitFor, day } from './harness.mjs';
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

/** The front-matter value of a note file's text. @param {string} text @param {string} key */
const num = (text, key) => Number(new RegExp(`\\n${key}: (.*)\\n`).exec(text)?.[1]);

/** @param {any} page */
const cardIds = (page) => page.$$eval('#noteArea .note', (els) => els.map((e) => e.dataset.id));

/**
 * A folder where the store writes its temporary file makes every write of that note there fail.
 * @param {(rel: string) => string} file @param {string} rel  the note file, below the notes folder
 */
function blockWrites(file, rel) {
  const tmp = `${file(rel)}.tmp`;
  fs.mkdirSync(`${tmp}/blocker`, { recursive: true });
  return () => fs.rmSync(tmp, { recursive: true });
}

/** @param {any} strip @param {string} id */
async function confirmDelete(strip, id) {
  await strip.click(`.note[data-id="${id}"] .note-delete`);
  await strip.click('.tevra-modal-ok');
  await strip.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
}

test('a delete the trash cannot take keeps the card and says the delete failed', async () => {
  const { kova, strip, file, has } = await openPages({ 'sticky/n_a.md': noteFile('n_a', 'keep me'), 'sticky/n_b.md': noteFile('n_b', 'b') },
    { board: false });
  try {
    await strip.waitForSelector('.note[data-id="n_a"]');
    const unblock = blockWrites(file, 'trash/n_a.md');
    await confirmDelete(strip, 'n_a');
    await strip.waitForSelector('#kovaToast.is-shown.err');
    assert.deepEqual((await cardIds(strip)).sort(), ['n_a', 'n_b'], 'the card stays while its file is in the strip');
    assert.equal(await strip.textContent('#kovaToast'), STICKY_DICT.en.deleteFailed);
    await strip.waitForTimeout(1500); // no background retry takes it away later
    assert.deepEqual((await cardIds(strip)).sort(), ['n_a', 'n_b']);
    assert.ok(has('sticky/n_a.md') && !has('trash/n_a.md'));

    unblock();
    await confirmDelete(strip, 'n_a');
    await waitFor(async () => !(await cardIds(strip)).includes('n_a'), { message: 'card gone once the file moved' });
    assert.ok(has('trash/n_a.md') && !has('sticky/n_a.md'));
  } finally {
    await kova.stop();
  }
});

test('undo of a delete moves the file back from the trash before the card shows; a failed undo keeps the trash copy', async () => {
  const { kova, strip, file, has, read } = await openPages({ 'sticky/n_u.md': noteFile('n_u', 'come back') }, { board: false });
  try {
    await strip.waitForSelector('.note[data-id="n_u"]');
    await confirmDelete(strip, 'n_u');
    await waitFor(() => has('trash/n_u.md') && !has('sticky/n_u.md'), { message: 'moved to the trash' });

    const unblock = blockWrites(file, 'sticky/n_u.md');
    await strip.click('#undoBtn');
    await strip.waitForSelector('#kovaToast.is-shown.err');
    await strip.waitForTimeout(800);
    assert.ok(has('trash/n_u.md'), 'the trash copy stays while the strip cannot take the note');
    assert.deepEqual(await cardIds(strip), [], 'no card for a note that is not in the strip');
    assert.equal(await strip.textContent('#kovaToast'), STICKY_DICT.en.undoFailed);

    unblock();
    await strip.click('#undoBtn');
    await waitFor(async () => (await cardIds(strip)).includes('n_u'), { message: 'card back' });
    assert.ok(has('sticky/n_u.md') && !has('trash/n_u.md'), 'the file is back in the strip when the card shows');
    assert.match(read('sticky/n_u.md'), /come back/);
  } finally {
    await kova.stop();
  }
});

test('the archive button moves the file first: an archive that cannot take it keeps the card', async () => {
  const { kova, strip, file, has } = await openPages({ 'sticky/n_ar.md': noteFile('n_ar', 'file me') }, { board: false });
  try {
    await strip.waitForSelector('.note[data-id="n_ar"]');
    const unblock = blockWrites(file, 'archive/n_ar.md');
    await strip.click('.note[data-id="n_ar"] .note-archive');
    await strip.waitForSelector('#kovaToast.is-shown.err');
    assert.deepEqual(await cardIds(strip), ['n_ar'], 'the card stays while its file is in the strip');
    assert.ok(has('sticky/n_ar.md') && !has('archive/n_ar.md'));
    assert.equal(await strip.textContent('#kovaToast'), STICKY_DICT.en.moveFailed);

    unblock();
    await strip.click('.note[data-id="n_ar"] .note-archive');
    await waitFor(async () => (await cardIds(strip)).length === 0, { message: 'card gone once the file moved' });
    assert.ok(has('archive/n_ar.md') && !has('sticky/n_ar.md'));
    await strip.click('#undoBtn');
    await waitFor(() => has('sticky/n_ar.md') && !has('archive/n_ar.md'), { message: 'undo brings it back' });
  } finally {
    await kova.stop();
  }
});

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
  // long notes on the days before today: drawn narrow, their cells grow tall
  const files = {};
  for (let k = 1; k <= 45; k += 2) {
    files[`workspace/n_d${k}.md`] = noteFile(`n_d${k}`, `${'a long line of words '.repeat(12)}${k}`, { due: day(-k) });
  }
  const { kova, board } = await openPages(files, { strip: false, boardSize: { width: 1200, height: 800 },
    storage: { 'ws-width': '900', 'ws-view-mode': 'calendar' } });
  try {
    await standStill(board, '#wsContent');
    await board.waitForTimeout(500);
    const today = await board.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    const todayInView = async (/** @type {string} */ when) => {
      const seen = await board.$eval('.mc-scroller', (s, ymd) => {
        const c = s.querySelector(`.mc-cell[data-date="${ymd}"]`);
        if (!c) return null;
        const sr = s.getBoundingClientRect();
        const cr = c.getBoundingClientRect();
        return { top: cr.top - sr.top, bottom: cr.bottom - sr.top, height: sr.height };
      }, today);
      assert.ok(seen, 'today has a cell');
      assert.ok(seen.top >= 0 && seen.bottom <= seen.height, `today's week is in view ${when} (${JSON.stringify(seen)})`);
    };
    await todayInView('at the start');
    // drawn twice in a row (notes arriving from both pages at start): the second run keeps
    // the place the first was to restore
    await board.evaluate(async () => {
      const { app } = await import('./workspace/app.js');
      // frames held back, so that the second run is drawn before the first is placed
      const realFrame = window.requestAnimationFrame.bind(window);
      /** @type {FrameRequestCallback[]} */
      const held = [];
      window.requestAnimationFrame = (cb) => { held.push(cb); return 0; };
      const drawn = async (/** @type {Element | null} */ before) => {
        for (let i = 0; i < 200 && document.querySelector('.mc-scroller') === before; i++) {
          await new Promise((resolve) => setTimeout(resolve, 10));
        }
      };
      try {
        for (let k = 0; k < 2; k++) {
          const before = document.querySelector('.mc-scroller');
          app.views.render();
          await drawn(before);
        }
      } finally {
        window.requestAnimationFrame = realFrame;
        for (const cb of held.splice(0)) realFrame(cb);
      }
    });
    await board.waitForTimeout(500);
    await todayInView('after two draws in a row');
  } finally {
    await kova.stop();
  }
});

test('a box taken out of the drawer while another view is shown lands on the board, in reach', async () => {
  for (const mode of ['calendar', 'archive']) {
    const { kova, board, read } = await openPages({
      'workspace/n_sh.md': noteFile('n_sh', 'Later', { isProject: true, dormant: true, x: 40, y: 40 }),
    }, { strip: false, boardSize: { width: 1400, height: 800 },
      storage: { 'ws-width': '700', 'ws-view-mode': mode, 'ws-drawer-state': 'small' } });
    try {
      const sel = '.ws-drawer .ws-project.in-drawer[data-id="n_sh"]';
      await standStill(board, '#wsContent');
      await standStill(board, sel);
      const b = await (await board.$(sel)).boundingBox();
      const from = { x: b.x + b.width / 2, y: b.y + b.height / 2 };
      await board.mouse.move(from.x, from.y);
      await board.mouse.down();
      await board.mouse.move(from.x, from.y + 60, { steps: 5 });
      await board.mouse.move(1300, 700, { steps: 5 }); // far right and low on a wide window
      await board.mouse.up();
      await waitFor(() => !/\ndormant: true\n/.test(read('workspace/n_sh.md')), { message: `woken on disk (${mode})` });
      const text = read('workspace/n_sh.md');
      const [x, y] = [num(text, 'x'), num(text, 'y')];

      await board.click('.ws-drawer-close'); // the open drawer covers the mode switcher
      await board.click('#wsModeToggle [data-mode="free"]');
      const card = await (await board.waitForSelector('#wsNotes .ws-project[data-id="n_sh"]')).boundingBox();
      const area = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().toJSON());
      assert.ok(x >= 0 && y >= 0 && x + 176 <= area.width && y + 176 <= area.height, `stored in board coordinates on the board (${mode}: ${x}, ${y})`);
      assert.ok(card.x >= area.left - 1 && card.x + card.width <= area.right + 12 && card.y + card.height <= area.bottom + 12,
        `drawn on the board (${mode})`);
    } finally {
      await kova.stop();
    }
  }
});
