import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readGanttStep, startOf, endOf, noteShortLabel, chooseGanttNotes, computeProjectSummary, buildGanttRows,
  ganttRange, dayBar, hourBar, shiftPeriod, resizeEnd, shiftStartTime, resizeDuration, barDateLabel, GANTT_STEPS, stepEnd, rangeText, createPreset,
} from '../../../pages/workspace/views/gantt/gantt-model.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';
import { DICT } from '../../../pages/workspace/i18n-dict.js';

const W = (id, extra = {}) => ({ ...normalizeNote({ id, text: id, ...extra }), _scope: 'workspace' });
const S = (id, extra = {}) => ({ ...normalizeNote({ id, text: id, ...extra }), _scope: 'sticky' });
const TODAY = '2026-03-15';

test('step: stored value or "week"; starts and ends fall back and skip days that do not exist', () => {
  assert.deepEqual(['hour', 'day', 'month', 'week', 'year', null].map(readGanttStep), ['hour', 'day', 'month', 'week', 'week', 'week']);
  assert.deepEqual(Object.values(GANTT_STEPS), [56, 40, 16, 6]);
  const cases = [
    [{ due: '2026-03-02' }, '2026-03-02', '2026-03-02'],
    [{ due: '2026-03-02T09:30', dueStart: '2026-03-02T09:30', dueEnd: '2026-03-05' }, '2026-03-02', '2026-03-05'],
    [{ due: '2026-02-30' }, '', ''], // no such day: undated
    [{ due: '2026-03-02', dueEnd: '2026-03-01' }, '2026-03-02', '2026-03-02'], // end before start
    [{}, '', ''],
  ];
  for (const [f, s, e] of cases) {
    const n = W('x', f);
    assert.equal(startOf(n), s, JSON.stringify(f));
    assert.equal(endOf(n), e, JSON.stringify(f));
  }
});

test('short label: first trimmed line, cut at 30 characters', () => {
  assert.equal(noteShortLabel('  first\nsecond'), 'first');
  assert.equal(noteShortLabel('あ'.repeat(31)), `${'あ'.repeat(30)}…`);
  assert.equal(noteShortLabel('x'.repeat(30)), 'x'.repeat(30));
});

test('notes shown: board copy wins over the strip, shelved boxes and what is inside them are left out', () => {
  const all = [
    W('same', { due: TODAY }), S('same', { due: TODAY, text: 'strip copy' }),
    W('shelf', { isProject: true, dormant: true }), W('in-shelf', { project: 'shelf', due: TODAY }),
    S('strip', { due: TODAY }), S('sleeping', { due: TODAY, dormant: true }),
  ];
  const ids = chooseGanttNotes(all).map((n) => `${n._scope}:${n.id}`);
  assert.deepEqual(ids, ['workspace:same', 'sticky:strip']);
});

test('rows: boxes by numeric-aware name with their dated notes, then singles, then the undated', () => {
  const notes = chooseGanttNotes([
    W('b10', { isProject: true, text: 'Box 10' }), W('b2', { isProject: true, text: 'Box 2' }),
    W('in10', { project: 'b10', due: '2026-03-20' }), W('in2', { project: 'b2', due: '2026-03-10', dueEnd: '2026-03-12', color: 'post-red' }),
    W('in2b', { project: 'b2', due: '2026-03-11', color: 'post-red' }), W('in2c', { project: 'b2', due: '2026-03-09', color: 'post-blue' }),
    W('undated-in-box', { project: 'b2' }), S('single', { due: '2026-03-01' }), W('loose'),
  ]);
  const rows = buildGanttRows(notes);
  const ids = rows.map((r) => (r.kind === 'project' ? `[${r.box.id}]` : r.kind === 'undated-head' ? '--' : r.note.id));
  assert.deepEqual(ids, ['[b2]', 'in2', 'in2b', 'in2c', '[b10]', 'in10', 'single', '--', 'undated-in-box', 'loose']);
  assert.deepEqual(rows[0].summary, { start: '2026-03-09', end: '2026-03-12', color: 'post-red', count: 3 });
  assert.equal(computeProjectSummary(W('empty', { isProject: true }), []), null);
  // the box's own date counts; a tie of colours goes to the first counted
  assert.deepEqual(computeProjectSummary(W('bx', { isProject: true, due: '2026-04-01' }),
    [W('a', { due: '2026-03-01', color: 'post-green' }), W('b', { due: '2026-03-02', color: 'post-blue' })]),
  { start: '2026-03-01', end: '2026-04-01', color: 'post-green', count: 2 });
});

