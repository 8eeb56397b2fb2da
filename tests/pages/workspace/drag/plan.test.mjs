import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  pastThreshold, isOutside, isHandOver, clonePosition, placePos, canDropInto, releasePlan, repairColor,
} from '../../../../pages/workspace/drag/plan.js';
import { stripPointInBoard, boardPointInStrip } from '../../../../pages/lib/drag/cross-window.js';

/** @param {Partial<import('../../../../pages/lib/note/record.js').Note> & {id: string}} n */
const note = (n) => /** @type {any} */ ({ project: '', isProject: false, dormant: false, ...n });

test('a press becomes a drag only past 5 px, straight line', () => {
  const cases = [[{ x: 5, y: 0 }, false], [{ x: 3, y: 4 }, false], [{ x: 4, y: 4 }, true], [{ x: -6, y: 0 }, true]];
  for (const [p, want] of cases) assert.equal(pastThreshold({ x: 0, y: 0 }, p), want, JSON.stringify(p));
});

test('crossing into the strip and handing over, both docks: 3 px from the edge hands over, 5 px does not', () => {
  const w = 1000;
  const cases = [
    // x, dockLeft, outside, hand over
    [997, false, false, true],
    [999, false, true, true],
    [996, false, false, true],
    [995, false, false, false],
    [998.5, false, true, true],
    [3, true, false, true],
    [5, true, false, false],
    [1, true, true, true],
    [500, true, false, false],
  ];
  for (const [x, left, outside, hand] of cases) {
    assert.equal(isOutside(x, w, left), outside, `outside ${x} ${left}`);
    assert.equal(isHandOver(x, w, left), hand, `hand over ${x} ${left}`);
  }
});

test('a board cursor sent to the strip comes back to the same board point', () => {
  for (const dockLeft of [false, true]) {
    for (const x of [-40, -3, 1003, 1100]) {
      const inStrip = boardPointInStrip({ clientX: x, clientY: 300, wsInnerWidth: 1000 }, 270, dockLeft);
      const off = dockLeft ? inStrip.x - 270 : -inStrip.x;
      assert.deepEqual(stripPointInBoard({ offsetFromStickyLeft: off, clientY: 300 }, 1000, dockLeft), { x, y: 300 }, `${dockLeft} ${x}`);
    }
  }
});

test('the clone follows the cursor less the grab; its top stays in the window', () => {
  assert.deepEqual(clonePosition({ x: 100, y: 50 }, { x: 30, y: 14 }, 800), { left: 70, top: 36 });
  assert.deepEqual(clonePosition({ x: 100, y: 5 }, { x: 30, y: 14 }, 800), { left: 70, top: 0 });
  assert.deepEqual(clonePosition({ x: 2000, y: 900 }, { x: 30, y: 14 }, 800), { left: 1970, top: 780 });
});

test('a placed card keeps 40 px in the window and is stored in board coordinates', () => {
  const win = { width: 1000, height: 800 };
  const origin = { x: 124, y: 64 };
  const cases = [
    [{ left: 300, top: 200 }, null, { x: 176, y: 136 }],
    [{ left: -500, top: -30 }, null, { x: -196 - 124, y: -64 }],
    [{ left: 990, top: 790 }, null, { x: 960 - 124, y: 760 - 64 }],
    // never moved: the cursor less the grab
    [null, { x: 330.4, y: 214 }, { x: 176, y: 136 }],
  ];
  for (const [last, cursor, want] of cases) {
    assert.deepEqual(placePos(last, cursor || { x: 0, y: 0 }, { x: 30.4, y: 14 }, win, origin), want, JSON.stringify(last));
  }
});

test('drop into a box: not itself, not its own box again, never a box inside the dragged one', () => {
  const notes = [
    note({ id: 'outer', isProject: true }),
    note({ id: 'inner', isProject: true, project: 'outer' }),
    note({ id: 'deep', isProject: true, project: 'inner' }),
    note({ id: 'other', isProject: true }),
    note({ id: 'a', project: 'other' }),
    note({ id: 'plain' }),
  ];
  const cases = [
    ['a', 'outer', true],
    ['a', 'other', false], // holds it already
    ['outer', 'outer', false],
    ['outer', 'inner', false],
    ['outer', 'deep', false],
    ['deep', 'outer', true],
    ['inner', 'other', true],
    ['a', 'plain', false], // not a box
    ['a', 'missing', false],
    ['a', null, false],
  ];
  for (const [id, box, want] of cases) assert.equal(canDropInto(notes, id, box), want, `${id} → ${box}`);
});

test('what a release does, in order: strip, shelve, into a box, place; boxes never go to the strip', () => {
  const box = note({ id: 'b', isProject: true });
  const sleeping = note({ id: 's', isProject: true, dormant: true });
  const n = note({ id: 'n' });
  const target = note({ id: 't', isProject: true });
  const notes = [box, sleeping, n, target];
  const base = { x: 500, winW: 1000, dockLeft: false, overDrawer: false, fromDrawer: false, boxTarget: null, notes };
  const cases = [
    [{ note: n, x: 997 }, { kind: 'strip' }],
    [{ note: n, x: 997, boxTarget: 't' }, { kind: 'strip' }],
    [{ note: box, x: 999 }, { kind: 'place', wake: false }],
    [{ note: box, overDrawer: true }, { kind: 'shelve' }],
    [{ note: n, overDrawer: true }, { kind: 'place', wake: false }],
    [{ note: n, boxTarget: 't' }, { kind: 'into', boxId: 't', wake: false }],
    [{ note: sleeping, fromDrawer: true }, { kind: 'place', wake: true }],
    [{ note: sleeping, fromDrawer: true, overDrawer: true }, { kind: 'shelve' }],
    [{ note: sleeping, fromDrawer: true, boxTarget: 't' }, { kind: 'into', boxId: 't', wake: true }],
    [{ note: n, x: 3, dockLeft: true }, { kind: 'strip' }],
    [{ note: n, x: 5, dockLeft: true }, { kind: 'place', wake: false }],
  ];
  for (const [s, want] of cases) assert.deepEqual(releasePlan({ ...base, ...s }), want, JSON.stringify({ ...s, note: s.note.id }));
});

test('a broken colour is repaired from the card, so a drag never turns a note yellow by accident', () => {
  assert.deepEqual(repairColor('post-red', ['ws-note', 'c-post-blue']), { color: 'post-red', repaired: false, found: '' });
  assert.deepEqual(repairColor(undefined, ['ws-note', 'c-post-blue']), { color: 'post-blue', repaired: true, found: 'c-post-blue' });
  assert.deepEqual(repairColor(42, ['ws-note']), { color: 'p-yellow', repaired: true, found: '' });
});
