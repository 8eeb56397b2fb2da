// The board's own drag and drop, its arrows and its multi-selection, end to end: the board page
// (and the strip page where a note changes hands) against the real store in a temporary HOME.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPages, waitFor, noteFile, sentCommands, field } from './harness.mjs';

const BOARD = { width: 1000, height: 800 };

/**
 * Opens the board (and the strip unless `strip` is false) on the files given, with every command
 * the pages send recorded, and waits for the board's cards to be drawn in place.
 * @param {Record<string, string>} notes
 * @param {{strip?: boolean, storage?: Record<string, string>}} [opts]
 */
async function open(notes, opts = {}) {
  const storage = { 'ws-width': '900', 'ws-drawer-state': 'closed', ...opts.storage };
  const pages = await openPages(notes, { ...opts, spy: true, storage, boardSize: BOARD });
  try {
    await pages.board.waitForSelector('#wsNotes > [data-id]');
    await settle(pages.board);
    return pages;
  } catch (err) {
    await pages.kova.stop();
    throw err;
  }
}

/** Waits until the panel has stopped sliding open. @param {any} page */
async function settle(page) {
  let last = '';
  for (let i = 0; i < 40; i++) {
    const now = await page.$eval('#wsNotes', (e) => JSON.stringify(e.getBoundingClientRect()));
    if (now === last) return;
    last = now;
    await page.waitForTimeout(100);
  }
}

/** The centre of a card on the board (or anything else). @param {any} page @param {string} sel */
async function centre(page, sel) {
  const b = await (await page.waitForSelector(sel)).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

/** @param {any} page @param {{x: number, y: number}} from @param {{x: number, y: number}[]} through */
async function drag(page, from, through, release = true) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (const p of through) await page.mouse.move(p.x, p.y, { steps: 5 });
  if (release) await page.mouse.up();
}

/** The last drag-active state the board sent. @param {any} page */
const lastDragActive = async (page) => {
  const calls = await sentCommands(page, 'set_workspace_drag_active');
  return calls.length ? calls[calls.length - 1].active : null;
};

const card = (/** @type {string} */ id) => `#wsNotes > [data-id="${id}"]`;

test('a board note goes into a box; a box onto the drawer and back out; the window never keeps the clicks', async () => {
  const { kova, board, read } = await open({
    'workspace/n_a.md': noteFile('n_a', 'Into the box', { x: 40, y: 120 }),
    'workspace/n_box.md': noteFile('n_box', 'Trip', { isProject: true, x: 400, y: 160, color: 'post-green' }),
    'workspace/n_sh.md': noteFile('n_sh', 'Later', { isProject: true, x: 620, y: 400 }),
  }, { strip: false });
  try {
    const a = await centre(board, card('n_a'));
    const box = await centre(board, card('n_box'));
    await drag(board, a, [{ x: a.x + 60, y: a.y + 10 }, box], false);
    await board.waitForSelector(`${card('n_box')}.drop-target`);
    assert.ok(await board.$('body > .drag-clone.board-drag'), 'a clone follows the pointer');
    await board.mouse.up();
    await board.waitForSelector(card('n_a'), { state: 'detached' });
    await waitFor(() => field(read('workspace/n_a.md'), 'project') === 'n_box', { message: 'n_a inside n_box on disk' });
    assert.equal(field(read('workspace/n_a.md'), 'x'), '40', 'its position is kept for inside the box');
    assert.match(await board.textContent(`${card('n_box')} .ws-project-list`), /Into the box/);
    assert.equal(await lastDragActive(board), false);

    // onto the pin: shelved
    const sh = await centre(board, card('n_sh'));
    const pin = await centre(board, '.ws-drawer-pin');
    await drag(board, sh, [{ x: sh.x - 40, y: sh.y }, pin]);
    await board.waitForSelector(card('n_sh'), { state: 'detached' });
    await waitFor(() => field(read('workspace/n_sh.md'), 'dormant') === 'true', { message: 'shelved on disk' });
    assert.equal(await board.textContent('.ws-pin-count'), '1');

    // out of the drawer onto the board: awake at the drop point
    await board.click('.ws-pin-main');
    // the drawer slides open: measure once it stands still
    let last = '';
    for (let i = 0; i < 40; i++) {
      const now = JSON.stringify(await (await board.waitForSelector('.ws-project.in-drawer[data-id="n_sh"]')).boundingBox());
      if (now === last) break;
      last = now;
      await board.waitForTimeout(100);
    }
    const inDrawer = await centre(board, '.ws-drawer .ws-project.in-drawer[data-id="n_sh"]');
    const grabY = inDrawer.y - (await (await board.$('.ws-project.in-drawer[data-id="n_sh"]')).boundingBox()).y;
    await drag(board, inDrawer, [{ x: inDrawer.x, y: inDrawer.y + 40 }, { x: 300, y: 620 }]);
    await board.waitForSelector(card('n_sh'));
    await waitFor(() => !/\ndormant: true\n/.test(read('workspace/n_sh.md')), { message: 'woken on disk' });
    const o = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().toJSON());
    const y = Number(field(read('workspace/n_sh.md'), 'y'));
    assert.ok(Math.abs(y + o.top - (620 - grabY)) <= 3, `dropped where released (y ${y})`);
    assert.equal(await lastDragActive(board), false);
    assert.equal(await board.$('.drag-clone'), null);
  } finally {
    await kova.stop();
  }
});

