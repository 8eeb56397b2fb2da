// The date views end to end: the month calendar, the archive timeline and the day time axis,
// with both pages against the real store in a temporary HOME. Every change is checked in the
// files themselves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPages, waitFor, noteFile, bridgeCall, field, day } from './harness.mjs';
import { WORKSPACE_OVERLAP } from '../../pages/lib/drag/cross-window.js';

/**
 * Opens the board (and the strip unless `strip` is false) on the files given.
 * @param {Record<string, string>} notes
 * @param {{strip?: boolean, storage?: Record<string, string>}} [opts]
 */
const open = (notes, opts = {}) => openPages(notes, { ...opts, storage: { 'ws-width': '1100', ...opts.storage } });

/**
 * Drags from the centre of one element to the centre of another, in steps.
 * @param {import('playwright-core').Page} page @param {string} from @param {string} to
 */
async function dragTo(page, from, to) {
  await page.locator(to).scrollIntoViewIfNeeded();
  await page.locator(from).scrollIntoViewIfNeeded();
  const a = await page.locator(from).boundingBox();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 8, a.y + a.height / 2 + 8, { steps: 2 });
  const b = await page.locator(to).boundingBox();
  await page.mouse.move(b.x + b.width / 2, b.y + b.height - 12, { steps: 6 });
  await page.mouse.up();
  // a date change of a strip note comes back as a full render once the drop's quiet time is over
  await page.waitForTimeout(900);
}

const cell = (/** @type {string} */ date) => `#wsSchedule .mc-cell[data-date="${date}"]`;
const pill = (/** @type {string} */ id) => `#wsSchedule [data-id="${id}"]`;

test('month calendar: pills dragged to another day or the tray change due and dueStart in the files', async () => {
  const { kova, strip, board, read } = await open({
    'sticky/n_s.md': noteFile('n_s', 'strip note', { due: day(1), dueStart: day(1) }),
    'sticky/n_u.md': noteFile('n_u', 'no date yet'),
    'workspace/n_w.md': noteFile('n_w', 'board note', { due: day(2), dueStart: day(2), x: 40, y: 40 }),
  }, { storage: { 'ws-view-mode': 'calendar' } });
  try {
    await board.waitForSelector(`${cell(day(1))} .mc-pill[data-id="n_s"][data-scope="sticky"]`);
    await board.waitForSelector(`${cell(day(2))} .mc-pill[data-id="n_w"][data-scope="workspace"]`);
    await board.waitForSelector('.unset-tray .ut-pill[data-id="n_u"]');
    await board.waitForTimeout(500); // the render after the board's own notes are read
    assert.equal(await board.isVisible('#wsModeToggle [data-mode="calendar"]'), true);
    assert.equal(await board.isVisible('#wsModeToggle [data-mode="timeline"]'), false, 'the time axis has no tab');

    await dragTo(board, pill('n_w'), cell(day(4)));
    await board.waitForSelector(`${cell(day(4))} .mc-pill[data-id="n_w"]`);
    await waitFor(() => field(read('workspace/n_w.md'), 'due') === day(4), { message: 'the board note\'s due on disk' });
    assert.equal(field(read('workspace/n_w.md'), 'dueStart'), day(4));

    await dragTo(board, pill('n_s'), cell(day(3)));
    await waitFor(() => field(read('sticky/n_s.md'), 'due') === day(3), { message: 'the strip note\'s due on disk' });
    assert.equal(field(read('sticky/n_s.md'), 'dueStart'), day(3));

    assert.equal(await board.textContent('.ut-label'), '📥 Unscheduled (1)');
    await dragTo(board, pill('n_u'), cell(day(0)));
    await waitFor(() => field(read('sticky/n_u.md'), 'due') === day(0), { message: 'a tray note dated' });
    // the tray counts what is left in it, and says when nothing is
    assert.equal(await board.textContent('.ut-label'), '📥 Unscheduled (0)');
    assert.ok(await board.$('.unset-tray .ut-empty'));

    // onto its own day: nothing changes
    const before = read('workspace/n_w.md');
    await dragTo(board, pill('n_w'), cell(day(4)));
    await board.waitForTimeout(800);
    assert.equal(read('workspace/n_w.md'), before);

    // into the tray: the date goes
    await dragTo(board, pill('n_s'), '.unset-tray');
    await waitFor(() => field(read('sticky/n_s.md'), 'due') === null, { message: 'the date removed' });
    assert.equal(field(read('sticky/n_s.md'), 'dueStart'), null);
    assert.equal(await board.$('.unset-tray .ut-empty'), null);
    assert.equal(await board.textContent('.ut-label'), '📥 Unscheduled (1)');

    await board.reload();
    await board.waitForSelector(`${cell(day(4))} .mc-pill[data-id="n_w"]`);
    await board.waitForSelector(`${cell(day(0))} .mc-pill[data-id="n_u"]`);
    await board.waitForSelector('.unset-tray .ut-pill[data-id="n_s"]');
    assert.deepEqual(board.kovaConsole.filter((m) => m.type === 'pageerror'), []);
    assert.ok(strip);
  } finally {
    await kova.stop();
  }
});