test('range: 55 days with nothing dated, widened to far dates, across month and year ends', () => {
  const empty = ganttRange(TODAY, []);
  assert.deepEqual(empty, { t0: '2026-02-26', t1: '2026-04-21', days: 55 });
  const far = ganttRange(TODAY, buildGanttRows([W('x', { due: '2026-05-14' })]));
  assert.equal(far.t1, '2026-05-21'); // 60 days ahead, then 7 more
  const back = ganttRange('2026-01-02', buildGanttRows([W('y', { due: '2025-12-10', dueEnd: '2026-01-03' })]));
  assert.equal(back.t0, '2025-12-07');
  assert.equal(back.days, 64);
});

test('bars: day columns from the range start; the hour scale shows today only, cut at midnight', () => {
  assert.deepEqual(dayBar('2026-02-26', '2026-02-28', '2026-03-02'), { col: 2, width: 3 });
  assert.deepEqual(dayBar('2026-02-26', '2026-03-01', '2026-03-01'), { col: 3, width: 1 });
  const cases = [
    [{ due: TODAY }, { left: 0, width: 24, timed: false }],
    [{ due: TODAY, startTime: '09:30', durationMin: 90 }, { left: 9.5, width: 1.5, timed: true }],
    [{ due: TODAY, startTime: '10:00' }, { left: 10, width: 1, timed: true }],
    [{ due: TODAY, startTime: '23:50', durationMin: 60 }, { left: 23 + 50 / 60, width: 0.5, timed: true }],
    [{ due: '2026-03-14', dueEnd: '2026-03-16' }, { left: 0, width: 24, timed: false }],
    [{ due: '2026-03-16' }, null],
  ];
  for (const [f, want] of cases) assert.deepEqual(hourBar(W('h', f), TODAY), want, JSON.stringify(f));
});

test('moves: a shift keeps the length and the time of day; a resize never ends before the start', () => {
  assert.deepEqual(shiftPeriod(W('a', { due: '2026-01-30', dueEnd: '2026-02-01' }), 3), { due: '2026-02-02', dueEnd: '2026-02-04' });
  assert.deepEqual(shiftPeriod(W('b', { due: '2026-03-01' }), -1), { due: '2026-02-28', dueEnd: '' });
  assert.deepEqual(shiftPeriod(W('c', { due: '2024-02-28T08:15' }), 1), { due: '2024-02-29T08:15', dueEnd: '' });
  assert.equal(resizeEnd(W('d', { due: '2026-01-30' }), 3), '2026-02-02');
  assert.equal(resizeEnd(W('e', { due: '2026-03-01', dueEnd: '2026-03-03' }), -5), '2026-03-01');
});

test('hour scale: a drag moves the start time in 5-minute steps inside the day, a resize the length', () => {
  const timed = W('t', { due: TODAY, startTime: '09:00', durationMin: 60 });
  assert.equal(shiftStartTime(timed, 1.52), '10:30');
  assert.equal(shiftStartTime(timed, -20), '00:00');
  assert.equal(shiftStartTime(timed, 30), '23:00');
  assert.equal(shiftStartTime(W('u', { due: TODAY }), 2), null);
  assert.equal(resizeDuration(timed, 0.5), 90);
  assert.equal(resizeDuration(timed, -3), 5);
  assert.equal(resizeDuration(timed, 40), 900);
  // the weekday in the page's language
  assert.equal(barDateLabel('2026-03-15', DICT.ja.dow), '3/15 (日)');
  assert.equal(barDateLabel('2026-03-16', DICT.de.dow), '3/16 (Mo)');
  assert.equal(barDateLabel('2026-03-21', DICT.fr.dow), '3/21 (Sam)');
});

test('detail panel: one day earlier never ends before the start; the range reads start → end', () => {
  const one = W('o', { due: '2026-03-01' });
  assert.equal(stepEnd(one, -1), '2026-03-01'); // still a one-day span
  assert.equal(stepEnd(one, 1), '2026-03-02');
  const span = W('s', { due: '2026-02-27', dueEnd: '2026-03-01' });
  assert.equal(stepEnd(span, -1), '2026-02-28');
  assert.equal(stepEnd(span, 1), '2026-03-02');
  assert.equal(rangeText(one), '2026-03-01');
  assert.equal(rangeText(span), '2026-02-27 → 2026-03-01');
  assert.equal(rangeText(W('u')), '');
});

test('double-click presets: the hour under the pointer today, or the day; nothing off the axis', () => {
  const ax = { t0: '2026-02-26', days: 55, today: TODAY };
  assert.deepEqual(createPreset('hour', 56 * 9.99, ax),
    { due: TODAY, dueStart: TODAY, dueEnd: TODAY, startTime: '09:55', durationMin: 60 });
  assert.equal(createPreset('hour', 56 * 14.26, ax).startTime, '14:15');
  assert.equal(createPreset('hour', 56 * 24, ax), null);
  assert.deepEqual(createPreset('day', 40 * 3 + 39, ax), { due: '2026-03-01', dueStart: '2026-03-01', dueEnd: '2026-03-01' });
  assert.equal(createPreset('week', 16 * 55, ax), null);
  assert.equal(createPreset('day', -1, ax), null);
});
