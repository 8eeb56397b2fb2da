// Browser benchmark of the workspace board, in one run against a baseline:
//   full render   — renderNotes() of 500 notes and 20 boxes (bench/fixtures.mjs), layout included, against inserting
//                   the same finished markup and laying it out (no logic);
//   width frame   — one handle-drag step (setWidth: clamp, classes, storage, bridge calls) and the
//                   relayout it causes, against setting the width variable alone and relayout.
// Prints medians and ratios. Run: node bench/workspace-render.mjs

import { openWorkspace } from './workspace-render-page.mjs';
import { boardNotes } from './fixtures.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const { page, close } = await openWorkspace({
  notes: boardNotes(500, { boxes: 20 }),
  storage: { 'ws-width': '1300', 'kova-lang': 'en', 'ws-drawer-state': 'closed' },
  viewport: { width: 1500, height: 1000 },
});
try {
  await page.waitForFunction(() => document.querySelectorAll('#wsNotes > *').length > 0);
  const r = await page.evaluate(async () => {
    const { app } = await import('./workspace/app.js');
    const board = document.getElementById('wsNotes');
    const panel = document.getElementById('wsContent');
    const RUNS = 30;
    const render = [];
    const renderBase = [];
    for (let i = 0; i < RUNS; i++) {
      let t = performance.now();
      app.renderNotes();
      void board.offsetHeight;
      render.push(performance.now() - t);
      const html = board.innerHTML;
      board.replaceChildren();
      void board.offsetHeight;
      t = performance.now();
      board.innerHTML = html;
      void board.offsetHeight;
      renderBase.push(performance.now() - t);
    }
    const frame = [];
    const frameBase = [];
    for (let i = 0; i < 60; i++) {
      const w = 900 + (i % 2) * 7;
      let t = performance.now();
      app.setWidth(w);
      void panel.getBoundingClientRect().width;
      void board.offsetHeight;
      frame.push(performance.now() - t);
      t = performance.now();
      panel.style.setProperty('--ws-width', `${w + 3}px`);
      void panel.getBoundingClientRect().width;
      void board.offsetHeight;
      frameBase.push(performance.now() - t);
    }
    return { render, renderBase, frame, frameBase, cards: board.children.length, notes: app.store.notes.length };
  });
  const out = {
    notes: r.notes,
    cardsOnBoard: r.cards,
    renderMs: +median(r.render).toFixed(2),
    renderBaselineMs: +median(r.renderBase).toFixed(2),
    renderRatio: +(median(r.render) / median(r.renderBase)).toFixed(2),
    widthFrameMs: +median(r.frame).toFixed(3),
    widthFrameBaselineMs: +median(r.frameBase).toFixed(3),
    widthFrameRatio: +(median(r.frame) / median(r.frameBase)).toFixed(2),
    frameBudgetMs: 16.7,
  };
  console.log(JSON.stringify(out, null, 2));
} finally {
  await close();
}
