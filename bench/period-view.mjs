// Speed of the period view in Debian's Chromium against `kova --serve`, beside a no-logic
// baseline measured in the same page:
//   first render — 1,000 dated board notes in 40 boxes (day scale): the view's build of rows, bars,
//                  bands, header and background plus layout, against building the very same
//                  elements (tags, classes, texts, inline styles) from a plain description,
//                  without row building, date arithmetic or handlers;
//   drag frame   — 60 pointer moves of a bar drag: the view's move handler plus the style and
//                  layout it causes (forced at once), against moving a plain element the same way.
//
// The notes come from bench/fixtures.mjs.
//
//   node bench/period-view.mjs [--rounds 5]        (KOVA_BIN / KOVA_PAGES_DIR as for the e2e tests)

import { arg, median, openBoard } from './lib.mjs';
import { boardNotes, filesOf } from './fixtures.mjs';

const ROUNDS = arg('--rounds', 5);

// every note dated around today, most as periods, each in one of the 40 boxes
const notes = filesOf('workspace', boardNotes(1000, { boxes: 40, dated: 1, inBox: 1, periods: 0.8, dueDays: [-20, 40] }));

const fmt = (ms) => `${ms.toFixed(2)} ms`;

const { kova, board } = await openBoard(notes, { 'ws-width': '1100', 'ws-gantt-step': 'day' });
try {
  const r = await board.evaluate(async ({ rounds }) => {
    const { app } = await import('./workspace/app.js');
    const frame = () => new Promise((res) => requestAnimationFrame(() => res(undefined)));
    const box = /** @type {HTMLElement} */ (document.getElementById('wsSchedule'));
    app.wsViewMode = 'gantt';
    app.applyWsViewMode();
    await new Promise((res) => setTimeout(res, 1500));
    const view = /** @type {any} */ (app.views.views.get('gantt'));
    const all = await app.loadAllNotesForSchedule();
    const out = { view: [], base: [], dragView: [], dragBase: [], bars: 0, rows: 0 };
    for (let i = 0; i < rounds; i++) {
      await frame();
      let t0 = performance.now();
      view.draw(all);
      void box.offsetHeight;
      out.view.push(performance.now() - t0);
      out.bars = box.querySelectorAll('.gantt-bar').length;
      out.rows = box.querySelectorAll('.gantt-row').length;
      const { describe, build } = /** @type {any} */ (window).__benchBaseline;
      const shape = [...box.childNodes].map((n) => describe(n, true));
      await frame();
      t0 = performance.now();
      box.replaceChildren(...shape.map(build));
      void box.offsetHeight;
      out.base.push(performance.now() - t0);
    }
    // drag frames: a bar of the view, then a plain element, each moved 60 times by 3 px
    const MOVES = 60;
    const drag = async (target, onMove, list) => {
      const r0 = target.getBoundingClientRect();
      const x = r0.left + 10;
      const y = r0.top + r0.height / 2;
      target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientX: x, clientY: y, button: 0 }));
      for (let s = 1; s <= MOVES; s++) {
        await frame();
        const t0 = performance.now();
        onMove(x + 3 * s, y);
        void target.parentElement.offsetWidth;
        void document.body.getBoundingClientRect();
        list.push(performance.now() - t0);
      }
      window.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientX: x, clientY: y, button: 0 }));
    };
    view.draw(all);
    await frame();
    const bar = /** @type {HTMLElement} */ (box.querySelector('.gantt-row.is-task .gantt-bar'));
    bar.scrollIntoView({ block: 'center', inline: 'center' });
    await frame();
    await drag(bar, (x, y) => window.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: x, clientY: y })), out.dragView);
    await frame();
    const bare = /** @type {HTMLElement} */ (bar.cloneNode(true));
    bar.parentElement.append(bare);
    const bx = bare.getBoundingClientRect().left;
    await drag(bare, (x) => { bare.style.translate = `${x - bx - 10}px 0`; }, out.dragBase);
    return out;
  }, { rounds: ROUNDS });
  const v = median(r.view);
  const b = median(r.base);
  console.log(`period view, ${r.rows} rows, ${r.bars} bars (day scale), median of ${ROUNDS}:`);
  console.log(`  first render  view ${fmt(v)}  baseline ${fmt(b)}  ratio ${(v / b).toFixed(2)}x`);
  const dv = median(r.dragView);
  const db = median(r.dragBase);
  console.log(`  drag frame    view ${fmt(dv)}  baseline ${fmt(db)}  (median of 60 moves, worst view move ${fmt(Math.max(...r.dragView))}; a 60 Hz frame is 16.7 ms)`);
} finally {
  await kova.stop();
}
