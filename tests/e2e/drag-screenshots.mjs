// Screenshots of a drag in progress for a look by eye: the copy over the list with the drop
// line, over the eject zone, and beyond the strip with the board's floating copy; right and left
// dock. Not a test; run it after building:
//   node tests/e2e/drag-screenshots.mjs [out-dir]     (default /tmp/drag-shots)
import fs from 'node:fs';
import path from 'node:path';
import { startKova, noteFile } from './harness.mjs';

const out = path.resolve(process.argv[2] || '/tmp/drag-shots');
fs.mkdirSync(out, { recursive: true });

const kova = await startKova({
  notes: {
    'sticky/n_1.md': noteFile('n_1', 'Buy ==milk== and eggs', { color: 'p-yellow', tilt: -0.6 }),
    'sticky/n_2.md': noteFile('n_2', 'Dentist at 10', { color: 'post-blue', tilt: 0.5 }),
    'sticky/n_3.md': noteFile('n_3', 'Ship the release', { color: 'post-green' }),
    'sticky/n_4.md': noteFile('n_4', 'Call the bank', { color: 'post-red', tilt: 0.3 }),
    'workspace/n_w.md': noteFile('n_w', 'On the board', { color: 'ultra-yellow', x: 120, y: 120 }),
  },
});
try {
  for (const dock of ['right', 'left']) {
    await kova.context.addInitScript((d) => {
      localStorage.setItem('kova-lang', 'en');
      localStorage.setItem('ws-width', '700');
      localStorage.setItem('kova-dock-edge', d);
    }, dock);
    const strip = await kova.newPage('strip');
    await strip.setViewportSize({ width: 270, height: 700 });
    const board = await kova.newPage('board');
    await board.setViewportSize({ width: 900, height: 700 });
    await strip.waitForSelector('#noteArea .note[data-id="n_4"]');
    await board.waitForSelector('#wsNotes .ws-note');
    const left = dock === 'left';
    const r = await strip.$eval('.note[data-id="n_2"]', (e) => e.getBoundingClientRect().toJSON());
    // grabbed at the end towards the board, the card's edge can pass the free area: the list
    const gx = left ? r.left + 10 : r.right - 10;
    await strip.mouse.move(gx, r.top + 40);
    await strip.mouse.down();
    await strip.mouse.move(gx + (left ? 40 : -60), r.top + 170, { steps: 6 });
    await strip.screenshot({ path: path.join(out, `${dock}-1-over-list.png`) });
    // beyond the board-side edge: the board draws the card
    await strip.mouse.move(left ? 470 : -200, 300, { steps: 6 });
    await board.waitForSelector('.ws-note.drag-clone');
    await board.screenshot({ path: path.join(out, `${dock}-2-board-preview.png`) });
    await strip.screenshot({ path: path.join(out, `${dock}-2-strip-source.png`) });
    await strip.mouse.move(gx + (left ? 40 : -60), r.top + 170, { steps: 4 });
    await strip.mouse.up();
    // grabbed at the end towards the screen edge and moved that way: the eject zone
    const r3 = await strip.$eval('.note[data-id="n_3"]', (e) => e.getBoundingClientRect().toJSON());
    const ex = left ? r3.right - 10 : r3.left + 10;
    await strip.mouse.move(ex, r3.top + 40);
    await strip.mouse.down();
    await strip.mouse.move(ex + (left ? -120 : 120), r3.top + 60, { steps: 6 });
    await strip.waitForSelector('.eject-zone.over');
    await strip.screenshot({ path: path.join(out, `${dock}-3-over-eject.png`) });
    await strip.mouse.move(ex, r3.top + 40, { steps: 4 });
    await strip.mouse.up();
    await strip.close();
    await board.close();
  }
  console.log(`screenshots in ${out}`);
} finally {
  await kova.stop();
}
