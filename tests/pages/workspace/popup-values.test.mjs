import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dayChips, chipsToAppend, chipLines, dateBoxText, MAX_OFFSET } from '../../../pages/workspace/popup/chips.js';
import {
  initialWorking, planDone, applyWorking, setWorkingDue, newBoardNoteFields,
} from '../../../pages/workspace/popup/plan.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

test('day chips: today, tomorrow, then dates, across a month and a year end', () => {
  const chips = dayChips(new Date(2026, 11, 30, 15, 0), 0, 3);
  assert.deepEqual(chips.map((c) => [c.ymd, c.md, c.dow, c.named]), [
    ['2026-12-30', '12/30', 3, 'today'], ['2026-12-31', '12/31', 4, 'tomorrow'],
    ['2027-01-01', '1/1', 5, null], ['2027-01-02', '1/2', 6, null],
  ]);
  const t = (k) => ({ today: 'Today', tomorrow: 'Tomorrow' })[k];
  const dow = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  assert.deepEqual(chips.map((c) => chipLines(c, t, dow)), [
    ['Today', '12/30 Wed'], ['Tomorrow', '12/31 Thu'], ['1/1', 'Fri'], ['1/2', 'Sat'],
  ]);
});

test('scrolling to the end adds 14 days at a time up to 730 days ahead, never past', () => {
  const atEnd = { scrollLeft: 900, clientWidth: 300, scrollWidth: 1250 };
  let last = 30;
  let steps = 0;
  for (let r = chipsToAppend(last, atEnd); r; r = chipsToAppend(last, atEnd)) {
    assert.equal(r.from, last + 1);
    last = dayChips(new Date(2026, 0, 1), r.from, r.to).at(-1).offset;
    steps++;
  }
  assert.equal(last, MAX_OFFSET);
  assert.equal(steps, Math.ceil((MAX_OFFSET - 30) / 14));
  assert.equal(chipsToAppend(30, { scrollLeft: 0, clientWidth: 300, scrollWidth: 1250 }), null);
  assert.equal(dayChips(new Date(2026, 0, 1), 725, 800).length, 6);
});

test('the date box: placeholder, long date, or the raw value when it is not a real day', () => {
  const texts = { pickDate: 'Pick a date', fmtFullDate: (d) => `long ${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}` };
  assert.equal(dateBoxText('', texts), 'Pick a date');
  assert.equal(dateBoxText('2026-03-01', texts), 'long 2026-3-1');
  assert.equal(dateBoxText('2026-02-30', texts), '2026-02-30');
  assert.equal(dateBoxText('next week', texts), 'next week');
});

test('editing a strip note keeps its time block unless the popup knows it', () => {
  const base = { id: 'n_1', scope: 'sticky', text: 'Call', color: 'post-red', due: '2026-05-01', hasCheckbox: true };
  // The request carries no time block and the board has no copy: the update leaves it alone.
  const w = initialWorking({ note: base }, undefined);
  w.text = 'Call back';
  const plan = planDone({ note: base }, w);
  assert.equal(plan.kind, 'update-sticky');
  assert.deepEqual(plan.kind === 'update-sticky' && plan.payload, {
    id: 'n_1', text: 'Call back', color: 'post-red', due: '2026-05-01', dueDeadline: false, hasCheckbox: true,
    baseText: 'Call',
  });
  // The deadline flag has no control in the popup: it goes back as the note had it.
  const flagged = { ...base, dueDeadline: true };
  const pf = planDone({ note: flagged }, Object.assign(initialWorking({ note: flagged }, undefined), { text: 'x' }));
  assert.equal(pf.kind === 'update-sticky' && pf.payload.dueDeadline, true);
  // Carried in the request: sent back as it is (a non-positive duration as 0).
  const carried = { ...base, startTime: '9:30', durationMin: 45 };
  const p2 = planDone({ note: carried }, initialWorking({ note: carried }, undefined));
  assert.equal(p2.kind === 'update-sticky' && p2.payload.startTime, '9:30');
  assert.equal(p2.kind === 'update-sticky' && p2.payload.durationMin, 45);
  const negative = { ...base, startTime: '', durationMin: -5 };
  const p3 = planDone({ note: negative }, initialWorking({ note: negative }, undefined));
  assert.equal(p3.kind === 'update-sticky' && p3.payload.durationMin, 0);
});

