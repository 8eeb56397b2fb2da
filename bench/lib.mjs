// Shared set-up of the page benchmarks that run against `kova --serve` (see tests/e2e/harness.mjs).

import { startKova } from '../tests/e2e/harness.mjs';

/** The number after a command-line flag, or `dflt`. @param {string} name @param {number} dflt */
export function arg(name, dflt) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
}

/** @param {number[]} xs */
export const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Runs in the page before its scripts: the no-logic baseline both view benchmarks time.
 * `__benchBaseline.describe(node, withStyle)` turns a built view into a plain description
 * (tags, classes, texts and, if asked, inline styles); `build(description)` makes the very same
 * elements again without any of the view's logic.
 */
function installBaseline() {
  const describe = (n, withStyle) => (n.nodeType === 3 ? n.textContent : {
    tag: n.tagName, cls: n.className, style: withStyle ? n.getAttribute('style') || '' : '',
    kids: [...n.childNodes].map((k) => describe(k, withStyle)),
  });
  const build = (d) => {
    if (typeof d === 'string') return document.createTextNode(d);
    const e = document.createElement(d.tag);
    e.className = d.cls;
    if (d.style) e.setAttribute('style', d.style);
    for (const k of d.kids) e.append(build(k));
    return e;
  };
  window.__benchBaseline = { describe, build };
}

/**
 * Starts kova on the files given and opens the board at 1200 × 900 in English with the
 * local-storage entries given, after a second and a half to settle, with the baseline builder
 * installed. Stop it with `kova.stop()`.
 * @param {Record<string, string>} notes @param {Record<string, string>} storage
 */
export async function openBoard(notes, storage) {
  const kova = await startKova({ notes, startTimeout: 60_000 });
  try {
    await kova.context.addInitScript((entries) => {
      for (const [k, v] of entries) localStorage.setItem(k, v);
    }, Object.entries({ 'kova-lang': 'en', ...storage }));
    await kova.context.addInitScript(installBaseline);
    const board = await kova.newPage('board');
    await board.setViewportSize({ width: 1200, height: 900 });
    await board.waitForTimeout(1500);
    return { kova, board };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}
