// Date and field changes from the date views: a board note changes in the store with `due` and
// `dueStart` in step (the file's `due` is written from `dueStart`); a strip note is only asked
// for by event and never touched here.
import test from 'node:test';
import assert from 'node:assert/strict';
import { app } from '../../../pages/workspace/app.js';
import { normalizeNote, toSaveForm } from '../../../pages/lib/note/record.js';
import { updateScheduleNoteDue, commitScheduleNoteUpdate, pendingFocus } from '../../../pages/workspace/views/schedule/moves.js';

function setup() {
  const emitted = [];
  let saves = 0;
  let renders = 0;
  const board = normalizeNote({ id: 'n_w', text: 'w', due: '2026-04-02', dueStart: '2026-04-01', dueEnd: '2026-04-03', color: 'post-red' });
  Object.assign(app, {
    store: { notes: [board] },
    emit: async (name, payload) => { emitted.push([name, payload]); },
    saveState: () => { saves++; },
    views: { render: () => { renders++; } },
    colorCategories: { 'p-yellow': 'memo', 'ultra-yellow': 'calendar', 'post-red': 'task', 'post-green': 'memo', 'post-blue': 'memo' },
  });
  return { board, emitted, counts: () => ({ saves, renders }) };
}

test('a board note\'s new date reaches the saved form, period end dropped when it would lie before it', () => {
  const { board, emitted, counts } = setup();
  updateScheduleNoteDue({ ...board, _scope: 'workspace' }, '2026-05-10', false);
  const form = toSaveForm(board);
  assert.deepEqual([form.due, form.dueStart, form.dueEnd, form.dueDeadline], ['2026-05-10', '2026-05-10', '', false]);
  assert.equal(pendingFocus.id, 'n_w');
  assert.deepEqual(counts(), { saves: 1, renders: 1 });
  assert.deepEqual(emitted, [], 'nothing sent for a board note');

  updateScheduleNoteDue({ ...board, _scope: 'workspace' }, null);
  assert.deepEqual([board.due, board.dueStart, board.dueEnd], ['', '', '']);
});

test('a strip note is asked for by event only; the deadline flag travels only when given', () => {
  const { board, emitted, counts } = setup();
  const strip = normalizeNote({ id: 'n_s', due: '2026-04-02', _scope: 'sticky' });
  strip._scope = 'sticky';
  updateScheduleNoteDue(strip, '2026-04-09');
  updateScheduleNoteDue(strip, null, false);
  commitScheduleNoteUpdate(strip, { startTime: '09:30' });
  assert.deepEqual(emitted, [
    ['update-sticky-note-due', { id: 'n_s', due: '2026-04-09' }],
    ['update-sticky-note-due', { id: 'n_s', due: '', dueDeadline: false }],
    ['update-sticky-note', { id: 'n_s', startTime: '09:30' }],
  ]);
  assert.deepEqual(counts(), { saves: 0, renders: 0 });
  assert.equal(board.due, '2026-04-02', 'the board\'s notes are untouched');
});

test('a board note\'s colour change goes through the category rule; a start time is saved', () => {
  const { board, counts } = setup();
  board.reminderId = 'r1';
  commitScheduleNoteUpdate({ ...board, _scope: 'workspace' }, { color: 'ultra-yellow', startTime: '10:05' });
  assert.equal(board.color, 'ultra-yellow');
  assert.equal(board.reminderId, '', 'a task link goes when the note leaves the task colours');
  assert.equal(board.startTime, '10:05');
  assert.equal(counts().saves, 1);
});
