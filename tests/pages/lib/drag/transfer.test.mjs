import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  collectSubtree, planIncoming, incomingNote, moveNotes, moveInChain, confirmedIds, takeOut, heardWithin, SUBTREE_STEP_LIMIT,
} from '../../../../pages/lib/drag/transfer.js';
import { SaveEngine } from '../../../../pages/lib/save/engine.js';
import { normalizeNote } from '../../../../pages/lib/note/record.js';

const n = (id, extra = {}) => normalizeNote({ id, text: id, color: 'post-blue', ...extra });
const ids = (list) => list.map((x) => x.id);

test('a subtree is the note alone, or a project and everything below it, depth first', () => {
  const box = n('box', { isProject: true });
  const notes = [
    box, n('a', { project: 'box' }), n('b', { project: 'box', isProject: true }), n('b1', { project: 'b' }),
    n('b2', { project: 'b' }), n('c', { project: 'box' }), n('stray'), n('x', { project: 'other' }),
  ];
  const cycle = [n('p', { isProject: true, project: 'q' }), n('q', { isProject: true, project: 'p' })];
  const cases = [
    ['a plain note, even with notes naming it', n('a'), [n('a'), n('k', { project: 'a' })], ['a']],
    ['a box with a nested box', box, notes, ['box', 'a', 'b', 'b1', 'b2', 'c']],
    ['an empty box', n('e', { isProject: true }), notes, ['e']],
    ['links in a circle end the walk', cycle[0], cycle, ['p', 'q']],
    ['a box linked to itself', n('s', { isProject: true, project: 's' }), [n('s', { isProject: true, project: 's' })], ['s']],
  ];
  for (const [label, root, list, want] of cases) assert.deepEqual(ids(collectSubtree(root, list)), want, label);
});

test('the walk stops after its step limit', () => {
  const chain = [n('c0', { isProject: true })];
  for (let i = 1; i < SUBTREE_STEP_LIMIT + 500; i++) chain.push(n(`c${i}`, { isProject: true, project: `c${i - 1}` }));
  assert.equal(collectSubtree(chain[0], chain).length, SUBTREE_STEP_LIMIT);
  assert.deepEqual(ids(collectSubtree(chain[0], chain, 3)), ['c0', 'c1', 'c2']);
});

test('an incoming transfer takes each note once, the dropped note first', () => {
  const root = n('r');
  const cases = [
    ['no subtree', undefined, [], ['r']],
    ['the subtree repeats the note', [{ id: 'r' }, { id: 'k' }], [], ['r', 'k']],
    ['a member is already held', [{ id: 'r' }, { id: 'k' }, { id: 'held' }], ['held'], ['r', 'k']],
    ['a member is listed twice', [{ id: 'k' }, { id: 'k' }, { id: 'm' }], [], ['r', 'k', 'm']],
    ['entries without an id are skipped', [null, 7, {}, { id: '' }, { id: 'k' }], [], ['r', 'k']],
    ['not a list', { id: 'k' }, [], ['r']],
  ];
  for (const [label, subtree, present, want] of cases) {
    assert.deepEqual(ids(planIncoming(root, subtree, new Set(present))), want, label);
  }
  const [, member] = planIncoming(root, [{ id: 'k', color: '', project: 'r', x: 5, y: 6 }], new Set());
  assert.equal(member.color, 'p-yellow');
  assert.equal(member.project, 'r', 'a member keeps its box');
  assert.deepEqual(member.freePos, { x: 5, y: 6 });
});

test('an incoming note needs an id; a missing colour is defaulted', () => {
  assert.equal(incomingNote(null), null);
  assert.equal(incomingNote({ text: 'no id' }), null);
  assert.equal(incomingNote({ id: '' }), null);
  assert.equal(incomingNote({ id: 'a' }).color, 'p-yellow');
  assert.equal(incomingNote({ id: 'a', color: 'post-red' }).color, 'post-red');
});

/** A store that fails `note_move` for the ids in `failing`. */
function fakeStore(failing = []) {
  const calls = [];
  const call = async (command, args) => {
    calls.push({ command, args });
    const id = args.note?.id ?? args.id;
    if (failing.includes(id)) throw new Error(`Is a directory: ${id}`);
    return command === 'notes_list' ? [] : null;
  };
  return { calls, call };
}

test('files move one by one; a dropped note that cannot move keeps its subtree back', async () => {
  const notes = [n('r'), n('k1'), n('k2')];
  const cases = [
    ['all move', [], ['r', 'k1', 'k2'], [], ['r', 'k1', 'k2']],
    ['a member fails', ['k1'], ['r', 'k2'], ['k1'], ['r', 'k1', 'k2']],
    ['the dropped note fails', ['r'], [], ['r', 'k1', 'k2'], ['r']],
  ];
  for (const [label, failing, moved, failed, tried] of cases) {
    const s = fakeStore(failing);
    const out = await moveNotes(s.call, 'sticky', 'workspace', notes);
    assert.deepEqual(ids(out.moved), moved, label);
    assert.deepEqual(ids(out.failed), failed, label);
    assert.deepEqual(s.calls.map((c) => c.args.note.id), tried, label);
    assert.equal(out.error === '', failing.length === 0, label);
    for (const c of s.calls) {
      assert.equal(c.command, 'note_move');
      assert.equal(c.args.from, 'sticky');
      assert.equal(c.args.to, 'workspace');
      assert.equal(c.args.note.color, 'post-blue');
    }
  }
});

