import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isLatePreview, landingPos, restorePos } from '../../../../pages/workspace/drag/geometry.js';

test('a preview within 250 ms of the end of a strip drag is a late frame', () => {
  const cases = [[1000, 900, true], [1000, 751, true], [1000, 750, false], [1000, -Infinity, false]];
  for (const [now, end, want] of cases) assert.equal(isLatePreview(now, end), want, `${now} ${end}`);
});

test('a note from the strip lands at the cursor less the grab, in board coordinates, unclamped', () => {
  const cases = [
    [{ x: 997, y: 300 }, { x: 30, y: 14 }, { x: 300, y: 32 }, { x: 667, y: 254 }],
    [{ x: 10, y: 5 }, { x: 30, y: 14 }, { x: 0, y: 32 }, { x: -20, y: -41 }],
    [{ x: 500.6, y: 100.2 }, { x: 0.4, y: 0 }, { x: 0, y: 0 }, { x: 500, y: 100 }],
  ];
  for (const [pointer, grab, origin, want] of cases) assert.deepEqual(landingPos(pointer, grab, origin), want);
});

test('a note restored from the archive is kept inside the board', () => {
  const cases = [
    [{ x: 100, y: 100 }, 1000, 700, { x: 100, y: 100 }],
    [{ x: 5000, y: 5000 }, 1000, 700, { x: 764, y: 660 }],
    [{ x: -5, y: -5 }, 1000, 700, { x: 0, y: 0 }],
    [null, 1000, 700, { x: 60, y: 60 }],
    [{ x: 700 }, 0, 0, { x: 564, y: 60 }],
    [{ x: 50, y: 50 }, 100, 20, { x: 0, y: 0 }],
  ];
  for (const [pos, w, h, want] of cases) assert.deepEqual(restorePos(pos, w, h), want, JSON.stringify([pos, w, h]));
});
