import test from 'node:test';
import assert from 'node:assert/strict';
import { normalizeNote } from '../../../pages/lib/note/record.js';
import {
  applySortOrderToNotes, tidyNotes, searchNotes, scheduleBuckets, clampPos, nextRestoreSlot,
  nextSlotBelowAll, trashPruneIds, readSortMode, loadedListOrder, orderRecordOf,
} from '../../../pages/sticky/list-logic.js';

const N = (id, fields = {}) => normalizeNote({ id, ...fields });
const ids = (list) => list.map((n) => n.id);

test('sort orders', () => {
  const notes = [
    N('a', { text: 'いちご', color: 'post-blue', created: '2026-01-02', updated: '2026-01-05' }),
    N('b', { text: 'あめ', color: 'weird', created: '2026-01-03', updated: '2026-01-04' }),
    N('c', { text: 'うし', color: 'p-yellow', created: '2026-01-01', updated: '2026-01-06' }),
    N('d', { text: 'アイス', color: 'post-blue', created: '2026-01-00', updated: '2026-01-01' }),
  ];
  const cases = [
    ['free', ['a', 'b', 'c', 'd']],
    ['schedule', ['a', 'b', 'c', 'd']],
    ['created', ['b', 'a', 'c', 'd']],
    ['updated', ['c', 'a', 'b', 'd']],
    ['color', ['b', 'c', 'd', 'a']], // unknown colour first, then colour order, then created ascending
    ['text', ['d', 'b', 'a', 'c']],  // Japanese collation: アイス, あめ, いちご, うし
  ];
  for (const [mode, want] of cases) assert.deepEqual(ids(applySortOrderToNotes(notes, mode)), want, mode);
  assert.deepEqual(ids(notes), ['a', 'b', 'c', 'd'], 'input untouched');
  assert.deepEqual(['due', 'nope', 'text'].map(readSortMode), ['schedule', 'free', 'text']);
});

test('tidy orders by due with undated last, ties by created, and drops positions and heights', () => {
  const notes = [
    N('nodate', { created: '1', freePos: { x: 1, y: 1 }, height: 236 }),
    N('late', { due: '2026-05-01', created: '1' }),
    N('early2', { due: '2026-01-01', created: '2' }),
    N('early1', { due: '2026-01-01', created: '1' }),
  ];
  const tidied = tidyNotes(notes, 'free');
  assert.deepEqual(ids(tidied), ['early1', 'early2', 'late', 'nodate']);
  assert.ok(tidied.every((n) => n.freePos === null && n.height === null));
  assert.deepEqual(notes[0].freePos, { x: 1, y: 1 }, 'input untouched');
  assert.deepEqual(ids(tidyNotes(notes, 'created')), ['early2', 'nodate', 'late', 'early1']);
});

test('the list read from disk, in whatever order the folder gives it, comes in the tidy order', () => {
  const tidied = tidyNotes([
    N('n_b', { created: '2026-01-02' }),
    N('n_due', { due: '2026-03-01', created: '2026-01-05' }),
    N('n_a', { created: '2026-01-02' }),
    N('n_first', { created: '2026-01-01' }),
  ], 'free');
  const want = ['n_due', 'n_first', 'n_a', 'n_b']; // equal `created`: by id, so every start agrees
  assert.deepEqual(ids(tidied), want);
  for (const folder of [[3, 1, 0, 2], [2, 3, 1, 0], [0, 1, 2, 3]]) {
    assert.deepEqual(ids(loadedListOrder(folder.map((i) => tidied[i]))), want, `folder order ${folder}`);
  }
});

test('a strip rearranged by hand comes back in its recorded order; notes the record does not name keep their tidy places', () => {
  const notes = [
    N('n_due', { due: '2026-03-01', created: '2026-01-05' }),
    N('n_first', { created: '2026-01-01' }),
    N('n_a', { created: '2026-01-02' }),
    N('n_b', { created: '2026-01-03' }),
  ];
  const cases = [
    // the record as the strip last wrote it
    [JSON.stringify(['n_b', 'n_a', 'n_first', 'n_due']), ['n_b', 'n_a', 'n_first', 'n_due']],
    // n_a came from another program: it keeps its tidy place, the others their recorded order
    [JSON.stringify(['n_b', 'n_first', 'n_due']), ['n_b', 'n_first', 'n_a', 'n_due']],
    // ids of notes gone since, and a repeated id, change nothing
    [JSON.stringify(['gone', 'n_first', 'n_due', 'n_first', 'n_b', 'n_a']), ['n_first', 'n_due', 'n_b', 'n_a']],
    // no record, or one that is no list of ids: the tidy order
    [null, ['n_due', 'n_first', 'n_a', 'n_b']],
    ['{"n_b":0}', ['n_due', 'n_first', 'n_a', 'n_b']],
    ['not json', ['n_due', 'n_first', 'n_a', 'n_b']],
  ];
  for (const [record, want] of cases) {
    for (const folder of [[3, 1, 0, 2], [0, 1, 2, 3]]) {
      assert.deepEqual(ids(loadedListOrder(folder.map((i) => notes[i]), record)), want, `${record} / folder ${folder}`);
    }
  }
  // what the strip writes reads back as the same order
  const mine = [notes[3], notes[0], notes[2], notes[1]];
  assert.deepEqual(ids(loadedListOrder(notes, orderRecordOf(mine))), ids(mine));
});

