// Shared set-up of the page benchmarks that run against `kova --serve` (see tests/e2e/harness.mjs).

import { startKova } from '../tests/e2e/harness.mjs';

/** The number after a command-line flag, or `dflt`. @param {string} name @param {number} dflt */
export function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
}

/** @param {number[]} xs */
export const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

export const COLORS = ['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue'];

/** Local "YYYY-MM-DD" of a date. @param {Date} d */
export const ymd = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

/**
 * Starts kova on the files given and opens the board at 1200 × 900 in English with the
 * local-storage entries given, after a second and a half to settle. Stop it with `kova.stop()`.
 * @param {Record<string, string>} notes @param {Record<string, string>} storage
 */
export async function openBoard(notes, storage) {
  const kova = await startKova({ notes, startTimeout: 60_000 });
  try {
    await kova.context.addInitScript((entries) => {
      for (const [k, v] of entries) localStorage.setItem(k, v);
    }, Object.entries({ 'kova-lang': 'en', ...storage }));
    const board = await kova.newPage('board');
    await board.setViewportSize({ width: 1200, height: 900 });
    await board.waitForTimeout(1500);
    return { kova, board };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}
