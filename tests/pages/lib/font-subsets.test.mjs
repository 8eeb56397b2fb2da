// Which text brings in the font's second sheet, checked against the font package's own
// unicode ranges: whatever only a second-sheet face draws always does; the alphabetic faces'
// code points and the controls' symbols never do, and those symbols stay in the first sheet.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { ALPHABETIC_RANGES, UI_SYMBOLS, faceRanges, needsCjkFaces, splitFaces } from '../../../pages/lib/font-subsets.js';

const css = fs.readFileSync(new URL('../../../node_modules/@fontsource/yomogi/400.css', import.meta.url), 'utf8');
const { first, second } = splitFaces(css);
const name = (/** @type {string} */ face) => /^\/\* (\S+)/.exec(face)?.[1] ?? '';
const covers = (/** @type {string[]} */ faces, /** @type {number} */ c) =>
  faces.some((f) => faceRanges(f).some(([a, b]) => c >= a && c <= b));

test('the split: alphabetic faces and the symbols\' subsets first, the other subsets second', () => {
  assert.equal(first.length + second.length, 123);
  const alphabetic = first.filter((f) => !/\[\d+\]/.test(name(f)));
  assert.deepEqual(alphabetic.map(name).sort(), [
    'yomogi-cyrillic-400-normal', 'yomogi-latin-400-normal', 'yomogi-latin-ext-400-normal',
    'yomogi-vietnamese-400-normal',
  ]);
  // The ranges the check treats as drawn by the alphabetic faces are theirs, merged.
  const merged = /** @type {[number, number][]} */ ([]);
  for (const [a, b] of alphabetic.flatMap(faceRanges).sort((x, y) => x[0] - y[0])) {
    const last = merged.at(-1);
    if (last && a <= last[1] + 1) last[1] = Math.max(last[1], b);
    else merged.push([a, b]);
  }
  assert.deepEqual(merged, ALPHABETIC_RANGES.map(([a, b]) => [a, b]));
  for (const ch of UI_SYMBOLS) {
    const c = /** @type {number} */ (ch.codePointAt(0));
    assert.equal(covers(second, c) && !covers(first, c), false, `${ch} is drawn by the first sheet or no face`);
  }
  assert.ok(second.length > 100, `${second.length} subsets wait for text that needs them`);
});

test('every code point only the second sheet draws needs it; the first sheet\'s letters never do', () => {
  const missed = [];
  for (const face of second) {
    for (const [a, b] of faceRanges(face)) {
      for (let c = a; c <= b; c++) {
        if (!covers(first, c) && !needsCjkFaces(String.fromCodePoint(c))) missed.push(c.toString(16));
      }
    }
  }
  assert.deepEqual(missed, []);
  for (const [a, b] of ALPHABETIC_RANGES) {
    for (let c = a; c <= b; c++) {
      if (c >= 0xd800 && c <= 0xdfff) continue; // lone surrogates are not text
      assert.equal(needsCjkFaces(String.fromCodePoint(c)), false, c.toString(16));
    }
  }
});

test('which texts need the second sheet', () => {
  const cases = [
    ['Note 1: a few words to lay out, with a second line', false],
    ['café – naïve “quotes” … €5', false],
    ['Привет, мир', false],
    ['Tiếng Việt', false],
    ['thumbs up 👍🏽 and a flag 🇯🇵', false],
    ['▶ ✓ ✕ → （3）', false],
    ['', false],
    ['買い物リスト', true],
    ['ひらがな', true],
    ['meeting at 3時', true],
    ['ＡＢＣ fullwidth', true],
    ['ｶﾀｶﾅ half-width', true],
    ['𠮷', true],
  ];
  for (const [text, needs] of cases) assert.equal(needsCjkFaces(/** @type {string} */ (text)), needs, String(text));
});