/**
 * What the strip sends while one of its cards is dragged over the board with the pointer at the
 * board's (x, y), and as it is let go there.
 * @param {import('playwright-core').Page} board @param {any} note @param {number} x @param {number} y
 */
async function stripCardAt(board, note, x, y, release = false) {
  const width = await board.evaluate(() => window.innerWidth);
  const payload = { note, offsetFromStickyLeft: width - WORKSPACE_OVERLAP - x, dockLeft: false, clientY: y, grabOffsetX: 30, grabOffsetY: 14 };
  await bridgeCall(board, 'emit', release ? 'transfer-to-workspace' : 'drag-preview-to-workspace', payload);
}

/** The centre of an element, scrolled into view. @param {import('playwright-core').Page} page @param {string} sel */
async function centreOf(page, sel) {
  await page.locator(sel).scrollIntoViewIfNeeded();
  const b = await page.locator(sel).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

test('month calendar: a strip card dropped on a day takes that date, in the tray loses it, and stays on the strip', async () => {
  const { kova, board, read, has } = await open({
    'sticky/n_s.md': noteFile('n_s', 'strip note'),
    'sticky/n_d.md': noteFile('n_d', 'dated strip note', { due: day(1), dueStart: day(1) }),
  }, { storage: { 'ws-view-mode': 'calendar' } });
  try {
    await board.waitForSelector('.unset-tray .ut-pill[data-id="n_s"]');
    const to = await centreOf(board, cell(day(3)));
    await stripCardAt(board, { id: 'n_s', text: 'strip note', color: 'p-yellow', due: '' }, to.x, to.y);
    // lit while the card is over it, one day at a time
    await board.waitForSelector(`${cell(day(3))}.is-drop-hover`);
    assert.equal(await board.locator('.is-drop-hover').count(), 1);
    await stripCardAt(board, { id: 'n_s', text: 'strip note', color: 'p-yellow', due: '' }, to.x, to.y, true);
    await waitFor(() => field(read('sticky/n_s.md'), 'due') === day(3), { message: 'the strip note dated on disk' });
    await board.waitForSelector(`${cell(day(3))} .mc-pill[data-id="n_s"]`);
    assert.equal(await board.locator('.is-drop-hover').count(), 0, 'the light goes with the drop');

    const tray = await centreOf(board, '.unset-tray');
    const dated = { id: 'n_d', text: 'dated strip note', color: 'p-yellow', due: day(1) };
    await stripCardAt(board, dated, tray.x, tray.y);
    await board.waitForSelector('.unset-tray.is-drop-hover');
    await stripCardAt(board, dated, tray.x, tray.y, true);
    await waitFor(() => field(read('sticky/n_d.md'), 'due') === null, { message: 'the date removed' });
    await board.waitForSelector('.unset-tray .ut-pill[data-id="n_d"]');
    assert.ok(has('sticky/n_s.md') && has('sticky/n_d.md') && !has('workspace/n_s.md'), 'both stay on the strip');
  } finally {
    await kova.stop();
  }
});

test('month calendar: a board note edited, archived or deleted from its pill leaves the calendar at once', async () => {
  const { kova, board, has } = await open({
    'workspace/n_a.md': noteFile('n_a', 'first board note', { due: day(2), dueStart: day(2), x: 40, y: 40 }),
    'workspace/n_b.md': noteFile('n_b', 'second board note', { due: day(2), dueStart: day(2), x: 40, y: 140 }),
    'workspace/n_c.md': noteFile('n_c', 'third board note', { due: day(2), dueStart: day(2), x: 40, y: 240 }),
  }, { strip: false, storage: { 'ws-view-mode': 'calendar' } });
  try {
    await board.waitForSelector(`${cell(day(2))} .mc-pill[data-id="n_c"]`);
    await board.dblclick(pill('n_a'));
    await board.waitForSelector('.ws-pop.is-shown');
    await board.keyboard.press('Control+End');
    await board.keyboard.type(' edited');
    await board.click('.ws-pop-done');
    await board.waitForSelector(`${pill('n_a')}:text("first board note edited")`);

    await board.dblclick(pill('n_b'));
    await board.waitForSelector('.ws-pop.is-shown');
    await board.click('.ws-pop-archive');
    await board.waitForSelector(pill('n_b'), { state: 'detached' });
    await waitFor(() => has('archive/n_b.md'), { message: 'archived on disk' });

    await board.dblclick(pill('n_c'));
    await board.waitForSelector('.ws-pop.is-shown');
    await board.click('.ws-pop-delete');
    await board.waitForSelector(pill('n_c'), { state: 'detached' });
    await waitFor(() => has('trash/n_c.md'), { message: 'in the trash on disk' });
  } finally {
    await kova.stop();
  }
});

test('a double click on empty space beside a date view writes a strip note', async () => {
  const { kova, board, kova: { notesDir } } = await open({ 'sticky/n_x.md': noteFile('n_x', 'x') },
    { storage: { 'ws-view-mode': 'calendar' } });
  try {
    await board.waitForSelector(cell(day(0)));
    const r = await board.$eval('#wsContent', (e) => e.getBoundingClientRect().toJSON());
    await board.mouse.dblclick(r.right - 10, r.top + 400); // the margin beside the month grid
    await board.waitForSelector('.ws-pop.is-shown');
    assert.equal(await board.$('.mc-pill.is-ghost'), null, 'no day was chosen');
    await board.keyboard.type('Beside the calendar');
    await board.click('.ws-pop-done');
    const made = await waitFor(() => fs.readdirSync(path.join(notesDir, 'sticky'))
      .map((f) => fs.readFileSync(path.join(notesDir, 'sticky', f), 'utf8')).find((t) => t.includes('Beside the calendar')),
    { message: 'the new strip note on disk' });
    assert.equal(field(made, 'due'), null);
    const boardDir = path.join(notesDir, 'workspace');
    assert.equal(fs.existsSync(boardDir) ? fs.readdirSync(boardDir).filter((f) => f.endsWith('.md')).length : 0, 0);
  } finally {
    await kova.stop();
  }
});

test('month calendar: clicking a day creates a note dated that day; weeks may start on Monday', async () => {
  const settings = JSON.stringify({ weekStart: 1 });
  const { kova, board, kova: { notesDir } } = await open({ 'sticky/n_x.md': noteFile('n_x', 'x') },
    { storage: { 'ws-view-mode': 'calendar', 'monitor-sticky-settings-v1': settings } });
  try {
    await board.waitForSelector(cell(day(5)));
    assert.equal(await board.textContent('.mc-dows .mc-dow:first-child'), 'Mon');
    await board.locator(cell(day(5))).scrollIntoViewIfNeeded();
    const b = await board.locator(cell(day(5))).boundingBox();
    await board.mouse.click(b.x + b.width / 2, b.y + b.height - 20);
    await board.waitForSelector('.ws-pop.is-shown');
    assert.ok(await board.$(`${cell(day(5))} .mc-pill.is-ghost`), 'a ghost pill in the cell');
    await board.keyboard.type('Dentist');
    await board.click('.ws-pop-done');
    const made = await waitFor(() => fs.readdirSync(path.join(notesDir, 'sticky'))
      .map((f) => fs.readFileSync(path.join(notesDir, 'sticky', f), 'utf8')).find((t) => t.includes('Dentist')),
    { message: 'the new strip note on disk' });
    assert.equal(field(made, 'due'), day(5));
    await board.waitForSelector(`${cell(day(5))} .mc-pill:not(.is-ghost):text("Dentist")`);

    // a note created for a day four months ahead: its cell comes into the middle of the view
    const later = day(122);
    await bridgeCall(board, 'emit', 'open-create-note-popup', { color: 'post-green', due: later });
    await board.waitForSelector('.ws-pop.is-shown');
    await board.keyboard.type('Renew passport');
    await board.click('.ws-pop-done');
    await board.waitForSelector(`${cell(later)} .mc-pill:text("Renew passport")`);
    await waitFor(() => board.evaluate((sel) => {
      const c = document.querySelector(sel).getBoundingClientRect();
      const s = document.querySelector('.mc-scroller').getBoundingClientRect();
      return c.top >= s.top && c.bottom <= s.bottom;
    }, cell(later)), { message: 'the new note\'s day in view' });
  } finally {
    await kova.stop();
  }
});

const ARCHIVED = {
  'archive/n_a1.md': noteFile('n_a1', 'back to the strip', { updated: '2026-03-04T10:00:00Z', done: true }),
  'archive/n_box.md': noteFile('n_box', 'Trip planning', { updated: '2026-05-10T10:00:00Z', isProject: true, x: 300, y: 200 }),
  'archive/n_k1.md': noteFile('n_k1', 'book hotel', { updated: '2026-05-09T10:00:00Z', project: 'n_box' }),
  'archive/n_k2.md': noteFile('n_k2', 'passport', { updated: '2026-01-08T10:00:00Z', project: 'n_box' }),
  'archive/n_lost.md': noteFile('n_lost', 'box is gone', { updated: '2026-05-04T10:00:00Z', project: 'n_gone' }),
};

for (const withStrip of [true, false]) {
  test(`archive timeline: restores move the files out of archive/ (strip page ${withStrip ? 'open' : 'closed'})`, async () => {
    const { kova, strip, board, has, read } = await open({ ...ARCHIVED, 'sticky/n_x.md': noteFile('n_x', 'x') },
      { strip: withStrip, storage: { 'ws-view-mode': 'archive' } });
    try {
      await board.waitForSelector('.tl-month[data-key="2026-05"] .ar-box[data-id="n_box"]');
      assert.deepEqual(await board.$$eval('.tl-month', (els) => els.map((e) => e.dataset.key)), ['2026-03', '2026-05'],
        'oldest left; the box keeps its January note');
      assert.equal(await board.$eval('.ar-box[data-id="n_box"]', (e) => e.querySelectorAll('.ar-box-row').length), 2);

      // a note without a box goes back to the strip, not done
      await board.click('.ar-item[data-id="n_a1"] .ar-restore');
      await waitFor(() => has('sticky/n_a1.md') && !has('archive/n_a1.md'), { message: 'n_a1 in sticky/' });
      assert.equal(field(read('sticky/n_a1.md'), 'done'), 'false');

      // a note whose box is gone comes to the board's top level
      await board.waitForSelector('.ar-item[data-id="n_lost"]');
      await board.click('.ar-item[data-id="n_lost"] .ar-restore');
      await waitFor(() => has('workspace/n_lost.md') && !has('archive/n_lost.md'), { message: 'n_lost on the board' });
      assert.equal(field(read('workspace/n_lost.md'), 'project'), null, 'no longer inside a missing box');
      await board.waitForSelector('#wsModeToggle [data-mode="free"].active');
      await board.waitForSelector('#wsNotes [data-id="n_lost"]');

      // a box comes back with its notes, still inside it
      await board.click('#wsModeToggle [data-mode="archive"]');
      await board.click('.ar-box[data-id="n_box"] .ar-box-restore');
      await waitFor(() => ['n_box', 'n_k1', 'n_k2'].every((id) => has(`workspace/${id}.md`) && !has(`archive/${id}.md`)),
        { message: 'the box and its notes on the board' });
      assert.equal(field(read('workspace/n_k1.md'), 'project'), 'n_box');
      assert.equal(field(read('workspace/n_box.md'), 'isProject'), 'true');
      await board.waitForSelector('#wsNotes [data-id="n_box"]');
      assert.deepEqual(fs.readdirSync(path.join(kova.notesDir, 'archive')).filter((f) => f.endsWith('.md')), []);
      if (strip) {
        // the strip let go of its archive copies and shows the note it took back
        await waitFor(() => strip.evaluate(() => window.__kovaSticky.state.archive.length === 0), { message: 'the strip\'s archive emptied' });
        await strip.waitForSelector('#noteArea .note[data-id="n_a1"]');
        await strip.evaluate(() => window.__kovaSticky.saver.diffSave());
        assert.equal(has('archive/n_box.md') || has('sticky/n_box.md'), false, 'no save pass writes them back');
      }
      assert.deepEqual(board.kovaConsole.filter((m) => m.type === 'pageerror'), []);
    } finally {
      await kova.stop();
    }
  });
}

test('archive timeline in German: month labels and the box\'s restore button in German', async () => {
  const { kova, board } = await open(ARCHIVED, { strip: false, storage: { 'ws-view-mode': 'archive', 'kova-lang': 'de' } });
  try {
    await board.waitForSelector('.ar-box[data-id="n_box"] .ar-box-restore');
    assert.equal(await board.getAttribute('.ar-box[data-id="n_box"] .ar-box-restore', 'title'), 'Projekt wiederherstellen');
    assert.deepEqual(await board.$$eval('.tl-month-label', (els) => els.map((e) => e.textContent)), ['März 2026', 'Mai 2026']);
  } finally {
    await kova.stop();
  }
});

test('archive timeline: opens at the newest month; a restore while older months are shown keeps them in view', async () => {
  /** @type {Record<string, string>} */
  const files = {};
  for (let m = 1; m <= 14; m++) {
    const month = `${m <= 12 ? 2025 : 2026}-${String(((m - 1) % 12) + 1).padStart(2, '0')}`;
    files[`archive/n_m${m}.md`] = noteFile(`n_m${m}`, `month ${m}`, { updated: `${month}-10T10:00:00Z` });
  }
  const { kova, board, has } = await open(files, { strip: false, storage: { 'ws-view-mode': 'archive' } });
  try {
    await board.waitForSelector('.ar-item[data-id="n_m1"]');
    const place = () => board.$eval('.tl-track', (t) => ({ left: t.scrollLeft, fromEnd: t.scrollWidth - t.clientWidth - t.scrollLeft }));
    await waitFor(async () => (await place()).fromEnd <= 1, { message: 'the newest month in view' });
    assert.ok((await place()).left > 0, 'the months overflow the view');

    await board.$eval('.tl-track', (t) => { t.scrollLeft = 0; t.dataset.before = '1'; });
    await board.click('.ar-item[data-id="n_m1"] .ar-restore');
    await waitFor(() => has('sticky/n_m1.md') && !has('archive/n_m1.md'), { message: 'n_m1 back on the strip' });
    await board.waitForSelector('.tl-track:not([data-before])');
    await board.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal((await place()).left, 0);
    assert.equal(await board.$('.ar-item[data-id="n_m1"]'), null);
  } finally {
    await kova.stop();
  }
});

test('archive timeline: a failed read shows the notice, offers no restore and leaves the archive alone', async () => {
  const { kova, board, file } = await open(ARCHIVED, { storage: { 'ws-view-mode': 'free' } });
  try {
    await board.waitForSelector('#wsNotes');
    await board.waitForTimeout(300);
    // the archive folder can no longer be listed
    fs.renameSync(file('archive'), file('archive-kept'));
    fs.writeFileSync(file('archive'), 'not a folder');
    await board.click('#wsModeToggle [data-mode="archive"]');
    await board.waitForSelector('.ws-archive .ar-failed');
    assert.match(await board.textContent('.ws-archive .ar-failed'), /Couldn't read the archive/);
    assert.equal(await board.$('.ws-archive .ar-empty'), null, 'not shown as an empty archive');
    assert.equal(await board.$$eval('.ws-archive .ar-restore, .ws-archive .ar-box-restore', (b) => b.length), 0);
    fs.rmSync(file('archive'));
    fs.renameSync(file('archive-kept'), file('archive'));
    assert.deepEqual(fs.readdirSync(file('archive')).sort(), Object.keys(ARCHIVED).map((k) => k.slice(8)).sort());
    // the next showing reads it again
    await board.click('#wsModeToggle [data-mode="free"]');
    await board.click('#wsModeToggle [data-mode="archive"]');
    await board.waitForSelector('.ar-item[data-id="n_a1"] .ar-restore');
  } finally {
    await kova.stop();
  }
});

/** Switches the board to the day time axis, whose tab is hidden. @param {import('playwright-core').Page} board */
async function showTimeline(board) {
  await board.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#wsModeToggle [data-mode="timeline"]')).click());
  await board.waitForSelector('#wsSchedule.mode-timeline .tlb-area');
}

/** Drags a timed card straight down by `dy` pixels. @param {import('playwright-core').Page} board @param {string} id @param {number} dy */
async function dragDown(board, id, dy) {
  const b = await board.locator(`.tlb-block[data-id="${id}"]`).boundingBox();
  const x = b.x + b.width / 2;
  const y = b.y + 30;
  await board.mouse.move(x, y);
  await board.mouse.down();
  for (let i = 1; i <= 6; i++) await board.mouse.move(x, y + (dy * i) / 6);
  await board.mouse.up();
}

test('day time axis: strip and board notes on their day; dragging down 30 minutes writes startTime', async () => {
  const { kova, board, read } = await open({
    'sticky/n_s.md': noteFile('n_s', 'strip meeting', { due: day(0), startTime: '09:00', durationMin: 60 }),
    'sticky/n_all.md': noteFile('n_all', 'all day', { due: day(0) }),
    'sticky/n_next.md': noteFile('n_next', 'tomorrow', { due: day(1), startTime: '08:00' }),
    'workspace/n_w.md': noteFile('n_w', 'board call', { due: day(0), startTime: '11:00', x: 20, y: 20 }),
  });
  try {
    await board.waitForSelector('#wsNotes [data-id="n_w"]');
    await showTimeline(board);
    await board.waitForSelector('.tlb-block[data-id="n_s"][data-scope="sticky"]');
    await board.waitForSelector('.tlb-block[data-id="n_w"][data-scope="workspace"]');
    await board.waitForSelector('.tlb-unset .tlb-chip[data-id="n_all"]');
    assert.equal(await board.$('.tlb-block[data-id="n_next"]'), null, 'another day\'s note is not shown');
    assert.equal(await board.$eval('.tlb-gap', (e) => e.textContent), '1h', '10:00 to 11:00');

    await dragDown(board, 'n_w', 36);
    await waitFor(() => field(read('workspace/n_w.md'), 'startTime') === '11:30', { message: 'the board note\'s start on disk' });
    await dragDown(board, 'n_s', 36);
    await waitFor(() => field(read('sticky/n_s.md'), 'startTime') === '09:30', { message: 'the strip note\'s start on disk' });
    assert.equal(field(read('sticky/n_s.md'), 'durationMin'), '60', 'the duration is kept');
    await board.waitForSelector('.tlb-start:text("09:30")');

    // day stepping
    await board.click('.tlb-nav-btn:text("▶")');
    await board.waitForSelector('.tlb-block[data-id="n_next"]');
    await board.click('.tlb-nav-btn:text("Today")');
    await board.waitForSelector('.tlb-block[data-id="n_w"]');
    assert.deepEqual(board.kovaConsole.filter((m) => m.type === 'pageerror'), []);
  } finally {
    await kova.stop();
  }
});

test('day time axis in German: the day buttons and the drag hint', async () => {
  const { kova, board } = await open({
    'workspace/n_w.md': noteFile('n_w', 'Anruf', { due: day(1), startTime: '11:00', x: 20, y: 20 }),
  }, { strip: false, storage: { 'kova-lang': 'de' } });
  try {
    await board.waitForSelector('#wsNotes [data-id="n_w"]');
    await showTimeline(board);
    await board.click('.tlb-nav-btn:text("▶")');
    await board.waitForSelector('.tlb-block[data-id="n_w"]');
    const nav = await board.$$eval('.tlb-nav-btn', (els) => els.map((e) => [e.textContent, e.getAttribute('title')]));
    assert.deepEqual(nav, [['◀', 'Vorheriger Tag'], ['Heute', null], ['▶', 'Nächster Tag']]);
    assert.match(await board.getAttribute('.tlb-spine', 'title') ?? '', /^Nach oben oder unten ziehen/);
  } finally {
    await kova.stop();
  }
});

test('day time axis: archiving moves the file into archive/ before the page lets go of it', async () => {
  const { kova, strip, board, has } = await open({
    'sticky/n_s.md': noteFile('n_s', 'strip note', { due: day(0), startTime: '09:00' }),
    'workspace/n_w.md': noteFile('n_w', 'board note', { due: day(0), startTime: '11:00', x: 20, y: 20 }),
  });
  try {
    await board.waitForSelector('#wsNotes [data-id="n_w"]');
    await showTimeline(board);
    // the moment the card goes, ask the store what the archive holds
    await board.evaluate(() => {
      const w = /** @type {any} */ (window);
      new MutationObserver(async () => {
        if (w.__atRemoval || document.querySelector('.tlb-block[data-id="n_w"]')) return;
        w.__atRemoval = 'pending';
        const bridge = await import('./lib/bridge.js');
        w.__atRemoval = (await bridge.invokeRaw('notes_list', { scope: 'archive' })).map((n) => n.id);
      }).observe(document.getElementById('wsSchedule'), { childList: true, subtree: true });
    });
    for (const id of ['n_w', 'n_s']) {
      await board.waitForSelector('.tlb-block[data-id="n_w"]', { state: id === 'n_w' ? 'visible' : 'detached' });
      await board.waitForTimeout(300); // the redraw after the first archive settles
      const b = await board.locator(`.tlb-block[data-id="${id}"]`).boundingBox();
      await board.mouse.click(b.x + b.width - 20, b.y + b.height - 8); // below the text: opens the action bar
      await board.click(`.tlb-block[data-id="${id}"] .sg-action:text("📁")`);
    }
    await waitFor(() => has('archive/n_w.md') && !has('workspace/n_w.md'), { message: 'the board note archived' });
    await waitFor(() => has('archive/n_s.md') && !has('sticky/n_s.md'), { message: 'the strip note archived' });
    await waitFor(() => board.evaluate(() => Array.isArray(window.__atRemoval)), { message: 'the check at removal' });
    assert.ok((await board.evaluate(() => window.__atRemoval)).includes('n_w'), 'in the archive before the card left');
    await waitFor(() => strip.evaluate(() => window.__kovaSticky.state.archive.some((n) => n.id === 'n_w')), { message: 'the strip lists it' });
    await board.evaluate(() => import('./workspace/app.js').then(({ app }) => app.store.flushAll()));
    assert.equal(has('workspace/n_w.md'), false, 'no save pass writes it back');
    assert.equal(has('archive/n_w.md'), true);
  } finally {
    await kova.stop();
  }
});

test('day time axis: a card dropped on another card takes its date and loses its deadline flag', async () => {
  const { kova, board, read } = await open({
    'sticky/n_a.md': noteFile('n_a', 'first', { due: day(0), startTime: '09:00' }),
    'workspace/n_d.md': noteFile('n_d', 'flagged', { due: day(0), startTime: '13:00', dueDeadline: true, x: 20, y: 20 }),
  });
  try {
    await board.waitForSelector('#wsNotes [data-id="n_d"]');
    await showTimeline(board);
    await board.waitForSelector('.tlb-block[data-id="n_a"]');
    const from = await board.locator('.tlb-block[data-id="n_d"]').boundingBox();
    const to = await board.locator('.tlb-block[data-id="n_a"]').boundingBox();
    await board.mouse.move(from.x + 100, from.y + 40);
    await board.mouse.down();
    await board.mouse.move(from.x + 130, from.y + 40, { steps: 3 }); // sideways first: a date drag
    await board.waitForSelector('#wsSchedule .sg-item.is-internal-drag-clone');
    await board.mouse.move(to.x + 100, to.y + 40, { steps: 8 });
    assert.equal(await board.$eval('.tlb-block[data-id="n_a"]', (e) => e.classList.contains('is-drop-hover')), true);
    await board.mouse.up();
    await waitFor(() => field(read('workspace/n_d.md'), 'dueDeadline') === null, { message: 'the flag cleared on disk' });
    assert.equal(field(read('workspace/n_d.md'), 'due'), day(0));
    assert.equal(field(read('workspace/n_d.md'), 'startTime'), '13:00', 'a date drag keeps the time');
    assert.equal(await board.$('.is-internal-drag-clone'), null);
  } finally {
    await kova.stop();
  }
});

test('archive timeline: a note archived while it is shown appears at once, first in its month', async () => {
  const { kova, strip, board, has } = await open({
    'sticky/n_new.md': noteFile('n_new', 'just finished', { updated: new Date().toISOString().replace(/\.\d+Z$/, 'Z') }),
    'archive/n_old.md': noteFile('n_old', 'older', { updated: '2026-01-04T10:00:00Z' }),
  }, { storage: { 'ws-view-mode': 'archive' } });
  try {
    await board.waitForSelector('.ar-item[data-id="n_old"]');
    assert.match(await board.textContent('.ar-header'), /\(1\)/);
    await strip.waitForSelector('#noteArea .note[data-id="n_new"]');
    await strip.evaluate(async () => (await import('./lib/bridge.js')).emit('transfer-confirmed', { id: 'n_new', target: 'archive' }));
    await waitFor(() => has('archive/n_new.md') && !has('sticky/n_new.md'), { message: 'archived by the strip' });
    await board.waitForSelector('.tl-month:last-child .tl-notes > .ar-item:first-child[data-id="n_new"]');
    assert.match(await board.textContent('.ar-header'), /\(2\)/);
  } finally {
    await kova.stop();
  }
});

test('long months and a long tray: every archived card and every undated pill is reached by scrolling, and the counts cover them all', async () => {
  const files = {};
  for (let i = 0; i < 75; i++) {
    const at = `2026-01-${String(2 + (i % 25)).padStart(2, '0')}T${String(8 + Math.floor(i / 25)).padStart(2, '0')}:00:00Z`;
    files[`archive/a_${i}.md`] = noteFile(`a_${i}`, `archived ${i}`, { updated: at });
  }
  for (let i = 0; i < 130; i++) files[`sticky/u_${i}.md`] = noteFile(`u_${i}`, `undated ${i}`);
  const { kova, board } = await open(files, { strip: false, storage: { 'ws-view-mode': 'archive' } });
  try {
    await board.waitForSelector('.ar-item[data-id="a_74"]'); // the newest
    assert.match(await board.textContent('.ar-header'), /\(75\)/);
    const column = '.tl-month[data-key="2026-01"] .tl-notes';
    /** Scrolls a list to its end until nothing more comes, and gives the ids in it. @param {string} sel @param {string} item @param {'x' | 'y'} axis */
    const scrollToEnd = async (sel, item, axis) => {
      let seen = -1;
      for (let k = 0; k < 20; k++) {
        const ids = await board.$$eval(`${sel} ${item}`, (els) => els.map((e) => /** @type {HTMLElement} */ (e).dataset.id));
        if (ids.length === seen) return ids;
        seen = ids.length;
        await board.$eval(sel, (el, a) => { if (a === 'x') el.scrollLeft = el.scrollWidth; else el.scrollTop = el.scrollHeight; }, axis);
        await board.waitForTimeout(150);
      }
      throw new Error(`${sel} kept growing`);
    };
    const cards = await scrollToEnd(column, '.ar-item', 'y');
    // newest first: the later day, then the later hour
    const want = Array.from({ length: 75 }, (_, i) => i).sort((a, b) => (b % 25) - (a % 25) || Math.floor(b / 25) - Math.floor(a / 25)).map((i) => `a_${i}`);
    assert.deepEqual(cards, want);

    await board.evaluate(async () => {
      const { app } = await import('./workspace/app.js');
      app.wsViewMode = 'calendar';
      app.applyWsViewMode();
    });
    await board.waitForSelector('.unset-tray .ut-pill');
    assert.match(await board.textContent('.unset-tray .ut-label'), /130/);
    const pills = await scrollToEnd('.unset-tray .ut-row', '.ut-pill', 'x');
    assert.deepEqual([...pills].sort(), Array.from({ length: 130 }, (_, i) => `u_${i}`).sort());
  } finally {
    await kova.stop();
  }
});
