import test from 'node:test';
import assert from 'node:assert/strict';
import { parseSettings, serializeSettings } from '../../../pages/lib/settings.js';
import { readLook, readTheme, clampAlpha } from '../../../pages/lib/look.js';
import { safeStorage } from '../../../pages/lib/storage-keys.js';
import { DEFAULT_COLOR_CATEGORIES } from '../../../pages/lib/note/colors.js';
import { readSettingsRecord } from '../../../pages/workspace/prefs.js';

/** @param {Record<string, string>} init */
const kvOf = (init) => safeStorage({ getItem: (k) => (k in init ? init[k] : null), setItem() {}, removeItem() {} });

test('the look: stored values out of range, unreadable or foreign fall back to their defaults', () => {
  const cases = [
    [{}, { fontScale: 1, theme: 'black', alpha: 1 }],
    [{ 'kova-font-scale': '2', 'kova-tevra-style': 'glass', 'kova-tevra-alpha': '0.2' }, { fontScale: 1, theme: 'black', alpha: 1 }],
    [{ 'kova-font-scale': 'abc', 'kova-tevra-style': 'White', 'kova-tevra-alpha': '' }, { fontScale: 1, theme: 'black', alpha: 1 }],
    [{ 'kova-font-scale': '0.85', 'kova-tevra-style': 'white', 'kova-tevra-alpha': '0.3' }, { fontScale: 0.85, theme: 'white', alpha: 0.3 }],
    [{ 'kova-font-scale': '1.6', 'kova-tevra-alpha': '1.0' }, { fontScale: 1.6, theme: 'black', alpha: 1 }],
  ];
  for (const [stored, want] of cases) assert.deepEqual(readLook(kvOf(stored)), want, JSON.stringify(stored));
  const throwing = safeStorage({ getItem() { throw new Error('denied'); }, setItem() {}, removeItem() {} });
  assert.deepEqual(readLook(throwing), { fontScale: 1, theme: 'black', alpha: 1 });
  assert.equal(readTheme(undefined), 'black');
});

test('the opacity slider clamps to its range and takes 1.0 for what is no number', () => {
  const cases = [[0.5, 0.5], [0.1, 0.3], [7, 1], ['0.45', 0.45], [NaN, 1], ['x', 1], [null, 1], [undefined, 1], [Infinity, 1]];
  for (const [v, want] of cases) assert.equal(clampAlpha(v), want, String(v));
});

test('settings record: a broken or foreign record gives every default', () => {
  for (const text of [null, '', 'not json', '[1,2]', '"text"', '42', 'null']) {
    const s = parseSettings(text);
    assert.deepEqual(s, {
      activeColor: 'p-yellow', edge: 'right', workspaceWidth: 560, lastRemoved: null, sortMode: 'free', weekStart: 0,
      enterSaves: false, syncRemindersEnabled: false, syncCalendarEnabled: false,
      colorCategories: { ...DEFAULT_COLOR_CATEGORIES }, alwaysFloating: true,
      remindersOn: true, remindMorning: '09:00', remindLeadMin: 0,
    }, String(text));
  }
});

test('settings record: both pages read the same colour categories, and a strip save changes none of them', () => {
  const stored = [
    null,
    JSON.stringify({ weekStart: 1 }),
    JSON.stringify({ colorCategories: { 'post-red': 'task', 'post-blue': 'memo', 'p-yellow': 'bogus', claude: 'task' } }),
    JSON.stringify({ colorCategories: 'all memo' }),
  ];
  for (const text of stored) {
    const board = readSettingsRecord(text).colorCategories;
    const strip = parseSettings(text);
    assert.deepEqual(strip.colorCategories, board, String(text));
    // the strip writes its record back: the board then reads exactly what it read before
    assert.deepEqual(readSettingsRecord(serializeSettings(strip)).colorCategories, board, String(text));
  }
  assert.equal(readSettingsRecord(null).colorCategories['post-blue'], 'task');
  assert.equal(readSettingsRecord(stored[2]).colorCategories['post-blue'], 'memo');
});

test('settings record: the due-notification preferences read back, anything malformed as its default', () => {
  const cases = [
    [{ remindersOn: false, remindMorning: '07:45', remindLeadMin: 15 }, [false, '07:45', 15]],
    [{ remindersOn: 'no', remindMorning: '7:45', remindLeadMin: 2.5 }, [true, '09:00', 0]],
    [{ remindMorning: '24:00', remindLeadMin: 1441 }, [true, '09:00', 0]],
    [{ remindMorning: 900, remindLeadMin: -5 }, [true, '09:00', 0]],
  ];
  for (const [stored, want] of cases) {
    const s = parseSettings(JSON.stringify(stored));
    assert.deepEqual([s.remindersOn, s.remindMorning, s.remindLeadMin], want, JSON.stringify(stored));
    const again = parseSettings(serializeSettings(s));
    assert.deepEqual([again.remindersOn, again.remindMorning, again.remindLeadMin], want, 'written back');
  }
});
