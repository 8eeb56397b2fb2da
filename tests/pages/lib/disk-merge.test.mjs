import test from 'node:test';
import assert from 'node:assert/strict';
import { mergeFromDisk } from '../../../pages/lib/save/disk-merge.js';
import { normalizeNote, snapshotOf } from '../../../pages/lib/note/record.js';

const note = (id, text, extra = {}) => normalizeNote({ id, text, color: 'p-yellow', ...extra });

/** The page's record of what it wrote, built from notes. */
const written = (...notes) => {
  const m = new Map(notes.map((n) => [n.id, snapshotOf(n)]));
  return (id) => m.get(id);
};

test('notes the page holds as written follow the disk: changed, gone, new', () => {
  const a = note('a', 'old'), b = note('b', 'will go'), c = note('c', 'same');
  const disk = [note('a', 'edited elsewhere'), note('c', 'same', { updated: '2026-12-16T20:00:00Z' }), note('n', 'new')];
  const r = mergeFromDisk([a, b, c], disk, written(a, b, c));
  assert.deepEqual(r.notes.map((n) => [n.id, n.text]), [['a', 'edited elsewhere'], ['c', 'same'], ['n', 'new']]);
  assert.deepEqual(r.taken.map((n) => n.id), ['a', 'n']);
  assert.deepEqual(r.dropped, ['b']);
  assert.equal(r.changed, true);
  assert.equal(r.notes[1], c, 'a new time stamp alone is no change');
});

test('changes the page has not written yet stay; changed on disk too, both versions stay', () => {
  const typed = note('a', 'typing in KOVA'), fresh = note('f', 'not saved yet');
  const before = note('a', 'as written');
  const r = mergeFromDisk([typed, fresh], [before], written(before));
  assert.deepEqual(r.notes, [typed, fresh]);
  assert.equal(r.changed, false);
  const both = mergeFromDisk([typed, fresh], [note('a', 'edited elsewhere')], written(before), undefined, () => 'n_copy');
  assert.deepEqual(both.notes.map((n) => [n.id, n.text]),
    [['a', 'edited elsewhere'], ['n_copy', 'typing in KOVA'], ['f', 'not saved yet']]);
  assert.deepEqual(both.taken.map((n) => n.id), ['a']);
  assert.deepEqual(both.copies.map((n) => n.id), ['n_copy']);
  // Gone on disk while it has unwritten changes: kept (its save sends it to the trash).
  const r2 = mergeFromDisk([typed], [], written(before));
  assert.deepEqual(r2.notes, [typed]);
  assert.deepEqual(r2.dropped, []);
});

test('a note the page let go of does not come back while its delete or move is on the way', () => {
  const gone = note('g', 'deleted in KOVA');
  const trashed = note('t', 'to the trash');
  const r = mergeFromDisk([], [gone, trashed], written(gone), (id) => id === 't');
  assert.deepEqual(r.notes, []);
  assert.equal(r.changed, false);
});