test('a move in the save chain: the next pass neither saves the moved note again nor deletes it', async () => {
  // the strip's engine: the note moves from its archive into its strip
  const s = fakeStore();
  const state = { sticky: [n('keep')], archive: [n('old'), n('keep-a')] };
  const engine = new SaveEngine({ call: s.call, lists: () => state, setTimer: () => 0, clearTimer: () => {} });
  engine.recordSnapshot('sticky', state.sticky);
  engine.recordSnapshot('archive', state.archive);
  const moving = { ...state.archive[0], freePos: { x: 6, y: 4 }, done: false };
  const out = await moveInChain(engine, s.call, 'archive', 'sticky', [moving], (moved) => {
    state.archive = state.archive.filter((x) => x.id !== 'old');
    state.sticky = [...state.sticky, ...moved];
  });
  assert.deepEqual(ids(out.moved), ['old']);
  s.calls.length = 0;
  await engine.diffSave();
  assert.deepEqual(s.calls, [], 'nothing left to write');
});

test('a sender that lets go on confirmation writes no delete; a failed move changes nothing', async () => {
  const s = fakeStore(['gone']);
  const state = { workspace: [n('gone'), n('stays')] };
  const engine = new SaveEngine({ call: s.call, scopes: ['workspace'], lists: () => state, setTimer: () => 0, clearTimer: () => {} });
  engine.recordSnapshot('workspace', state.workspace);
  let taken = false;
  const out = await moveInChain(engine, s.call, 'sticky', 'workspace', [n('gone')], () => { taken = true; });
  assert.equal(taken, false);
  assert.match(out.error, /Is a directory/);

  // the receiver confirmed 'gone': the sender drops it from its list and its record
  const { kept } = takeOut(state.workspace, confirmedIds({ id: 'gone', ids: ['gone'], target: 'sticky' }));
  state.workspace = kept;
  engine.forget('gone');
  s.calls.length = 0;
  await engine.diffSave();
  assert.deepEqual(s.calls, []);
});

test('a confirmation names its ids, or its one id', () => {
  const cases = [
    [{ id: 'a', ids: ['a', 'b'] }, ['a', 'b']],
    [{ id: 'a' }, ['a']],
    [{ id: 'a', ids: ['b', 3, null] }, ['b']],
    [{}, []],
    [null, []],
  ];
  for (const [p, want] of cases) assert.deepEqual(confirmedIds(p), want, JSON.stringify(p));
  const { kept, taken } = takeOut([n('a'), n('b'), n('c')], ['c', 'a', 'zz']);
  assert.deepEqual([ids(kept), ids(taken)], [['b'], ['a', 'c']]);
});

test('an answer is heard only when it matches, before the time runs out; the listener always goes', async () => {
  /** A bus whose `listen` hands back its unlisten function late (as the bridge does), or never. */
  const bus = (/** @type {'sync' | 'late' | 'none'} */ mode) => {
    /** @type {Set<(p: any) => void>} */
    const fns = new Set();
    return {
      fns,
      emit: (/** @type {any} */ p) => { for (const fn of [...fns]) fn(p); },
      listen: (/** @type {string} */ _name, /** @type {(p: any) => void} */ fn) => {
        fns.add(fn);
        const off = () => { fns.delete(fn); };
        if (mode === 'sync') return off;
        if (mode === 'late') return new Promise((r) => setTimeout(() => r(off), 30));
        return undefined;
      },
    };
  };
  for (const mode of /** @type {const} */ (['sync', 'late'])) {
    const b = bus(mode);
    const heard = heardWithin(b.listen, 'x', (p) => p.id === 'n_1', 200);
    b.emit({ id: 'n_2' });
    b.emit({ id: 'n_1' });
    assert.equal(await heard, true, mode);
    await new Promise((r) => setTimeout(r, 50));
    assert.equal(b.fns.size, 0, `${mode}: the listener is removed after the answer`);

    const b2 = bus(mode);
    assert.equal(await heardWithin(b2.listen, 'x', () => true, 60), false, `${mode}: silence is no`);
    await new Promise((r) => setTimeout(r, 50));
    assert.equal(b2.fns.size, 0, `${mode}: the listener is removed after the time ran out`);
  }
  const b = bus('none');
  const late = heardWithin(b.listen, 'x', () => true, 40);
  setTimeout(() => b.emit({}), 80);
  assert.equal(await late, false, 'an answer after the time is not heard');
});
