import { test } from 'node:test';
import assert from 'node:assert/strict';
import { grabOf, stripPointInBoard, boardPointInStrip, offsetFromStickyLeft } from '../../../../pages/lib/drag/cross-window.js';

const STRIP_W = 270;
const BOARD_W = 1000;

test('a strip cursor beyond its board-side edge, in the board window', () => {
  const cases = [
    // [strip clientX, dockLeft, board x]
    [-1, false, 997], [-300, false, 698], [0, false, 998],
    [271, true, 3], [570, true, 302],
  ];
  for (const [x, dockLeft, want] of cases) {
    const off = offsetFromStickyLeft(x, STRIP_W, dockLeft);
    assert.deepEqual(stripPointInBoard({ offsetFromStickyLeft: off, clientY: 44 }, BOARD_W, dockLeft), { x: want, y: 44 }, `${x} ${dockLeft}`);
  }
  assert.equal(stripPointInBoard({ offsetFromStickyLeft: 5 }, BOARD_W, false).y, 60, 'a missing y');
});

test('a board cursor in the strip window, and back again', () => {
  const cases = [
    // [board clientX, dockLeft, strip x]
    [998, false, 0], [1000, false, 2], [1100, false, 102], [2, true, 270], [-100, true, 168],
  ];
  for (const [x, dockLeft, want] of cases) {
    const p = boardPointInStrip({ clientX: x, clientY: 10, wsInnerWidth: BOARD_W }, STRIP_W, dockLeft);
    assert.deepEqual(p, { x: want, y: 10 }, `${x} ${dockLeft}`);
  }
  // a strip point sent to the board and converted back is where it started
  for (const dockLeft of [false, true]) {
    for (const x of [-250, -3, 275, 600]) {
      const b = stripPointInBoard({ offsetFromStickyLeft: offsetFromStickyLeft(x, STRIP_W, dockLeft), clientY: 1 }, BOARD_W, dockLeft);
      assert.equal(boardPointInStrip({ clientX: b.x, clientY: 1, wsInnerWidth: BOARD_W }, STRIP_W, dockLeft).x, x);
    }
  }
});

test('grab offsets default when missing or zero', () => {
  const cases = [
    [{ grabOffsetX: 12, grabOffsetY: 7 }, { x: 12, y: 7 }],
    [{}, { x: 30, y: 14 }],
    [{ grabOffsetX: 0, grabOffsetY: 0 }, { x: 30, y: 14 }],
    [{ grabOffsetX: 'a', grabOffsetY: null }, { x: 30, y: 14 }],
    [null, { x: 30, y: 14 }],
  ];
  for (const [p, want] of cases) assert.deepEqual(grabOf(p), want, JSON.stringify(p));
});
