import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normalizeNote, toSaveForm, setNoteDue, nowIso } from '../../../pages/lib/note/record.js';
import {
  applyColorChange, DEFAULT_COLOR_CATEGORIES, mergeColorCategories, categoryOfColor, colorClass,
} from '../../../pages/lib/note/colors.js';
import { noteTextHTML, stripHl } from '../../../pages/lib/note/text.js';
import { parseDue, ymd, startOfDay } from '../../../pages/lib/dates.js';

test('normalizeNote: time, duration and position rules', () => {
  const cases = [
    { in: { startTime: '24:00' }, field: 'startTime', want: '' },
    { in: { startTime: '7:5' }, field: 'startTime', want: '' },
    { in: { startTime: '7:05' }, field: 'startTime', want: '7:05' },
    { in: { startTime: '23:59' }, field: 'startTime', want: '23:59' },
    { in: { startTime: '12:60' }, field: 'startTime', want: '' },
    { in: { durationMin: 2000 }, field: 'durationMin', want: 1440 },
    { in: { durationMin: 0.4 }, field: 'durationMin', want: 0 },
    { in: { durationMin: 44.6 }, field: 'durationMin', want: 45 },
    { in: { durationMin: NaN }, field: 'durationMin', want: 0 },
    { in: { durationMin: -5 }, field: 'durationMin', want: 0 },
    { in: { tilt: '1.5' }, field: 'tilt', want: 1.5 },
    { in: { tilt: 'abc' }, field: 'tilt', want: 0 },
    { in: { x: 10, y: 20 }, field: 'freePos', want: { x: 10, y: 20 } },
    { in: { freePos: { x: 1, y: 2 }, x: 10, y: 20 }, field: 'freePos', want: { x: 1, y: 2 } },
    { in: { x: 10 }, field: 'freePos', want: null },
    { in: { freePos: { x: '5', y: '6' } }, field: 'freePos', want: { x: 5, y: 6 } },
    { in: { freePos: { x: 'left', y: 6 } }, field: 'freePos', want: null },
    { in: { durationMin: '90min' }, field: 'durationMin', want: 0 },
    { in: { durationMin: '90' }, field: 'durationMin', want: 90 },
    { in: { height: 0 }, field: 'height', want: null },
    { in: { height: 180.6 }, field: 'height', want: 180.6 },
    { in: { height: 220 }, field: 'height', want: 220 },
    { in: { due: '2025-05-05' }, field: 'dueStart', want: '2025-05-05' },
    { in: { due: '2025-05-05', dueStart: '2025-05-01' }, field: 'dueStart', want: '2025-05-01' },
    { in: { isProject: 'true' }, field: 'isProject', want: false },
    { in: { dueDeadline: true }, field: 'dueDeadline', want: true },
    { in: { color: '' }, field: 'color', want: 'p-yellow' },
    { in: { text: null }, field: 'text', want: '' },
  ];
  for (const c of cases) {
    const n = normalizeNote({ id: 'n_a', ...c.in });
    assert.deepEqual(n[c.field], c.want, `${JSON.stringify(c.in)} → ${c.field}`);
  }
});

test('normalizeNote gives a missing id a fresh one and keeps store links', () => {
  const n = normalizeNote({ text: 'x', reminderId: 'r1', calendarEventId: 'c1', lastSyncedAt: 't' });
  assert.match(n.id, /^n_[0-9a-f-]{36}$/);
  const form = toSaveForm(n);
  assert.equal(form.reminderId, 'r1');
  assert.equal(form.calendarEventId, 'c1');
  assert.equal(form.lastSyncedAt, 't');
});

test('save form: nulls for absent position and height, no page-only members', () => {
  const form = toSaveForm({ ...normalizeNote({ id: 'n_b' }), _scope: 'sticky' });
  assert.equal(form.freePos, null);
  assert.equal(form.height, null);
  assert.equal('_scope' in form, false);
  assert.deepEqual(Object.keys(form), [
    'id', 'text', 'color', 'freePos', 'tilt', 'height', 'hasCheckbox', 'done', 'due', 'dueStart',
    'dueEnd', 'dueDeadline', 'startTime', 'durationMin', 'created', 'updated', 'reminderId',
    'calendarEventId', 'lastSyncedAt', 'project', 'isProject', 'dormant',
  ]);
});

test('setNoteDue keeps dueStart in step, so the saved file keeps the new day', () => {
  const n = normalizeNote({ id: 'n_c', due: '2025-03-01' });
  assert.equal(n.dueStart, '2025-03-01');
  setNoteDue(n, '2025-04-02');
  assert.equal(toSaveForm(n).due, '2025-04-02');
  assert.equal(toSaveForm(n).dueStart, '2025-04-02');
  setNoteDue(n, null);
  assert.equal(toSaveForm(n).due, '');
  assert.equal(toSaveForm(n).dueStart, '');
});

