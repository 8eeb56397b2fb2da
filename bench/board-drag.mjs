// Browser benchmark of dragging on the board, in one run against a baseline (Debian Chromium,
// the page with a fake bridge, see workspace-render-page.mjs):
//   group frame   — one frame of dragging 50 selected notes on a board of 2,000 notes (bench/
//                   fixtures.mjs; --notes N for another size) with 200
//                   arrows (placeGroup: positions, styles, the arrow layer redrawn with the live
//                   positions) plus the layout it causes, against moving the same 50 cards by
//                   their styles alone plus layout (no logic, no arrows);
//   arrow re-route — one frame of a single card's drag as the arrow layer sees it (renderEdges
//                   with one live position) plus layout, against setting one path's data alone.
// Aim: each frame within 8 ms (half a 60 Hz frame) of script and layout.
// Prints medians and ratios. Run: node bench/board-drag.mjs [--notes 2000]

import { openWorkspace } from './workspace-render-page.mjs';
import { boardNotes } from './fixtures.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};

const NOTES = arg('--notes', 2000);
const ARROWS = 200;
const GROUP = 50;

function makeEdges() {
  const edges = [];
  // every group member has arrows; the rest link notes outside the group
  for (let i = 0; i < ARROWS; i++) {
    const from = i < 100 ? i % GROUP : GROUP + ((i * 7) % (NOTES - GROUP));
    const to = i < 100 ? GROUP + ((i * 13) % (NOTES - GROUP)) : GROUP + ((i * 11 + 3) % (NOTES - GROUP));
    edges.push({ id: `e_${i}`, from: `n${from}`, to: `n${to}`, ...(i % 3 === 0 ? { fromSide: 'L' } : {}) });
  }
  const seen = new Set();
  return edges.filter((e) => e.from !== e.to && !seen.has(e.from + e.to) && seen.add(e.from + e.to));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];

const edges = makeEdges();
const { page, close } = await openWorkspace({
  notes: boardNotes(NOTES, { boxes: 0 }),
  storage: {
    'ws-width': '1300', 'kova-lang': 'en', 'ws-drawer-state': 'closed',
    'ws-edges': JSON.stringify({ version: 1, edges }),
  },
  viewport: { width: 1500, height: 1000 },
});
try {
  await page.waitForFunction(() => document.querySelectorAll('#wsNotes > *').length > 0);
  await page.waitForFunction(() => document.querySelectorAll('[data-edge]').length > 0);
  const r = await page.evaluate(async (GROUP) => {
    const { app } = await import('./workspace/app.js');
    const { placeGroup } = await import('./workspace/selection/selection.js');
    const { renderEdges } = await import('./workspace/arrows/layer.js');
    const board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
    const members = [];
    for (let i = 0; i < GROUP; i++) {
      const n = app.store.notes.find((x) => x.id === `n${i}`);
      const card = /** @type {HTMLElement} */ (board.querySelector(`[data-id="n${i}"]`));
      members.push({ id: n.id, start: { ...n.freePos }, card });
      card.classList.add('multi-dragging');
    }
    const FRAMES = 120;
    const group = [];
    const groupBase = [];
    for (let f = 0; f < FRAMES; f++) {
      const off = { x: (f % 40) * 3, y: (f % 25) * 2 };
      let t = performance.now();
      placeGroup(members, off);
      void board.offsetHeight;
      group.push(performance.now() - t);
      const off2 = { x: off.x + 1, y: off.y + 1 };
      t = performance.now();
      for (const m of members) {
        m.card.style.left = `${m.start.x + off2.x}px`;
        m.card.style.top = `${m.start.y + off2.y}px`;
      }
      void board.offsetHeight;
      groupBase.push(performance.now() - t);
    }
    renderEdges();
    const one = app.store.notes.find((x) => x.id === 'n3');
    const path = /** @type {SVGPathElement} */ (document.querySelector('[data-edge] .ws-edge-line'));
    const reroute = [];
    const rerouteBase = [];
    // ten frames per sample: one frame is below the browser's timer resolution
    const BATCH = 10;
    for (let f = 0; f < FRAMES; f++) {
      let t = performance.now();
      for (let k = 0; k < BATCH; k++) {
        renderEdges({ id: one.id, x: one.freePos.x + f + k, y: one.freePos.y + (f % 10) });
        void board.offsetHeight;
      }
      reroute.push((performance.now() - t) / BATCH);
      t = performance.now();
      for (let k = 0; k < BATCH; k++) {
        path.setAttribute('d', `M0,0 C40,0 ${100 + f + k},50 ${140 + f + k},50`);
        void board.offsetHeight;
      }
      rerouteBase.push((performance.now() - t) / BATCH);
    }
    return {
      group, groupBase, reroute, rerouteBase,
      cards: board.children.length, arrows: document.querySelectorAll('[data-edge]').length,
    };
  }, GROUP);
  const out = {
    notes: NOTES,
    cardsOnBoard: r.cards,
    arrowsDrawn: r.arrows,
    groupSize: GROUP,
    groupFrameMs: +median(r.group).toFixed(3),
    groupFrameP95Ms: +p95(r.group).toFixed(3),
    groupFrameBaselineMs: +median(r.groupBase).toFixed(3),
    groupFrameRatio: +(median(r.group) / median(r.groupBase)).toFixed(2),
    arrowRerouteMs: +median(r.reroute).toFixed(3),
    arrowRerouteP95Ms: +p95(r.reroute).toFixed(3),
    arrowRerouteBaselineMs: +median(r.rerouteBase).toFixed(3),
    arrowRerouteRatio: +(median(r.reroute) / median(r.rerouteBase)).toFixed(2),
    frameAimMs: 8,
  };
  console.log(JSON.stringify(out, null, 2));
} finally {
  await close();
}
