// The strip page end to end: the real store in a temporary HOME, the page in Chromium.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, recordEvents, recordedEvents, waitFor, spyOnCalls } from './harness.mjs';
import { STICKY_DICT } from '../../pages/sticky/i18n-dict.js';
import { DICT as WORKSPACE_DICT } from '../../pages/workspace/i18n-dict.js';

/** A note file as the store writes it. */
function noteFile(id, text, fields = {}) {
  const f = { color: 'p-yellow', tilt: 0, checkbox: false, done: false, created: '2026-01-01T00:00:00Z', updated: '2026-01-01T00:00:00Z', ...fields };
  const lines = ['---', `id: ${id}`];
  for (const [k, v] of Object.entries(f)) lines.push(`${k}: ${v}`);
  lines.push('---', text, '');
  return lines.join('\n');
}

/** @param {any} page @param {string} command */
const calls = (page, command) => page.evaluate((c) => window.__kovaCalls.filter((x) => x.command === c), command);

/**
 * Starts kova with the given files and opens the strip at the strip's size.
 * @param {Record<string, string>} notes
 * @param {{storage?: Record<string, string>}} [opts]
 */
async function openStrip(notes, opts = {}) {
  const kova = await startKova({ notes });
  try {
    await kova.context.addInitScript(spyOnCalls);
    if (opts.storage) {
      await kova.context.addInitScript((entries) => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        for (const [k, v] of entries) localStorage.setItem(k, v);
      }, Object.entries(opts.storage));
    }
    const page = await kova.newPage('strip');
    await page.setViewportSize({ width: 270, height: 800 });
    return { kova, page };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}

/** @param {any} page */
const cardIds = (page) => page.$$eval('#noteArea .note', (els) => els.map((e) => e.dataset.id));
const exists = (/** @type {string} */ p) => fs.existsSync(p);

test('notes on disk show as cards in order, with colours, dates and inert text', async () => {
  const hostile = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=2</script> ==hi==';
  const { kova, page } = await openStrip({
    'sticky/n_old.md': noteFile('n_old', 'oldest', { color: 'post-blue', created: '2026-01-01T00:00:00Z' }),
    'sticky/n_mid.md': noteFile('n_mid', hostile, { color: 'post-red', created: '2026-01-02T00:00:00Z' }),
    'sticky/n_new.md': noteFile('n_new', 'newest', { color: 'post-green', created: '2026-01-03T00:00:00Z', due: '2026-03-08' }),
    'sticky/n_proj.md': noteFile('n_proj', 'a project', { created: '2026-01-04T00:00:00Z', isProject: true }),
  }, { storage: { 'monitor-sticky-settings-v1': JSON.stringify({ sortMode: 'created' }) } });
  try {
    await waitFor(async () => (await cardIds(page)).length === 3, { message: 'three cards' });
    assert.deepEqual(await cardIds(page), ['n_new', 'n_mid', 'n_old']);
    const classes = await page.$$eval('#noteArea .note', (els) => els.map((e) => e.className));
    assert.match(classes[0], /\bc-post-green\b.*\bhas-due\b/);
    assert.match(classes[1], /\bc-post-red\b/);
    assert.match(classes[2], /\bc-post-blue\b/);
    assert.equal(await page.textContent('.note[data-id="n_new"] .due-head'), '3/8(Sun)');

    const mid = page.locator('.note[data-id="n_mid"] .note-text');
    assert.equal(await mid.locator('img, script').count(), 0);
    assert.equal(await mid.locator('mark').textContent(), 'hi');
    assert.match(await mid.textContent(), /^<img src=x onerror=/);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);

    // a search still finds the project note, which the list leaves out
    await page.fill('#searchInput', 'project');
    assert.deepEqual(await cardIds(page), ['n_proj']);
  } finally {
    await kova.stop();
  }
});