test('applyColorChange drops the link of the store the note leaves', () => {
  const cases = [
    { from: 'p-yellow', to: 'post-blue', rem: 'r', cal: '', wantRem: 'r', wantCal: '' },
    { from: 'ultra-yellow', to: 'post-blue', rem: 'r', cal: 'c', wantRem: 'r', wantCal: '' },
    { from: 'post-blue', to: 'ultra-yellow', rem: 'r', cal: 'c', wantRem: '', wantCal: 'c' },
    { from: 'post-blue', to: 'post-red', rem: 'r', cal: 'c', wantRem: '', wantCal: '' },
    { from: 'p-yellow', to: 'post-red', rem: 'r', cal: 'c', wantRem: 'r', wantCal: 'c' },
    { from: 'claude', to: 'post-blue', rem: 'r', cal: 'c', wantRem: 'r', wantCal: 'c' },
  ];
  for (const c of cases) {
    const n = normalizeNote({ id: 'n', color: c.from, reminderId: c.rem, calendarEventId: c.cal });
    assert.equal(applyColorChange(n, c.to, DEFAULT_COLOR_CATEGORIES, nowIso), true);
    assert.equal(n.reminderId, c.wantRem, `${c.from}→${c.to} reminderId`);
    assert.equal(n.calendarEventId, c.wantCal, `${c.from}→${c.to} calendarEventId`);
    assert.ok(n.updated);
  }
  const same = normalizeNote({ id: 'n', color: 'post-red' });
  assert.equal(applyColorChange(same, 'post-red', DEFAULT_COLOR_CATEGORIES, nowIso), false);
  assert.equal(same.updated, '');
});

test('colour categories take only valid values; unknown colours are memos', () => {
  const cats = mergeColorCategories({ 'p-yellow': 'task', 'post-red': 'bogus', other: 'task' });
  assert.equal(cats['p-yellow'], 'task');
  assert.equal(cats['post-red'], 'memo');
  assert.equal(categoryOfColor('nope', cats), 'memo');
});

test('highlight notation', () => {
  const cases = [
    ['a ==b== c', 'a <mark class="note-hl">b</mark> c'],
    ['==x==y==z==', '<mark class="note-hl">x</mark>y<mark class="note-hl">z</mark>'],
    ['==a=b==', '==a=b=='],
    ['==a\nb==', '==a\nb=='],
    ['<b>&"', '&lt;b&gt;&amp;&quot;'],
    ['==<i>==', '<mark class="note-hl">&lt;i&gt;</mark>'],
  ];
  for (const [raw, html] of cases) assert.equal(noteTextHTML(raw, 'note-hl'), html, raw);
  assert.equal(stripHl('see ==this== now'), 'see this now');
});

test('dates are local calendar days', () => {
  const d = parseDue('2025-03-05');
  assert.equal(d.getHours(), 0);
  assert.equal(ymd(d), '2025-03-05');
  assert.equal(parseDue(''), null);
  assert.equal(parseDue('2025-02-30'), null);
  assert.equal(parseDue('garbage here'), null);
  assert.equal(parseDue('2025-02-30T10:00'), null, 'an impossible day is no date, not 2 March');
  assert.equal(ymd(parseDue('2025-03-05T10:30')), '2025-03-05');
  assert.equal(parseDue('2025-03-05T10:30').getHours(), 10);
  const s = startOfDay(new Date(2025, 0, 9, 17, 45));
  assert.deepEqual([s.getDate(), s.getHours(), s.getMinutes()], [9, 0, 0]);
});

test('the save form is what the store accepts: whole heights, strict types', () => {
  const n = normalizeNote({ id: 'n_h', height: 180.6, durationMin: 30, startTime: '9:30' });
  const form = toSaveForm(n);
  assert.equal(form.height, 181);
  // a note changed in memory with values of the wrong type still saves in the store's types
  const loose = /** @type {any} */ ({ ...n, durationMin: '45', startTime: '25:00', done: 'yes', height: 0.4 });
  const f2 = toSaveForm(loose);
  assert.deepEqual([f2.durationMin, f2.startTime, f2.done, f2.height], [45, '', true, null]);
});

test('a colour from a hand-edited file that no style knows is drawn in the default colour', () => {
  const cases = [
    ['post-blue', 'c-post-blue'],
    ['claude', 'c-claude'],
    ['blue', 'c-p-yellow'],
    ['post blue', 'c-p-yellow'],
    ['a"b<c', 'c-p-yellow'],
    ['constructor', 'c-p-yellow'],
    ['', 'c-p-yellow'],
    [undefined, 'c-p-yellow'],
  ];
  for (const [color, want] of cases) assert.equal(colorClass(color), want, String(color));
});
