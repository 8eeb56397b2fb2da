// How the board's long views grow with the number of notes: the first draw of the archive
// timeline, the month calendar and the tree at two sizes in one run (default 1,000 and 20,000),
// in Debian's Chromium with the page's files from pages/ and an in-page fake bridge (see
// workspace-render-page.mjs), so only page work is timed:
//   archive timeline — N archived notes over 36 months, read once: the view's draw of its
//                      months from the notes in hand, plus layout; beside it the read itself
//                      (notes_list through the fake bridge, and the records made from it);
//   month calendar   — N strip notes (and a board of 200), 30 % dated over the two years
//                      around today: the view's build of its months and tray from the notes in
//                      hand, plus layout;
//   tree             — a board of N notes (a box per 25 notes, a fifth of the notes in boxes),
//                      given to the board's store in the page (the board itself is not drawn
//                      with them: drawing 20,000 cards on the board is another matter): the
//                      tree drawn, plus layout.
// Aim: each figure at the larger size at most 2x the same at the smaller. The notes come from
// bench/fixtures.mjs.
//
//   node bench/view-scale.mjs [--notes 1000,20000] [--rounds 5]

import { openWorkspace } from './workspace-render-page.mjs';
import { boardNotes, stripNotes, archiveNotes } from './fixtures.mjs';
import { median } from './lib.mjs';

const argText = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : dflt;
};
const COUNTS = String(argText('--notes', '1000,20000')).split(',').map(Number).filter((n) => n > 0);
const ROUNDS = Number(argText('--rounds', 5));

/** Runs in the page. @param {{rounds: number, board: object[]}} o */
async function measure({ rounds, board }) {
  const { app } = await import('./workspace/app.js');
  const { normalizeNote } = await import('./lib/note/record.js');
  const frame = () => new Promise((res) => requestAnimationFrame(() => res(undefined)));
  const settle = async () => { await frame(); await frame(); };
  const show = (mode) => { app.wsViewMode = mode; app.applyWsViewMode(); };
  const count = (id) => document.getElementById(id)?.getElementsByTagName('*').length ?? 0;
  const out = { archive: [], read: [], calendar: [], tree: [], archiveEls: 0, readEls: 0, calendarEls: 0, treeEls: 0 };

  const arBox = /** @type {HTMLElement} */ (document.getElementById('wsArchive'));
  const { loadArchive } = await import('./workspace/views/archive/archive.js');
  show('archive');
  while (!arBox.querySelector('.tl-track')) await new Promise((res) => setTimeout(res, 0));
  const ar = /** @type {any} */ (app.views.views.get('archive'));
  for (let i = 0; i < rounds; i++) {
    await settle();
    let t0 = performance.now();
    const archived = await loadArchive();
    out.read.push(performance.now() - t0);
    await settle();
    t0 = performance.now();
    ar.drawTimeline(archived);
    void arBox.offsetHeight;
    out.archive.push(performance.now() - t0);
    out.archiveEls = count('wsArchive');
  }

  show('calendar');
  await new Promise((res) => setTimeout(res, 500));
  const cal = /** @type {any} */ (app.views.views.get('calendar'));
  const all = await app.loadAllNotesForSchedule();
  const calBox = /** @type {HTMLElement} */ (document.getElementById('wsSchedule'));
  for (let i = 0; i < rounds; i++) {
    await settle();
    const t0 = performance.now();
    cal.renderMonthCalendar(all);
    void calBox.offsetHeight;
    out.calendar.push(performance.now() - t0);
    out.calendarEls = count('wsSchedule');
  }

  const small = app.store.notes;
  app.store.notes = board.map(normalizeNote);
  show('sitemap');
  await settle();
  const tree = /** @type {any} */ (app.views.views.get('sitemap'));
  const treeBox = /** @type {HTMLElement} */ (document.getElementById('wsSitemap'));
  for (let i = 0; i < rounds; i++) {
    await settle();
    const t0 = performance.now();
    tree.render();
    void treeBox.offsetHeight;
    out.tree.push(performance.now() - t0);
    out.treeEls = count('wsSitemap');
  }
  app.store.notes = small;
  return out;
}

const results = [];
for (const n of COUNTS) {
  const ws = await openWorkspace({
    notes: boardNotes(200),
    sticky: stripNotes(n, { dueDays: [-365, 365] }),
    archive: archiveNotes(n, { months: 36 }),
    storage: { 'kova-lang': 'en', 'ws-width': '1100' },
    viewport: { width: 1200, height: 900 },
  });
  try {
    await ws.page.waitForFunction(() => document.querySelectorAll('#wsNotes > *').length > 0, null, { timeout: 120_000 });
    results.push({ n, ...(await ws.page.evaluate(measure, { rounds: ROUNDS, board: boardNotes(n) })) });
  } finally {
    await ws.close();
  }
}

const f = (ms) => `${ms.toFixed(1)} ms`.padStart(10);
console.log(`first draw, median of ${ROUNDS}, at ${results.map((r) => r.n).join(' and ')} notes (elements in the view); ratio largest against smallest, aim <= 2x`);
for (const [label, key] of [['archive timeline', 'archive'], ['(archive read)', 'read'], ['month calendar', 'calendar'], ['tree', 'tree']]) {
  const cells = results.map((r) => `${f(median(r[key]))} (${String(r[key + 'Els']).padStart(6)})`);
  const ratio = results.length > 1 ? `   ${(median(results.at(-1)[key]) / median(results[0][key])).toFixed(2)}x` : '';
  console.log(`  ${label.padEnd(18)}${cells.join('   ')}${ratio}`);
}
