import test from 'node:test';
import assert from 'node:assert/strict';
import { parseDue, dueBucket, dueHead } from '../../../pages/lib/dates.js';

const ZONES = ['UTC', 'Asia/Tokyo', 'America/New_York', 'America/Santiago', 'Pacific/Kiritimati', 'Pacific/Pago_Pago'];

function inZone(zone, fn) {
  const saved = process.env.TZ;
  process.env.TZ = zone;
  try { fn(); } finally { process.env.TZ = saved; }
}

test('parseDue reads local dates and date-times and rejects the rest', () => {
  for (const zone of ZONES) inZone(zone, () => {
    const d = parseDue('2026-03-05');
    assert.deepEqual([d.getFullYear(), d.getMonth(), d.getDate()], [2026, 2, 5], zone);
    const t = parseDue('2026-03-05T09:30');
    assert.deepEqual([t.getDate(), t.getHours(), t.getMinutes()], [5, 9, 30], zone);
    for (const bad of ['', null, undefined, '2026-3-5', '2026-02-30', '2026-13-01', 'tomorrow', '2026-03-05T25:00', '2026-03-05 09:30']) {
      assert.equal(parseDue(bad), null, `${zone} ${bad}`);
    }
  });
});

test('dueBucket gives the same buckets in every zone, across daylight-saving changes', () => {
  // [now (local y, m0, d, h), due, deadline, bucket]
  const cases = [
    [[2026, 2, 7, 23], '2026-03-08', false, 'tomorrow'],      // US spring forward night
    [[2026, 2, 8, 0], '2026-03-15', false, 'this-week'],      // 7 days
    [[2026, 2, 8, 0], '2026-03-16', false, 'later'],
    [[2026, 10, 1, 0], '2026-11-02', false, 'tomorrow'],      // US fall back: a 25-hour day
    [[2026, 10, 1, 23], '2026-10-31T23:59', false, 'past'],
    [[2026, 10, 1, 23], '2026-10-31', true, 'overdue'],
    [[2024, 8, 7, 12], '2024-09-08', false, 'tomorrow'],      // Santiago: that midnight does not exist
    [[2024, 8, 8, 12], '2024-09-08', false, 'today'],
    [[2024, 3, 6, 0], '2024-04-07T00:00', false, 'tomorrow'],  // Santiago: a 25-hour day
    [[2026, 0, 1, 0], '2025-12-31', 'true', 'past'],           // only exactly true is a deadline
    [[2026, 0, 1, 0], '', true, 'unset'],
    [[2026, 0, 1, 0], 'garbage', true, 'unset'],
  ];
  for (const zone of ZONES) inZone(zone, () => {
    for (const [[y, m, d, h], due, deadline, want] of cases) {
      const now = new Date(y, m, d, h, 0);
      assert.equal(dueBucket(due, deadline, now), want, `${zone} now=${now} due=${due}`);
    }
  });
});

test('dueHead gives month/day and the weekday of the calendar date', () => {
  for (const zone of ZONES) inZone(zone, () => {
    assert.deepEqual(dueHead('2026-03-08'), { md: '3/8', weekday: 0 }, zone);
    assert.deepEqual(dueHead('2026-03-14T18:00'), { md: '3/14', weekday: 6 }, zone);
    assert.equal(dueHead('nope'), null);
  });
});
