import test from 'node:test';
import assert from 'node:assert/strict';
import { relativeTime, fill } from '../../../pages/sticky/sync/format.js';
import { STICKY_DICT } from '../../../pages/sticky/i18n-dict.js';
import { createI18n } from '../../../pages/lib/i18n.js';

test('the status line counts time in whole steps', () => {
  const { t } = createI18n(STICKY_DICT, { lang: 'en', storage: null });
  const cases = [[0, 'Just now'], [4999, 'Just now'], [5000, '5s ago'], [59_999, '59s ago'], [60_000, '1m ago'],
    [3_599_999, '59m ago'], [3_600_000, '1h ago'], [86_399_999, '23h ago'], [86_400_000, '1d ago']];
  for (const [ms, text] of cases) assert.equal(relativeTime(ms, t), text, String(ms));
  assert.equal(fill('{n} of {n}, {e}', { n: 2 }), '2 of 2, {e}');
  const de = createI18n(STICKY_DICT, { lang: 'de', storage: null }).t;
  assert.equal(relativeTime(120_000, de), 'vor 2 Min.');
});
