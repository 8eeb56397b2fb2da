import test from 'node:test';
import assert from 'node:assert/strict';
import {
  fontSizeIsOn, FONT_SIZES, alphaLabel, syncSlots, versionLine, LANGUAGES, LEAD_CHOICES, leadLabel, readClockInput,
} from '../../../pages/sticky/views/settings/model.js';
import { pickerStep, onboardingDue } from '../../../pages/sticky/views/settings/first-run.js';
import { SUPPORTED_LANGS, createI18n } from '../../../pages/lib/i18n.js';
import { STICKY_DICT } from '../../../pages/sticky/i18n-dict.js';

test('first run: the picker and the samples only for someone who never used KOVA', () => {
  // [lang picked, onboarded, has notes] → picker step, samples due
  const cases = [
    [false, false, false, 'show', true],
    [false, false, true, 'mark', false],
    [false, true, false, 'mark', false],
    [true, false, false, 'skip', true], // the picker was answered, then the page reloaded in that language
    [true, true, false, 'skip', false],
    [true, false, true, 'skip', false],
  ];
  for (const [langPicked, onboarded, hasNotes, step, due] of cases) {
    const f = { langPicked, onboarded, hasNotes };
    assert.equal(pickerStep(f), step, JSON.stringify(f));
    assert.equal(onboardingDue(f), due, JSON.stringify(f));
  }
});

test('text size buttons: on within 0.001 of the stored scale', () => {
  const on = (stored) => FONT_SIZES.filter((f) => fontSizeIsOn(stored, f.scale)).map((f) => f.key);
  assert.deepEqual(on(0.85), ['fsSmall']);
  assert.deepEqual(on(1.0005), ['fsMedium']);
  assert.deepEqual(on(1.2), ['fsLarge']);
  assert.deepEqual(on(1.3), []);
  assert.deepEqual(on(0.8515), []);
});

test('the opacity label rounds to a whole percent', () => {
  assert.deepEqual([0.3, 0.55, 0.7499, 1].map(alphaLabel), ['30%', '55%', '75%', '100%']);
});

test("the mirror's places in the panel", () => {
  const cases = [
    [{ remindersOn: false, calendarOn: false, debug: false }, { switches: true, categories: true, status: false, test: false }],
    [{ remindersOn: false, calendarOn: false, debug: true }, { switches: true, categories: true, status: false, test: true }],
    [{ remindersOn: true, calendarOn: false, debug: false }, { switches: true, categories: true, status: true, test: true }],
    [{ remindersOn: false, calendarOn: true, debug: false }, { switches: true, categories: true, status: true, test: true }],
  ];
  for (const [input, want] of cases) assert.deepEqual(syncSlots(input), want, JSON.stringify(input));
});

test('languages in the settings order; the version line in the page\'s language', () => {
  assert.deepEqual(LANGUAGES.map((l) => l.code), [...SUPPORTED_LANGS]);
  assert.equal(LANGUAGES.find((l) => l.code === 'zh').name, '简体中文');
  assert.equal(LANGUAGES.find((l) => l.code === 'zh').pickerName, '中文');
  const t = (/** @type {string} */ lang) => createI18n(STICKY_DICT, { lang, storage: null }).t;
  const cases = [
    ['ja', null, '現在のバージョン: 取得中…'], ['ja', '1.1.0', '現在のバージョン: v1.1.0'], ['en', '1.1.0', 'Current version: v1.1.0'],
    ['fr', '1.1.0', 'Version actuelle : v1.1.0'], ['de', null, 'Aktuelle Version: wird geladen…'],
  ];
  for (const [lang, version, want] of cases) assert.equal(versionLine(version, t(lang)), want, `${lang} ${version}`);
});

test('due notifications: lead-time labels and the morning time as the time input gives it', () => {
  assert.deepEqual(LEAD_CHOICES.map((n) => leadLabel(n, 'On time', '{n} min')),
    ['On time', '5 min', '10 min', '15 min', '30 min', '60 min']);
  // a time input may add seconds; an empty or half-typed field keeps the stored time
  const cases = [['07:30', '07:30'], ['07:30:00', '07:30'], ['23:59:59.5', '23:59'], ['', null], ['7:30', null],
    ['24:00', null], ['12:60', null]];
  for (const [value, want] of cases) assert.equal(readClockInput(value), want, value);
});
