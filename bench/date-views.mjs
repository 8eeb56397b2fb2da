// Speed of the month calendar and the archive timeline in Debian's Chromium against
// `kova --serve`, each beside a no-logic baseline of the same elements measured in the same page:
//   calendar first render — 2,000 dated notes over 24 months (--dated N): the view's build of its 11 months
//                          plus layout, against building the very same elements (tags, classes,
//                          texts) from a plain description, without grouping, labels or handlers;
//   calendar scroll step  — 150 scroll steps of 300 px down (past the end, so months are appended) with the view's
//                          frame handler, against the same step on a bare copy;
//   archive first render  — 5,000 archived notes over 36 months (--archived N): read + build + layout, against
//                          the same read and the same cards (text, button) in the same columns,
//                          built without grouping, sorting or handlers.
//
// The notes come from bench/fixtures.mjs.
//
//   node bench/date-views.mjs [--rounds 5] [--dated 2000] [--archived 5000]        (KOVA_BIN / KOVA_PAGES_DIR as for the e2e tests)

import { arg, median, openBoard } from './lib.mjs';
import { stripNotes, archiveNotes, filesOf } from './fixtures.mjs';

const ROUNDS = arg('--rounds', 5);
const DATED = arg('--dated', 2000);
const ARCHIVED = arg('--archived', 5000);

// dated strip notes over the two years around today, the archive over the last three
const notes = {
  ...filesOf('sticky', stripNotes(DATED, { dated: 1, dueDays: [-365, 365] })),
  ...filesOf('archive', archiveNotes(ARCHIVED, { months: 36 })),
};

const fmt = (ms) => `${ms.toFixed(1)} ms`;

const { kova, board } = await openBoard(notes, { 'ws-width': '1100' });
try {
  const r = await board.evaluate(async ({ rounds }) => {
    const { app } = await import('./workspace/app.js');
    const frame = () => new Promise((res) => requestAnimationFrame(() => res(undefined)));
    const box = /** @type {HTMLElement} */ (document.getElementById('wsSchedule'));
    app.wsViewMode = 'calendar';
    app.applyWsViewMode();
    await new Promise((res) => setTimeout(res, 1500));
    const view = /** @type {any} */ (app.views.views.get('calendar'));
    const all = await app.loadAllNotesForSchedule();
    const out = { steps: 150, monthsBefore: 0, monthsAfter: 0, calView: [], calBase: [], stepView: [], stepBase: [], arView: [], arBase: [], pills: 0, cells: 0, arCards: 0 };
    for (let i = 0; i < rounds; i++) {
      await frame();
      let t0 = performance.now();
      view.renderMonthCalendar(all);
      void box.offsetHeight;
      out.calView.push(performance.now() - t0);
      out.cells = box.querySelectorAll('.mc-cell').length;
      out.pills = box.querySelectorAll('.mc-pill').length;
      // the same elements, classes and texts, as a plain description built with no logic
      const { describe, build } = /** @type {any} */ (window).__benchBaseline;
      const shape = [...box.childNodes].map((n) => describe(n, false));
      await frame();
      t0 = performance.now();
      box.replaceChildren(...shape.map(build));
      void box.offsetHeight;
      out.calBase.push(performance.now() - t0);
    }
    // scroll steps: the view's scroller, then the bare copy, 300 px at a time down to the end
    const STEPS = 150;
    const step = async (scroller, list) => {
      for (let s = 0; s < STEPS; s++) {
        let t0 = 0;
        requestAnimationFrame(() => { t0 = performance.now(); });
        scroller.scrollTop += 300;
        scroller.dispatchEvent(new Event('scroll'));
        await new Promise((res) => requestAnimationFrame(() => {
          void scroller.scrollHeight;
          list.push(performance.now() - t0);
          res(undefined);
        }));
      }
    };
    view.renderMonthCalendar(all);
    await frame();
    await frame();
    out.monthsBefore = box.querySelectorAll('.mc-section').length;
    await step(/** @type {HTMLElement} */ (box.querySelector('.mc-scroller')), out.stepView);
    out.monthsAfter = box.querySelectorAll('.mc-section').length;
    const bare = /** @type {HTMLElement} */ (box.querySelector('.mc-scroller').cloneNode(true));
    box.replaceChildren(bare);
    bare.scrollTop = 0;
    await frame();
    await step(bare, out.stepBase);

    // archive
    const arBox = /** @type {HTMLElement} */ (document.getElementById('wsArchive'));
    const bridge = await import('./lib/bridge.js');
    for (let i = 0; i < rounds; i++) {
      app.wsViewMode = 'free';
      app.applyWsViewMode();
      await frame();
      let t0 = performance.now();
      app.wsViewMode = 'archive';
      app.applyWsViewMode();
      while (!arBox.querySelector('.tl-track')) await new Promise((res) => setTimeout(res, 0));
      void arBox.offsetHeight;
      out.arView.push(performance.now() - t0);
      out.arCards = arBox.querySelectorAll('.ar-item').length;
      await frame();
      t0 = performance.now();
      const list = await bridge.invokeRaw('notes_list', { scope: 'archive' });
      arBox.replaceChildren();
      const track = document.createElement('div');
      track.className = 'tl-track';
      const cols = [];
      for (let c = 0; c < 36; c++) {
        const col = document.createElement('div');
        col.className = 'tl-month';
        const label = document.createElement('div');
        label.className = 'tl-month-label';
        label.textContent = String(c);
        const notesEl = document.createElement('div');
        notesEl.className = 'tl-notes';
        col.append(label, notesEl);
        cols.push(notesEl);
        track.append(col);
      }
      list.forEach((n, j) => {
        const card = document.createElement('div');
        card.className = 'ar-item c-p-yellow';
        const text = document.createElement('div');
        text.className = 'ar-text';
        text.textContent = n.text;
        const btn = document.createElement('button');
        btn.className = 'ar-restore';
        btn.textContent = 'Restore';
        card.append(text, btn);
        cols[j % 36].append(card);
      });
      arBox.append(track);
      void arBox.offsetHeight;
      out.arBase.push(performance.now() - t0);
    }
    return out;
  }, { rounds: ROUNDS });
  const row = (label, view, base) =>
    console.log(`${label.padEnd(24)} view ${fmt(median(view)).padStart(10)}   baseline ${fmt(median(base)).padStart(10)}   ratio ${(median(view) / median(base)).toFixed(2)}`);
  console.log(`calendar: ${r.cells} cells, ${r.pills} pills built at first; archive: ${r.arCards} cards`);
  row('calendar first render', r.calView, r.calBase);
  row('calendar scroll step', r.stepView, r.stepBase);
  console.log(`${''.padEnd(24)} ${r.steps} steps of 300 px; months in the scroller ${r.monthsBefore} → ${r.monthsAfter}`);
  console.log(`${''.padEnd(24)} worst view step ${fmt(Math.max(...r.stepView))}, worst baseline step ${fmt(Math.max(...r.stepBase))}`);
  row('archive first render', r.arView, r.arBase);
} finally {
  await kova.stop();
}
