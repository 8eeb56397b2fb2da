// Accessibility end to end: an axe-core audit (WCAG 2.0 and 2.1, levels A and AA) of every
// surface a person meets, and the keyboard ways and focus return of the strip and the popup.
// Both pages run against the real store in a temporary HOME.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { openPages, waitFor, noteFile, day } from './harness.mjs';

const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

/**
 * The serious and critical violations axe finds in the page (or below `scope`), one line per
 * element: rule, what it asks for, and the element.
 * @param {import('playwright-core').Page} page
 * @param {string} [scope]  a selector; the whole page when left out
 */
async function audit(page, scope) {
  // Evaluated through the debugging protocol, so the pages' script policy stays as it is.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE_SOURCE);
  const found = await page.evaluate(async ({ scope, tags }) => {
    const w = /** @type {any} */ (window);
    const res = await w.axe.run(scope ? document.querySelector(scope) : document, {
      runOnly: { type: 'tag', values: tags },
      resultTypes: ['violations'],
    });
    return res.violations
      .filter((/** @type {any} */ v) => v.impact === 'serious' || v.impact === 'critical')
      .flatMap((/** @type {any} */ v) => v.nodes.map((/** @type {any} */ n) => `${v.id} (${v.impact}): ${v.help} — ${n.target.join(' ')} ${n.failureSummary.replace(/\s+/g, ' ')}`));
  }, { scope, tags: WCAG_TAGS });
  return found;
}

/** Waits until nothing in the page is being animated, so colours are read as they settle. */
async function settled(page) {
  await waitFor(() => page.evaluate(() => document.getAnimations().every((a) => a.playState !== 'running')), { message: 'animations to end' });
}

const NOTES = {
  'sticky/n_s1.md': noteFile('n_s1', 'Call the plumber\nabout the ==sink==', { x: 6, y: 4, due: day(1), dueStart: day(1) }),
  'sticky/n_s2.md': noteFile('n_s2', 'Buy stamps', { x: 6, y: 90, color: 'post-red', checkbox: true }),
  'sticky/n_s3.md': noteFile('n_s3', 'Done already', { x: 6, y: 176, color: 'post-green', checkbox: true, done: true, due: day(-2), dueStart: day(-2) }),
  'workspace/n_box.md': noteFile('n_box', 'Trip', { isProject: true, x: 320, y: 40, color: 'post-blue' }),
  'workspace/n_in.md': noteFile('n_in', 'Book the hotel', { project: 'n_box', x: 20, y: 20, due: day(3), dueStart: day(3), startTime: '9:30', durationMin: 60 }),
  'workspace/n_w1.md': noteFile('n_w1', 'Board note', { x: 40, y: 60, due: day(0), dueStart: day(0), startTime: '10:00', durationMin: 30 }),
  'workspace/n_w2.md': noteFile('n_w2', 'Ultra', { x: 40, y: 200, color: 'ultra-yellow', checkbox: true }),
  'archive/n_a1.md': noteFile('n_a1', 'Filed away', { updated: '2026-03-04T10:00:00Z', done: true }),
  'archive/n_a2.md': noteFile('n_a2', 'Old box', { updated: '2026-02-10T10:00:00Z', isProject: true, x: 300, y: 200 }),
};