test('the strip draws its notes once they are here, never the no-notes hint before them', async () => {
  const kova = await startKova({ notes: { 'sticky/n_one.md': noteFile('n_one', 'already here') } });
  try {
    // Watches from before the page's scripts run: a hint drawn and replaced within a frame counts.
    await kova.context.addInitScript(() => {
      const w = /** @type {any} */ (window);
      w.__hintSeen = false;
      new MutationObserver(() => {
        if (document.querySelector('.empty-hint')) w.__hintSeen = true;
      }).observe(document, { childList: true, subtree: true });
    });
    const page = await kova.newPage('strip');
    await page.waitForSelector('.note[data-id="n_one"]');
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).__hintSeen), false);
  } finally {
    await kova.stop();
  }
});

test('two quick archives move each file once and give one notes-changed; undo brings the last back', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_a.md': noteFile('n_a', 'first'),
    'sticky/n_b.md': noteFile('n_b', 'second'),
    'sticky/n_c.md': noteFile('n_c', 'third'),
  });
  const dir = kova.notesDir;
  try {
    await waitFor(async () => (await cardIds(page)).length === 3, { message: 'cards' });
    await recordEvents(page, 'notes-changed');
    // both within one task, so well inside the 350 ms of the diff save however slow the machine
    await page.evaluate(() => {
      for (const id of ['n_a', 'n_b']) document.querySelector(`.note[data-id="${id}"] .note-archive`).click();
    });
    await waitFor(() => exists(path.join(dir, 'archive/n_a.md')) && exists(path.join(dir, 'archive/n_b.md')), { message: 'archived files' });
    await page.waitForTimeout(600);
    assert.ok(!exists(path.join(dir, 'sticky/n_a.md')) && !exists(path.join(dir, 'sticky/n_b.md')));
    const moves = (await calls(page, 'note_move')).map((c) => `${c.args.from}>${c.args.to} ${c.args.note.id}`).sort();
    assert.deepEqual(moves, ['sticky>archive n_a', 'sticky>archive n_b']);
    assert.deepEqual(await calls(page, 'note_save'), [], 'each file moved, none written again');
    assert.deepEqual(await calls(page, 'note_delete'), []);
    assert.deepEqual(await recordedEvents(page, 'notes-changed'), [{ source: 'sticky' }]);

    assert.equal(await page.isVisible('#undoBtn'), true);
    await page.keyboard.press('Control+z');
    await waitFor(() => exists(path.join(dir, 'sticky/n_b.md')) && !exists(path.join(dir, 'archive/n_b.md')), { message: 'n_b back in the strip' });
    assert.deepEqual((await cardIds(page)).sort(), ['n_b', 'n_c']);
    assert.equal(await page.isVisible('#undoBtn'), false);
    assert.match(fs.readFileSync(path.join(dir, 'sticky/n_b.md'), 'utf8'), /\nx: \d+\ny: \d+\n/);
    // it comes back where it covers no other card
    const [back, other] = await Promise.all(['n_b', 'n_c'].map((id) => page.locator(`.note[data-id="${id}"]`).boundingBox()));
    assert.ok(back.y >= other.y + other.height || back.y + back.height <= other.y, `${JSON.stringify(back)} over ${JSON.stringify(other)}`);
  } finally {
    await kova.stop();
  }
});

test('delete asks first, then moves the file to the trash; undo restores it', async () => {
  const { kova, page } = await openStrip({ 'sticky/n_del.md': noteFile('n_del', 'bye') });
  const dir = kova.notesDir;
  try {
    await page.waitForSelector('.note[data-id="n_del"]');
    await page.click('.note[data-id="n_del"] .note-delete');
    await page.waitForSelector('.tevra-modal');
    assert.equal(await page.textContent('.tevra-modal-title'), STICKY_DICT.en.deleteNoteTitle);
    await page.click('.tevra-modal-cancel');
    await page.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
    assert.deepEqual(await cardIds(page), ['n_del']);

    await page.click('.note[data-id="n_del"] .note-delete');
    await page.click('.tevra-modal-ok');
    await waitFor(() => exists(path.join(dir, 'trash/n_del.md')) && !exists(path.join(dir, 'sticky/n_del.md')), { message: 'moved to trash' });
    assert.deepEqual(await cardIds(page), []);

    await page.click('#undoBtn');
    await waitFor(() => exists(path.join(dir, 'sticky/n_del.md')) && !exists(path.join(dir, 'trash/n_del.md')), { message: 'restored' });
  } finally {
    await kova.stop();
  }
});

