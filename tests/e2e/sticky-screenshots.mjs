// Screenshots of the strip for a look by eye: Japanese and English, docked left and right,
// expanded and collapsed. Not a test; run it after building:
//   node tests/e2e/sticky-screenshots.mjs [out-dir]     (default /tmp/kova-sticky-shots)
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor } from './harness.mjs';

const out = path.resolve(process.argv[2] || '/tmp/kova-sticky-shots');
fs.mkdirSync(out, { recursive: true });

const note = (id, text, f) => [
  '---', `id: ${id}`, ...Object.entries({ tilt: 0, checkbox: false, done: false, ...f }).map(([k, v]) => `${k}: ${v}`), '---', text, '',
].join('\n');
const today = new Date();
const iso = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
const inDays = (n) => iso(new Date(today.getFullYear(), today.getMonth(), today.getDate() + n));

const kova = await startKova({
  notes: {
    'sticky/n_1.md': note('n_1', '買い物 ==牛乳== と卵\nパンも', { color: 'p-yellow', tilt: -0.6, created: '2026-01-01T00:00:00Z' }),
    'sticky/n_2.md': note('n_2', 'Dentist at 10', { color: 'post-blue', tilt: 0.5, due: inDays(1), created: '2026-01-02T00:00:00Z' }),
    'sticky/n_3.md': note('n_3', 'Ship the release ✓', { color: 'post-green', done: true, created: '2026-01-03T00:00:00Z' }),
    'sticky/n_4.md': note('n_4', 'Big square note\nwith several lines\nof text that keep going\nand going', { color: 'ultra-yellow', height: 236, x: 20, y: 300, created: '2026-01-04T00:00:00Z' }),
    'sticky/n_5.md': note('n_5', '請求書を送る', { color: 'post-red', due: inDays(-2), created: '2026-01-05T00:00:00Z' }),
  },
});
try {
  const page = await kova.newPage('strip');
  await page.setViewportSize({ width: 270, height: 820 });
  for (const lang of ['ja', 'en']) {
    for (const dock of ['right', 'left']) {
      await page.evaluate(([l, d]) => { localStorage.setItem('kova-lang', l); localStorage.setItem('kova-dock-edge', d); }, [lang, dock]);
      await page.reload();
      await waitFor(() => page.evaluate(() => document.querySelectorAll('#noteArea .note').length === 5), { message: 'cards' });
      await page.mouse.move(dock === 'right' ? 262 : 8, 300);
      await page.waitForTimeout(200);
      await page.screenshot({ path: path.join(out, `strip-${lang}-${dock}-expanded.png`) });
      await page.evaluate(() => window.__kovaSticky.setCollapsed(true));
      await page.mouse.move(dock === 'right' ? 265 : 5, 400);
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(out, `strip-${lang}-${dock}-collapsed.png`) });
    }
  }
  console.log(`screenshots in ${out}`);
} finally {
  await kova.stop();
}