test('search matches text, date and colour key; projects are found; archive newest first', () => {
  const notes = [
    N('y1', { text: 'Milk', color: 'p-yellow', created: '2' }),
    N('r1', { text: 'yellow submarine', color: 'post-red', created: '3' }),
    N('proj', { text: 'Project yellow', color: 'post-blue', isProject: true, created: '1' }),
    N('d1', { text: 'dentist', due: '2026-04-01', color: 'post-green' }),
  ];
  const archive = [
    N('a-old', { text: 'old yellow', updated: '2025-01-01' }),
    N('a-new', { text: 'new', color: 'ultra-yellow', updated: '2026-01-01' }),
    N('a-miss', { text: 'nothing', color: 'post-red' }),
  ];
  const r = searchNotes(notes, archive, '  YELLOW ', 'free');
  assert.deepEqual(ids(r.strip), ['y1', 'r1', 'proj']);
  assert.deepEqual(ids(r.archive), ['a-new', 'a-old']);
  assert.deepEqual(ids(searchNotes(notes, archive, 'yellow', 'created').strip), ['r1', 'y1', 'proj']);
  assert.deepEqual(ids(searchNotes(notes, archive, 'yellow', 'schedule').strip), ['y1', 'r1', 'proj']);
  assert.deepEqual(ids(searchNotes(notes, archive, '2026-04', 'free').strip), ['d1']);
});

test('search sees notes changed since the last keystroke, in place or replaced, in either list', () => {
  const notes = [N('a', { text: 'apple' }), N('b', { text: 'pear' })];
  const archive = [N('x', { text: 'plum zz', updated: '2026-01-02' }), N('y', { text: 'fig zz', updated: '2026-01-01' })];
  const hits = (q) => { const r = searchNotes(notes, archive, q, 'free'); return [...ids(r.strip), '|', ...ids(r.archive)]; };
  assert.deepEqual(hits('zz'), ['|', 'x', 'y']);
  const edits = [
    ['text in place', () => { notes[1].text = 'grape'; }, 'grape', ['b', '|']],
    ['date in place', () => { notes[0].due = '2027-05-05'; }, '2027-05', ['a', '|']],
    ['colour in place', () => { notes[0].color = 'post-red'; }, 'post-red', ['a', '|']],
    ['a new record', () => { notes[0] = { ...notes[0], text: 'kiwi' }; }, 'kiwi', ['a', '|']],
    ['archived text in place', () => { archive[1].text = 'date zz'; }, 'date', ['|', 'y']],
    ['archive re-dated', () => { archive[1].updated = '2026-02-01'; }, 'zz', ['|', 'y', 'x']],
    ['a note removed', () => { notes.splice(0, 1); }, 'kiwi', ['|']],
  ];
  for (const [what, edit, q, want] of edits) {
    hits(q); // the texts of the last keystroke are kept
    edit();
    assert.deepEqual(hits(q), want, what);
  }
});

test('typing on, deleting and editing between keystrokes: every search finds what a fresh one finds, in every sort order', () => {
  let seed = 7;
  const rand = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const WORDS = ['apple', 'apricot', 'pear', 'plum', 'grape', 'map', 'Apply'];
  const COLORS = ['p-yellow', 'post-red', 'post-blue'];
  const note = (id) => N(id, {
    text: `${WORDS[rand(7)]} ${WORDS[rand(7)]}`, color: COLORS[rand(3)], due: rand(3) ? '' : `2026-0${1 + rand(3)}-1${rand(9)}`,
    created: `2026-01-0${rand(9)}`, updated: `2026-02-0${rand(9)}`,
  });
  const notes = Array.from({ length: 30 }, (_, i) => note('s' + i));
  const archive = Array.from({ length: 20 }, (_, i) => note('a' + i));
  const fresh = (q, mode) => {
    const hit = (n) => `${n.text} ${n.due} ${n.color}`.toLowerCase().includes(q);
    const updatedDesc = applySortOrderToNotes(archive, 'updated');
    return [...ids(applySortOrderToNotes(notes, mode).filter(hit)), '|', ...ids(updatedDesc.filter(hit))];
  };
  const edits = [
    () => { notes[rand(notes.length)].text += ' pla'; }, // in place
    () => { const i = rand(notes.length); notes[i] = { ...notes[i], text: WORDS[rand(7)] }; }, // a new record
    () => { const i = rand(notes.length); notes[i] = { ...notes[i], created: `2026-01-0${rand(9)}` }; }, // re-sorted
    () => { archive[rand(archive.length)].updated = `2026-03-0${rand(9)}`; },
    () => { archive[rand(archive.length)].color = COLORS[rand(3)]; },
    () => { notes.splice(rand(notes.length), 1, note('n' + rand(1000))); }, // another note in its place
    () => { notes.push(note('p' + rand(1000))); },
    () => { notes.splice(rand(notes.length), 1); },
  ];
  const typed = ['a', 'ap', 'app', 'appl', 'ap', 'a', 'p', 'pl', 'pla', 'plu', 'pl', 'p', 'ma', 'map', 'a', 'red', '2026-0'];
  for (const mode of ['free', 'created', 'color', 'text', 'schedule']) {
    for (let step = 0; step < 200; step++) {
      if (rand(4) === 0) edits[rand(edits.length)]();
      const q = typed[rand(typed.length)];
      const r = searchNotes(notes, archive, q, mode);
      assert.deepEqual([...ids(r.strip), '|', ...ids(r.archive)], fresh(q, mode), `${mode}, step ${step}, "${q}"`);
    }
  }
});

