import test from 'node:test';
import assert from 'node:assert/strict';
import { STICKY_DICT, EN_ONLY_KEYS } from '../../../pages/sticky/i18n-dict.js';
import { createI18n, SUPPORTED_LANGS } from '../../../pages/lib/i18n.js';

const OTHERS = ['fr', 'de', 'es', 'zh', 'ko', 'pt', 'id'];

test('every language is present; Japanese and English share every key', () => {
  assert.deepEqual(Object.keys(STICKY_DICT).sort(), [...SUPPORTED_LANGS].sort());
  assert.deepEqual(Object.keys(STICKY_DICT.ja).sort(), Object.keys(STICKY_DICT.en).sort());
});

test('the other seven languages define every key except the English-only ones', () => {
  const expected = Object.keys(STICKY_DICT.en).filter((k) => !EN_ONLY_KEYS.includes(k)).sort();
  for (const lang of OTHERS) {
    assert.deepEqual(Object.keys(STICKY_DICT[lang]).sort(), expected, lang);
  }
  for (const k of EN_ONLY_KEYS) assert.ok(k in STICKY_DICT.en, k);
});

test('no value is blank; weekday lists have seven entries starting on Sunday', () => {
  for (const [lang, table] of Object.entries(STICKY_DICT)) {
    for (const [k, v] of Object.entries(table)) {
      if (Array.isArray(v)) assert.equal(v.length, 7, `${lang}.${k}`);
      else assert.ok(typeof v === 'string' && v.trim() !== '', `${lang}.${k}`);
    }
  }
  assert.deepEqual(STICKY_DICT.ja.weekdays, ['日', '月', '火', '水', '木', '金', '土']);
  assert.deepEqual(STICKY_DICT.de.weekdays, ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa']);
  assert.deepEqual(STICKY_DICT.id.weekdays, ['Min', 'Sen', 'Sel', 'Rab', 'Kam', 'Jum', 'Sab']);
});

test('French falls back to English for the swipe option and onboarding only', () => {
  const { t } = createI18n(STICKY_DICT, { lang: 'fr', storage: null });
  assert.equal(t('swipeSummon'), 'Two-finger swipe to summon');
  assert.equal(t('obStart'), 'Get started');
  assert.equal(t('bucketToday'), '✨ Aujourd’hui');
  assert.equal(t('noSuchKey'), 'noSuchKey');
});

test('line breaks of the sample notes survive', () => {
  assert.equal(STICKY_DICT.en.obNote1, 'Welcome to KOVA 👋\nDouble-click a note to edit');
  assert.equal(STICKY_DICT.ja.obNote3, 'ドラッグで自由に配置\nとなりの広いワークスペースにも置けます');
});

test('no text of either page names a key or an application this desktop does not have', async () => {
  const { DICT: BOARD_DICT } = await import('../../../pages/workspace/i18n-dict.js');
  // the other platform's modifier keys and applications, as any of the nine languages names them
  const foreign = /⌘|⌥|\bCmd\b|\bOption\b|Apple|\.app\b|Safari|サファリ|Finder|Mission Control|Reminders|Rappels|Erinnerungen|Recordatorios|提醒事项|미리 알림|Lembretes|Pengingat|リマインダー/;
  for (const [page, dict] of [['strip', STICKY_DICT], ['board', BOARD_DICT]]) {
    for (const [lang, table] of Object.entries(dict)) {
      for (const [k, v] of Object.entries(table)) {
        const texts = typeof v === 'function' ? [] : [v].flat();
        for (const text of texts) assert.doesNotMatch(text, foreign, `${page} ${lang}.${k}`);
      }
    }
  }
  assert.match(STICKY_DICT.en.enterSavesHint, /Ctrl\+Enter/);
  assert.match(STICKY_DICT.ja.alwaysFloatingHint, /Alt\+Tab/);
});
