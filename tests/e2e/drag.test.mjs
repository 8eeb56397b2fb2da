// Drag and drop on the strip and notes changing scope, end to end: both pages against the real
// store in a temporary HOME. A file must never be missing from every folder, and a note leaves
// its page only once the other side holds its file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPages, waitFor, bridgeCall, recordEvents, recordedEvents, noteFile } from './harness.mjs';
import { STICKY_DICT } from '../../pages/sticky/i18n-dict.js';
import { DICT as WORKSPACE_DICT } from '../../pages/workspace/i18n-dict.js';

const STRIP = { width: 270, height: 800 };
const BOARD = { width: 1000, height: 800 };

/**
 * Opens the strip and, unless `board` is false, the board on the files given, and waits for both
 * to be drawn.
 * @param {Record<string, string>} notes
 * @param {{board?: boolean, storage?: Record<string, string>}} [opts]
 */
async function open(notes, opts = {}) {
  const pages = await openPages(notes, { ...opts, storage: { 'ws-width': '700', ...opts.storage }, boardSize: BOARD });
  try {
    await pages.board?.waitForFunction(() => document.querySelector('#wsNotes') !== null);
    await pages.strip?.waitForSelector('#noteArea .note');
    return pages;
  } catch (err) {
    await pages.kova.stop();
    throw err;
  }
}

/** @param {any} page @param {string} id */
const cardRect = (page, id) => page.$eval(`#noteArea .note[data-id="${id}"]`, (el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});
/** @param {any} page */
const cardIds = (page) => page.$$eval('#noteArea .note', (els) => els.map((e) => e.dataset.id));

/**
 * Presses on a point, moves through the points given and, unless `release` is false, lets go.
 * @param {any} page @param {{x: number, y: number}} from @param {{x: number, y: number}[]} through
 */
async function drag(page, from, through, release = true) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (const p of through) await page.mouse.move(p.x, p.y, { steps: 4 });
  if (release) await page.mouse.up();
}

/**
 * Waits until the page's store has answered a call made now: what the page sent before it has
 * been handled in order.
 * @param {any} page
 */
const roundTrip = (page) => bridgeCall(page, 'invokeRaw', 'notes_list', { scope: 'trash' });

test('a card dropped beyond the board-side edge moves its file to the board, and leaves the strip only then', async () => {
  const { kova, strip, board, has, file } = await open({
    'sticky/n_a.md': noteFile('n_a', 'Hand me over', { color: 'post-green' }),
    'sticky/n_b.md': noteFile('n_b', 'Stay here'),
  });
  try {
    await board.waitForFunction(() => true);
    // when the card goes, the strip asks the store what the board's folder holds
    await strip.evaluate(() => {
      const w = /** @type {any} */ (window);
      new MutationObserver(async () => {
        if (w.__atRemoval || document.querySelector('#noteArea .note[data-id="n_a"]')) return;
        w.__atRemoval = 'pending';
        const bridge = await import('./lib/bridge.js');
        const list = await bridge.invokeRaw('notes_list', { scope: 'workspace' });
        w.__atRemoval = list.map((n) => n.id);
      }).observe(document.getElementById('noteArea'), { childList: true });
    });
    const r = await cardRect(strip, 'n_a');
    await drag(strip, { x: r.left + 30, y: r.top + 20 }, [{ x: 60, y: 300 }, { x: -200, y: 320 }], false);
    // the board draws the card under the cursor meanwhile
    await board.waitForSelector('.ws-note.drag-clone.c-post-green');
    assert.match(await board.textContent('.ws-note.drag-clone'), /Hand me over/);
    await strip.mouse.up();
    await waitFor(() => has('workspace/n_a.md'), { message: 'the file on the board' });
    await board.waitForSelector('#wsNotes .ws-note[data-id="n_a"]');
    await waitFor(async () => !(await cardIds(strip)).includes('n_a'), { message: 'the card gone from the strip' });
    await waitFor(() => strip.evaluate(() => Array.isArray(window.__atRemoval)), { message: 'the check at removal' });
    assert.ok((await strip.evaluate(() => window.__atRemoval)).includes('n_a'), 'the file was on the board before the card left');
    assert.equal(has('sticky/n_a.md'), false);
    assert.equal(await board.$('.ws-note.drag-clone'), null, 'the floating copy is gone');
    const text = fs.readFileSync(file('workspace/n_a.md'), 'utf8');
    assert.match(text, /\ncolor: post-green\n/);
    assert.match(text, /\nHand me over\n/);
    // the strip's next save pass neither writes it back nor deletes anything
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    assert.equal(has('sticky/n_a.md'), false);
    assert.equal(has('sticky/n_b.md'), true);
  } finally {
    await kova.stop();
  }
});

