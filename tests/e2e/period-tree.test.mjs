// The tree (drawer's map tab and its own mode) and the period view end to end, with both pages
// against the real store in a temporary HOME. Date changes are checked in the files themselves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPages, waitFor, noteFile, field, day } from './harness.mjs';

const SHOTS = process.env.KOVA_SHOTS_DIR || '';

/**
 * Opens the board (and the strip unless `strip` is false) on the files given.
 * @param {Record<string, string>} notes
 * @param {{strip?: boolean, storage?: Record<string, string>}} [opts]
 */
const open = (notes, opts = {}) => openPages(notes, { ...opts, storage: { 'ws-width': '1100', ...opts.storage } });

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

    // double-clicking a box enters it and leaves it open in the tree; the bar leads back out
    await board.dblclick(`${tree} .ws-tree-item[data-id="n_outer"] > .ws-tree-row .ws-tree-name`);
    await board.waitForSelector('#wsNotes [data-id="n_inner"]');
    assert.equal(await board.getAttribute(`${tree} .ws-tree-item[data-id="n_outer"] .ws-tree-twirl`, 'aria-expanded'), 'true');
    await board.locator('.ws-project-bar').dispatchEvent('click'); // the bar keeps moving, so no pointer wait
    await board.waitForSelector(`${tree} .ws-tree-item[data-id="n_leaf"]`);

    // double-clicking the leaf enters the box it sits in
    await board.dblclick(`${tree} .ws-tree-item[data-id="n_leaf"] > .ws-tree-row`);
    await board.waitForSelector('#wsNotes [data-id="n_leaf"]');
    assert.equal(await board.$('#wsNotes [data-id="n_free"]'), null);
    assert.equal(await board.$('.ws-pop.is-shown'), null, 'no create popup from the double-click');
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

test('tree mode with hundreds of loose notes: scrolling reaches every one in order; a box toggled far down keeps the place', async () => {
  const files = {
    'workspace/n_box.md': noteFile('n_box', 'Box', { isProject: true, x: 40, y: 40 }),
    'workspace/n_in.md': noteFile('n_in', 'Inside', { project: 'n_box', x: 30, y: 30 }),
  };
  const loose = Array.from({ length: 400 }, (_, i) => `n_${String(i).padStart(3, '0')}`);
  for (const [i, id] of loose.entries()) files[`workspace/${id}.md`] = noteFile(id, `Loose ${id.slice(2)}`, { x: 300 + (i % 20) * 30, y: 40 + Math.floor(i / 20) * 30 });
  const { kova, board } = await open(files, { strip: false });
  try {
    await board.waitForSelector('#wsNotes [data-id="n_box"]');
    await board.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#wsModeToggle [data-mode="sitemap"]')).click());
    await board.waitForSelector('#wsSitemap .ws-tree-item[data-id="n_in"]');
    const roots = () => board.$$eval('#wsSitemap .ws-tree-root > .ws-tree-item', (els) => els.map((e) => /** @type {HTMLElement} */ (e).dataset.id));
    let ids = await roots();
    for (let k = 0; k < 20 && ids.length < loose.length + 1; k++) {
      await board.$eval('#wsSitemap', (el) => { el.scrollTop = el.scrollHeight; });
      await board.waitForTimeout(150);
      ids = await roots();
    }
    assert.deepEqual(ids, ['n_box', ...loose]);
    await board.$eval('#wsSitemap', (el) => { el.scrollTop = el.scrollHeight / 2; });
    const before = await board.$eval('#wsSitemap', (el) => el.scrollTop);
    await board.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#wsSitemap .ws-tree-item[data-id="n_box"] .ws-tree-twirl')).click());
    await board.waitForSelector('#wsSitemap .ws-tree-item[data-id="n_in"]', { state: 'detached' });
    assert.deepEqual(await roots(), ['n_box', ...loose]);
    const after = await board.$eval('#wsSitemap', (el) => el.scrollTop);
    assert.ok(Math.abs(after - before) < 60, `scrolled from ${before} to ${after}`);
  } finally {
    await kova.stop();
  }
});

