import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withoutNotes, ejectEmpty, withArrived, withArchived, withRestored } from '../../../../pages/sticky/drag/moves.js';
import { normalizeNote } from '../../../../pages/lib/note/record.js';

const n = (id, extra = {}) => normalizeNote({ id, text: id, ...extra });
const ids = (list) => list.map((x) => x.id);
const base = () => ({ notes: [n('a'), n('b')], archive: [n('x'), n('y')], lastRemoved: { id: 'x', from: 'archive', index: 0, note: null } });

test('notes another scope now holds leave the strip or the archive, with their undo entry', () => {
  const cases = [
    ['from the strip', ['b'], ['a'], ['x', 'y'], 'x'],
    ['from the archive, the undone one', ['x'], ['a', 'b'], ['y'], null],
    ['from both', ['a', 'y', 'zz'], ['b'], ['x'], 'x'],
  ];
  for (const [label, gone, strip, archive, undo] of cases) {
    const out = withoutNotes(base(), gone);
    assert.deepEqual([ids(out.state.notes), ids(out.state.archive), out.state.lastRemoved?.id ?? null], [strip, archive, undo], label);
  }
});

test('an empty card ejected is kept nowhere but can be undone', () => {
  const s = base();
  const out = ejectEmpty(s, 'b');
  assert.deepEqual(ids(out.notes), ['a']);
  assert.deepEqual(ids(out.archive), ['x', 'y']);
  assert.deepEqual(out.lastRemoved, { id: 'b', from: 'deleted', index: 1, note: s.notes[1] });
  assert.equal(ejectEmpty(s, 'zz'), s);
});

test('notes arriving, archived by the board or restored join their list once', () => {
  assert.deepEqual(ids(withArrived(base(), [n('c'), n('a')]).notes), ['a', 'b', 'c']);
  const archived = withArchived(base(), n('z'));
  assert.deepEqual([ids(archived.archive), archived.lastRemoved.id, archived.lastRemoved.from], [['x', 'y', 'z'], 'z', 'archive']);
  const s = base();
  assert.equal(withArchived(s, n('y')), s, 'already archived');
  const restored = withRestored(base(), n('x', { done: false }));
  assert.deepEqual([ids(restored.notes), ids(restored.archive), restored.lastRemoved], [['a', 'b', 'x'], ['y'], null]);
});