test('a card dropped on the archive view of the board goes to the archive by a move of the strip', async () => {
  const { kova, strip, board, has } = await open({
    'sticky/n_old.md': noteFile('n_old', 'done with this'),
    'sticky/n_stay.md': noteFile('n_stay', 'stays'),
  }, { storage: { 'ws-view-mode': 'archive' } });
  try {
    await board.waitForSelector('#wsModeToggle [data-mode="archive"].active');
    await recordEvents(strip, 'archive-updated');
    const r = await cardRect(strip, 'n_old');
    await drag(strip, { x: r.left + 30, y: r.top + 40 }, [{ x: -250, y: 300 }]);
    await waitFor(() => has('archive/n_old.md') && !has('sticky/n_old.md'), { message: 'the archived file' });
    await waitFor(async () => !(await cardIds(strip)).includes('n_old'), { message: 'the card gone' });
    await waitFor(async () => (await recordedEvents(strip, 'archive-updated')).some((p) => p.id === 'n_old' && p.addedNote), { message: 'archive-updated' });
    assert.equal(has('workspace/n_old.md'), false);
    assert.equal(has('sticky/n_stay.md'), true);
  } finally {
    await kova.stop();
  }
});

test('left dock: the mirror image: the free area and the board are on the right, the eject zone on the left', async () => {
  const { kova, strip, board, has, file } = await open({
    'sticky/n_l1.md': noteFile('n_l1', 'to the board'),
    'sticky/n_l2.md': noteFile('n_l2', 'to the archive'),
    'sticky/n_l3.md': noteFile('n_l3', 'placed freely'),
  }, { storage: { 'kova-dock-edge': 'left' } });
  try {
    await strip.waitForSelector('#shell.on-left');
    // a few pixels from its place: a free position, not an eject
    const r3 = await cardRect(strip, 'n_l3');
    await drag(strip, { x: r3.left + 30, y: r3.top + 40 }, [{ x: r3.left + 24, y: r3.top + 140 }]);
    await strip.waitForSelector('.note.free-positioned[data-id="n_l3"]');

    const r2 = await cardRect(strip, 'n_l2');
    await drag(strip, { x: r2.right - 10, y: r2.top + 40 }, [{ x: r2.right - 140, y: r2.top + 50 }], false);
    await strip.waitForSelector('.eject-zone.over');
    await strip.mouse.up();
    await waitFor(() => has('archive/n_l2.md') && !has('sticky/n_l2.md'), { message: 'archived' });

    const r1 = await cardRect(strip, 'n_l1');
    const grab = { x: 30, y: 40 };
    await drag(strip, { x: r1.left + grab.x, y: r1.top + grab.y }, [{ x: STRIP.width + 300, y: 350 }]);
    await waitFor(() => has('workspace/n_l1.md') && !has('sticky/n_l1.md'), { message: 'on the board' });
    const origin = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().toJSON());
    const text = fs.readFileSync(file('workspace/n_l1.md'), 'utf8');
    // 300 px beyond the strip's right edge is x = 2 + 300 in the board window
    assert.match(text, new RegExp(`\\nx: ${Math.round(302 - grab.x - origin.left)}\\n`));
    assert.match(text, new RegExp(`\\ny: ${Math.round(350 - grab.y - origin.top)}\\n`));
  } finally {
    await kova.stop();
  }
});

