import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DICT, EN_ONLY_KEYS } from '../../../pages/workspace/i18n-dict.js';
import { createI18n } from '../../../pages/lib/i18n.js';

const OTHERS = ['fr', 'de', 'es', 'zh', 'ko', 'pt', 'id'];

test('Japanese and English carry the same 157 keys; the others all but the English-only ones', () => {
  const en = Object.keys(DICT.en).sort();
  assert.equal(en.length, 157);
  assert.deepEqual(Object.keys(DICT.ja).sort(), en);
  for (const lang of OTHERS) {
    const want = en.filter((k) => !EN_ONLY_KEYS.includes(k));
    assert.deepEqual(Object.keys(DICT[lang]).sort(), want, lang);
    for (const k of want) {
      const v = DICT[lang][k];
      assert.ok(typeof v === 'function' || (Array.isArray(v) ? v.length === 7 : v !== ''), `${lang}.${k}`);
    }
  }
});

test('French falls back to English for timeline and calendar only', () => {
  const fr = createI18n(DICT, { lang: 'fr', storage: null });
  assert.equal(fr.t('modeTimeline'), 'Timeline');
  assert.equal(fr.t('modeCalendar'), 'Calendar');
  assert.equal(fr.t('modeFree'), 'Libre');
  assert.equal(fr.t('noSuchKey'), 'noSuchKey');
});

test('formatters and quoted texts', () => {
  const d = new Date(2026, 2, 5);
  const cases = [
    ['ja', 'fmtFullDate', [d, false], '2026年 3月5日 (木)'],
    ['ja', 'fmtFullDate', [d, true], '〜2026年 3月5日 (木)（締切）'],
    ['en', 'fmtFullDate', [d, false], 'Thu, Mar 5, 2026'],
    ['en', 'fmtFullDate', [d, true], '~ Thu, Mar 5, 2026 (deadline)'],
    ['ja', 'fmtYearMonth', [2026, 2], '2026年 3月'],
    ['en', 'fmtYearMonth', [2026, 2], 'March 2026'],
    ['ja', 'fmtYearMonthCompact', [2026, 2], '2026年3月'],
    ['en', 'fmtYearMonthCompact', [2026, 2], 'Mar 2026'],
    ['ja', 'monthLabel', [d], '3月'],
    ['en', 'monthLabel', [d], 'Mar'],
    ['en', 'daysAgo', [1], '1 day ago'],
    ['en', 'daysAgo', [3], '3 days ago'],
    ['ja', 'daysLate', [1], '1日遅れ'],
    ['en', 'daysLeft', [2], '2 days left'],
    ['ja', 'daysLeft', [2], 'あと2日'],
    ['ja', 'unsetTray', [4], '📥 未割当 (4)'],
    ['en', 'noMatchProjects', ['ab'], 'No projects match “ab”.'],
    ['ja', 'noMatchProjects', ['ab'], '「ab」に一致するプロジェクトはありません。'],
    ['en', 'removeFromProject', [2], 'Remove 2 from project'],
    ['fr', 'daysAgo', [3], 'il y a 3 j'],
    ['de', 'daysAgo', [3], 'vor 3 T'],
    ['en', 'itemCountSuffix', [], ' items'],
    ['ja', 'untitledNote', [], '（無題）'],
    ['en', 'emptyDrawerHint', [], 'The drawer is empty. Drag a project box onto the drawer pin to stow it.'],
  ];
  for (const [lang, key, args, want] of cases) {
    assert.equal(createI18n(DICT, { lang, storage: null }).t(key, ...args), want, `${lang}.${key}`);
  }
  const fr = createI18n(DICT, { lang: 'fr', storage: null }).t('fmtFullDate', d, true);
  assert.ok(fr.startsWith('~ ') && fr.endsWith(' (échéance)'), fr);
  assert.deepEqual(createI18n(DICT, { lang: 'id', storage: null }).tList('dow'), ['Min', 'Sen', 'Sel', 'Rab', 'Kam', 'Jum', 'Sab']);
});