/**
 * Presses on a point of an element and moves the pointer sideways by `dx` in steps.
 * @param {import('playwright-core').Page} page @param {string} sel @param {number} dx @param {'middle'|'edge'} at
 */
async function dragSideways(page, sel, dx, at = 'middle') {
  const b = await page.locator(sel).boundingBox();
  const x = at === 'edge' ? b.x + b.width - 2 : b.x + Math.min(20, b.width / 2);
  const y = b.y + b.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y, { steps: 4 });
  await page.mouse.move(x + dx, y, { steps: 4 });
  await page.mouse.up();
}

const bar = (/** @type {string} */ id) => `#wsSchedule .gantt-row:not(.is-undated) .gantt-bar[data-id="${id}"]:not(.gantt-ghost)`;

test('period view: rows, box band and a board bar dragged by three days moves due, dueStart and dueEnd', async () => {
  const { kova, board, read } = await open({
    'workspace/n_box.md': noteFile('n_box', 'Launch', { isProject: true, x: 40, y: 40 }),
    'workspace/n_a.md': noteFile('n_a', 'Write copy', { project: 'n_box', due: day(0), dueStart: day(0), dueEnd: day(2), x: 20, y: 20 }),
    'workspace/n_b.md': noteFile('n_b', 'Print', { project: 'n_box', due: day(4), dueStart: day(4), color: 'post-blue', x: 20, y: 90 }),
    'workspace/n_u.md': noteFile('n_u', 'Someday', { x: 300, y: 300 }),
  }, { strip: false, storage: { 'ws-view-mode': 'gantt', 'ws-gantt-step': 'day' } });
  try {
    await board.waitForSelector(bar('n_a'));
    const rows = await board.$$eval('#wsSchedule .gantt-row', (els) => els.map((e) => `${e.className.replace('gantt-row is-', '')}:${e.dataset.id ?? ''}`));
    assert.deepEqual(rows, ['project:n_box', 'task:n_a', 'task:n_b', 'undated-head:', 'undated:n_u']);
    // the band runs from the first to the last day of the box's notes: 5 day columns of 40 px
    const band = await board.locator('#wsSchedule .gantt-band').boundingBox();
    assert.equal(Math.round(band.width), 200);
    assert.equal(await board.textContent('#wsSchedule .gantt-badge'), '[2]');
    assert.equal(Math.round((await board.locator(bar('n_a')).boundingBox()).width), 120);
    await shot(board, 'period-day-en');

    // the view was scrolled away from where it opened: the redraw after the drop keeps that place
    const scrolledTo = await board.$eval('#wsSchedule .gantt-scroll', (s) => {
      s.scrollLeft -= 40;
      s.dataset.before = '1';
      return s.scrollLeft;
    });
    await dragSideways(board, bar('n_a'), 3 * 40 + 6);
    await waitFor(() => field(read('workspace/n_a.md'), 'dueEnd') === day(5), { message: 'dueEnd moved' });
    const text = read('workspace/n_a.md');
    assert.equal(field(text, 'due'), day(3));
    assert.equal(field(text, 'dueStart'), day(3));
    await board.waitForSelector('#wsSchedule .gantt-scroll:not([data-before])');
    await board.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await board.$eval('#wsSchedule .gantt-scroll', (s) => s.scrollLeft), scrolledTo);

    // resting on a one-day bar opens its panel; one day earlier sets the end to its start
    await board.hover(bar('n_b'));
    await board.waitForSelector('.gantt-popup[data-id="n_b"]');
    assert.equal(await board.textContent('.gantt-popup-range'), day(4));
    await shot(board, 'period-panel-en');
    await board.click('.gantt-popup-btn[data-dir="-1"]');
    await waitFor(() => field(read('workspace/n_b.md'), 'dueEnd') === day(4), { message: 'dueEnd set to the start' });
    assert.equal(await board.$('.gantt-popup'), null);
    await board.hover(bar('n_b'));
    await board.waitForSelector('.gantt-popup[data-id="n_b"]');
    await board.click('.gantt-popup-btn[data-dir="1"]');
    await waitFor(() => field(read('workspace/n_b.md'), 'dueEnd') === day(5), { message: 'one day later' });

    // a step button re-renders in that scale and is remembered
    await board.click('#wsSchedule .gantt-step[data-step="week"]');
    await waitFor(async () => (await board.getAttribute('#wsSchedule', 'data-step')) === 'week', { message: 'week scale' });
    assert.equal(Math.round((await board.locator(bar('n_a')).boundingBox()).width), 48);
    assert.equal(await board.evaluate(() => localStorage.getItem('ws-gantt-step')), 'week');
    await shot(board, 'period-week-en');

    // back to days: centred on the present as it is drawn, not a frame later (a redraw in
    // between kept it at the start of the axis)
    await board.evaluate(() => {
      const w = /** @type {any} */ (window);
      new MutationObserver((records, obs) => {
        const added = records.flatMap((r) => [...r.addedNodes]).find((n) => n instanceof HTMLElement && n.matches('.gantt-scroll'));
        if (!added) return;
        w.__drawnAt = /** @type {HTMLElement} */ (added).scrollLeft;
        obs.disconnect();
      }).observe(/** @type {HTMLElement} */ (document.getElementById('wsSchedule')), { childList: true });
    });
    await board.click('#wsSchedule .gantt-step[data-step="day"]');
    await waitFor(async () => (await board.getAttribute('#wsSchedule', 'data-step')) === 'day', { message: 'day scale' });
    await board.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const centred = await board.$eval('#wsSchedule .gantt-scroll', (s) => s.scrollLeft);
    assert.ok(centred > 0, 'the day scale opens scrolled to the present');
    assert.equal(await board.evaluate(() => /** @type {any} */ (window).__drawnAt), centred);
  } finally {
    await kova.stop();
  }
});