test('past the strip edge the file moves to sticky/ and the card leaves the board only then', async () => {
  const { kova, strip, board, has, read } = await open({
    'workspace/n_w.md': noteFile('n_w', 'Over to the strip', { x: 500, y: 200, color: 'post-red' }),
    'workspace/n_box.md': noteFile('n_box', 'Boxes stay', { isProject: true, x: 300, y: 420 }),
    'sticky/n_s.md': noteFile('n_s', 'already on the strip'),
  });
  try {
    await strip.waitForSelector('#noteArea .note[data-id="n_s"]');
    const w = await centre(board, card('n_w'));
    await drag(board, w, [{ x: 800, y: 300 }, { x: BOARD.width - 1, y: 320 }], false);
    // the strip draws the card while the cursor is over there
    await strip.waitForSelector('.note.drag-clone.board-copy.c-post-red');
    await board.mouse.up();
    await strip.waitForSelector('#noteArea .note[data-id="n_w"]');
    await waitFor(() => has('sticky/n_w.md') && !has('workspace/n_w.md'), { message: 'the file in sticky/' });
    await board.waitForSelector(card('n_w'), { state: 'detached' });
    assert.equal(await strip.$('.board-copy'), null);
    assert.match(read('sticky/n_w.md'), /\ncolor: post-red\n/);
    // the board's next save pass neither writes it back nor deletes it
    await board.evaluate(async () => {
      const { app } = await import('./workspace/app.js');
      await app.store.flush();
    });
    assert.equal(has('workspace/n_w.md'), false);
    assert.equal(has('sticky/n_w.md'), true);

    // a box released at the edge is placed on the board, kept 40 px inside
    const b = await centre(board, card('n_box'));
    await drag(board, b, [{ x: 700, y: 500 }, { x: BOARD.width - 1, y: 500 }]);
    await waitFor(() => Number(field(read('workspace/n_box.md'), 'x')) > 300, { message: 'the box placed' });
    const o = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().left);
    assert.ok(Number(field(read('workspace/n_box.md'), 'x')) + o <= BOARD.width - 40);
    assert.equal(has('sticky/n_box.md'), false);
    assert.equal(await lastDragActive(board), false);
  } finally {
    await kova.stop();
  }
});

test('with the strip page closed a note released past the edge is moved into the strip folder by the board', async () => {
  const { kova, board, has, read } = await open({
    'workspace/n_w.md': noteFile('n_w', 'Nobody takes me', { x: 500, y: 200 }),
  }, { strip: false });
  try {
    const w = await centre(board, card('n_w'));
    await drag(board, w, [{ x: 800, y: 300 }, { x: BOARD.width - 2, y: 320 }]);
    await waitFor(async () => (await sentCommands(board, 'set_workspace_drag_active')).length >= 2, { message: 'drag-active pair' });
    // nobody confirms: the card stays while the board waits for the strip
    assert.ok(await board.$(card('n_w')), 'still on the board while waiting');
    assert.equal(has('workspace/n_w.md'), true);
    await waitFor(() => has('sticky/n_w.md'), { message: 'the board moved the file to the strip folder' });
    assert.match(read('sticky/n_w.md'), /Nobody takes me/);
    assert.equal(has('workspace/n_w.md'), false);
    await waitFor(async () => (await board.$(card('n_w'))) === null, { message: 'the card left the board' });
    assert.equal(await board.$('.dragging-source, .drag-clone'), null);
    assert.equal(await lastDragActive(board), false);
    // no late save writes it back into the board's folder
    await board.waitForTimeout(1500);
    assert.equal(has('workspace/n_w.md'), false);
  } finally {
    await kova.stop();
  }
});

