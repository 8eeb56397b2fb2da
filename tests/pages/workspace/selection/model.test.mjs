import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rectFromPoints, overlaps, marqueeSelection, toggled, groupPositions, keepShown } from '../../../../pages/workspace/selection/model.js';
import { createDragActive, releasedUnseen } from '../../../../pages/workspace/drag/drag-active.js';

const box = (left, top, right, bottom) => ({ left, top, right, bottom });

test('marquee overlap is strict: touching edges do not count', () => {
  const m = box(100, 100, 200, 200);
  const cases = [
    [box(150, 150, 300, 300), true],
    [box(0, 0, 101, 101), true],
    [box(0, 0, 100, 150), false],
    [box(200, 120, 260, 180), false],
    [box(120, 120, 130, 130), true],
    [box(0, 0, 1000, 1000), true],
    [box(300, 300, 400, 400), false],
  ];
  for (const [r, want] of cases) assert.equal(overlaps(r, m), want, JSON.stringify(r));
});

test('a marquee selects what it overlaps; plain starts afresh, additive adds; under 5 px it is a click', () => {
  const cards = [
    { id: 'a', rect: box(10, 10, 60, 60) },
    { id: 'b', rect: box(100, 100, 150, 150) },
    { id: 'c', rect: box(500, 500, 550, 550) },
  ];
  const prev = new Set(['c']);
  const drawn = rectFromPoints({ x: 120, y: 120 }, { x: 0, y: 0 });
  const tiny = rectFromPoints({ x: 20, y: 20 }, { x: 24, y: 24 });
  const cases = [
    [false, drawn, ['a', 'b']],
    [true, drawn, ['a', 'b', 'c']],
    [false, tiny, []],
    [true, tiny, ['c']],
    [false, rectFromPoints({ x: 20, y: 20 }, { x: 25, y: 21 }), ['a']],
  ];
  for (const [additive, rect, want] of cases) {
    assert.deepEqual([...marqueeSelection(prev, { additive, rect }, cards)].sort(), want, JSON.stringify({ additive, rect }));
  }
  assert.deepEqual([...prev], ['c'], 'the old set is not changed');
});

test('modifier clicks toggle; a group moves by the pointer offset', () => {
  assert.deepEqual([...toggled(new Set(['a']), 'b')], ['a', 'b']);
  assert.deepEqual([...toggled(new Set(['a', 'b']), 'a')], ['b']);
  const live = groupPositions([{ id: 'a', start: { x: 0, y: 0 } }, { id: 'b', start: { x: 100, y: -20 } }], { x: 15, y: -5 });
  assert.deepEqual([...live], [['a', { x: 15, y: -5 }], ['b', { x: 115, y: -25 }]]);
});

test('notes that left the board leave the selection; an unchanged selection is the same set', () => {
  const sel = new Set(['a', 'b']);
  assert.equal(keepShown(sel, ['a', 'b', 'c']), sel);
  assert.deepEqual([...keepShown(sel, ['b', 'c'])], ['b']);
  assert.deepEqual([...keepShown(sel, [])], []);
});

test('the click flag goes on with the first holder and off with the last; a popup opened by a drag keeps it on', () => {
  const sent = [];
  const da = createDragActive((_c, a) => sent.push(a.active));
  da.hold('card');
  da.hold('arrow');
  da.release('card');
  assert.deepEqual(sent, [true]);
  assert.equal(da.active, true);
  da.release('card');
  da.release('arrow');
  assert.deepEqual(sent, [true, false]);
  // the arrow's release opens the popup before the gesture lets go; a dialog asked meanwhile
  da.hold('arrow');
  da.hold('popup');
  da.release('arrow');
  da.hold('dialog-0');
  da.release('dialog-0');
  assert.deepEqual(sent, [true, false, true]);
  da.release('popup');
  assert.deepEqual(sent, [true, false, true, false]);
  assert.equal(da.active, false);
  da.hold('group');
  da.releaseAll();
  da.releaseAll();
  da.reset();
  assert.deepEqual(sent, [true, false, true, false, true, false, false]);
  assert.equal(releasedUnseen({ buttons: 0 }), true);
  assert.equal(releasedUnseen({ buttons: 1 }), false);
  assert.equal(releasedUnseen({ buttons: 2 }), true);
});