test('period view in German: the step buttons and the weekday inside a bar', async () => {
  const { kova, board } = await open({
    'workspace/n_a.md': noteFile('n_a', 'Texte', { due: day(0), dueStart: day(0), dueEnd: day(2), x: 20, y: 20 }),
  }, { strip: false, storage: { 'ws-view-mode': 'gantt', 'ws-gantt-step': 'day', 'kova-lang': 'de' } });
  try {
    await board.waitForSelector(bar('n_a'));
    assert.deepEqual(await board.$$eval('#wsSchedule .gantt-step', (b) => b.map((e) => e.textContent)), ['Stunde', 'Tag', 'Woche', 'Monat']);
    const [, m, d] = day(0).split('-').map(Number);
    const wd = ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'][new Date(`${day(0)}T12:00:00`).getDay()];
    assert.equal(await board.textContent(`${bar('n_a')} .gantt-bar-date`), `${m}/${d} (${wd})`);
  } finally {
    await kova.stop();
  }
});

test('period view: resizing a strip note writes its file, and a later edit on the strip keeps the new end', async () => {
  const { kova, strip, board, read } = await open({
    'sticky/n_s.md': noteFile('n_s', 'strip period', { due: day(1), dueStart: day(1) }),
  }, { storage: { 'ws-view-mode': 'gantt', 'ws-gantt-step': 'day', 'kova-lang': 'ja' } });
  try {
    await board.waitForSelector(bar('n_s'));
    await strip.waitForSelector('.note[data-id="n_s"]');
    await dragSideways(board, bar('n_s'), 2 * 40 + 4, 'edge');
    await waitFor(() => field(read('sticky/n_s.md'), 'dueEnd') === day(3), { message: 'dueEnd written' });
    await board.waitForSelector(bar('n_s'));
    assert.equal(Math.round((await board.locator(bar('n_s')).boundingBox()).width), 120);
    await shot(board, 'period-day-ja');

    // an edit on the strip (a right click changes the colour) is saved with the new end
    await board.waitForTimeout(300);
    await strip.click('.note[data-id="n_s"] .note-text', { button: 'right' });
    await waitFor(() => field(read('sticky/n_s.md'), 'color') !== 'p-yellow', { message: 'strip edit saved' });
    await strip.waitForTimeout(500);
    const text = read('sticky/n_s.md');
    assert.equal(field(text, 'dueEnd'), day(3));
    assert.equal(field(text, 'due'), day(1));
  } finally {
    await kova.stop();
  }
});