describe('axe-core audit, WCAG 2 A and AA: no serious or critical violation', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let strip;
  /** @type {any} */ let board;

  before(async () => {
    ({ kova, strip, board } = await openPages(NOTES, { storage: { 'ws-width': '1000' } }));
    await strip.waitForSelector('.note[data-id="n_s1"]');
    await board.waitForSelector('.ws-note[data-id="n_w1"]');
  });
  after(async () => kova && (await kova.stop()));

  test('the strip, its sort menu, its settings panel and its confirmation dialog', async () => {
    await settled(strip);
    assert.deepEqual(await audit(strip), [], 'strip');

    await strip.click('#sortBtn');
    await strip.waitForSelector('#sortMenu:not([hidden])');
    assert.deepEqual(await audit(strip, '#sortMenu'), [], 'sort menu');
    await strip.keyboard.press('Escape');
    await strip.click('#sortBtn');
    await strip.waitForSelector('#sortMenu[hidden]', { state: 'attached' });

    await strip.click('#settingsBtn');
    await strip.waitForSelector('#settingsPop.is-open');
    await settled(strip);
    assert.deepEqual(await audit(strip), [], 'settings panel');
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('#settingsPop', { state: 'detached' });

    await strip.hover('.note[data-id="n_s2"]');
    await strip.click('.note[data-id="n_s2"] .note-delete');
    await strip.waitForSelector('.tevra-modal-backdrop.is-open');
    await settled(strip);
    assert.deepEqual(await audit(strip), [], 'confirmation dialog');
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
  });

  // The hidden modes have no visible switcher button; pressing the button itself opens them.
  for (const [mode, ready] of /** @type {[string, string][]} */ ([
    ['free', '#wsNotes .ws-note[data-id="n_w1"]'],
    ['calendar', '#wsSchedule .mc-pill[data-id="n_w1"]'],
    ['archive', '#wsArchive .ar-item[data-id="n_a1"]'],
    ['timeline', '#wsSchedule [data-id="n_w1"]'],
    ['gantt', '#wsSchedule .gantt-bar[data-id="n_in"]'],
    ['sitemap', '#wsSitemap .ws-tree-item[data-id="n_in"]'],
  ])) {
    test(`the board in its ${mode} mode`, async () => {
      await board.evaluate((m) => /** @type {HTMLElement} */ (document.querySelector(`#wsModeToggle [data-mode="${m}"]`)).click(), mode);
      await board.waitForSelector(ready);
      await settled(board);
      assert.deepEqual(await audit(board), [], mode);
    });
  }

  test('the open popup, in edit and create mode, and its calendar picker', async () => {
    await board.evaluate(() => /** @type {HTMLElement} */ (document.querySelector('#wsModeToggle [data-mode="free"]')).click());
    await board.dblclick('.ws-note[data-id="n_w1"] .ws-note-text');
    await board.waitForSelector('.ws-pop.is-shown');
    await settled(board);
    assert.deepEqual(await audit(board), [], 'edit popup');

    await board.click('.ws-pop-datebox');
    await board.waitForSelector('.ws-cal-picker');
    await settled(board);
    assert.deepEqual(await audit(board), [], 'calendar picker');
    await board.keyboard.press('Escape');
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });

    await strip.click('#newNoteBtn');
    await board.waitForSelector('.ws-pop.is-shown');
    for (const color of ['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue']) {
      await board.click(`.ws-pop-swatch[data-color="${color}"]`);
      await settled(board);
      assert.deepEqual(await audit(board, '.ws-pop'), [], `create popup in ${color}`);
    }
    await board.keyboard.press('Escape');
  });
});

/** The focused element, as "tag.class#id[data-id]" enough to tell cards and buttons apart. */
const focused = (/** @type {any} */ page) => page.evaluate(() => {
  const a = /** @type {HTMLElement|null} */ (document.activeElement);
  if (!a || a === document.body) return 'body';
  return `${a.id ? '#' + a.id : a.className.split(' ')[0]}${a.dataset.id ? `[${a.dataset.id}]` : ''}`;
});