test('leaving the strip and coming back clears the board preview once; the drop re-orders', async () => {
  const { kova, strip, board } = await open({
    'sticky/n_1.md': noteFile('n_1', 'one', { created: '2026-01-01T00:00:01Z' }),
    'sticky/n_2.md': noteFile('n_2', 'two', { created: '2026-01-01T00:00:02Z' }),
    'sticky/n_3.md': noteFile('n_3', 'three', { created: '2026-01-01T00:00:03Z' }),
    'sticky/n_free.md': noteFile('n_free', 'free', { x: 20, y: 500 }),
  });
  try {
    await recordEvents(board, 'drag-preview-clear-workspace');
    await recordEvents(board, 'drag-preview-to-workspace');
    const before = (await cardIds(strip)).filter((id) => id !== 'n_free');
    const r1 = await cardRect(strip, before[0]);
    const r3 = await cardRect(strip, before[2]);
    // grabbed at its right end (below its buttons), the card's left edge stays left of the free
    // area: over the list
    const grabX = r1.right - 8;
    await drag(strip, { x: grabX, y: r1.top + 40 }, [{ x: -150, y: 300 }, { x: -160, y: 310 }, { x: 150, y: r3.bottom + 2 }], false);
    await waitFor(async () => (await recordedEvents(board, 'drag-preview-clear-workspace')).length >= 1, { message: 'the clear' });
    await strip.waitForSelector('.drop-indicator');
    await strip.mouse.up();
    await roundTrip(strip);
    await roundTrip(board);
    assert.equal((await recordedEvents(board, 'drag-preview-clear-workspace')).length, 1, 'one clear for one return');
    assert.ok((await recordedEvents(board, 'drag-preview-to-workspace')).length >= 1);
    const after = (await cardIds(strip)).filter((id) => id !== 'n_free');
    assert.deepEqual(after, [before[1], before[2], before[0]]);

    // a free-positioned card dropped between the others loses its free position
    const rf = await cardRect(strip, 'n_free');
    const r2 = await cardRect(strip, after[0]);
    await drag(strip, { x: rf.right - 8, y: rf.top + 40 }, [{ x: 150, y: r2.top + 5 }]);
    await waitFor(async () => (await cardIds(strip))[0] === 'n_free', { message: 'n_free first' });
    assert.equal(await strip.$eval('.note[data-id="n_free"]', (e) => e.classList.contains('free-positioned')), false);
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    const { file } = { file: path.join(kova.notesDir, 'sticky/n_free.md') };
    assert.doesNotMatch(fs.readFileSync(file, 'utf8'), /\nx: /);

    // the order comes back after a restart, though the files keep none and the dates say another
    const kept = await cardIds(strip);
    assert.deepEqual(kept, ['n_free', before[1], before[2], before[0]]);
    await strip.reload({ waitUntil: 'load' });
    await strip.waitForSelector('.note[data-id="n_free"]');
    assert.deepEqual(await cardIds(strip), kept);
  } finally {
    await kova.stop();
  }
});

test('a free drop keeps the card exactly where the list draws it (one clamp for drop and drawing)', async () => {
  const { kova, strip, file } = await open({ 'sticky/n_p.md': noteFile('n_p', 'place me') }, { board: false });
  try {
    const cases = [
      // [cursor x, grab x]: the copy's left edge is cursor − grab
      [70, 20], // left 50: in the free area, but further right than a card may stay on the strip
      [10, 20], // left −10: over the board side, in the free area
    ];
    for (const [x, gx] of cases) {
      const r = await cardRect(strip, 'n_p');
      await drag(strip, { x: r.left + gx, y: r.top + 15 }, [{ x, y: 420 }]);
      await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
      const text = fs.readFileSync(file('sticky/n_p.md'), 'utf8');
      const x0 = Number(/\nx: (-?\d+)/.exec(text)?.[1]);
      const y0 = Number(/\ny: (-?\d+)/.exec(text)?.[1]);
      const drawn = await strip.$eval('.note[data-id="n_p"]', (e) => ({ x: parseFloat(e.style.left), y: parseFloat(e.style.top) }));
      assert.deepEqual(drawn, { x: x0, y: y0 }, `cursor ${x}`);
      assert.ok(x0 <= STRIP.width - 236 && x0 >= -196, `cursor ${x}: x ${x0}`);
    }
  } finally {
    await kova.stop();
  }
});

test('ejecting: a card with text moves its file to the archive, an empty one is deleted and undo brings it back', async () => {
  const { kova, strip, has } = await open({
    'sticky/n_t.md': noteFile('n_t', 'archive me'),
    'sticky/n_e.md': noteFile('n_e', ''),
    'sticky/n_k.md': noteFile('n_k', 'keep'),
  }, { board: false });
  try {
    for (const id of ['n_t', 'n_e']) {
      const r = await cardRect(strip, id);
      // grabbed near its left edge and moved right: the card's left edge passes the one-third line
      await drag(strip, { x: r.left + 10, y: r.top + 15 }, [{ x: r.left + 60, y: r.top + 20 }, { x: r.left + 130, y: r.top + 25 }], false);
      await strip.waitForSelector('.eject-zone.over');
      assert.ok(await strip.$('.note.drag-clone.over-eject'));
      await strip.mouse.up();
      await waitFor(async () => !(await cardIds(strip)).includes(id), { message: `${id} gone` });
    }
    await waitFor(() => has('archive/n_t.md') && !has('sticky/n_t.md'), { message: 'the archived file' });
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    assert.equal(has('sticky/n_e.md'), false);
    assert.equal(has('archive/n_e.md'), false, 'an empty note is not archived');
    assert.equal(has('sticky/n_k.md'), true);
    await strip.click('#undoBtn');
    await strip.waitForSelector('.note[data-id="n_e"]');
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    assert.equal(has('sticky/n_e.md'), true, 'undo brings the empty note back');
  } finally {
    await kova.stop();
  }
});

