import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildMonthGrid, shiftMonth, weekdayOrder } from '../../../pages/lib/month-grid.js';

/** The grid as "D" for the month's days and "(D)" for a neighbour's, one string a week. */
const sketch = (weeks) => weeks.map((w) => w.map((d) => (d.outside ? `(${d.day})` : String(d.day))).join(' '));

test('weeks start on Sunday or Monday; neighbour months fill the first and last week', () => {
  // March 2026 starts on a Sunday and ends on a Tuesday.
  assert.deepEqual(sketch(buildMonthGrid(2026, 2, 0)), [
    '1 2 3 4 5 6 7', '8 9 10 11 12 13 14', '15 16 17 18 19 20 21', '22 23 24 25 26 27 28', '29 30 31 (1) (2) (3) (4)',
  ]);
  assert.deepEqual(sketch(buildMonthGrid(2026, 2, 1)), [
    '(23) (24) (25) (26) (27) (28) 1', '2 3 4 5 6 7 8', '9 10 11 12 13 14 15', '16 17 18 19 20 21 22',
    '23 24 25 26 27 28 29', '30 31 (1) (2) (3) (4) (5)',
  ]);
  // February 2026 fits four Sunday weeks exactly, with nothing borrowed.
  assert.deepEqual(sketch(buildMonthGrid(2026, 1, 0)).length, 4);
  assert.ok(buildMonthGrid(2026, 1, 0).flat().every((d) => !d.outside));
});

test('across the year boundary the borrowed days carry their own year and month', () => {
  const jan = buildMonthGrid(2027, 0, 1).flat();
  const first = jan[0];
  assert.deepEqual([first.ymd, first.outside, first.dow], ['2026-12-28', 'prev', 1]);
  const dec = buildMonthGrid(2026, 11, 0).flat();
  const last = dec[dec.length - 1];
  assert.deepEqual([last.ymd, last.outside, last.dow], ['2027-01-02', 'next', 6]);
  // Leap February: the 29th is there, and March borrows the right days.
  assert.ok(buildMonthGrid(2028, 1, 0).flat().some((d) => d.ymd === '2028-02-29' && !d.outside));
  assert.equal(buildMonthGrid(2028, 2, 1).flat()[0].ymd, '2028-02-28');
});

test('today is flagged, and every cell sits in its weekday column', () => {
  for (const ws of [0, 1]) {
    const weeks = buildMonthGrid(2026, 6, ws, '2026-07-15');
    assert.deepEqual(weeks.flat().filter((d) => d.isToday).map((d) => d.ymd), ['2026-07-15']);
    for (const w of weeks) assert.deepEqual(w.map((d) => d.dow), weekdayOrder(ws));
    for (const w of weeks) for (const d of w) assert.equal(new Date(d.year, d.month, d.day).getDay(), d.dow);
  }
});

test('month steps wrap the year both ways', () => {
  assert.deepEqual(shiftMonth(2026, 11, 1), { year: 2027, month: 0 });
  assert.deepEqual(shiftMonth(2026, 0, -1), { year: 2025, month: 11 });
  assert.deepEqual(shiftMonth(2026, 5, -18), { year: 2024, month: 11 });
});