test('a drag ended by a release outside, a lost focus or a reload leaves no click flag on', async () => {
  const { kova, board, read } = await open({
    'workspace/n_a.md': noteFile('n_a', 'Alpha', { x: 100, y: 100 }),
  }, { strip: false });
  const before = read('workspace/n_a.md');
  try {
    const a = await centre(board, card('n_a'));
    // released where this window never saw it: the next move comes without the button
    await drag(board, a, [{ x: a.x + 100, y: a.y + 50 }], false);
    assert.equal(await lastDragActive(board), true);
    await board.evaluate(({ x, y }) => {
      window.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, buttons: 0, bubbles: true }));
    }, { x: a.x + 120, y: a.y + 60 });
    assert.equal(await lastDragActive(board), false);
    assert.equal(await board.$('.drag-clone'), null);
    await board.mouse.up();

    // the window loses focus in the middle of a drag
    await drag(board, a, [{ x: a.x + 100, y: a.y + 50 }], false);
    assert.equal(await lastDragActive(board), true);
    await board.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await lastDragActive(board), false);
    await board.mouse.up();
    assert.equal(await board.$('.drag-clone, .dragging-source'), null);

    // the width handle: released unseen, the window does not stay wide
    const h = await centre(board, '#wsHandle');
    await drag(board, h, [{ x: h.x - 30, y: h.y }], false);
    assert.deepEqual((await sentCommands(board, 'set_width_drag_active')).map((c) => c.active).slice(-1), [true]);
    await board.evaluate(({ x, y }) => {
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y, buttons: 0, bubbles: true }));
    }, { x: h.x - 40, y: h.y });
    assert.deepEqual((await sentCommands(board, 'set_width_drag_active')).map((c) => c.active).slice(-2), [true, false]);
    await board.mouse.up();

    // a reload in the middle of a drag: the new page turns both flags off at start
    await drag(board, a, [{ x: a.x + 100, y: a.y + 50 }], false);
    await board.reload({ waitUntil: 'load' });
    await board.waitForSelector(card('n_a'));
    await waitFor(async () => (await sentCommands(board, 'set_width_drag_active')).some((c) => c.active === false), { message: 'width flag reset' });
    const after = await sentCommands(board, 'set_workspace_drag_active');
    assert.equal(after[0].active, false);
    await board.mouse.up();
    await board.waitForTimeout(500);
    assert.equal(read('workspace/n_a.md'), before, 'cancelled drags change nothing');
  } finally {
    await kova.stop();
  }
});