test('with the receiving page closed nothing is confirmed and nothing is lost', async () => {
  const { kova, strip, has } = await open({
    'sticky/n_s.md': noteFile('n_s', 'nobody takes me'),
    'archive/n_r.md': noteFile('n_r', 'restore me to the board'),
  }, { board: false });
  try {
    await recordEvents(strip, 'transfer-to-workspace');
    await recordEvents(strip, 'add-to-workspace');
    const r = await cardRect(strip, 'n_s');
    await drag(strip, { x: r.left + 30, y: r.top + 15 }, [{ x: -120, y: 300 }]);
    await waitFor(async () => (await recordedEvents(strip, 'transfer-to-workspace')).length === 1, { message: 'the hand-over sent' });
    await bridgeCall(strip, 'emit', 'restore-archive-to-workspace', { id: 'n_r', targetX: 40, targetY: 40 });
    await waitFor(async () => (await recordedEvents(strip, 'add-to-workspace')).length === 1, { message: 'the restore asked' });
    await roundTrip(strip);
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    assert.ok((await cardIds(strip)).includes('n_s'));
    assert.equal(has('sticky/n_s.md'), true);
    assert.equal(has('archive/n_r.md'), true);
    assert.ok(await strip.evaluate(() => window.__kovaSticky.state.archive.some((n) => n.id === 'n_r')));
    assert.deepEqual(fs.readdirSync(path.join(kova.notesDir, 'workspace')).filter((f) => f.endsWith('.md')), []);
  } finally {
    await kova.stop();
  }
});

test('a move that fails keeps the note where it was and says so', async () => {
  const { kova, strip, board, has, file } = await open({
    'sticky/n_x.md': noteFile('n_x', 'blocked on the board'),
    'sticky/n_y.md': noteFile('n_y', 'blocked in the archive'),
    'archive/n_a1.md': noteFile('n_a1', 'cannot come back to the strip'),
    'archive/n_a2.md': noteFile('n_a2', 'cannot go up to the board'),
  });
  try {
    // a folder where the target file must go makes the store's write fail (root ignores modes)
    for (const rel of ['workspace/n_x.md', 'archive/n_y.md', 'sticky/n_a1.md', 'workspace/n_a2.md']) {
      fs.mkdirSync(path.join(file(rel), 'blocker'), { recursive: true });
    }
    const before = fs.readFileSync(file('sticky/n_x.md'), 'utf8');

    const rx = await cardRect(strip, 'n_x');
    await drag(strip, { x: rx.left + 30, y: rx.top + 15 }, [{ x: -120, y: 300 }]);
    await board.waitForSelector('#kovaToast.err');
    assert.equal(await board.textContent('#kovaToast'), WORKSPACE_DICT.en.moveFailed);
    assert.equal(await board.$('#wsNotes .ws-note[data-id="n_x"]'), null);

    const ry = await cardRect(strip, 'n_y');
    await drag(strip, { x: ry.left + 10, y: ry.top + 15 }, [{ x: ry.left + 130, y: ry.top + 20 }]);
    await strip.waitForSelector('#kovaToast.err');
    assert.equal(await strip.textContent('#kovaToast'), STICKY_DICT.en.moveFailed);

    // from the archive: back to the strip, and up to the board
    await strip.evaluate(() => document.getElementById('kovaToast')?.classList.remove('err'));
    await board.evaluate(() => document.getElementById('kovaToast')?.classList.remove('err'));
    await bridgeCall(board, 'emit', 'restore-from-archive', { id: 'n_a1' });
    await strip.waitForSelector('#kovaToast.err');
    await bridgeCall(board, 'emit', 'restore-archive-to-workspace', { id: 'n_a2', targetX: 30, targetY: 30 });
    await board.waitForSelector('#kovaToast.err');
    assert.equal(await board.textContent('#kovaToast'), WORKSPACE_DICT.en.moveFailed);
    const archived = await strip.evaluate(() => window.__kovaSticky.state.archive.map((n) => n.id).sort());
    assert.deepEqual(archived, ['n_a1', 'n_a2']);
    assert.equal(has('archive/n_a1.md') && has('archive/n_a2.md'), true);

    await roundTrip(strip);
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    assert.deepEqual((await cardIds(strip)).sort(), ['n_x', 'n_y']);
    assert.equal(fs.readFileSync(file('sticky/n_x.md'), 'utf8'), before);
    assert.equal(has('sticky/n_y.md'), true);
    assert.equal(has('workspace/n_x.md'), false);
    assert.equal(has('archive/n_y.md'), false);
  } finally {
    await kova.stop();
  }
});

