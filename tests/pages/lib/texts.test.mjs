import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createI18n, SUPPORTED_LANGS } from '../../../pages/lib/i18n.js';
import { DICT as BOARD } from '../../../pages/workspace/i18n-dict.js';
import { STICKY_DICT as STRIP } from '../../../pages/sticky/i18n-dict.js';
import { EDGE_DICT as EDGE } from '../../../pages/edge-zone/i18n-dict.js';

const PAGES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../pages');
const PAGE_DICTS = [['workspace', BOARD], ['sticky', STRIP], ['edge-zone', EDGE]];
// Hiragana and katakana (not the katakana middle dot and long mark, which Chinese text may use).
const KANA = /[\u3041-\u3096\u30a1-\u30fa]/;

/** @param {string} dir @returns {string[]} */
function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    return e.isDirectory() ? files(p) : /\.(js|html)$/.test(e.name) ? [p] : [];
  });
}

/** The keys a page's modules and HTML look up by name. @param {string} page */
function keysUsed(page) {
  const used = new Map();
  for (const file of files(path.join(PAGES, page))) {
    const src = fs.readFileSync(file, 'utf8');
    const re = /\b(?:t|tList)\(\s*(['"])([A-Za-z0-9_]+)\1|\bdata-i18n(?:-title|-ph|-aria)?="([^"]+)"/g;
    for (const m of src.matchAll(re)) used.set(m[2] ?? m[3], path.relative(PAGES, file));
  }
  return used;
}

/** Every text of a table, formatters called with sample values. @param {Record<string, any>} table */
function* texts(table) {
  for (const [k, v] of Object.entries(table)) {
    for (const text of [typeof v === 'function' ? v(2, 2) : v].flat()) yield [k, String(text)];
  }
}

test('every text a page looks up by name is in its English dictionary', () => {
  for (const [page, dict] of PAGE_DICTS) {
    const used = keysUsed(page);
    assert.ok(used.size >= Math.min(50, Object.keys(dict.en).length), `${page}: the look-ups were found`);
    for (const [key, file] of used) assert.ok(Object.hasOwn(dict.en, key), `${file}: "${key}" is not in the English dictionary`);
  }
});

test('German on the board, the strip and the edge zone, wherever those pages show their own texts', () => {
  const board = createI18n(BOARD, { lang: 'de', storage: null }).t;
  const strip = createI18n(STRIP, { lang: 'de', storage: null }).t;
  const edge = createI18n(EDGE, { lang: 'de', storage: null }).t;
  const cases = [
    [board('makeProjectAsk'), 'Diese Notiz zum Projekt machen?'],
    [board('turnBackAsk', 3), 'Dieses Projekt wieder zur Notiz machen? Seine 3 Notiz(en) kommen auf die Fläche.'],
    [board('markDone'), 'Als erledigt markieren'],
    [board('trashFailed'), 'Die Notiz konnte nicht in den Papierkorb verschoben werden. Sie bleibt auf der Fläche.'],
    [board('loadFailed'), 'Die Notizen des Arbeitsbereichs konnten nicht geladen werden. Ihre Dateien sind unverändert; laden Sie neu.'],
    [['Hour', 'Day', 'Week', 'Month'].map((s) => board(`ganttStep${s}`)).join(' '), 'Stunde Tag Woche Monat'],
    [[board('prevDay'), board('nextDay')].join(' / '), 'Vorheriger Tag / Nächster Tag'],
    [board('timelineDragTip'), 'Nach oben oder unten ziehen, um die Startzeit zu ändern (in 5-Min.-Schritten)'],
    [strip('syncReminders'), 'Spiegel der Aufgabenliste'],
    [strip('feedbackLabel'), '💬 Feedback senden'],
    [strip('updatesText'), 'Die neueste Version finden Sie auf der Website.'],
    [strip('syncStatusToastPushingFmt'), 'Synchronisiere... {k}/{n}'],
    [edge('zoneTitle'), 'Klicken, um KOVA auf diesen Bildschirm zu holen'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});

test('no language but Japanese gets a Japanese text; placeholders match the English ones', () => {
  for (const [page, dict] of PAGE_DICTS) {
    assert.deepEqual(Object.keys(dict).sort(), [...SUPPORTED_LANGS].sort(), page);
    for (const lang of SUPPORTED_LANGS.filter((l) => l !== 'ja')) {
      const own = createI18n(dict, { lang, storage: null }).t;
      for (const key of Object.keys(dict.en)) {
        const v = dict.en[key];
        const args = typeof v === 'function' ? [2, 2] : [];
        assert.doesNotMatch(own(key, ...args), KANA, `${page} ${lang}.${key}`);
      }
    }
    for (const [lang, table] of Object.entries(dict)) {
      for (const [key, text] of texts(table)) {
        if (typeof dict.en[key] !== 'string') continue;
        const holes = (/** @type {string} */ s) => (s.match(/\{\w\}/g) || []).sort();
        assert.deepEqual(holes(text), holes(dict.en[key]), `${page} ${lang}.${key}: ${text}`);
      }
    }
  }
});