test('a trash of 53 notes is pruned to the 50 newest at start', async () => {
  const files = {};
  for (let i = 0; i < 53; i++) {
    const day = String(1 + (i % 28)).padStart(2, '0');
    files[`trash/n_t${i}.md`] = noteFile(`n_t${i}`, `t${i}`, { updated: `2025-${i < 28 ? '01' : '02'}-${day}T00:00:00Z` });
  }
  const { kova, page } = await openStrip(files);
  const trash = path.join(kova.notesDir, 'trash');
  const count = () => fs.readdirSync(trash).filter((f) => f.endsWith('.md')).length;
  try {
    await waitFor(() => count() === 50, { message: 'trash pruned to 50' });
    for (const gone of ['n_t0', 'n_t1', 'n_t2']) assert.ok(!exists(path.join(trash, `${gone}.md`)), gone);
    await page.waitForTimeout(300);
    assert.equal(count(), 50);
  } finally {
    await kova.stop();
  }
});

test('a failed load shows the toast and leaves the notes on disk alone', async () => {
  // a plain file where the strip's folder should be makes listing it fail
  const files = { 'archive/n_arch.md': noteFile('n_arch', 'kept'), sticky: 'not a folder' };
  for (let i = 0; i < 53; i++) files[`trash/n_t${i}.md`] = noteFile(`n_t${i}`, 'x');
  const kova = await startKova({ notes: files });
  try {
    const notesDir = kova.notesDir;
    const before = fs.readFileSync(path.join(notesDir, 'archive/n_arch.md'), 'utf8');
    const page = await kova.newPage('strip');
    await page.waitForSelector('#kovaToast.is-shown');
    assert.equal(await page.textContent('#kovaToast'), STICKY_DICT.en.loadFailed);
    assert.match(await page.getAttribute('#kovaToast', 'class'), /\berr\b/);
    await page.waitForTimeout(800);
    assert.equal(fs.readFileSync(path.join(notesDir, 'archive/n_arch.md'), 'utf8'), before);
    assert.equal(fs.readdirSync(path.join(notesDir, 'trash')).filter((f) => f.endsWith('.md')).length, 53);
    assert.equal(fs.readFileSync(path.join(notesDir, 'sticky'), 'utf8'), 'not a folder');
  } finally {
    await kova.stop();
  }
});

test('a failed save is retried until it lands, and a failure streak is shown', async () => {
  const { kova, page } = await openStrip({ 'sticky/n_fail.md': noteFile('n_fail', 'colour me') });
  const file = path.join(kova.notesDir, 'sticky/n_fail.md');
  try {
    await page.waitForSelector('.note[data-id="n_fail"]');
    // A folder where the save writes its temporary file makes every write of the note fail. (The
    // note file itself stays: a note file removed by another program is an outside delete.)
    const tmp = file + '.tmp';
    fs.mkdirSync(path.join(tmp, 'blocker'), { recursive: true });
    await page.click('.note[data-id="n_fail"]', { button: 'right' });
    await page.waitForSelector('#kovaToast.is-shown.err', { timeout: 15_000 });
    assert.equal(await page.textContent('#kovaToast'), STICKY_DICT.en.saveFailed);
    assert.ok((await calls(page, 'note_save')).length >= 3);
    assert.match(fs.readFileSync(file, 'utf8'), /\ncolor: p-yellow\n/, 'the failed saves left the note as it was');
    fs.rmSync(tmp, { recursive: true });
    await waitFor(() => /\ncolor: ultra-yellow\n/.test(fs.readFileSync(file, 'utf8')), { timeout: 40_000, message: 'the retried save' });
    assert.match(fs.readFileSync(file, 'utf8'), /\ncolor: ultra-yellow\n/);
  } finally {
    await kova.stop();
  }
});