test('notes come to the strip from the board and the archive, and go from the archive to the board', async () => {
  const { kova, strip, board, has, file } = await open({
    'sticky/n_here.md': noteFile('n_here', 'already here'),
    'workspace/n_box.md': noteFile('n_box', 'a box', { isProject: true, x: 100, y: 100 }),
    'workspace/n_in.md': noteFile('n_in', 'in the box', { project: 'n_box', x: 10, y: 10 }),
    'workspace/n_w.md': noteFile('n_w', 'from the board', { color: 'post-red', x: 300, y: 60 }),
    'archive/n_back.md': noteFile('n_back', 'back to the strip', { done: true }),
    'archive/n_up.md': noteFile('n_up', 'up to the board'),
  });
  try {
    await board.waitForSelector('#wsNotes .ws-note[data-id="n_w"]');
    // the board's hand-over, as its drag sends it: the subtree repeats the note and holds one the strip has
    const payload = {
      note: { id: 'n_w', text: 'from the board', color: 'post-red', freePos: { x: 300, y: 60 } },
      subtree: [{ id: 'n_w', text: 'from the board' }, { id: 'n_here', text: 'already here' }],
      clientX: BOARD.width + 100, clientY: 400, wsInnerWidth: BOARD.width, dockLeft: false, grabOffsetX: 20, grabOffsetY: 10,
    };
    await bridgeCall(board, 'emit', 'drag-preview-to-sticky', { ...payload, note: { color: 'post-red', text: 'from the board', tilt: 0, height: null, isSquare: false } });
    await strip.waitForSelector('.note.drag-clone.board-copy.c-post-red');
    await bridgeCall(board, 'emit', 'transfer-to-sticky', payload);
    await strip.waitForSelector('#noteArea .note[data-id="n_w"]');
    assert.equal(await strip.$('.board-copy'), null);
    assert.equal(has('workspace/n_w.md'), false);
    assert.match(fs.readFileSync(file('sticky/n_w.md'), 'utf8'), /\ncolor: post-red\n/);
    const drawn = await strip.$eval('.note[data-id="n_w"]', (e) => ({ x: parseFloat(e.style.left), y: parseFloat(e.style.top) }));
    const listTop = await strip.$eval('#noteArea', (e) => e.getBoundingClientRect().top);
    assert.deepEqual(drawn, { x: 34, y: Math.round(400 - 10 - listTop) }, 'cursor 102 less grab 20 is 82, kept to 270 − 236');
    // the board let go of its copy on the strip's confirmation
    await board.waitForFunction(() => !document.querySelector('#wsNotes .ws-note[data-id="n_w"]'));
    assert.equal(fs.readFileSync(file('sticky/n_here.md'), 'utf8').includes('already here'), true);

    await bridgeCall(board, 'emit', 'restore-from-archive', { id: 'n_back' });
    await strip.waitForSelector('#noteArea .note[data-id="n_back"]');
    await waitFor(() => has('sticky/n_back.md') && !has('archive/n_back.md'), { message: 'n_back moved' });
    assert.match(fs.readFileSync(file('sticky/n_back.md'), 'utf8'), /\ndone: false\n/);

    await bridgeCall(board, 'emit', 'restore-archive-to-workspace', { id: 'n_up', targetX: 5000, targetY: 80 });
    await board.waitForSelector('#wsNotes .ws-note[data-id="n_up"]');
    await waitFor(() => has('workspace/n_up.md') && !has('archive/n_up.md'), { message: 'n_up moved' });
    await waitFor(() => strip.evaluate(() => !window.__kovaSticky.state.archive.some((n) => n.id === 'n_up')), { message: 'the strip let go' });
    const up = fs.readFileSync(file('workspace/n_up.md'), 'utf8');
    assert.match(up, /\ny: 80\n/);
    const boardWidth = await board.$eval('#wsNotes', (e) => e.clientWidth);
    assert.match(up, new RegExp(`\\nx: ${Math.max(0, boardWidth - 236)}\\n`), 'kept inside the board');

    // everything is still somewhere, once
    await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
    const where = (id) => ['sticky', 'workspace', 'archive', 'trash'].filter((s) => has(`${s}/${id}.md`));
    for (const [id, scope] of [['n_here', 'sticky'], ['n_box', 'workspace'], ['n_in', 'workspace'], ['n_w', 'sticky'], ['n_back', 'sticky'], ['n_up', 'workspace']]) {
      assert.deepEqual(where(id), [scope], id);
    }
  } finally {
    await kova.stop();
  }
});
