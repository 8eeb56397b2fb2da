// Writing notes end to end: the strip asks, the board's popup edits, the files change. Both pages
// run against the real store in a temporary HOME.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, bridgeCall, recordEvents, recordedEvents, noteFile, spyOnCalls, sentCommands as calls } from './harness.mjs';

const ISO = String.raw`\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:\.\d+)?Z`;

/** Every note file below the notes folder with its bytes. @param {string} dir */
function snapshotFiles(dir) {
  /** @type {Record<string, string>} */
  const out = {};
  for (const scope of ['sticky', 'workspace', 'archive', 'trash']) {
    const d = path.join(dir, scope);
    if (!fs.existsSync(d)) continue;
    for (const f of fs.readdirSync(d)) if (f.endsWith('.md')) out[`${scope}/${f}`] = fs.readFileSync(path.join(d, f), 'utf8');
  }
  return out;
}

/** Files added or changed since `before`, and files gone. */
function diffFiles(before, after) {
  const changed = Object.keys(after).filter((k) => before[k] !== after[k]).sort();
  const gone = Object.keys(before).filter((k) => !(k in after)).sort();
  return { changed, gone };
}

/** @param {Date} d */
const ymd = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

describe('the create/edit popup', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let strip;
  /** @type {any} */ let board;
  const read = (rel) => fs.readFileSync(path.join(kova.notesDir, rel), 'utf8');

  before(async () => {
    kova = await startKova({
      notes: {
        'sticky/n_edit.md': noteFile('n_edit', 'Buy milk', { x: 10, y: 20, startTime: '9:30', durationMin: 45, due: '2026-03-02' }),
        'sticky/n_hostile.md': noteFile('n_hostile', '<img src=x onerror="window.__pwned=1"> ==hi==', { x: 10, y: 120 }),
        'sticky/n_empty.md': noteFile('n_empty', 'Soon gone', { x: 10, y: 220 }),
        'sticky/n_other.md': noteFile('n_other', 'Untouched', { x: 10, y: 320, color: 'post-blue' }),
        'workspace/n_w1.md': noteFile('n_w1', 'Board note', { x: 40, y: 60 }),
        'workspace/n_w2.md': noteFile('n_w2', 'Archive me', { x: 40, y: 200 }),
        'workspace/n_w3.md': noteFile('n_w3', 'Trash me', { x: 40, y: 340 }),
        'workspace/n_w4.md': noteFile('n_w4', 'Stuck', { x: 340, y: 60 }),
      },
    });
    await kova.context.addInitScript(spyOnCalls);
    await kova.context.addInitScript(() => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kova-lang', 'en');
      localStorage.setItem('ws-width', '700');
    });
    strip = await kova.newPage('strip');
    await strip.setViewportSize({ width: 270, height: 800 });
    board = await kova.newPage('board');
    await board.setViewportSize({ width: 1000, height: 800 });
    await strip.waitForSelector('.note[data-id="n_edit"]');
    await board.waitForSelector('.ws-note[data-id="n_w1"]');
  });
  after(async () => kova && (await kova.stop()));

  /** Waits for the popup to be shown and focused, and brings the board to the front. */
  async function popupShown() {
    await board.waitForSelector('.ws-pop.is-shown');
    // the popup before it fades out for a moment; the tests read the one that is open
    await board.waitForSelector('.ws-pop.is-closing', { state: 'detached' });
    await board.bringToFront();
    await waitFor(() => board.evaluate(() => document.activeElement?.classList.contains('ws-pop-editor')), { message: 'editor focused' });
  }

  /** @param {string} dir */
  const newFiles = (before, scope) => Object.keys(snapshotFiles(kova.notesDir)).filter((k) => k.startsWith(scope + '/') && !(k in before));

  test('"+" on the strip: placeholder on the strip, typed text, chips and colour; Ctrl+Enter writes the file', async () => {
    const before = snapshotFiles(kova.notesDir);
    await strip.click('#newNoteBtn');
    await popupShown();
    await strip.waitForSelector('.note.is-ghost-preview');
    // Anchored to the strip, which is to the right of this window: the popup sits at the right edge.
    const box = await board.$eval('.ws-pop', (e) => [e.classList.contains('side-left'), e.getBoundingClientRect().right]);
    assert.equal(box[0], true);
    assert.ok(box[1] <= 990 && box[1] > 900, `popup right edge ${box[1]}`);

    await board.keyboard.type('Call the plumber');
    await board.keyboard.press('Enter'); // a line break: enterSaves is off
    await board.keyboard.type('before noon');
    await waitFor(async () => (await strip.textContent('.note.is-ghost-preview .note-text')) === 'Call the plumber\nbefore noon',
      { message: 'placeholder follows the text' });
    await board.click('.ws-pop-swatch.c-post-green');
    await board.click('.ws-pop-chip:has(.ws-pop-chip-l1:text-is("Tomorrow"))');
    await board.click('.ws-pop-task');
    // Ctrl+Enter saves wherever the focus is in the popup: here on the task button just clicked.
    await board.keyboard.press('Control+Enter');

    await waitFor(() => newFiles(before, 'sticky').length === 1, { message: 'new strip file' });
    const [rel] = newFiles(before, 'sticky');
    const tomorrow = new Date();
    tomorrow.setDate(tomorrow.getDate() + 1);
    const t = ymd(tomorrow);
    assert.match(read(rel), new RegExp(
      String.raw`^---\nid: (n_[0-9a-f-]{36})\ncolor: post-green\nx: \d+\ny: \d+\ntilt: -?[\d.]+\ncheckbox: true\ndone: false\n` +
      `due: ${t}\\ndueStart: ${t}\\ncreated: ${ISO}\\nupdated: ${ISO}\\n---\\nCall the plumber\\nbefore noon\\n$`));
    assert.equal(rel, `sticky/${/^id: (.*)$/m.exec(read(rel))[1]}.md`);
    await strip.waitForSelector('.note.is-ghost-preview', { state: 'detached' });
    assert.deepEqual(diffFiles(before, snapshotFiles(kova.notesDir)).changed, [rel]);
    const flags = (await calls(board, 'set_workspace_drag_active')).map((a) => a.active);
    assert.deepEqual(flags.slice(-2), [true, false]);
  });

  test('double click on the empty strip, and "quick-new-note": a click outside saves, Done saves', async () => {
    let before = snapshotFiles(kova.notesDir);
    await strip.bringToFront();
    await strip.dblclick('#noteList', { position: { x: 130, y: 770 } });
    await popupShown();
    await board.keyboard.type('From a double click');
    await board.mouse.click(100, 700); // the backdrop
    await waitFor(() => newFiles(before, 'sticky').length === 1, { message: 'file from double click' });
    assert.match(read(newFiles(before, 'sticky')[0]), /\ncolor: p-yellow\n[\s\S]*\n---\nFrom a double click\n$/);

    // With the board panel collapsed the popup still shows beside the strip and takes the input.
    await board.click('#wsCollapseBtn');
    await waitFor(() => board.evaluate(() => !document.body.classList.contains('ws-open')), { message: 'panel collapsed' });
    before = snapshotFiles(kova.notesDir);
    await bridgeCall(board, 'emit', 'quick-new-note', null);
    await popupShown();
    await board.keyboard.type('Quick one');
    await board.click('.ws-pop-done');
    await waitFor(() => newFiles(before, 'sticky').length === 1, { message: 'file from quick-new-note' });
    assert.match(read(newFiles(before, 'sticky')[0]), /\n---\nQuick one\n$/);
    await board.click('#wsExpandBtn');

    // A second request replaces the open popup without letting the clicks go in between; with
    // nothing typed, nothing is created.
    before = snapshotFiles(kova.notesDir);
    const held = (await calls(board, 'set_workspace_drag_active')).length;
    await bridgeCall(board, 'emit', 'quick-new-note', null);
    await popupShown();
    await board.keyboard.type('replaced');
    await bridgeCall(board, 'emit', 'quick-new-note', null);
    await waitFor(() => board.evaluate(() => document.querySelectorAll('.ws-pop:not(.is-closing)').length === 1 &&
      document.querySelector('.ws-pop:not(.is-closing) .ws-pop-editor')?.textContent === ''), { message: 'a fresh popup' });
    await popupShown();
    await board.keyboard.type('   ');
    await board.click('.ws-pop-done');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
    await board.waitForTimeout(400);
    assert.deepEqual(diffFiles(before, snapshotFiles(kova.notesDir)), { changed: [], gone: [] });
    assert.deepEqual((await calls(board, 'set_workspace_drag_active')).slice(held).map((a) => a.active), [true, false]);
  });

  test('editing a strip note: text, highlight, colour, date from the picker, check box; the time block stays', async () => {
    const before = snapshotFiles(kova.notesDir);
    await strip.bringToFront();
    await strip.dblclick('.note[data-id="n_edit"] .note-text');
    await popupShown();
    assert.equal(await board.textContent('.ws-pop-title'), 'Edit note');
    assert.equal(await board.textContent('.ws-pop-editor'), 'Buy milk');
    await board.keyboard.type(' and bread');
    await waitFor(async () => /Buy milk and bread/.test(await strip.textContent('.note[data-id="n_edit"] .note-text')),
      { message: 'live preview on the strip' });
    // Select "bread" and highlight it with the shortcut.
    await board.evaluate(() => {
      const ed = /** @type {HTMLElement} */ (document.querySelector('.ws-pop-editor'));
      const node = /** @type {Text} */ (ed.firstChild);
      const r = document.createRange();
      r.setStart(node, node.data.indexOf('bread'));
      r.setEnd(node, node.data.indexOf('bread') + 5);
      getSelection()?.removeAllRanges();
      getSelection()?.addRange(r);
    });
    await board.keyboard.press('Control+Shift+H');
    assert.equal(await board.$eval('.ws-pop-editor mark.note-hl', (m) => m.textContent), 'bread');
    await board.click('.ws-pop-swatch.c-post-red');
    await board.click('.ws-pop-datebox');
    await board.waitForSelector('.ws-cal-picker.is-shown');
    await board.click('.ws-cal-nav >> nth=1');
    const next = await board.$eval('.ws-cal-day[data-ymd]', (e) => e.dataset.ymd);
    assert.match(next, /-01$/);
    await board.click(`.ws-cal-day[data-ymd="${next}"]`);
    await board.waitForSelector('.ws-cal-picker', { state: 'detached' });
    await board.click('.ws-pop-task');
    await board.click('.ws-pop-done');

    await waitFor(() => /==bread==/.test(read('sticky/n_edit.md')), { message: 'edit saved' });
    const text = read('sticky/n_edit.md');
    assert.match(text, new RegExp(String.raw`^---\nid: n_edit\ncolor: post-red\nx: 10\ny: 20\ntilt: 0\ncheckbox: true\ndone: false\n` +
      `due: ${next}\\ndueStart: ${next}\\nstartTime: 9:30\\ndurationMin: 45\\ncreated: 2026-01-01T00:00:00Z\\nupdated: ${ISO}\\n---\\nBuy milk and ==bread==\\n$`));
    assert.deepEqual(diffFiles(before, snapshotFiles(kova.notesDir)), { changed: ['sticky/n_edit.md'], gone: [] });
  });

  test('the keyboard reaches a card: Tab from the search field, its buttons show, Enter opens it for editing', async () => {
    await strip.bringToFront();
    await strip.focus('#searchInput');
    await strip.keyboard.press('Tab');
    const id = await strip.evaluate(() => {
      const a = /** @type {HTMLElement} */ (document.activeElement);
      return a.classList.contains('note') ? a.dataset.id : null;
    });
    assert.ok(id, 'a card has the focus');
    await waitFor(() => strip.$eval(`.note[data-id="${id}"] .note-actions`, (e) => getComputedStyle(e).opacity === '1'),
      { message: 'the card\'s buttons shown' });
    const text = await strip.textContent(`.note[data-id="${id}"] .note-text`);
    const focusAsks = (await calls(board, 'focus_sticky')).length;
    await strip.keyboard.press('Enter');
    await popupShown();
    assert.equal(await board.textContent('.ws-pop-title'), 'Edit note');
    assert.equal(await board.textContent('.ws-pop-editor'), text);
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
    // The strip's window takes the keyboard back, where the card still holds the focus.
    assert.equal((await calls(board, 'focus_sticky')).length, focusAsks + 1);
    assert.equal(await strip.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset.id), id);
  });

  test('note text is shown as text in the editor; emptying a strip note archives it', async () => {
    await strip.bringToFront();
    await strip.dblclick('.note[data-id="n_hostile"] .note-text');
    await popupShown();
    assert.equal(await board.$eval('.ws-pop-editor', (e) => [e.querySelectorAll('img').length, e.textContent].join('|')),
      '0|<img src=x onerror="window.__pwned=1"> hi');
    assert.equal(await board.evaluate(() => /** @type {any} */ (window).__pwned), undefined);
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });

    const before = snapshotFiles(kova.notesDir);
    await strip.bringToFront();
    await strip.dblclick('.note[data-id="n_empty"] .note-text');
    await popupShown();
    await board.keyboard.press('Control+A');
    await board.keyboard.press('Delete');
    await board.click('.ws-pop-done');
    await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'archive/n_empty.md')) && !fs.existsSync(path.join(kova.notesDir, 'sticky/n_empty.md')),
      { message: 'moved to the archive' });
    assert.match(read('archive/n_empty.md'), /\n---\nSoon gone\n$/);
    const d = diffFiles(before, snapshotFiles(kova.notesDir));
    assert.deepEqual(d.gone, ['sticky/n_empty.md']);
    assert.deepEqual(d.changed, ['archive/n_empty.md']);
  });

  test('board notes: Escape puts the colour back, Done saves, empty archives, delete goes to the trash', async () => {
    await board.bringToFront();
    const cardColor = () => board.$eval('.ws-note[data-id="n_w1"]', (e) => e.className);
    await board.dblclick('.ws-note[data-id="n_w1"] .ws-note-text');
    await popupShown();
    await board.click('.ws-pop-swatch.c-post-blue');
    assert.match(await cardColor(), /c-post-blue/);
    // A save pass while the popup is open writes the preview; cancelling writes the note back.
    await board.evaluate(async () => (await import('./workspace/app.js')).app.store.flush());
    await waitFor(() => /color: post-blue/.test(read('workspace/n_w1.md')), { message: 'preview written by the pass' });
    const focusAsks = (await calls(board, 'focus_sticky')).length;
    await board.keyboard.press('Escape');
    assert.match(await cardColor(), /c-p-yellow/);
    assert.equal((await calls(board, 'focus_sticky')).length, focusAsks, 'a board popup leaves the keyboard on the board');
    await waitFor(() => /color: p-yellow/.test(read('workspace/n_w1.md')), { message: 'colour back on disk' });

    let before = snapshotFiles(kova.notesDir);
    await board.dblclick('.ws-note[data-id="n_w1"] .ws-note-text');
    await popupShown();
    await board.keyboard.type(' edited');
    // Pasted markup arrives as its characters only.
    await board.evaluate(() => {
      const dt = new DataTransfer();
      dt.setData('text/html', '<b>bold</b><img src=x onerror="window.__pwned=3">');
      dt.setData('text/plain', ' bold\npasted');
      document.querySelector('.ws-pop-editor')?.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
    });
    assert.equal(await board.$$eval('.ws-pop-editor b, .ws-pop-editor img', (els) => els.length), 0);
    await board.click('.ws-pop-swatch.c-post-green');
    await board.click('.ws-pop-done');
    await waitFor(() => /Board note edited bold\npasted\n$/.test(read('workspace/n_w1.md')), { message: 'board edit saved' });
    assert.match(read('workspace/n_w1.md'), /color: post-green/);
    assert.deepEqual(diffFiles(before, snapshotFiles(kova.notesDir)), { changed: ['workspace/n_w1.md'], gone: [] });

    before = snapshotFiles(kova.notesDir);
    await board.dblclick('.ws-note[data-id="n_w2"] .ws-note-text');
    await popupShown();
    await board.keyboard.press('Control+A');
    await board.keyboard.press('Backspace');
    await board.click('.ws-pop-done');
    await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'archive/n_w2.md')), { message: 'board note archived' });
    assert.match(read('archive/n_w2.md'), /\nx: 40\ny: 200\n[\s\S]*\n---\nArchive me\n$/, 'archived as it was');
    await waitFor(() => !fs.existsSync(path.join(kova.notesDir, 'workspace/n_w2.md')), { message: 'left the board' });
    assert.equal(await board.$('.ws-note[data-id="n_w2"]'), null);
    assert.equal((await calls(board, 'note_delete')).length, 0, 'moved, not deleted');

    before = snapshotFiles(kova.notesDir);
    await board.dblclick('.ws-note[data-id="n_w3"] .ws-note-text');
    await popupShown();
    await board.click('.ws-pop-delete');
    await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'trash/n_w3.md')) && !fs.existsSync(path.join(kova.notesDir, 'workspace/n_w3.md')),
      { message: 'in the trash' });
    assert.equal(await board.$('.ws-confirm'), null, 'no question asked');
    assert.deepEqual(diffFiles(before, snapshotFiles(kova.notesDir)), { changed: ['trash/n_w3.md'], gone: ['workspace/n_w3.md'] });
  });

  test('a failed archive keeps the board note and says so', async () => {
    // A folder where the archived file would go makes the move fail.
    fs.mkdirSync(path.join(kova.notesDir, 'archive/n_w4.md', 'blocker'), { recursive: true });
    const before = read('workspace/n_w4.md');
    await board.bringToFront();
    await board.dblclick('.ws-note[data-id="n_w4"] .ws-note-text');
    await popupShown();
    await board.click('.ws-pop-archive');
    await board.waitForSelector('.ws-toast.show');
    assert.equal(await board.textContent('.ws-toast'), "Couldn't move the note to the archive. It stays on the board.");
    await board.waitForSelector('.ws-note[data-id="n_w4"]');
    await board.waitForTimeout(500);
    assert.equal(read('workspace/n_w4.md'), before);
    fs.rmSync(path.join(kova.notesDir, 'archive/n_w4.md'), { recursive: true });
  });

  test('double click on the empty board: a ghost card while typing, then a board note there', async () => {
    const before = snapshotFiles(kova.notesDir);
    await board.bringToFront();
    const area = await board.$eval('#wsNotes', (e) => e.getBoundingClientRect().toJSON());
    await board.mouse.dblclick(area.left + 400, area.top + 400);
    await popupShown();
    await board.keyboard.type('On the board');
    assert.equal(await board.textContent('.ws-create-ghost .ws-note-text'), 'On the board');
    await board.fill('.ws-pop-time', '25:00');
    assert.equal(await board.$eval('.ws-pop-time', (e) => e.classList.contains('is-invalid')), true);
    await board.fill('.ws-pop-time', '10:15');
    await board.fill('.ws-pop-dur', '30');
    await board.focus('.ws-pop-editor');
    await board.keyboard.press('Control+Enter');
    await waitFor(() => newFiles(before, 'workspace').length === 1, { message: 'board file' });
    const rel = newFiles(before, 'workspace')[0];
    assert.match(read(rel), new RegExp(String.raw`^---\nid: n_[0-9a-f-]{36}\ncolor: p-yellow\nx: 282\ny: 376\ntilt: 0\ncheckbox: false\ndone: false\n` +
      `startTime: 10:15\\ndurationMin: 30\\ncreated: ${ISO}\\nupdated: ${ISO}\\n---\\nOn the board\\n$`));
    assert.equal(await board.$('.ws-create-ghost'), null);
  });
  test('a popup that fails while it is built leaves no ghost, no placeholder and no held clicks', async () => {
    await board.bringToFront();
    await recordEvents(strip, 'sticky-ghost-end');
    const ends = (await recordedEvents(strip, 'sticky-ghost-end')).length;
    const failed = await board.evaluate(async () => {
      const { openCreateNotePopup } = await import('./workspace/popup/popup.js');
      const append = document.body.append;
      document.body.append = () => { throw new Error('append refused'); };
      try {
        openCreateNotePopup({ wsFree: true, wsFreePos: { x: 10, y: 10 }, fromSticky: true, anchor: { x: 500, y: 300 } });
      } finally {
        document.body.append = append;
      }
      return [document.querySelectorAll('.ws-create-ghost, .ws-pop, .ws-pop-backdrop').length];
    });
    assert.deepEqual(failed, [0]);
    assert.ok(board.kovaConsole.some((m) => m.type === 'error' && m.text.startsWith('openCreateNotePopup failed:')));
    await waitFor(async () => (await recordedEvents(strip, 'sticky-ghost-end')).length > ends, { message: 'placeholder ended' });
    assert.equal((await calls(board, 'set_workspace_drag_active')).at(-1).active, false);
  });
});