test('switching the language reloads both pages in the new language', async () => {
  const kova = await startKova();
  try {
    const strip = await kova.newPage('strip');
    const board = await kova.newPage('board');
    assert.equal(await strip.evaluate(() => document.documentElement.lang), 'en');
    await strip.evaluate(() => { window.__before = 1; });
    await board.evaluate(() => { window.__before = 1; });
    // The page reloads at once: the call may not come back before its context is gone.
    await strip.evaluate(async () => { (await import('./sticky/strip-i18n.js')).setLang('fr'); })
      .catch((err) => { if (!/context was destroyed/.test(String(err))) throw err; });
    for (const page of [strip, board]) {
      await waitFor(() => page.evaluate(() => document.readyState === 'complete' && window.__before === undefined).catch(() => false),
        { message: 'reload' });
    }
    await waitFor(() => strip.evaluate(() => document.documentElement.lang === 'fr'), { message: 'strip in French' });
    assert.equal(await strip.getAttribute('#searchInput', 'placeholder'), STICKY_DICT.fr.searchPlaceholder);
    assert.equal(await strip.getAttribute('#collapseBtn', 'title'), STICKY_DICT.fr.collapse);
    await waitFor(async () => (await board.textContent('[data-i18n="modeFree"]')) === WORKSPACE_DICT.fr.modeFree,
      { message: 'board in French' });
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-lang')), 'fr');
  } finally {
    await kova.stop();
  }
});

test('collapse and expand, dock side, expand-here and swipe summon', async () => {
  // past the first run, whose picker would cover the strip
  const { kova, page } = await openStrip({}, { storage: { 'kova-lang-picked': '1', 'kova-onboarded': '1' } });
  try {
    await page.waitForTimeout(500); // past the start-up announcement
    for (const name of ['sticky-collapsed-changed', 'dock-edge-changed', 'ws-open-request', 'ws-collapse-request']) {
      await recordEvents(page, name);
    }
    const isCollapsed = () => page.evaluate(() => document.getElementById('shell').classList.contains('is-collapsed'));
    const emitFromPage = (name, payload) => page.evaluate(async ([n, p]) => (await import('./lib/bridge.js')).emit(n, p), [name, payload]);
    const commandArgs = async (command) => (await calls(page, command)).map((c) => c.args);

    await page.click('#collapseBtn');
    assert.equal(await isCollapsed(), true);
    await page.click('#collapsedTab');
    assert.equal(await isCollapsed(), false);
    assert.deepEqual(await commandArgs('set_sticky_collapsed'), [{ collapsed: true }, { collapsed: false }]);
    assert.equal((await calls(page, 'hide_workspace')).length, 1);
    assert.equal((await calls(page, 'show_workspace')).length, 1);
    await waitFor(async () => (await recordedEvents(page, 'sticky-collapsed-changed')).length === 2, { message: 'collapse events' });
    assert.deepEqual(await recordedEvents(page, 'sticky-collapsed-changed'), [{ collapsed: true }, { collapsed: false }]);

    await emitFromPage('expand-here', { left: true });
    await waitFor(() => page.evaluate(() => document.body.classList.contains('dock-left')), { message: 'left dock' });
    assert.equal(await page.evaluate(() => localStorage.getItem('kova-dock-edge')), 'left');
    assert.equal(await page.textContent('#edgeCollapseBtn'), '◀');

    // swipe summoning is off by default
    await emitFromPage('summon-kova', { dir: 'right' });
    await page.waitForTimeout(200);
    assert.deepEqual(await recordedEvents(page, 'ws-open-request'), []);
    await page.evaluate(() => localStorage.setItem('kova-swipe-summon', 'on'));
    await emitFromPage('summon-kova', { dir: 'right' }); // away from the left dock: open the board
    await waitFor(async () => (await recordedEvents(page, 'ws-open-request')).length === 1, { message: 'ws-open-request' });
    // No board page runs here: play its part, which is to store its width as it opens and closes.
    await page.evaluate(() => localStorage.setItem('ws-width', '480'));
    await emitFromPage('summon-kova', { dir: 'left' }); // toward the dock: close the board first
    await waitFor(async () => (await recordedEvents(page, 'ws-collapse-request')).length === 1, { message: 'ws-collapse-request' });
    await page.evaluate(() => localStorage.setItem('ws-width', '14'));
    await emitFromPage('summon-kova', { dir: 'left' }); // then tuck the strip away
    await waitFor(isCollapsed, { message: 'collapsed by swipe' });
    await emitFromPage('summon-kova', { dir: 'right' });
    await waitFor(async () => (await commandArgs('summon_to_cursor_monitor')).length === 1, { message: 'summon' });
    assert.deepEqual(await commandArgs('summon_to_cursor_monitor'), [{ left: true }]);
    // the native side places the strip and answers with "expand-here"
    await waitFor(async () => !(await isCollapsed()), { message: 'expanded after the summon' });

    await page.evaluate(() => window.__kovaSticky.setDockEdge('right'));
    assert.deepEqual((await commandArgs('set_dock_edge')).at(-1), { left: false });
    await waitFor(async () => (await recordedEvents(page, 'dock-edge-changed')).at(-1)?.edge === 'right', { message: 'dock event' });
    assert.deepEqual((await recordedEvents(page, 'dock-edge-changed'))[0], { edge: 'left' });
  } finally {
    await kova.stop();
  }
});

