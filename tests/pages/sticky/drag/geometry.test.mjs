import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  pastThreshold, isBeyondBoardEdge, stripArea, copyPosition, dropBefore, reorderNotes, freeDropPos, incomingPos,
  ejectMotion, previewOf,
} from '../../../../pages/sticky/drag/geometry.js';
import { clampPos } from '../../../../pages/sticky/list-logic.js';
import { normalizeNote } from '../../../../pages/lib/note/record.js';

const STRIP = { left: 0, width: 270 };

test('the area under a card, by its board-side edge; the left dock mirrors the right', () => {
  const W = 236;
  const cases = [
    // right dock, the left edge: free from −20 up to (not including) the one-third line at 90
    [false, -21, 'list'], [false, -20, 'free'], [false, 14, 'free'], [false, 0.3 * 270, 'free'],
    [false, 89.9, 'free'], [false, 90, 'eject'], [false, 0.4 * 270, 'eject'], [false, 260, 'eject'],
    // left dock, the right edge: free beyond the two-thirds line at 180 up to 20 past the strip
    [true, 180 - W, 'eject'], [true, 0, 'free'], [true, -100, 'eject'], [true, 180.1 - W, 'free'],
    [true, 20, 'free'], [true, 0.7 * 270 - W, 'free'], [true, 290 - W, 'free'], [true, 290.5 - W, 'list'],
  ];
  for (const [dockLeft, left, want] of cases) {
    assert.equal(stripArea({ left, width: W }, STRIP, dockLeft), want, `${dockLeft ? 'left' : 'right'} dock, left edge ${left}`);
  }
  // the same distances from the board-side edge give the same area on both sides
  for (const d of [-30, -20, 0, 50, 89, 90, 200]) {
    assert.equal(stripArea({ left: 270 - d - W, width: W }, STRIP, true), stripArea({ left: d, width: W }, STRIP, false), String(d));
  }
});

test('a press becomes a drag after more than 5 px; the board side is beyond one edge', () => {
  const start = { x: 100, y: 100 };
  assert.equal(pastThreshold(start, { x: 105, y: 100 }), false);
  assert.equal(pastThreshold(start, { x: 104, y: 104 }), true, 'straight-line distance');
  const cases = [[-1, false, true], [0, false, false], [271, false, false], [271, true, true], [270, true, false], [-5, true, false]];
  for (const [x, dockLeft, want] of cases) assert.equal(isBeyondBoardEdge(x, 270, dockLeft), want, `${x} ${dockLeft}`);
});

test('the copy follows the cursor less the grab; only y stays in the window', () => {
  const cases = [
    [{ x: 50, y: 300 }, { left: 20, top: 290 }],
    [{ x: -400, y: 5 }, { left: -430, top: 0 }],
    [{ x: 50, y: 900 }, { left: 20, top: 780 }],
  ];
  for (const [cursor, want] of cases) assert.deepEqual(copyPosition(cursor, { x: 30, y: 10 }, 800), want);
});

test('the drop slot is before the first card whose middle is below the cursor', () => {
  const cards = [{ id: 'a', mid: 100 }, { id: 'b', mid: 200 }, { id: 'c', mid: 300 }];
  const cases = [[0, 'a'], [100, 'b'], [150, 'b'], [299, 'c'], [300, null], [1000, null]];
  for (const [y, want] of cases) assert.equal(dropBefore(y, cards), want, String(y));
  assert.equal(dropBefore(10, []), null);
});

test('re-ordering counts without the moved note and takes it out of free placement', () => {
  const notes = ['a', 'b', 'c', 'd'].map((id) => normalizeNote({ id, x: 5, y: 5 }));
  const cases = [
    ['down before another', 'a', 'c', ['b', 'a', 'c', 'd']],
    ['up before the first', 'd', 'a', ['d', 'a', 'b', 'c']],
    ['to the end', 'b', null, ['a', 'c', 'd', 'b']],
  ];
  for (const [label, id, before, want] of cases) {
    const out = reorderNotes(notes, id, before);
    assert.deepEqual(out.map((n) => n.id), want, label);
    assert.equal(out.find((n) => n.id === id).freePos, null, label);
    assert.deepEqual(out.find((n) => n.id !== id).freePos, { x: 5, y: 5 }, label);
  }
  assert.equal(reorderNotes(notes, 'zz', null), null);
  assert.deepEqual(notes[0].freePos, { x: 5, y: 5 }, 'the notes given are not changed');
});

test('a free drop lands where the list draws it: the drop and the render clamp agree', () => {
  const size = { width: 270, height: 670 };
  const origin = { x: 0, y: 130 };
  const cases = [
    // [copy, dockLeft, stored]
    [{ left: 20, top: 300 }, false, { x: 20, y: 170 }],
    [{ left: 80, top: 300 }, false, { x: 34, y: 170 }],
    [{ left: -19.6, top: 130 }, false, { x: -20, y: 0 }],
    [{ left: 10, top: 20 }, false, { x: 10, y: 0 }],
    [{ left: 10, top: 2000 }, false, { x: 10, y: 646 }],
    [{ left: 250, top: 300 }, true, { x: 230, y: 170 }],
    [{ left: 190, top: 300 }, true, { x: 190, y: 170 }],
  ];
  for (const [copy, dockLeft, want] of cases) {
    const stored = freeDropPos(copy, origin, size, dockLeft);
    assert.deepEqual(stored, want, JSON.stringify(copy));
    assert.deepEqual(clampPos(stored, { ...size, dockLeft }), stored, 'rendering leaves it where it was dropped');
  }
});

test('a note from the board lands at the cursor less the grab, inside the list', () => {
  const size = { width: 270, height: 670 };
  const origin = { x: 0, y: 130 };
  const cases = [
    [{ x: 100, y: 400 }, null, { x: 34, y: 256 }],
    [{ x: 40, y: 400 }, null, { x: 10, y: 256 }],
    [{ x: 10, y: 100 }, null, { x: 0, y: 0 }],
    [{ x: 40, y: 5000 }, null, { x: 10, y: 610 }],
    [{ x: 40, y: 5000 }, 236, { x: 10, y: 610 }],
    [{ x: 40, y: 5000 }, 44, { x: 10, y: 626 }],
  ];
  for (const [cursor, h, want] of cases) assert.deepEqual(incomingPos(cursor, { x: 30, y: 14 }, origin, size, h), want);
  assert.deepEqual(incomingPos({ x: 100, y: 100 }, { x: 30, y: 14 }, origin, { width: 100, height: 20 }, null), { x: 0, y: 0 }, 'a list narrower than a card');
});

test('an ejected card turns towards the toolbar; an empty one shrinks further', () => {
  assert.deepEqual(ejectMotion('text', false), { scale: 0.18, turn: -8, empty: false });
  assert.deepEqual(ejectMotion('  \n', false), { scale: 0.12, turn: -15, empty: true });
  assert.deepEqual(ejectMotion('text', true), { scale: 0.18, turn: 8, empty: false });
});

test('the board preview carries colour, text, tilt and height', () => {
  const note = normalizeNote({ id: 'a', text: 'hi', color: 'post-red', tilt: 0.5, height: 236 });
  assert.deepEqual(previewOf(note, true), { color: 'post-red', text: 'hi', tilt: 0.5, height: 236, isSquare: true });
  assert.equal(previewOf(normalizeNote({ id: 'b' }), false).height, null);
});
