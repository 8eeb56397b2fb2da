import test from 'node:test';
import assert from 'node:assert/strict';
import { syncTexts, relativeTime, fill } from '../../../pages/sticky/sync/texts.js';

const LANGS = ['ja', 'en', 'fr', 'de', 'es', 'zh', 'ko', 'pt', 'id'];

test('every language has every text of the mirror sections, with its placeholders', () => {
  const en = syncTexts('en');
  for (const lang of LANGS) {
    const t = syncTexts(lang);
    for (const [section, texts] of Object.entries(en)) {
      for (const [key, text] of Object.entries(texts)) {
        const own = t[section][key];
        assert.equal(typeof own, 'string', `${lang} ${section}.${key}`);
        assert.deepEqual(own.match(/\{\w\}/g) || [], text.match(/\{\w\}/g) || [], `${lang} ${section}.${key}`);
      }
    }
  }
  assert.equal(syncTexts('xx'), en);
});

test('the status line counts time in whole steps', () => {
  const s = syncTexts('en').status;
  const cases = [[0, 'Just now'], [4999, 'Just now'], [5000, '5s ago'], [59_999, '59s ago'], [60_000, '1m ago'],
    [3_599_999, '59m ago'], [3_600_000, '1h ago'], [86_399_999, '23h ago'], [86_400_000, '1d ago']];
  for (const [ms, text] of cases) assert.equal(relativeTime(ms, s), text, String(ms));
  assert.equal(fill('{n} of {n}, {e}', { n: 2 }), '2 of 2, {e}');
});