test('arrows: between two notes, onto empty space (a child note appears), kept over a reload and a failed load', async () => {
  const { kova, board, has, read } = await open({
    'workspace/n_p.md': noteFile('n_p', 'Parent', { x: 40, y: 100, color: 'post-blue' }),
    'workspace/n_c.md': noteFile('n_c', 'Child', { x: 420, y: 300 }),
  }, { strip: false });
  const edges = () => board.evaluate(() => JSON.parse(localStorage.getItem('ws-edges') || 'null'));
  try {
    await board.hover(card('n_p'));
    const knob = await centre(board, `${card('n_p')} .ws-link-knob.knob-r`);
    const c = await centre(board, card('n_c'));
    await drag(board, knob, [{ x: knob.x + 80, y: knob.y + 40 }, c], false);
    await board.waitForSelector(`${card('n_c')}.edge-drop-target`);
    await board.mouse.up();
    await board.waitForSelector('[data-edge]');
    let stored = await edges();
    assert.equal(stored.version, 1);
    assert.deepEqual(stored.edges.map((e) => [e.from, e.to, e.fromSide]), [['n_p', 'n_c', undefined]]);
    // the same arrow again adds nothing
    await board.hover(card('n_p'));
    await drag(board, knob, [{ x: knob.x + 80, y: knob.y + 40 }, c]);
    assert.equal((await edges()).edges.length, 1);
    assert.equal(await lastDragActive(board), false);

    // onto empty space from the left knob: the popup, then a linked child note
    await board.hover(card('n_p'));
    const left = await centre(board, `${card('n_p')} .ws-link-knob.knob-l`);
    await drag(board, { x: left.x, y: left.y }, [{ x: left.x + 200, y: left.y + 300 }, { x: 300, y: 600 }]);
    await board.waitForSelector('.ws-pop.is-shown');
    await board.keyboard.type('Spawned');
    await board.click('.ws-pop-done');
    await waitFor(async () => (await edges()).edges.length === 2, { message: 'the second arrow' });
    stored = await edges();
    const spawned = stored.edges[1];
    assert.equal(spawned.from, 'n_p');
    assert.equal(spawned.fromSide, 'L');
    await waitFor(() => has(`workspace/${spawned.to}.md`), { message: 'the child note file' });
    assert.match(read(`workspace/${spawned.to}.md`), /\nSpawned\n/);
    assert.match(read(`workspace/${spawned.to}.md`), /\ncolor: post-blue\n/, 'the parent\'s colour');
    assert.equal((await board.$$('[data-edge]')).length, 2);

    // a reload draws both again
    await board.reload({ waitUntil: 'load' });
    await waitFor(async () => (await board.$$('[data-edge]')).length === 2, { message: 'arrows after reload' });

    // a failed load of the notes: no arrow is pruned or saved
    const text = await board.evaluate(() => localStorage.getItem('ws-edges'));
    const failing = await kova.context.newPage();
    await failing.routeWebSocket(/\/bridge/, (ws) => {
      const server = ws.connectToServer();
      ws.onMessage((msg) => {
        const m = JSON.parse(String(msg));
        if (m.kind === 'call' && m.command === 'notes_list') {
          ws.send(JSON.stringify({ kind: 'result', id: m.id, ok: false, error: 'Permission denied' }));
          return;
        }
        server.send(msg);
      });
    });
    await failing.goto(kova.urls.board, { waitUntil: 'load' });
    await failing.waitForSelector('#wsNotice');
    await failing.evaluate(async () => {
      const { app } = await import('./workspace/app.js');
      app.renderNotes();
    });
    await failing.waitForTimeout(300);
    assert.equal(await failing.evaluate(() => localStorage.getItem('ws-edges')), text);
    await failing.close();

    // selecting an arrow and deleting it with the key
    await board.evaluate(() => {
      const hit = /** @type {SVGPathElement} */ (document.querySelector('.ws-edge-hit'));
      const p = hit.getPointAtLength(hit.getTotalLength() / 2);
      const m = hit.getScreenCTM();
      /** @type {any} */ (window).__mid = { x: p.x + m.e, y: p.y + m.f };
    });
    const mid = await board.evaluate(() => /** @type {any} */ (window).__mid);
    await board.mouse.click(mid.x, mid.y);
    await board.waitForSelector('.ws-edge-pop');
    assert.match(await board.textContent('.ws-edge-pop'), /Delete/);
    await board.keyboard.press('Delete');
    await waitFor(async () => (await edges()).edges.length === 1, { message: 'one arrow deleted' });
    assert.equal(await board.$('.ws-edge-pop'), null);
  } finally {
    await kova.stop();
  }
});

