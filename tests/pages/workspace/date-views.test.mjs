// The arithmetic of the date views: time texts, day shifts, the day axis layout, the month
// sections and the archive's months and restores.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  toMinutes, hhmm, shiftYmd, viewDateOr, cardDragMinute, spineDragMinute, gapLabel, layoutDay,
} from '../../../pages/workspace/views/schedule/time.js';
import { monthSectionDays, groupByDay, sectionCount, cellLabel } from '../../../pages/workspace/views/calendar/sections.js';
import { monthKey, monthLabel, groupArchive, restorePlan } from '../../../pages/workspace/views/archive/group.js';
import { DICT } from '../../../pages/workspace/i18n-dict.js';
import { createI18n } from '../../../pages/lib/i18n.js';

test('start times read as minutes and write back as HH:MM', () => {
  for (const [text, min] of [['09:05', 545], ['9:05', 545], ['00:00', 0], ['23:59', 1439], ['25:00', null],
    ['12:60', null], ['9:5', null], ['', null], [undefined, null], ['09:05:00', null]]) {
    assert.equal(toMinutes(text), min, String(text));
  }
  assert.equal(hhmm(545), '09:05');
  assert.equal(hhmm(1500), '25:00', 'an end after midnight runs past 23:59');
});

test('day shifts cross month and year ends and DST days as one calendar day each', () => {
  for (const [from, days, to] of [['2026-01-31', 1, '2026-02-01'], ['2026-03-01', -1, '2026-02-28'],
    ['2024-02-28', 1, '2024-02-29'], ['2026-12-31', 1, '2027-01-01'], ['2026-03-28', 2, '2026-03-30'],
    ['2026-10-25', 1, '2026-10-26'], ['2026-03-08', -1, '2026-03-07']]) {
    assert.equal(shiftYmd(from, days), to, `${from} ${days}`);
  }
  assert.equal(viewDateOr('2026-02-30', '2026-05-01'), '2026-05-01', 'no such day: today');
  assert.equal(viewDateOr('2026-5-1', '2026-05-01'), '2026-05-01');
  assert.equal(viewDateOr(null, '2026-05-01'), '2026-05-01');
  assert.equal(viewDateOr('2026-02-28', '2026-05-01'), '2026-02-28');
});

test('start-time drags snap to 5 minutes and stay within 00:00–23:55', () => {
  assert.deepEqual(cardDragMinute(600, 36), { shift: 30, minute: 630 }, '36 px down is half an hour');
  assert.equal(cardDragMinute(600, 7).minute, 605, '5.8 min rounds to 5');
  assert.equal(cardDragMinute(600, 8).minute, 605);
  assert.equal(cardDragMinute(600, 10).minute, 610, '8.3 min rounds to 10');
  assert.deepEqual(cardDragMinute(1410, 300), { shift: 25, minute: 1435 }, 'a 23:30 card stops at 23:55');
  assert.deepEqual(cardDragMinute(20, -300), { shift: -20, minute: 0 });
  assert.equal(spineDragMinute(600, -14), 590);
  assert.equal(spineDragMinute(1430, 60), 1435);
});

test('pauses read as hours and minutes', () => {
  assert.deepEqual([90, 120, 45, 61].map(gapLabel), ['1h 30m', '2h', '45m', '1h 1m']);
});

const at = (startTime, durationMin = 0) => ({ startTime, durationMin });

test('the day axis: overlapping notes form a cluster side by side, pauses give gaps or rails', () => {
  const c = layoutDay([at('09:30', 30), at('09:00', 60)]);
  assert.deepEqual(c.blocks.map((b) => [b.x, b.y]), [[0, 0], [240, 45]], 'the later one 240 px aside, 45 px down');
  assert.equal(c.height, 123 + 12, 'the cluster is 123 px tall');

  const gap = layoutDay([at('09:00'), at('11:00')]);
  assert.deepEqual(gap.gaps, [{ y: 78, label: '1h 30m' }]);
  assert.deepEqual(gap.rails, [{ from: 78, to: 114, dashed: true }]);
  assert.equal(gap.blocks[1].y, 114);

  const near = layoutDay([at('09:00'), at('09:50')]);
  assert.deepEqual([near.gaps, near.rails, near.blocks[1].y], [[], [{ from: 78, to: 94, dashed: false }], 94]);
  const far = layoutDay([at('09:00'), at('10:10')]);
  assert.deepEqual([far.gaps, far.rails[0].dashed, far.blocks[1].y], [[], true, 94], 'a 40 min pause: no rail, no label');

  const touching = layoutDay([at('09:00'), at('09:30')]);
  assert.equal(touching.blocks[1].x, 0, 'an end equal to the next start is no overlap');

  const mixed = layoutDay([at('25:00'), at(''), at('9:05')]);
  assert.equal(mixed.allDay.length, 2, 'unreadable start times are all-day');
  assert.equal(mixed.blocks[0].start, 545);
});