test('schedule buckets: display order, date then time, equal values in list order, empty left out', () => {
  const now = new Date(2026, 2, 10, 12);
  const notes = [
    N('later', { due: '2026-04-01' }),
    N('t-1530', { due: '2026-03-10T15:30' }),
    N('none1'),
    N('t-day-b', { due: '2026-03-10' }),
    N('t-day-a', { due: '2026-03-10' }),
    N('past', { due: '2026-03-01', dueDeadline: true }),
    N('t-0900', { due: '2026-03-10T09:00' }),
    N('none2'),
  ];
  const got = scheduleBuckets(notes, () => false, now).map((b) => [b.bucket, ids(b.notes)]);
  assert.deepEqual(got, [
    ['past', ['past']],
    ['today', ['t-day-b', 't-day-a', 't-0900', 't-1530']],
    ['later', ['later']],
    ['unset', ['none1', 'none2']],
  ]);
  const shown = scheduleBuckets(notes, (n) => n.dueDeadline, now);
  assert.equal(shown[0].bucket, 'overdue');
  assert.equal(shown[0].labelKey, 'bucketOverdue');
});

test('clampPos keeps cards in the list on either dock', () => {
  const cases = [
    // [pos, list, want]
    [{ x: 500, y: 10 }, { width: 240, height: 600, dockLeft: false }, { x: 4, y: 10 }],
    [{ x: -300, y: -5 }, { width: 240, height: 600, dockLeft: false }, { x: -196, y: 0 }],
    [{ x: 10, y: 900 }, { width: 240, height: 600, dockLeft: false }, { x: 4, y: 576 }],
    [{ x: 100, y: 10 }, { width: 200, height: 600, dockLeft: false }, { x: 0, y: 10 }],
    [{ x: 500, y: 10 }, { width: 240, height: 600, dockLeft: true }, { x: 200, y: 10 }],
    [{ x: -20, y: 10 }, { width: 240, height: 600, dockLeft: true }, { x: 0, y: 10 }],
  ];
  for (const [pos, list, want] of cases) assert.deepEqual(clampPos(pos, list), want, JSON.stringify({ pos, list }));
});

test('free slots', () => {
  assert.deepEqual(nextRestoreSlot([], 600), { x: 6, y: 4 });
  // a card at the top-left pushes the slot down past it plus the 6 px margin
  assert.deepEqual(nextRestoreSlot([{ x: 6, y: 4, h: 60 }], 600), { x: 6, y: 84 });
  // a tall card blocks every x at the top rows
  assert.deepEqual(nextRestoreSlot([{ x: 20, y: 0, h: 236 }], 600), { x: 6, y: 244 });
  // full list: fall back
  const wall = [{ x: 0, y: -10, h: 2000 }];
  assert.deepEqual(nextRestoreSlot(wall, 300), { x: 6, y: 4 });

  assert.deepEqual(nextSlotBelowAll([], 600), { x: 6, y: 14 });
  assert.deepEqual(nextSlotBelowAll([100, 250], 600), { x: 6, y: 260 });
  assert.deepEqual(nextSlotBelowAll([900], 600), { x: 6, y: 530 });
  assert.deepEqual(nextSlotBelowAll([900], 20), { x: 6, y: 4 });
});

test('trash pruning keeps the 50 newest', () => {
  const trash = Array.from({ length: 53 }, (_, i) => ({ id: `t${i}`, updated: `2026-01-${String(53 - i).padStart(2, '0')}` }));
  assert.deepEqual(trashPruneIds(trash).sort(), ['t50', 't51', 't52']);
  assert.deepEqual(trashPruneIds(trash.slice(0, 50)), []);
});