test('Done: empty edits archive, empty creations do nothing, creations go to the board or the strip', () => {
  const strip = { note: { id: 's', scope: 'sticky', text: 'x' } };
  const board = { note: { id: 'b', scope: 'workspace', text: 'x' } };
  const blank = (o) => Object.assign(initialWorking(o, undefined), { text: ' \n ' });
  const typed = (o) => Object.assign(initialWorking(o, undefined), { text: 'hi' });
  assert.deepEqual(planDone(strip, blank(strip)), { kind: 'archive', scope: 'sticky', id: 's' });
  assert.deepEqual(planDone(board, blank(board)), { kind: 'archive', scope: 'workspace', id: 'b' });
  assert.deepEqual(planDone(board, typed(board)), { kind: 'update-workspace', id: 'b' });
  assert.deepEqual(planDone({}, blank({})), { kind: 'none' });
  assert.deepEqual(planDone({ wsFree: true }, typed({ wsFree: true })), { kind: 'create-workspace', pos: { x: 60, y: 60 } });
  const fromStrip = { color: 'post-green', due: '2026-04-02', fromSticky: true };
  assert.deepEqual(planDone(fromStrip, typed(fromStrip)), {
    kind: 'create-sticky',
    payload: { text: 'hi', color: 'post-green', due: '2026-04-02', dueDeadline: false, hasCheckbox: false, startTime: '', durationMin: 0 },
  });
});

test('edit values come from the request, then from the board copy; the deadline flag as the note had it', () => {
  const stored = normalizeNote({ id: 'b', text: 'x', startTime: '8:00', durationMin: 30, hasCheckbox: true });
  const w = initialWorking({ note: { id: 'b', scope: 'workspace', text: 'x', dueDeadline: true } }, stored);
  assert.deepEqual([w.startTime, w.durationMin, w.hasCheckbox, w.dueDeadline, w.color], ['8:00', 30, true, true, 'p-yellow']);
  const own = initialWorking({ note: { id: 'b', scope: 'workspace', hasCheckbox: false } }, stored);
  assert.equal(own.hasCheckbox, false);
});

test('a board note takes the popup values; a new date moves due and its start together', () => {
  const note = normalizeNote({ id: 'b', text: 'old', due: '2026-01-05', dueEnd: '2026-01-09', startTime: '7:00', durationMin: 60 });
  const w = initialWorking({ note: { ...note, scope: 'workspace' } }, note);
  w.text = '==new==';
  setWorkingDue(w, '2026-01-07');
  const colours = [];
  applyWorking(note, w, { setColor: (n, c) => colours.push(c) });
  assert.deepEqual([note.text, note.due, note.dueStart, note.dueEnd], ['==new==', '2026-01-07', '2026-01-07', '2026-01-09']);
  assert.deepEqual(colours, []);
  setWorkingDue(w, '2026-02-01');
  w.startTime = '';
  applyWorking(note, w, { full: true });
  assert.deepEqual([note.due, note.dueStart, note.dueEnd, note.startTime, note.durationMin], ['2026-02-01', '2026-02-01', '', '', 60]);
  setWorkingDue(w, null);
  applyWorking(note, w);
  assert.deepEqual([note.due, note.dueStart, note.dueEnd], ['', '', '']);
});

test('a new board note: due falls back to the start of a period and the open box is its project', () => {
  const w = initialWorking({ dueStart: '2026-06-01', dueEnd: '2026-06-03', startTime: '10:15', durationMin: 90 }, undefined);
  w.text = 'Trip';
  assert.deepEqual(newBoardNoteFields(w, { x: 12, y: 34 }, 'n_box'), {
    text: 'Trip', color: 'p-yellow', due: '2026-06-01', dueStart: '2026-06-01', dueEnd: '2026-06-03', dueDeadline: false,
    hasCheckbox: false, startTime: '10:15', durationMin: 90, freePos: { x: 12, y: 34 }, project: 'n_box',
  });
});
