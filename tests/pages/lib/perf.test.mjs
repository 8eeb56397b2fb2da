import test from 'node:test';
import assert from 'node:assert/strict';
import { perfTimer } from '../../../pages/lib/perf.js';

test('timed work of 5 ms or more is logged to one decimal, and only when switched on', () => {
  const cases = [[true, 4.99, []], [true, 5, ['[kova-perf] render: 5.0ms']], [true, 12.345, ['[kova-perf] render: 12.3ms']], [false, 50, []]];
  for (const [enabled, took, want] of cases) {
    const lines = [];
    let clock = 100;
    const timed = perfTimer({ enabled, now: () => clock, log: (l) => lines.push(l) });
    assert.equal(timed('render', () => { clock += took; return 'drawn'; }), 'drawn');
    assert.deepEqual(lines, want, `${enabled} ${took}`);
  }
});