describe('the keyboard on the strip', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let strip;
  /** @type {any} */ let board;
  /** @type {(rel: string) => string} */ let read;
  /** @type {(rel: string) => boolean} */ let has;

  before(async () => {
    ({ kova, strip, board, read, has } = await openPages({
      'sticky/n_k1.md': noteFile('n_k1', 'First', { x: 6, y: 4 }),
      'sticky/n_k2.md': noteFile('n_k2', 'Second', { x: 6, y: 90 }),
      'sticky/n_k3.md': noteFile('n_k3', 'Third', { x: 6, y: 176 }),
    }, { storage: { 'ws-width': '900' } }));
    await strip.waitForSelector('.note[data-id="n_k3"]');
    await board.waitForSelector('#wsNotes');
  });
  after(async () => kova && (await kova.stop()));

  test('C recolours the focused card, Delete asks (Escape and Tab-to-cancel keep it, focus comes back), Return deletes and the next card takes the focus; Ctrl+Z brings it back', async () => {
    await strip.focus('.note[data-id="n_k2"]');
    await strip.keyboard.press('c');
    await waitFor(() => /color: ultra-yellow/.test(read('sticky/n_k2.md')), { message: 'the next colour on disk' });
    assert.equal(await focused(strip), 'note[n_k2]', 'the redrawn card keeps the focus');

    await strip.keyboard.press('Delete');
    await strip.waitForSelector('.tevra-modal[role="dialog"][aria-labelledby]');
    await waitFor(async () => (await focused(strip)).startsWith('tevra-modal-ok'), { message: 'focus on the OK button' });
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
    assert.equal(await focused(strip), 'note[n_k2]', 'Escape gives the focus back to the card');

    await strip.keyboard.press('Backspace');
    await waitFor(async () => (await focused(strip)).startsWith('tevra-modal-ok'), { message: 'focus on the OK button' });
    await strip.keyboard.press('Tab');
    assert.match(await focused(strip), /^tevra-modal-cancel/);
    await strip.keyboard.press('Tab');
    assert.match(await focused(strip), /^tevra-modal-ok/, 'Tab stays in the dialog');
    await strip.keyboard.press('Shift+Tab');
    await strip.keyboard.press('Enter');
    await strip.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
    assert.ok(has('sticky/n_k2.md'), 'Return on the focused cancel button deletes nothing');
    assert.equal(await focused(strip), 'note[n_k2]');

    await strip.keyboard.press('Delete');
    await waitFor(async () => (await focused(strip)).startsWith('tevra-modal-ok'), { message: 'focus on the OK button' });
    await strip.keyboard.press('Enter');
    await waitFor(() => has('trash/n_k2.md') && !has('sticky/n_k2.md'), { message: 'moved to the trash' });
    await waitFor(async () => (await focused(strip)) === 'note[n_k3]', { message: 'the next card focused' });

    await strip.keyboard.press('Control+z');
    await waitFor(() => has('sticky/n_k2.md'), { message: 'brought back' });
  });

  test('the sort menu, the settings panel and collapsing work from the keyboard and give the focus back', async () => {
    await strip.focus('#sortBtn');
    await strip.keyboard.press('Enter');
    await waitFor(async () => (await focused(strip)) === 'sort-item', { message: 'focus in the sort menu' });
    assert.equal(await strip.getAttribute('#sortBtn', 'aria-expanded'), 'true');
    await strip.keyboard.press('ArrowDown');
    await strip.keyboard.press('Enter');
    await strip.waitForSelector('#sortMenu[hidden]', { state: 'attached' });
    assert.equal(await focused(strip), '#sortBtn');
    assert.notEqual(await strip.evaluate(() => JSON.parse(localStorage.getItem('monitor-sticky-settings-v1') || '{}').sortMode), 'free');
    await strip.keyboard.press('Enter');
    await waitFor(async () => (await focused(strip)) === 'sort-item', { message: 'focus in the sort menu' });
    await strip.keyboard.press('Escape');
    assert.equal(await focused(strip), '#sortBtn');
    assert.ok(await strip.$('#sortMenu[hidden]'));

    await strip.focus('#settingsBtn');
    await strip.keyboard.press('Enter');
    await strip.waitForSelector('#settingsPop');
    assert.equal(await focused(strip), '#settingsPop', 'the panel takes the focus');
    await strip.keyboard.press('Tab');
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('#settingsPop', { state: 'detached' });
    assert.equal(await focused(strip), '#settingsBtn', 'Escape gives the focus back to the gear');

    await strip.focus('#collapseBtn');
    await strip.keyboard.press('Enter');
    await waitFor(() => strip.evaluate(() => document.body.classList.contains('collapsed')), { message: 'collapsed' });
    assert.equal(await focused(strip), '#collapsedTab');
    assert.equal(await strip.evaluate(() => /** @type {HTMLElement} */ (document.getElementById('pane')).inert), true, 'no Tab stop behind the tab');
    await strip.keyboard.press('Enter');
    await waitFor(() => strip.evaluate(() => !document.body.classList.contains('collapsed')), { message: 'expanded' });
    assert.equal(await focused(strip), '#collapseBtn');
  });

  test('Enter on a card opens the popup on the board, Escape closes it, B hands the card to the board; with less motion nothing fades', async () => {
    await strip.focus('.note[data-id="n_k1"]');
    await strip.keyboard.press('Enter');
    await board.waitForSelector('.ws-pop.is-shown[role="dialog"][aria-labelledby]');
    await waitFor(async () => (await focused(board)) === 'ws-pop-editor', { message: 'editor focused' });
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
    assert.equal(await focused(strip), 'note[n_k1]', 'the strip card still has the strip\'s focus');

    await strip.keyboard.press('b');
    await waitFor(() => has('workspace/n_k1.md') && !has('sticky/n_k1.md'), { message: 'handed to the board' });
    await board.waitForSelector('#wsNotes .ws-note[data-id="n_k1"]');
    await strip.waitForSelector('.note[data-id="n_k1"]', { state: 'detached' });

    await strip.emulateMedia({ reducedMotion: 'reduce' });
    const ms = await strip.evaluate(() => parseFloat(getComputedStyle(/** @type {HTMLElement} */ (document.getElementById('pane'))).transitionDuration) * 1000);
    assert.ok(ms < 1, `the pane's slide takes ${ms} ms`);
    await strip.emulateMedia({ reducedMotion: null });
  });
});

