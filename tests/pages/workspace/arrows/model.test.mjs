import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseEdges, serializeEdges, EdgeStore, pruneEdges, nominalRect, edgePath, ghostPath, arrowsToDraw, drawableRects,
  spawnPos, edgePopPos, EDGES_KEY,
} from '../../../../pages/workspace/arrows/model.js';

/** A storage that remembers what was written. @param {Record<string, string>} [init] */
function memory(init = {}) {
  const data = new Map(Object.entries(init));
  const writes = [];
  return {
    data, writes,
    get: (/** @type {string} */ k) => data.get(k) ?? null,
    set: (/** @type {string} */ k, /** @type {string} */ v) => { writes.push(v); data.set(k, v); },
  };
}

test('the stored list: both forms read, broken entries and repeated pairs dropped, extra fields kept', () => {
  const cases = [
    [null, []],
    ['not json', []],
    ['{"version":1}', []],
    ['42', []],
    ['[{"id":"e_1","from":"a","to":"b"}]', [{ id: 'e_1', from: 'a', to: 'b' }]],
    [JSON.stringify({ version: 1, edges: [
      { id: 'e_1', from: 'a', to: 'b', fromSide: 'L', toSide: 'R', bidir: true, label: 'x' },
      { id: 'e_2', from: 'a', to: 'a' },
      { id: 'e_3', from: '', to: 'b' },
      { id: 'e_4', from: 'a', to: 'b' },
      { id: 'e_5', from: 'b', to: 'a', fromSide: 'Q' },
      null,
      'x',
    ] }), [
      { id: 'e_1', from: 'a', to: 'b', fromSide: 'L', toSide: 'R', bidir: true, label: 'x' },
      { id: 'e_5', from: 'b', to: 'a' },
    ]],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseEdges(text), want, String(text));
  const noId = parseEdges('[{"from":"a","to":"b"}]');
  assert.match(noId[0].id, /^e_/);
  assert.deepEqual(JSON.parse(serializeEdges(noId)), { version: 1, edges: noId });
});

test('nothing is saved or pruned before the stored arrows were read', () => {
  const stored = serializeEdges([{ id: 'e_1', from: 'a', to: 'b' }]);
  const kv = memory({ [EDGES_KEY]: stored });
  const s = new EdgeStore(kv);
  // a render before the load: the board is empty, every arrow would look orphaned
  assert.deepEqual(s.prune([]), { removed: [], restored: [] });
  s.save();
  assert.equal(s.add('x', 'y'), s.edges[0], 'drawn before the load: kept in memory');
  assert.deepEqual(kv.writes, []);
  s.load();
  assert.deepEqual(s.edges.map((e) => [e.from, e.to]), [['a', 'b'], ['x', 'y']]);
  assert.equal(kv.data.get(EDGES_KEY), stored, 'the load itself writes nothing');
});

test('adding: one arrow per direction, none to itself', () => {
  const kv = memory();
  const s = new EdgeStore(kv);
  s.load();
  assert.ok(s.add('a', 'b'));
  assert.equal(s.add('a', 'b', 'L'), null);
  assert.ok(s.add('b', 'a', 'L'));
  assert.equal(s.add('a', 'a'), null);
  assert.equal(s.add('', 'a'), null);
  assert.deepEqual(s.edges.map((e) => [e.from, e.to, e.fromSide]), [['a', 'b', undefined], ['b', 'a', 'L']]);
  assert.deepEqual(parseEdges(kv.data.get(EDGES_KEY) ?? null), s.edges);
  assert.equal(kv.writes.length, 2);
});

test('pruning drops arrows whose end left the board and brings them back when the note returns', () => {
  const kv = memory({ [EDGES_KEY]: serializeEdges([
    { id: 'e_1', from: 'a', to: 'b' }, { id: 'e_2', from: 'b', to: 'c' }, { id: 'e_3', from: 'a', to: 'c' },
  ]) });
  const s = new EdgeStore(kv);
  s.load();
  assert.deepEqual(s.prune(['a', 'b', 'c']), { removed: [], restored: [] });
  assert.equal(kv.writes.length, 0, 'nothing changed, nothing written');
  // c goes to the strip for a while
  assert.deepEqual(s.prune(['a', 'b']), { removed: ['e_2', 'e_3'], restored: [] });
  assert.deepEqual(parseEdges(kv.data.get(EDGES_KEY) ?? null).map((e) => e.id), ['e_1']);
  // meanwhile the user draws a→c again once c is back: the pruned twin does not come back twice
  assert.deepEqual(s.prune(['a', 'b', 'c']), { removed: [], restored: ['e_2', 'e_3'] });
  assert.deepEqual(s.edges.map((e) => e.id), ['e_1', 'e_2', 'e_3']);
  // a deleted arrow stays deleted
  assert.ok(s.remove('e_2'));
  s.prune(['a', 'b']);
  s.prune(['a', 'b', 'c']);
  assert.deepEqual(s.edges.map((e) => e.id).sort(), ['e_1', 'e_3']);
});