test('tidy lines notes up by date and drops their positions on disk', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_x.md': noteFile('n_x', 'undated', { x: 30, y: 200, created: '2026-01-01T00:00:00Z' }),
    'sticky/n_y.md': noteFile('n_y', 'later', { x: 6, y: 4, due: '2026-09-01', height: 236 }),
    'sticky/n_z.md': noteFile('n_z', 'sooner', { due: '2026-02-01' }),
  });
  const dir = path.join(kova.notesDir, 'sticky');
  try {
    await waitFor(async () => (await cardIds(page)).length === 3, { message: 'cards' });
    await page.click('#tidyBtn');
    assert.deepEqual(await cardIds(page), ['n_z', 'n_y', 'n_x']);
    await waitFor(() => ['n_x', 'n_y'].every((id) => !/\nx: /.test(fs.readFileSync(path.join(dir, `${id}.md`), 'utf8'))),
      { message: 'positions gone from disk' });
    assert.doesNotMatch(fs.readFileSync(path.join(dir, 'n_y.md'), 'utf8'), /\nheight: /);
  } finally {
    await kova.stop();
  }
});

test('quitting writes the changes still waiting for the save timer before the page answers', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_q1.md': noteFile('n_q1', 'one', { x: 30, y: 200 }),
    'sticky/n_q2.md': noteFile('n_q2', 'two', { x: 6, y: 4 }),
  });
  const emitFromPage = (name, payload) => page.evaluate(async ([n, p]) => (await import('./lib/bridge.js')).emit(n, p), [name, payload]);
  try {
    await waitFor(async () => (await cardIds(page)).length === 2, { message: 'cards' });
    await page.click('#tidyBtn'); // a plain list change: saved by the diff save 350 ms later
    await emitFromPage('app-will-quit', {});
    await waitFor(async () => (await calls(page, 'quit_flush_done')).length === 1, { message: 'quit_flush_done' });
    const order = await page.evaluate(() => window.__kovaCalls.map((c) => c.command + (c.args?.note ? ' ' + c.args.note.id : '')));
    const done = order.indexOf('quit_flush_done');
    assert.ok(order.indexOf('note_save n_q1') >= 0 && order.indexOf('note_save n_q1') < done, order.join(', '));
    assert.ok(order.indexOf('note_save n_q2') >= 0 && order.indexOf('note_save n_q2') < done, order.join(', '));
    assert.deepEqual((await calls(page, 'quit_flush_done')).map((c) => c.args), [{ page: 'sticky' }]);
  } finally {
    await kova.stop();
  }
});

