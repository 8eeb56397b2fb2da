// Time from another program writing one note file to the strip's card showing the new text, in
// Debian's Chromium against `kova --serve`, beside a baseline in the same run:
//   outside write   — the file is written; the folder watch notices it, waits out its quiet
//                     period and tells the pages, which read the scope again and redraw;
//   baseline        — the file is written and the pages are told at once (the same
//                     "notes-changed" sent through the bridge): the reading and drawing alone.
// The clock starts in the page just before node writes the file and stops at the first frame
// that shows the new text. Build first (scripts/build.sh).
//
//   node bench/live-pickup.mjs [--rounds 20]

import fs from 'node:fs';
import path from 'node:path';
import { startKova, noteFile, bridgeCall } from '../tests/e2e/harness.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const ROUNDS = arg('--rounds', 20);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const p90 = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length * 0.9)];

const notes = {};
for (let i = 0; i < 50; i++) notes[`sticky/n_${i}.md`] = noteFile(`n_${i}`, `note ${i}`);
const kova = await startKova({ notes });
try {
  const page = await kova.newPage('strip');
  await page.setViewportSize({ width: 270, height: 900 });
  await page.waitForFunction(() => document.querySelectorAll('#noteArea .note').length === 50);
  const file = path.join(kova.notesDir, 'sticky', 'n_7.md');

  /** Writes the file and waits in the page until the card shows `text`; ms on the page clock. */
  async function round(text, tellAtOnce) {
    const watching = page.evaluate((want) => new Promise((resolve) => {
      const start = performance.now();
      const look = () => {
        const el = document.querySelector('.note[data-id="n_7"] .note-text');
        if (el && el.textContent === want) resolve(performance.now() - start);
        else requestAnimationFrame(look);
      };
      look();
    }), text);
    fs.writeFileSync(file, noteFile('n_7', text));
    if (tellAtOnce) await bridgeCall(page, 'emit', 'notes-changed', { source: 'disk', scopes: ['sticky'] });
    const ms = await watching;
    await page.waitForTimeout(400); // the watch's own report of a baseline write passes
    return ms;
  }

  const outside = [], baseline = [];
  for (let i = 0; i < ROUNDS; i++) {
    outside.push(await round(`outside ${i}`, false));
    baseline.push(await round(`baseline ${i}`, true));
  }
  const f = (x) => `${x.toFixed(1)} ms`;
  console.log(`outside write -> card updated: median ${f(median(outside))}, p90 ${f(p90(outside))} (${ROUNDS} rounds)`);
  console.log(`baseline (told at once):       median ${f(median(baseline))}, p90 ${f(p90(baseline))}`);
  console.log(`ratio: ${(median(outside) / median(baseline)).toFixed(2)}x; difference ${f(median(outside) - median(baseline))} (the quiet period is 250 ms)`);
} finally {
  await kova.stop();
}