test('a marquee selects three notes and a group drag moves all three; the other files stay byte-identical', async () => {
  const { kova, board, read } = await open({
    'workspace/n_1.md': noteFile('n_1', 'One', { x: 60, y: 80 }),
    'workspace/n_2.md': noteFile('n_2', 'Two', { x: 120, y: 180 }),
    'workspace/n_3.md': noteFile('n_3', 'Three', { x: 80, y: 280 }),
    'workspace/n_far.md': noteFile('n_far', 'Far', { x: 560, y: 500 }),
    'workspace/n_box.md': noteFile('n_box', 'Box', { isProject: true, x: 600, y: 120 }),
  }, { strip: false, storage: { 'ws-edges': JSON.stringify({ version: 1, edges: [{ id: 'e_1', from: 'n_1', to: 'n_far' }] }) } });
  const arrowStart = () => board.$eval('[data-edge="e_1"] .ws-edge-line', (e) => e.getAttribute('d').split(' ')[0]);
  try {
    await board.waitForSelector('[data-edge="e_1"]');
    assert.equal(await arrowStart(), 'M296,110', 'leaves n_1\'s right edge at its middle');
    const o = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().toJSON());
    const untouched = { far: read('workspace/n_far.md'), box: read('workspace/n_box.md') };
    // from empty board above-left of the notes to below the third
    await drag(board, { x: o.left + 20, y: o.top + 40 }, [{ x: o.left + 200, y: o.top + 200 }, { x: o.left + 380, y: o.top + 320 }], false);
    await board.waitForSelector('.ws-marquee');
    await board.mouse.up();
    await waitFor(async () => (await board.$$('#wsNotes > .multi-selected')).length === 3, { message: 'three selected' });
    assert.deepEqual(await board.$$eval('#wsNotes > .multi-selected', (els) => els.map((e) => e.dataset.id).sort()), ['n_1', 'n_2', 'n_3']);

    // Shift-click adds the far one, again removes it; two quick ones do both and open no editor
    await board.click(card('n_far'), { modifiers: ['Shift'] });
    assert.equal((await board.$$('#wsNotes > .multi-selected')).length, 4);
    await board.click(card('n_far'), { modifiers: ['Shift'] });
    assert.equal((await board.$$('#wsNotes > .multi-selected')).length, 3);
    await board.dblclick(card('n_far'), { modifiers: ['Shift'] });
    assert.equal((await board.$$('#wsNotes > .multi-selected')).length, 3);
    assert.equal(await board.$('.ws-pop'), null, 'no edit popup');

    const two = await centre(board, card('n_2'));
    await drag(board, two, [{ x: two.x + 50, y: two.y + 20 }, { x: two.x + 200, y: two.y + 100 }]);
    const moved = [['n_1', 260, 180], ['n_2', 320, 280], ['n_3', 280, 380]];
    // one file after another: wait for all of them
    const onDisk = () => moved.map(([id]) => {
      const t = read(`workspace/${id}.md`);
      return `${id}@${field(t, 'x')},${field(t, 'y')}`;
    }).join(' ');
    const want = moved.map(([id, x, y]) => `${id}@${x},${y}`).join(' ');
    await waitFor(() => onDisk() === want, { message: 'all three moved on disk' }).catch((err) => {
      throw new Error(`${err.message}: want ${want}, have ${onDisk()}`);
    });
    assert.equal(await arrowStart(), 'M496,210', 'the arrow follows the group');
    assert.equal(await board.$$eval('.ws-edge-live > *', (els) => els.length), 0, 'back in the still layer');
    assert.equal(read('workspace/n_far.md'), untouched.far);
    assert.equal(read('workspace/n_box.md'), untouched.box);
    assert.equal(await lastDragActive(board), false);

    // a click on the empty board clears the selection
    await board.mouse.click(o.left + 700, o.top + 40);
    assert.equal((await board.$$('#wsNotes > .multi-selected')).length, 0);
  } finally {
    await kova.stop();
  }
});

test('inside an open box, the bar takes the selected notes out of it', async () => {
  const { kova, board, read } = await open({
    'workspace/n_box.md': noteFile('n_box', 'Box', { isProject: true, x: 500, y: 100 }),
    'workspace/n_in1.md': noteFile('n_in1', 'In one', { project: 'n_box', x: 40, y: 80 }),
    'workspace/n_in2.md': noteFile('n_in2', 'In two', { project: 'n_box', x: 40, y: 200 }),
    'workspace/n_in3.md': noteFile('n_in3', 'Stays in', { project: 'n_box', x: 400, y: 300 }),
  }, { strip: false });
  try {
    await board.dblclick(`${card('n_box')} .ws-project-head`);
    await board.waitForSelector(card('n_in1'));
    await board.click(card('n_in1'), { modifiers: ['Control'] });
    await board.click(card('n_in2'), { modifiers: ['Control'] });
    await board.waitForSelector('.ws-project-bar .pb-eject');
    assert.equal(await board.textContent('.ws-project-bar .pb-eject'), 'Remove 2 from project');
    await board.click('.ws-project-bar .pb-eject');
    await waitFor(() => !/\nproject: /.test(read('workspace/n_in1.md')) && !/\nproject: /.test(read('workspace/n_in2.md')), { message: 'taken out on disk' });
    assert.equal(field(read('workspace/n_in3.md'), 'project'), 'n_box');
    assert.equal(await board.$('.ws-project-bar .pb-eject'), null);
  } finally {
    await kova.stop();
  }
});
