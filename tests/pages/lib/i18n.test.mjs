import test from 'node:test';
import assert from 'node:assert/strict';
import { resolveLang, createI18n, SUPPORTED_LANGS } from '../../../pages/lib/i18n.js';

/** @param {Record<string,string>} init */
function memStorage(init = {}) {
  const m = new Map(Object.entries(init));
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), map: m };
}

test('language resolution: stored choice, legacy key, browser language, English', () => {
  const cases = [
    [{ 'kova-lang': 'fr' }, 'ja-JP', 'fr'],
    [{ 'tevra-lang': 'de' }, 'ja-JP', 'de'],
    [{ 'kova-lang': 'ko', 'tevra-lang': 'de' }, 'en', 'ko'],
    [{ 'kova-lang': 'it' }, 'ja-JP', 'ja'], // unknown stored code is ignored
    [{}, 'zh-TW', 'zh'],
    [{}, 'pt-PT', 'pt'],
    [{}, 'nb-NO', 'en'],
    [{}, 'ID', 'id'],
    [{}, null, 'en'],
    [{}, 'en-GB', 'en'],
  ];
  for (const [stored, nav, want] of cases) {
    assert.equal(resolveLang(memStorage(stored), nav), want, JSON.stringify({ stored, nav }));
  }
  assert.equal(resolveLang(null, 'es-MX'), 'es');
  const throwing = { getItem() { throw new Error('denied'); } };
  assert.equal(resolveLang(throwing, 'ko-KR'), 'ko');
});

test('t falls back to English, then to the key; empty values count as missing', () => {
  const dict = {
    en: { hello: 'Hello', only: 'English only', blank: 'EN blank', list: ['a', 'b'], n: (k) => `${k} items` },
    fr: { hello: 'Bonjour', blank: '', list: [], n: (k) => `${k} éléments` },
  };
  const { t, tList, LANG } = createI18n(dict, { storage: memStorage({ 'kova-lang': 'fr' }), language: 'en' });
  assert.equal(LANG, 'fr');
  assert.equal(t('hello'), 'Bonjour');
  assert.equal(t('only'), 'English only');
  assert.equal(t('blank'), 'EN blank');
  assert.equal(t('nowhere'), 'nowhere');
  assert.deepEqual(tList('list'), ['a', 'b']);
  assert.equal(t('n', 3), '3 éléments');
});

test('setLang stores, announces and reloads only for a supported code', async () => {
  const storage = memStorage({ 'kova-lang': 'ja' });
  const emitted = [];
  let reloads = 0;
  const i18n = createI18n({ en: {} }, {
    storage, language: 'ja', emit: async (n, p) => { emitted.push([n, p]); }, reload: () => { reloads++; },
  });
  assert.equal(await i18n.setLang('it'), false);
  assert.equal(reloads, 0);
  assert.equal(await i18n.setLang('de'), true);
  assert.equal(storage.map.get('kova-lang'), 'de');
  assert.deepEqual(emitted, [['lang-changed', { lang: 'de' }]]);
  assert.equal(reloads, 1);
  assert.equal(SUPPORTED_LANGS.length, 9);

  // the page that hears of the change stores it too, without announcing or reloading
  assert.equal(i18n.adoptLang('fr'), true);
  assert.equal(i18n.adoptLang('it'), false);
  assert.equal(i18n.adoptLang(undefined), false);
  assert.equal(storage.map.get('kova-lang'), 'fr');
  assert.equal(emitted.length, 1);
  assert.equal(reloads, 1);
});