test('a period set on the board survives strip saves, and a new due date moves its start', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_p.md': noteFile('n_p', 'trip', { due: '2026-03-01', dueStart: '2026-03-01', dueEnd: '2026-03-05' }),
  });
  const file = path.join(kova.notesDir, 'sticky/n_p.md');
  const read = () => fs.readFileSync(file, 'utf8');
  const emitFromPage = (name, payload) => page.evaluate(async ([n, p]) => (await import('./lib/bridge.js')).emit(n, p), [name, payload]);
  try {
    await page.waitForSelector('.note[data-id="n_p"]');
    await page.click('.note[data-id="n_p"]', { button: 'right' }); // colour change: saved at once
    await waitFor(() => /\ncolor: ultra-yellow\n/.test(read()), { message: 'colour saved' });
    assert.match(read(), /\ndue: 2026-03-01\ndueStart: 2026-03-01\ndueEnd: 2026-03-05\n/);

    await emitFromPage('update-sticky-note-due', { id: 'n_p', due: '2026-03-03' });
    await waitFor(() => /\ndue: 2026-03-03\n/.test(read()), { message: 'new date saved' });
    assert.match(read(), /\ndue: 2026-03-03\ndueStart: 2026-03-03\ndueEnd: 2026-03-05\n/);

    // the board's create popup: blank text creates nothing, other text is kept as typed
    await emitFromPage('create-sticky-note', { text: '   ', color: 'post-red' });
    await emitFromPage('create-sticky-note', { text: '  two spaces\n', color: 'post-red' });
    const dir = path.join(kova.notesDir, 'sticky');
    await waitFor(() => fs.readdirSync(dir).filter((f) => f.endsWith('.md')).length === 2, { message: 'created note' });
    await page.waitForTimeout(400);
    const created = fs.readdirSync(dir).filter((f) => f.endsWith('.md') && f !== 'n_p.md');
    assert.equal(created.length, 1);
    assert.match(created[0], /^n_[0-9a-f-]{36}\.md$/);
    const text = fs.readFileSync(path.join(dir, created[0]), 'utf8');
    assert.match(text, /\ncolor: post-red\n/);
    assert.ok(text.endsWith('---\n  two spaces\n'), JSON.stringify(text));
    await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'INDEX.md')) && /two spaces/.test(fs.readFileSync(path.join(kova.notesDir, 'INDEX.md'), 'utf8')),
      { message: 'index rebuilt after the saves' });
  } finally {
    await kova.stop();
  }
});

test('the resize handle snaps a card to the square height or back to standard', async () => {
  const { kova, page } = await openStrip({ 'sticky/n_r.md': noteFile('n_r', 'stretch me') });
  const file = path.join(kova.notesDir, 'sticky/n_r.md');
  const drag = async (dy) => {
    const card = page.locator('.note[data-id="n_r"]');
    await card.hover();
    const box = await card.locator('.resize-handle').boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y + dy / 2, { steps: 4 });
    await page.mouse.move(x, y + dy, { steps: 4 });
    await page.mouse.up();
  };
  try {
    await page.waitForSelector('.note[data-id="n_r"]');
    await drag(80); // 60 + 80 = 140 px: over 100, so square
    await waitFor(() => /\nheight: 236\n/.test(fs.readFileSync(file, 'utf8')), { message: 'square height saved' });
    assert.match(await page.getAttribute('.note[data-id="n_r"]', 'class'), /\bis-square\b/);
    await drag(-160); // 236 − 160 = 76 px: standard again
    await waitFor(() => !/\nheight: /.test(fs.readFileSync(file, 'utf8')), { message: 'height removed' });
    assert.doesNotMatch(await page.getAttribute('.note[data-id="n_r"]', 'class'), /\bis-square\b/);
  } finally {
    await kova.stop();
  }
});
