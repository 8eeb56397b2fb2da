import test from 'node:test';
import assert from 'node:assert/strict';
import * as actions from '../../../pages/sticky/state/actions.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

const N = (id, fields = {}) => normalizeNote({ id, text: id, ...fields });
const ctx = { now: () => '2026-01-02T03:04:05.000Z', deadlineVisible: false };
const state = (notes = [], archive = []) => Object.freeze({ notes, archive, lastRemoved: null });
const kinds = (effects) => effects.map((e) => (e.type === 'emit' ? `emit ${e.name}` : e.type));

test('creating from the popup: blank text creates nothing; text is kept untrimmed', () => {
  const s = state([N('a')]);
  for (const text of ['', '   ', '\n\t', undefined]) {
    const r = actions.createNote(s, { text }, { ...ctx, activeColor: 'p-yellow', slot: { x: 6, y: 80 } });
    assert.equal(r.note, null, JSON.stringify(text));
    assert.equal(r.state, s);
  }
  const r = actions.createNote(s, { text: '  two\n', color: 'post-red', startTime: '9:30', durationMin: 45.6, dueDeadline: true },
    { ...ctx, activeColor: 'post-blue', slot: { x: 6, y: 80 }, random: () => 0.5 });
  assert.equal(r.note.text, '  two\n');
  assert.deepEqual([r.note.color, r.note.startTime, r.note.durationMin, r.note.dueDeadline], ['post-red', '9:30', 46, false]);
  assert.deepEqual(r.note.freePos, { x: 6, y: 80 });
  assert.equal(r.note.created, ctx.now());
  assert.deepEqual(r.state.notes.map((n) => n.id), ['a', r.note.id]);
  assert.deepEqual(kinds(r.effects), ['saveNow', 'emit notes-changed', 'push']);
  assert.equal(s.notes.length, 1, 'the old state is left alone');
});

test('updates copy only the listed fields that differ; a due update always counts', () => {
  const s = state([N('a', { color: 'p-yellow', due: '2026-01-05', dueDeadline: true, startTime: '8:00', durationMin: 30 })]);
  const colourOnly = actions.updateNote(s, { id: 'a', color: 'post-red', reminderId: 'x' }, ctx);
  assert.equal(colourOnly.state.notes[0].color, 'post-red');
  assert.equal(colourOnly.state.notes[0].reminderId, '', 'reminderId is not on the update list');
  assert.equal(colourOnly.state.notes[0].updated, ctx.now());
  assert.equal(colourOnly.state.notes[0].startTime, '8:00', 'an update without a time block keeps it');

  const same = actions.updateNote(s, { id: 'a', color: 'p-yellow' }, ctx);
  assert.equal(same.state, s);
  assert.deepEqual(same.effects, []);
  assert.equal(actions.updateNote(s, { id: 'nope', color: 'post-red' }, ctx).state, s);

  const due = actions.updateNote(s, { id: 'a', due: null }, ctx, { dueOnly: true });
  assert.equal(due.state.notes[0].due, '');
  assert.equal(due.state.notes[0].dueDeadline, true, 'no dueDeadline in the payload: the flag stays');
  // An edit that sends the flag off (the popup, a date drag) leaves it alone while the mirror is
  // hidden, and sets it while the mirror shows it.
  for (const [visible, want] of [[false, true], [true, false]]) {
    const c = { ...ctx, deadlineVisible: visible };
    const edit = actions.updateNote(s, { id: 'a', text: 'edited', dueDeadline: false }, c);
    assert.equal(edit.state.notes[0].dueDeadline, want, `full edit, mirror shown: ${visible}`);
    const drag = actions.updateNote(s, { id: 'a', due: '2026-01-06', dueDeadline: false }, c, { dueOnly: true });
    assert.equal(drag.state.notes[0].dueDeadline, want, `date move, mirror shown: ${visible}`);
  }
  assert.equal(actions.updateNote(s, { id: 'a', dueDeadline: false }, ctx).state, s, 'a hidden flag alone changes nothing');
  const again = actions.updateNote(s, { id: 'a', due: '2026-01-05' }, ctx, { dueOnly: true });
  assert.notEqual(again.state, s);
  assert.deepEqual(kinds(again.effects), ['saveNow', 'emit notes-changed', 'push']);
});

test('an edit that started from another text than the note has now is kept beside it', () => {
  const s = state([N('a', { text: 'edited elsewhere' }), N('b')]);
  const r = actions.updateNote(s, { id: 'a', text: 'typed in the popup', baseText: 'before' }, ctx);
  assert.deepEqual(r.state.notes.map((n) => n.text), ['edited elsewhere', 'typed in the popup', 'b']);
  assert.notEqual(r.state.notes[1].id, 'a');
  assert.deepEqual(kinds(r.effects), ['saveNow', 'emit notes-changed', 'emit disk-notice']);
  assert.equal(r.effects[0].note, r.state.notes[1]);
  // Started from the text it still has: an ordinary update.
  const plain = actions.updateNote(s, { id: 'a', text: 'typed', baseText: 'edited elsewhere' }, ctx);
  assert.deepEqual(plain.state.notes.map((n) => [n.id, n.text]), [['a', 'typed'], ['b', 'b']]);
});

test('archive, delete and undo keep one undo entry and put notes back at a free slot', () => {
  const s = state([N('a', { freePos: { x: 100, y: 300 } }), N('b')], [N('old')]);
  const archived = actions.archiveNote(s, 'a', { ...ctx, markDoneOnArchive: (n) => { n.done = true; } });
  assert.deepEqual(archived.state.archive.map((n) => n.id), ['a', 'old']);
  assert.equal(archived.state.archive[0].done, true);
  assert.equal(s.notes[0].done, false, 'the note in the old state is untouched');
  assert.deepEqual(archived.state.lastRemoved, { id: 'a', from: 'archive', index: 0, note: null });
  assert.deepEqual(kinds(archived.effects), ['emit archive-updated']);

  const back = actions.undoRemoval(archived.state, { x: 6, y: 4 });
  assert.deepEqual(back.state.notes.map((n) => n.id), ['b', 'a']);
  assert.deepEqual(back.state.notes[1].freePos, { x: 6, y: 4 }, 'a free slot, not the old place');
  assert.equal(back.state.lastRemoved, null);

  const deleted = actions.deleteNote(s, 'b');
  assert.deepEqual(kinds(deleted.effects), ['emit notes-changed']);
  assert.equal(deleted.state.lastRemoved.note.id, 'b');
  const undone = actions.undoRemoval(deleted.state, { x: 20, y: 4 });
  assert.deepEqual(kinds(undone.effects), []);
  assert.deepEqual(undone.state.notes.map((n) => n.id), ['a', 'b']);
});

test('deleting from the popup: an archived note leaves the archive and the board hears of it', () => {
  const s = state([N('a')], [N('z')]);
  const r = actions.deleteFromPopup(s, 'z');
  assert.deepEqual(r.state.archive, []);
  assert.equal(r.state.lastRemoved, null, 'no undo entry on this path');
  assert.deepEqual(kinds(r.effects), ['emit archive-updated', 'emit notes-changed']);
  assert.deepEqual(r.effects[0].payload, { id: 'z', removed: true });
  assert.equal(actions.deleteFromPopup(s, 'missing').state, s);
});
