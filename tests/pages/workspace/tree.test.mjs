import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  buildTree, byProjectThenName, firstExpanded, isRootNote, cycleMembers, clickTarget,
} from '../../../pages/workspace/views/tree/tree-model.js';
import { indexById } from '../../../pages/workspace/projects.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

const N = (id, extra = {}) => normalizeNote({ id, text: id, ...extra });
const B = (id, extra = {}) => N(id, { isProject: true, ...extra });

/** The tree as nested [id, children?] for comparison. */
const shape = (nodes) => nodes.map((n) => (n.children ? [n.note.id, shape(n.children)] : n.note.id));

test('roots: top-level notes, orphans whose box is gone or is no box, and boxes on a cycle', () => {
  const notes = [
    N('top'),
    N('orphan', { project: 'gone' }),
    N('under-note', { project: 'top' }), // names a plain note, not a box
    B('box'),
    N('inside', { project: 'box' }),
    B('a', { project: 'b' }), B('b', { project: 'a' }), // two-box cycle
    B('x', { project: 'z' }), B('y', { project: 'x' }), B('z', { project: 'y' }), // three-box cycle
    B('tail', { project: 'x' }), // hangs off a cycle, is not part of it
  ];
  const byId = indexById(notes);
  const cycles = cycleMembers(byId);
  assert.deepEqual([...cycles].sort(), ['a', 'b', 'x', 'y', 'z']);
  const roots = notes.filter((n) => isRootNote(n, byId, cycles)).map((n) => n.id);
  assert.deepEqual(roots, ['top', 'orphan', 'under-note', 'box', 'a', 'b', 'x', 'y', 'z']);
});

test('cycles show every member once at the root and end instead of looping', () => {
  const notes = [B('a', { project: 'b' }), B('b', { project: 'a' }), N('leaf', { project: 'a' })];
  const tree = buildTree(notes, new Set(['a', 'b']));
  assert.deepEqual(shape(tree), [['a', [['b', []], 'leaf']], ['b', [['a', ['leaf']]]]]);
  const three = [B('x', { project: 'z' }), B('y', { project: 'x' }), B('z', { project: 'y' })];
  const t3 = buildTree(three, new Set(['x', 'y', 'z']));
  assert.deepEqual(shape(t3).map((n) => n[0]), ['x', 'y', 'z']);
  assert.deepEqual(shape(t3)[0], ['x', [['y', [['z', []]]]]]);
});

test('a level lists awake boxes, then shelved boxes, then notes, each by name then creation', () => {
  const notes = [
    N('n2', { text: '==b==', created: '2025-01-02' }),
    N('n1', { text: 'b', created: '2025-01-01' }),
    N('n0', { text: 'a' }),
    B('sleep', { text: 'a box', dormant: true }),
    B('box10', { text: 'z' }),
    B('box2', { text: 'y' }),
  ];
  const ids = [...notes].sort(byProjectThenName).map((n) => n.id);
  assert.deepEqual(ids, ['box2', 'box10', 'sleep', 'n0', 'n1', 'n2']);
});

test('closed boxes are not built; counts are notes directly inside', () => {
  const notes = [B('p'), B('q', { project: 'p' }), N('a', { project: 'q' }), N('b', { project: 'q' })];
  const closed = buildTree(notes, new Set());
  assert.equal(closed[0].children, null);
  assert.equal(closed[0].count, 1);
  const open = buildTree(notes, new Set(['p', 'q']));
  assert.deepEqual(shape(open), [['p', [['q', ['a', 'b']]]]]);
  assert.equal(open[0].children[0].count, 2);
});

test('the first tree opens all boxes when there are one to five, none otherwise', () => {
  const boxes = (k) => Array.from({ length: k }, (_, i) => B(`b${i}`));
  assert.deepEqual(firstExpanded([N('n')]), []);
  assert.equal(firstExpanded(boxes(5)).length, 5);
  assert.deepEqual(firstExpanded(boxes(6)), []);
});

test('a click leads to the box, or the box a note sits in, or nowhere', () => {
  const notes = [B('box'), N('in', { project: 'box' }), N('free'), N('lost', { project: 'gone' })];
  const by = (id) => notes.find((n) => n.id === id);
  assert.equal(clickTarget(notes, by('box')), 'box');
  assert.equal(clickTarget(notes, by('in')), 'box');
  assert.equal(clickTarget(notes, by('free')), null);
  assert.equal(clickTarget(notes, by('lost')), null);
});
