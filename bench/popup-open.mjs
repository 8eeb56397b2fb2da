// Speed of the create/edit popup in Debian's Chromium against `kova --serve` (one run, figures
// beside a baseline measured in the same page):
//   open        — openCreateNotePopup() to the first frame that shows it, and its script time;
//   baseline    — a bare dialog of the same size and place appended to the body, the same way;
//   via strip   — "open-create-note-popup" sent from the strip page to the popup shown on the
//                 board (both clocks read as epoch time);
//   keystroke   — script time of one typed character in a 5,000-character note (the editor's
//                 input handling: reading the text back, the previews), for a strip note and a
//                 board note.
// Build first (scripts/build.sh).
//
//   node bench/popup-open.mjs [--rounds 40] [--keys 60]

import { startKova, noteFile } from '../tests/e2e/harness.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const ROUNDS = arg('--rounds', 40);
const KEYS = arg('--keys', 60);

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length * 0.9)];
const fmt = (x) => `${x.toFixed(2)} ms`;

/** A long note: lines of words with a highlight now and then, 5,000 characters. */
function longText() {
  let s = '';
  for (let i = 0; s.length < 5000; i++) s += i % 7 === 3 ? `line ${i} with ==marked words== here\n` : `line ${i}: buy milk, call the plumber\n`;
  return s.slice(0, 5000).replace(/=+$/, '').trimEnd();
}

/** Runs in the board page. */
async function measureOpen(rounds) {
  const { openCreateNotePopup, closeCreateNotePopup } = await import('./workspace/popup/popup.js');
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  const settle = () => new Promise((r) => setTimeout(r, 260));
  const anchor = { left: innerWidth - 30, top: 200, right: innerWidth + 206, bottom: 260, width: 236, height: 60 };
  const popup = { total: [], script: [] };
  const bare = { total: [], script: [] };
  let size = { w: 320, h: 400 };
  for (let i = 0; i < rounds; i++) {
    await settle();
    let t0 = performance.now();
    openCreateNotePopup({ anchor, color: 'p-yellow' });
    const built = /** @type {HTMLElement} */ (document.querySelector('.ws-pop'));
    void built.offsetHeight;
    popup.script.push(performance.now() - t0);
    // The popup is shown in the next frame's callback; that frame paints it.
    await frame();
    popup.total.push((await frame()) - t0);
    size = { w: built.offsetWidth, h: built.offsetHeight };
    closeCreateNotePopup();
    await settle();

    t0 = performance.now();
    const d = document.createElement('div');
    d.style.cssText = `position:fixed;left:${built.style.left};top:${built.style.top};width:${size.w}px;height:${size.h}px;` +
      'background:#fff6a8;border-radius:14px;box-shadow:0 14px 40px rgba(0,0,0,.38);pointer-events:auto;z-index:281';
    d.textContent = 'dialog';
    document.body.append(d);
    void d.offsetHeight;
    bare.script.push(performance.now() - t0);
    await frame();
    bare.total.push((await frame()) - t0);
    d.remove();
  }
  return { popup, bare, size };
}

/** Runs in the board page: times each input event's handling in the editor. */
function armKeystrokeTimer() {
  const w = /** @type {any} */ (window);
  w.__keyTimes = [];
  let t0 = 0;
  window.addEventListener('input', () => { t0 = performance.now(); }, true);
  window.addEventListener('input', () => { w.__keyTimes.push(performance.now() - t0); }, false);
}

const kova = await startKova({
  notes: {
    'sticky/n_long.md': noteFile('n_long', longText(), { x: 10, y: 20 }),
    'workspace/n_wlong.md': noteFile('n_wlong', longText(), { x: 40, y: 40 }),
  },
});
try {
  await kova.context.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kova-lang', 'en');
    localStorage.setItem('ws-width', '700');
  });
  const strip = await kova.newPage('strip');
  await strip.setViewportSize({ width: 270, height: 900 });
  const board = await kova.newPage('board');
  await board.setViewportSize({ width: 1200, height: 900 });
  await strip.waitForSelector('.note[data-id="n_long"]');
  await board.waitForSelector('.ws-note[data-id="n_wlong"]');
  await board.bringToFront();

  const open = await board.evaluate(measureOpen, ROUNDS);

  // The path through the strip and kova's event bus.
  const via = [];
  for (let i = 0; i < Math.min(ROUNDS, 20); i++) {
    await board.evaluate(() => {
      const w = /** @type {any} */ (window);
      w.__shownAt = 0;
      const ob = new MutationObserver(() => {
        if (document.querySelector('.ws-pop.is-shown')) {
          w.__shownAt = performance.timeOrigin + performance.now();
          ob.disconnect();
        }
      });
      ob.observe(document.body, { subtree: true, attributes: true, attributeFilter: ['class'] });
    });
    const sent = await strip.evaluate(async () => {
      const { emit } = await import('./lib/bridge.js');
      const t = performance.timeOrigin + performance.now();
      emit('open-create-note-popup', { color: 'p-yellow', anchorStickyLocal: { x: 135, y: 300 } });
      return t;
    });
    const shown = await board.waitForFunction(() => /** @type {any} */ (window).__shownAt, null, { timeout: 5000 });
    via.push((await shown.jsonValue()) - sent);
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
  }

  // Typing into long notes: the strip's (live preview by event) and the board's (live card).
  await board.evaluate(armKeystrokeTimer);
  /** @type {Record<string, number[]>} */
  const keys = {};
  for (const [label, open] of [
    ['strip note', () => strip.dblclick('.note[data-id="n_long"] .note-text')],
    ['board note', () => board.dblclick('.ws-note[data-id="n_wlong"] .ws-note-text')],
  ]) {
    await open();
    await board.waitForSelector('.ws-pop.is-shown');
    await board.bringToFront();
    await board.waitForFunction(() => document.activeElement?.classList.contains('ws-pop-editor'));
    await board.evaluate(() => { /** @type {any} */ (window).__keyTimes = []; });
    for (let i = 0; i < KEYS; i++) await board.keyboard.type(String.fromCharCode(97 + (i % 26)));
    keys[label] = await board.evaluate(() => /** @type {any} */ (window).__keyTimes);
    await board.keyboard.press('Escape');
    await board.waitForSelector('.ws-pop', { state: 'detached' });
  }

  console.log(`popup ${open.size.w}×${open.size.h} px, ${ROUNDS} rounds; 60 Hz frame = 16.67 ms`);
  console.log(`  request → painted frame, median: popup ${fmt(median(open.popup.total))}, bare dialog ${fmt(median(open.bare.total))}` +
    ` (ratio ${(median(open.popup.total) / median(open.bare.total)).toFixed(2)})`);
  console.log(`  script + layout, median: popup ${fmt(median(open.popup.script))}, bare dialog ${fmt(median(open.bare.script))}` +
    ` (p90 popup ${fmt(p90(open.popup.script))})`);
  console.log(`  strip request → popup shown on the board, median of ${via.length}: ${fmt(median(via))}`);
  for (const [label, xs] of Object.entries(keys)) {
    console.log(`  keystroke in a 5,000-character ${label}: median ${fmt(median(xs))}, p90 ${fmt(p90(xs))}, max ${fmt(Math.max(...xs))} (${xs.length} keys)`);
  }
} finally {
  await kova.stop();
}