test('month sections tile the weeks: each date once, next month from the week of its 1st', () => {
  // April 2026 starts on a Wednesday
  const sun = monthSectionDays(2026, 3, 0);
  assert.deepEqual(sun.slice(0, 4).map((d) => [d.ymd, d.outside]),
    [['2026-03-29', true], ['2026-03-30', true], ['2026-03-31', true], ['2026-04-01', false]]);
  assert.equal(sun[sun.length - 1].ymd, '2026-04-25', 'the week holding May 1st belongs to May');
  assert.equal(sun.length % 7, 0);
  const mon = monthSectionDays(2026, 3, 1);
  assert.equal(mon[0].ymd, '2026-03-30');
  assert.equal(mon[mon.length - 1].ymd, '2026-04-26');
  // February 2026 starts on a Sunday
  assert.equal(monthSectionDays(2026, 1, 0)[0].ymd, '2026-02-01');
  // consecutive sections over a year boundary, both week starts
  for (const ws of [0, 1]) {
    const all = [];
    for (let m = 10; m < 16; m++) all.push(...monthSectionDays(2025 + Math.floor(m / 12), m % 12, ws).map((d) => d.ymd));
    for (let i = 1; i < all.length; i++) assert.equal(all[i], shiftYmd(all[i - 1], 1), `weekStart ${ws} at ${all[i]}`);
  }
  assert.equal(cellLabel(sun[0], '2026-04-09'), '3/29');
  assert.equal(cellLabel(sun[3], '2026-04-09'), '4/1');
  assert.equal(cellLabel(sun[4], '2026-04-09'), '2');
  assert.equal(cellLabel(sun[11], '2026-04-09'), '4/9');
});

test('notes group by day (oldest update first) with undated ones in the tray', () => {
  const notes = [
    { id: 'a', due: '2026-04-02', updated: '2026-04-01T10:00:00Z' },
    { id: 'b', due: '2026-04-02T09:00', updated: '2026-03-01T10:00:00Z' },
    { id: 'c', due: '', updated: '' },
    { id: 'd', due: '2026-03-30', updated: '' },
  ];
  const { byDate, tray } = groupByDay(notes);
  assert.deepEqual(byDate.get('2026-04-02').map((n) => n.id), ['b', 'a']);
  assert.deepEqual(tray.map((n) => n.id), ['c']);
  assert.equal(sectionCount(monthSectionDays(2026, 3, 0), byDate), 2, 'March 30 is outside April');
});

test('archive months: local month of updated or created, labels per language', () => {
  const local = new Date(2026, 2, 15, 12).toISOString();
  assert.equal(monthKey({ id: 'a', updated: local }), '2026-03');
  assert.equal(monthKey({ id: 'a', updated: '', created: local }), '2026-03');
  assert.equal(monthKey({ id: 'a', updated: 'yesterday' }), '0000-00');
  const label = (/** @type {string} */ key, /** @type {string} */ lang) => {
    const { t } = createI18n(DICT, { lang, storage: null });
    return monthLabel(key, (y, m) => t('archiveMonth', y, m));
  };
  const cases = [
    ['2026-03', 'en', '3/2026'], ['2026-03', 'ja', '2026年3月'], ['2026-03', 'de', 'März 2026'],
    ['2026-03', 'fr', 'mars 2026'], ['2026-12', 'ko', '2026년 12월'],
    // an unreadable date keeps its own column, in numbers
    ['0000-00', 'en', '0/0000'], ['0000-00', 'ja', '0000年0月'], ['0000-00', 'de', '0/0000'],
  ];
  for (const [key, lang, want] of cases) assert.equal(label(key, lang), want, `${lang} ${key}`);
});

test('archive grouping: boxes keep their notes, months run oldest to newest with gaps skipped', () => {
  const t = (m, d) => new Date(2026, m, d, 12).toISOString();
  const notes = [
    { id: 'm1', updated: t(2, 3) },
    { id: 'may', updated: t(4, 1) },
    { id: 'bad', updated: 'x' },
    { id: 'box', isProject: true, updated: t(4, 2) },
    ...[1, 2, 3, 4, 5, 6].map((i) => ({ id: `k${i}`, project: 'box', updated: t(0, i) })),
    { id: 'orphan', project: 'gone', updated: t(2, 5) },
  ];
  const cols = groupArchive(notes);
  assert.deepEqual(cols.map((c) => c.key), ['0000-00', '2026-03', '2026-05']);
  assert.deepEqual(cols[1].notes.map((n) => n.id), ['orphan', 'm1'], 'newest first; a note of a missing box stands alone');
  assert.equal(cols[2].boxes.length, 1);
  assert.equal(cols[2].boxes[0].kids.length, 6, 'kids stay with the box whatever their months');
  assert.deepEqual(cols[2].notes.map((n) => n.id), ['may']);
});

test('restores: a box with its notes to the board, a note to its live box, else top level or the strip', () => {
  const live = new Set(['onBoard']);
  const box = { id: 'b', isProject: true, project: 'gone' };
  const kids = [{ id: 'k', project: 'b' }];
  assert.deepEqual(restorePlan(box, kids, live), { to: 'workspace', notes: [{ id: 'b', isProject: true, project: '', dormant: false }, kids[0]] });
  // a box archived from the drawer comes back on the board, not shelved where it is out of sight
  assert.equal(restorePlan({ ...box, dormant: true }, kids, live).notes[0].dormant, false);
  assert.deepEqual(restorePlan({ id: 'n', project: 'onBoard' }, [], live), { to: 'workspace', notes: [{ id: 'n', project: 'onBoard' }] });
  assert.deepEqual(restorePlan({ id: 'n', project: 'gone' }, [], live), { to: 'workspace', notes: [{ id: 'n', project: '' }] });
  assert.deepEqual(restorePlan({ id: 'n', project: '' }, [], live), { to: 'sticky', notes: [{ id: 'n', project: '' }] });
});