test('period view: on the hour scale a drag moves the start time; an all-day bar stays put', async () => {
  const { kova, board, read } = await open({
    'workspace/n_t.md': noteFile('n_t', 'meeting', { due: day(0), dueStart: day(0), startTime: '09:00', durationMin: 60, x: 20, y: 20 }),
    'workspace/n_d.md': noteFile('n_d', 'all day', { due: day(0), dueStart: day(0), x: 20, y: 90 }),
  }, { strip: false, storage: { 'ws-view-mode': 'gantt', 'ws-gantt-step': 'hour' } });
  try {
    await board.waitForSelector(bar('n_t'));
    // The hour scale opens scrolled to the present hour; start at midnight whatever the time is.
    await board.$eval('#wsSchedule .gantt-scroll', (s) => { s.scrollLeft = 0; });
    assert.equal(Math.round((await board.locator(bar('n_t')).boundingBox()).width), 56);
    await shot(board, 'period-hour-en');
    await dragSideways(board, bar('n_t'), 2 * 56);
    await waitFor(() => field(read('workspace/n_t.md'), 'startTime') === '11:00', { message: 'start time moved' });
    assert.equal(field(read('workspace/n_t.md'), 'due'), day(0));
    await dragSideways(board, bar('n_d'), 3 * 56);
    await board.waitForTimeout(700);
    assert.equal(field(read('workspace/n_d.md'), 'due'), day(0));
    assert.equal(field(read('workspace/n_d.md'), 'startTime'), null);

    // a double-click on the axis creates a board note for today at the hour under the pointer
    await board.locator('#wsSchedule .gantt-head-track .gantt-col:nth-child(16)').scrollIntoViewIfNeeded();
    const col = await board.locator('#wsSchedule .gantt-head-track .gantt-col:nth-child(16)').boundingBox();
    const row = await board.locator('#wsSchedule .gantt-row[data-id="n_t"] .gantt-track').boundingBox();
    await board.mouse.dblclick(col.x + 2, row.y + row.height / 2);
    await board.waitForSelector('.ws-pop.is-shown');
    await board.keyboard.type('call back');
    await board.click('.ws-pop-done');
    const dir = path.join(kova.notesDir, 'workspace');
    /** @type {string} */
    let made = '';
    await waitFor(() => {
      made = fs.readdirSync(dir).filter((f) => f.endsWith('.md')).map((f) => fs.readFileSync(path.join(dir, f), 'utf8'))
        .find((t) => t.includes('call back')) ?? '';
      return made !== '';
    }, { message: 'the new note written' });
    assert.equal(field(made, 'due'), day(0));
    assert.equal(field(made, 'startTime'), '15:00');
    assert.equal(field(made, 'durationMin'), '60');
  } finally {
    await kova.stop();
  }
});

test('period view: a strip note whose file cannot be written keeps its dates, and the user is told', async () => {
  const { kova, board, read } = await open({
    'sticky/n_s.md': noteFile('n_s', 'stuck', { due: day(1), dueStart: day(1) }),
  }, { strip: false, storage: { 'ws-view-mode': 'gantt', 'ws-gantt-step': 'day' } });
  try {
    await board.waitForSelector(bar('n_s'));
    const leftOf = () => board.$eval(bar('n_s'), (e) => e.style.left);
    const before = await leftOf();
    const original = read('sticky/n_s.md');
    // a folder where the store writes its temporary file makes the save fail
    fs.mkdirSync(path.join(kova.notesDir, 'sticky', 'n_s.md.tmp'));
    await dragSideways(board, bar('n_s'), 2 * 40 + 4);
    await board.waitForSelector('.ws-toast.show');
    assert.match(await board.textContent('.ws-toast.show'), /Couldn't save the new dates/);
    await board.waitForSelector(bar('n_s'));
    assert.equal(await leftOf(), before);
    assert.equal(read('sticky/n_s.md'), original);
  } finally {
    await kova.stop();
  }
});