describe('the keyboard in the popup and on the board', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let board;
  /** @type {(rel: string) => string} */ let read;

  before(async () => {
    ({ kova, board, read } = await openPages({
      'workspace/n_b1.md': noteFile('n_b1', 'Board one', { x: 40, y: 60 }),
      'workspace/n_b2.md': noteFile('n_b2', 'Board two', { x: 40, y: 200 }),
    }, { strip: false, storage: { 'ws-width': '900' } }));
    await board.waitForSelector('.ws-note[data-id="n_b2"]');
  });
  after(async () => kova && (await kova.stop()));

  test('Enter edits a focused board card; Escape, and Ctrl+Enter after a redraw, give the focus back to it', async () => {
    assert.equal(await board.getAttribute('.ws-note[data-id="n_b1"]', 'aria-label'), 'Board one');
    await board.focus('.ws-note[data-id="n_b1"]');
    await board.keyboard.press('Enter');
    await board.waitForSelector('.ws-pop.is-shown');
    await waitFor(async () => (await focused(board)) === 'ws-pop-editor', { message: 'editor focused' });
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
    // the focus comes back in a task after the close, to the card drawn by then
    await waitFor(async () => (await focused(board)) === 'ws-note[n_b1]', { message: 'the card focused again' });

    await board.keyboard.press('Enter');
    await waitFor(async () => (await focused(board)) === 'ws-pop-editor', { message: 'editor focused' });
    await board.keyboard.type(' edited');
    await board.keyboard.press('Control+Enter');
    await waitFor(() => /Board one edited/.test(read('workspace/n_b1.md')), { message: 'saved' });
    await waitFor(async () => (await focused(board)) === 'ws-note[n_b1]', { message: 'the redrawn card focused' });
  });

  test('the popup from the keyboard: task, chip, colour and the calendar picker by Tab, Space and Return', async () => {
    await board.focus('.ws-note[data-id="n_b2"]');
    await board.keyboard.press('Enter');
    await waitFor(async () => (await focused(board)) === 'ws-pop-editor', { message: 'editor focused' });
    // the task switch and the highlight button sit before the editor, the date box after it
    await board.keyboard.press('Shift+Tab');
    await board.keyboard.press('Shift+Tab');
    assert.equal(await focused(board), 'ws-pop-task');
    await board.keyboard.press('Space');
    await board.keyboard.press('Tab'); // the highlight button
    await board.keyboard.press('Tab'); // the editor
    await board.keyboard.press('Tab'); // the date box
    assert.equal(await focused(board), 'ws-pop-datebox');
    await board.keyboard.press('Enter');
    await board.waitForSelector('.ws-cal-picker[role="dialog"]');
    await waitFor(async () => (await focused(board)) === 'ws-cal-day', { message: 'today in the picker focused' });
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-cal-picker', { state: 'detached' });
    assert.equal(await focused(board), 'ws-pop-datebox', 'Escape in the picker goes back to the date box');
    assert.ok(await board.$('.ws-pop.is-shown'), 'and leaves the popup open');
    await board.keyboard.press('Tab'); // the calendar chip
    await board.keyboard.press('Tab'); // today
    await board.keyboard.press('Tab'); // tomorrow
    await board.keyboard.press('Enter');
    await board.focus('.ws-pop-swatch[data-color="post-green"]');
    await board.keyboard.press('Space');
    await board.keyboard.press('Control+Enter');
    await waitFor(() => /color: post-green/.test(read('workspace/n_b2.md')), { message: 'saved' });
    const file = read('workspace/n_b2.md');
    assert.match(file, new RegExp(`due: ${day(1)}`));
    assert.match(file, /checkbox: true/);
  });
});