test('a pair drawn again while its old arrow was pruned keeps one arrow', () => {
  const grave = new Map();
  let r = pruneEdges([{ id: 'e_1', from: 'a', to: 'b' }], new Set(['a']), grave);
  assert.deepEqual(r.edges, []);
  r = pruneEdges([{ id: 'e_9', from: 'a', to: 'b' }], new Set(['a', 'b']), grave);
  assert.deepEqual(r.edges.map((e) => e.id), ['e_9']);
  assert.equal(grave.size, 0);
});

test('nominal rectangles: stored position or (20, 20), notes 236 wide, boxes 176 square', () => {
  assert.deepEqual(nominalRect({ freePos: null, height: null, isProject: false }), { x: 20, y: 20, w: 236, h: 60, cx: 138, cy: 50 });
  assert.deepEqual(nominalRect({ freePos: { x: 100, y: 40 }, height: 200, isProject: false }), { x: 100, y: 40, w: 236, h: 200, cx: 218, cy: 140 });
  assert.deepEqual(nominalRect({ freePos: { x: 0, y: 0 }, height: 90, isProject: true }, { x: 10, y: 10 }), { x: 10, y: 10, w: 176, h: 176, cx: 98, cy: 98 });
});

test('the arrow curve leaves the tail side and enters the facing side 5 px out; bends clamp to 40–160', () => {
  const a = nominalRect({ freePos: { x: 0, y: 0 }, height: 60, isProject: false });
  const b = nominalRect({ freePos: { x: 600, y: 200 }, height: 60, isProject: false });
  const box = nominalRect({ freePos: { x: 0, y: 0 }, height: null, isProject: true });
  const cases = [
    // right to left: tail (236, 30), head (595, 230), distance 411.7 → k 160
    [a, b, undefined, 'M236,30 C396,30 435,230 595,230'],
    // left knob: tail (0, 30), head enters b's right side, 5 px out: (841, 230)
    [a, b, 'L', 'M0,30 C-160,30 1001,230 841,230'],
    // a box's tail leaves its right edge at mid-height, 176 px from its left
    [box, b, undefined, 'M176,88 C336,88 435,230 595,230'],
    // close together: the bend does not fall below 40
    [a, nominalRect({ freePos: { x: 250, y: 0 }, height: 60, isProject: false }), undefined, 'M236,30 C276,30 205,30 245,30'],
  ];
  for (const [from, to, side, want] of cases) assert.equal(edgePath(from, to, side), want);
  assert.equal(ghostPath({ x: 0, y: 0 }, -1, { x: 100, y: 0 }), 'M0,0 C-50,0 100,0 100,0');
});

test('only arrows with both ends drawable at the level are drawn, at live positions while dragging', () => {
  const shown = [
    { id: 'a', freePos: { x: 0, y: 0 }, height: null, isProject: false },
    { id: 'b', freePos: { x: 400, y: 0 }, height: null, isProject: false },
  ];
  const edges = [{ id: 'e_1', from: 'a', to: 'b' }, { id: 'e_2', from: 'a', to: 'hidden' }];
  const still = arrowsToDraw(edges, drawableRects(/** @type {any} */ (shown)));
  assert.deepEqual(still.map((x) => x.edge.id), ['e_1']);
  const moving = arrowsToDraw(edges, drawableRects(/** @type {any} */ (shown), new Map([['b', { x: 500, y: 100 }]])));
  assert.match(moving[0].d, / 495,130$/);
});

test('a spawned child lands at the pointer less 12 px, kept on the board; the delete popup stays in the window', () => {
  assert.deepEqual(spawnPos({ x: 300.6, y: 200.2 }, 900), { x: 289, y: 188 });
  assert.deepEqual(spawnPos({ x: 5, y: 5 }, 900), { x: 0, y: 0 });
  assert.deepEqual(spawnPos({ x: 890, y: 50 }, 900), { x: 664, y: 38 });
  const pop = { w: 80, h: 30 };
  const win = { w: 1000, h: 800 };
  assert.deepEqual(edgePopPos({ x: 500, y: 400 }, pop, win), { left: 460, top: 358 });
  assert.deepEqual(edgePopPos({ x: 500, y: 40 }, pop, win), { left: 460, top: 56 });
  assert.deepEqual(edgePopPos({ x: 10, y: 400 }, pop, win), { left: 6, top: 358 });
  assert.deepEqual(edgePopPos({ x: 995, y: 400 }, pop, win), { left: 914, top: 358 });
});
