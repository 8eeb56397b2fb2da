import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  placeAnchored, placePicker, stickyLocalToWsLocal, screenToWsLocal, anchorRect,
} from '../../../pages/workspace/popup/anchor.js';

const VIEW = { width: 1200, height: 800 };
const SIZE = { width: 320, height: 400 };
const rect = (left, top, width, height) => ({ left, top, right: left + width, bottom: top + height, width, height });

test('the popup takes the first side that fits, in the order right, left, bottom, top', () => {
  const cases = [
    // [anchor, side, left, top]
    [rect(100, 380, 40, 40), 'right', 150, 200],
    [rect(1150, 380, 40, 40), 'left', 820, 200], // at the right edge: to the left of the anchor
    [rect(300, 20, 600, 100), 'bottom', 440, 130], // too wide a card for either side
    [rect(300, 500, 600, 290), 'top', 440, 90],
  ];
  for (const [anchor, side, left, top] of cases) {
    const p = placeAnchored(anchor, SIZE, VIEW);
    assert.deepEqual([p.side, p.left, p.top], [side, left, top], JSON.stringify(anchor));
  }
});

test('the arrow sits on the edge facing the anchor and points at its centre', () => {
  const right = placeAnchored(rect(1150, 380, 40, 40), SIZE, VIEW);
  assert.equal(right.side, 'left');
  assert.deepEqual(right.arrow, { left: 320 - 7, top: 400 - 200 - 7 });
  const below = placeAnchored(rect(300, 20, 600, 100), SIZE, VIEW);
  assert.deepEqual(below.arrow, { left: 600 - 440 - 7, top: -7 });
  // An anchor near a corner: the popup is clamped and the arrow stays inside its range.
  const corner = placeAnchored({ x: 1195, y: 3 }, SIZE, VIEW);
  assert.equal(corner.top, 10);
  assert.equal(corner.arrow?.top, 10);
});

test('nothing fits: the smallest overflow wins and a popup taller than the window keeps 10 px at the top', () => {
  const tall = { width: 320, height: 1000 };
  const p = placeAnchored({ x: 600, y: 400 }, tall, VIEW);
  assert.equal(p.side, 'right');
  assert.equal(p.top, 10);
  assert.ok(p.arrow && p.arrow.top >= 10 && p.arrow.top <= tall.height - 24);
  // A window too small on every side: the side with the least overflow, ties to the earlier one.
  const small = placeAnchored({ x: 150, y: 100 }, SIZE, { width: 400, height: 300 });
  assert.equal(small.side, 'right');
  assert.deepEqual([small.left, small.top], [70, 10]);
});

test('without an anchor the popup is centred', () => {
  assert.deepEqual(placeAnchored(null, SIZE, VIEW), { side: null, left: 440, top: 200, arrow: null });
});

test('strip coordinates become board coordinates by the strip edge, whatever side it docks', () => {
  const right = { dockLeft: false, winWidth: 1000 };
  const left = { dockLeft: true, winWidth: 1000 };
  assert.deepEqual(stickyLocalToWsLocal({ x: 135, y: 48 }, right), { x: 1133, y: 48 });
  assert.deepEqual(stickyLocalToWsLocal({ x: 135, y: 48 }, left), { x: -133, y: 48 });
  // A rectangle keeps its vertical values and gets what is missing derived.
  assert.deepEqual(stickyLocalToWsLocal({ left: 10, top: 50, right: 246, bottom: 110 }, right),
    { left: 1008, top: 50, right: 1244, bottom: 110, width: 236, height: 60 });
  assert.deepEqual(stickyLocalToWsLocal({ left: 10, top: 50, width: 236, height: 60 }, left),
    { left: -258, top: 50, right: -22, bottom: 110, width: 236, height: 60 });
  assert.equal(stickyLocalToWsLocal({ x: 'a', y: 1 }, right), null);
  assert.equal(stickyLocalToWsLocal(null, right), null);
});

test('screen anchors lose the window position; a rectangle without sizes gets 1 × 1', () => {
  assert.deepEqual(screenToWsLocal({ x: 500, y: 300 }, { screenX: 100, screenY: 20 }), { x: 400, y: 280 });
  assert.deepEqual(screenToWsLocal({ left: 500, top: 300, right: 600 }, { screenX: 0, screenY: 0 }),
    { left: 500, top: 300, right: 600, bottom: 301, width: 100, height: 1 });
  assert.deepEqual(anchorRect({ x: 5, y: 6 }), { left: 5, top: 6, right: 6, bottom: 7, width: 1, height: 1 });
});

test('the picker goes under its field, left or above when it would leave the window', () => {
  const size = { width: 280, height: 330 };
  const cases = [
    [rect(100, 100, 200, 30), { left: 100, top: 138 }],
    [rect(1000, 100, 190, 30), { left: 912, top: 138 }],
    [rect(100, 600, 200, 30), { left: 100, top: 262 }],
    [rect(3, 50, 10, 10), { left: 8, top: 68 }],
    [rect(100, 200, 200, 30), { left: 100, top: 238 }],
  ];
  for (const [field, want] of cases) assert.deepEqual(placePicker(field, size, VIEW), want, JSON.stringify(field));
  // Too tall for either place: kept 8 px from the top.
  assert.equal(placePicker(rect(100, 100, 200, 30), { width: 280, height: 900 }, VIEW).top, 8);
});

test('strip requests become open options: anchors converted, placeholder only for strip anchors', async () => {
  const { createRequestOptions, editRequestOptions } = await import('../../../pages/workspace/popup/requests.js');
  const geo = { dockLeft: false, winWidth: 1000, screenX: 0, screenY: 0 };
  assert.deepEqual(createRequestOptions({ color: 'post-red', anchorStickyLocal: { x: 135, y: 48 } }, geo), {
    color: 'post-red', due: '', dueDeadline: false, anchor: { x: 1133, y: 48 }, fromSticky: true,
  });
  assert.deepEqual(createRequestOptions({ anchorScreen: { x: 50, y: 60 }, dueDeadline: 'yes' }, { ...geo, screenX: 20 }), {
    due: '', dueDeadline: false, anchor: { x: 30, y: 60 }, fromSticky: false,
  });
  assert.equal(editRequestOptions({ anchorStickyLocal: { x: 1, y: 1 } }, geo), null);
  assert.equal(editRequestOptions({ note: { text: 'no id' } }, geo), null);
  const e = editRequestOptions({ note: { id: 'n_1', scope: 'workspace', text: 't' }, anchorStickyLocal: { left: 0, top: 0, width: 10, height: 10 } }, geo);
  assert.equal(e?.note?.scope, 'sticky');
  assert.deepEqual(e?.anchor, { left: 998, top: 0, right: 1008, bottom: 10, width: 10, height: 10 });
});
