import test from 'node:test';
import assert from 'node:assert/strict';
import { createSyncDriver, planColorChangeMigration, SYNC_STAMP_SLACK_MS } from '../../../pages/sticky/sync/driver.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

const CATS = { 'p-yellow': 'memo', 'ultra-yellow': 'calendar', 'post-red': 'memo', 'post-green': 'memo', 'post-blue': 'task' };
const T0 = Date.parse('2026-03-01T10:00:00Z');

/** A page around the driver: fake timers, a fake store behind `call`, the two lists. */
function page({ visible = true, reminders = true, calendar = true, sticky = [], archive = [], answer } = {}) {
  let clock = T0;
  /** @type {{fn: () => void, at: number, id: number}[]} */
  let timers = [];
  let nextTimer = 1;
  const calls = [];
  const saved = [];
  const emitted = [];
  const lists = { sticky, archive };
  const p = {
    calls, saved, emitted, lists,
    store: { reminders: [], events: [], incomplete: undefined },
    answer: answer || ((command, args) => {
      if (command === 'sync_push_note') {
        const n = args.note;
        return args.targetHint === 'task' ? [n.reminderId || 'r-' + n.id, ''] : args.targetHint === 'calendar' ? ['', n.calendarEventId || 'e-' + n.id] : ['', ''];
      }
      if (command === 'sync_pull_external') {
        const snap = { reminders: p.store.reminders, events: p.store.events };
        if (p.store.incomplete) Object.assign(snap, { incomplete: p.store.incomplete, unreadable: ['x.ics: malformed'] });
        return JSON.stringify(snap);
      }
      return null;
    }),
    settings: { syncRemindersEnabled: reminders, syncCalendarEnabled: calendar, colorCategories: CATS },
    /** Moves time on, running the timers that fall due, and lets the chain settle. */
    async advance(ms) {
      const end = clock + ms;
      for (;;) {
        timers.sort((a, b) => a.at - b.at || a.id - b.id);
        const t = timers[0];
        if (!t || t.at > end) break;
        timers.shift();
        clock = t.at;
        t.fn();
        await p.settle();
      }
      clock = end;
      await p.settle();
    },
    async settle() {
      for (let i = 0; i < 20; i++) await Promise.resolve();
      await p.driver.idle();
      for (let i = 0; i < 20; i++) await Promise.resolve();
    },
    commands: () => calls.map((c) => c.command),
  };
  p.driver = createSyncDriver({
    visible,
    settings: p.settings,
    call: async (command, args) => {
      calls.push({ command, args, at: clock - T0 });
      const r = p.answer(command, args);
      if (r instanceof Error) throw r.message;
      return r;
    },
    lists: () => lists,
    saveNote: async (scope, note) => { saved.push({ scope, id: note.id, text: note.text }); },
    moveNote: (note, from, to) => {
      lists[from] = lists[from].filter((n) => n !== note);
      lists[to] = [...lists[to], note];
    },
    addNote: (note) => { lists.sticky = [...lists.sticky, note]; },
    addArchived: (note) => { lists.archive = [...lists.archive, note]; },
    emit: (name, payload) => emitted.push({ name, payload }),
    changed: () => emitted.push({ name: 'changed' }),
    newId: () => 'n_new' + (saved.length + lists.sticky.length + lists.archive.length),
    now: () => clock,
    setTimer: (fn, ms) => { const id = nextTimer++; timers.push({ fn, at: clock + ms, id }); return id; },
    clearTimer: (id) => { timers = timers.filter((t) => t.id !== id); },
    warn: () => {},
  });
  return p;
}

const N = (id, fields = {}) => normalizeNote({ id, text: id, updated: '2026-02-01T00:00:00Z', ...fields });

test('with the release switch off nothing reaches a sync command, whatever is stored', async () => {
  const p = page({ visible: false, sticky: [N('a', { color: 'post-blue', reminderId: 'r1' })] });
  const d = p.driver;
  d.schedulePushNote('a');
  d.schedulePushDelete('r1', 'e1');
  assert.equal(d.queueAllForSync(), 0);
  d.onExternalChanged();
  await d.requestPull('test');
  d.noteSaved('sticky', p.lists.sticky[0]);
  d.noteSaved('archive', p.lists.sticky[0]);
  await p.advance(60_000);
  assert.deepEqual(p.calls, []);
  assert.equal(d.noteCategory(p.lists.sticky[0]), 'memo');
  assert.equal(d.syncIsEnabled(), false);
});

test('three quick edits push once; the save after the push does not push again', async () => {
  const p = page({ sticky: [N('a', { color: 'post-blue', due: '2026-03-07' })] });
  for (let i = 0; i < 3; i++) {
    p.driver.schedulePushNote('a');
    await p.advance(200);
  }
  await p.advance(600);
  assert.deepEqual(p.commands(), ['sync_push_note']);
  assert.equal(p.calls[0].args.targetHint, 'task');
  assert.equal(p.lists.sticky[0].reminderId, 'r-a');
  assert.ok(p.lists.sticky[0].lastSyncedAt > new Date(T0).toISOString());
  // The page's save pass reports the note saved: same content, no second push.
  p.driver.noteSaved('sticky', p.lists.sticky[0]);
  // ...and leaves the note open to the store's change that follows at once.
  p.store.reminders = [{ id: 'r-a', name: 'changed elsewhere', body: '', due: '2026-03-07', completed: false, modified: '' }];
  await p.driver.requestPull('test');
  assert.equal(p.lists.sticky[0].text, 'changed elsewhere');
  await p.advance(2000);
  assert.deepEqual(p.commands(), ['sync_push_note', 'sync_pull_external']);
});

test('hints: a calendar note without a date but with an event link is cleaned up as a memo', async () => {
  const p = page({ sticky: [N('a', { color: 'ultra-yellow', calendarEventId: 'e9' }), N('b', { color: 'p-yellow' }), N('c', { color: 'ultra-yellow', due: '2026-03-09' })] });
  for (const id of ['a', 'b', 'c']) p.driver.schedulePushNote(id);
  await p.advance(700);
  assert.deepEqual(p.calls.map((c) => [c.args.note.id, c.args.targetHint]), [['a', 'memo'], ['c', 'calendar']]);
  assert.deepEqual([p.lists.sticky[0].reminderId, p.lists.sticky[0].calendarEventId], ['', '']);
});

test('a failing push is retried after 800, 1600, 3200, 6400 and 12800 ms, then given up; links stay', async () => {
  const p = page({ sticky: [N('a', { color: 'post-blue', reminderId: 'r-old' })] });
  p.answer = () => new Error('disk full');
  p.driver.schedulePushNote('a');
  await p.advance(120_000);
  const at = p.calls.map((c) => c.at);
  const gaps = at.slice(1).map((t, i) => t - at[i]);
  assert.deepEqual(gaps, [800, 1600, 3200, 6400, 12800]);
  assert.equal(p.lists.sticky[0].reminderId, 'r-old');
  assert.equal(p.driver.status.lastError, '1/1 notes could not be synced');
});

test('pull: a completed task archives its note, un-completing brings it back; new items become notes', async () => {
  const p = page({ sticky: [N('a', { color: 'post-blue', reminderId: 'r1', text: 'Milk' })] });
  p.store.reminders = [{ id: 'r1', name: 'Milk', body: '', due: '', completed: true, modified: '' },
    { id: 'r2', name: 'From the phone', body: 'two', due: '2026-03-04', completed: false, modified: '' }];
  p.store.events = [{ uid: 'e1', summary: 'Dentist', description: '', due: '2026-03-05', calendar_name: 'KOVA - Red' }];
  await p.driver.requestPull('test');
  assert.deepEqual(p.lists.archive.map((n) => [n.id, n.done]), [['a', true]]);
  const made = p.lists.sticky.map((n) => [n.text, n.due, n.dueDeadline, n.hasCheckbox, n.color, n.reminderId || n.calendarEventId]);
  assert.deepEqual(made, [['From the phone\ntwo', '2026-03-04', true, true, 'p-yellow', 'r2'], ['Dentist', '2026-03-05', false, false, 'post-red', 'e1']]);
  assert.ok(p.emitted.some((e) => e.name === 'archive-updated' && e.payload.id === 'a' && e.payload.addedNote));

  p.store.reminders[0].completed = false;
  await p.driver.requestPull('test');
  assert.deepEqual(p.lists.archive, []);
  assert.equal(p.lists.sticky.find((n) => n.id === 'a').done, false);
});

test('pull archives a note only when its item is confirmed gone from a list read whole', async () => {
  const linked = () => [N('a', { color: 'post-blue', reminderId: 'r1' }), N('b', { color: 'post-blue', reminderId: 'r2' }),
    N('c', { color: 'ultra-yellow', due: '2026-03-05', calendarEventId: 'e1' })];
  const r1 = { id: 'r1', name: 'a', body: '', due: '', completed: false, modified: '' };

  // Read partly (an item being rewritten by a sync tool): nothing is archived.
  let p = page({ sticky: linked() });
  p.store.reminders = [r1];
  p.store.incomplete = ['reminders', 'events'];
  await p.driver.requestPull('test');
  assert.deepEqual(p.lists.archive, []);
  assert.equal(p.driver.status.lastError, '1 item(s) could not be read: x.ics: malformed');

  // Empty lists while notes hold links: read as "could not see", not "all deleted".
  p = page({ sticky: linked() });
  await p.driver.requestPull('test');
  assert.deepEqual(p.lists.archive, []);

  // Read whole: only the note whose task is gone goes, and loses its link.
  p = page({ sticky: linked() });
  p.store.reminders = [r1];
  p.store.events = [{ uid: 'e1', summary: 'c', description: '', due: '2026-03-05', calendar_name: 'KOVA' }];
  await p.driver.requestPull('test');
  assert.deepEqual(p.lists.archive.map((n) => [n.id, n.reminderId]), [['b', '']]);
  assert.deepEqual(p.lists.sticky.map((n) => n.id), ['a', 'c']);
});

test('a note edited since its last sync keeps its text through a pull, also after a restart', async () => {
  const synced = new Date(T0 - 60_000).toISOString();
  const edited = N('a', { color: 'post-blue', reminderId: 'r1', text: 'mine, newer', lastSyncedAt: synced, updated: new Date(T0 - 1000).toISOString() });
  // Saved by a sync just after it was stamped (the stamp lies that slack ahead): not an edit.
  const clean = N('b', { color: 'post-blue', reminderId: 'r2', text: 'old', lastSyncedAt: synced, updated: new Date(T0 - 60_000 - SYNC_STAMP_SLACK_MS + 500).toISOString() });
  // A fresh driver, as after a start: nothing in memory says when the last sync was.
  const p = page({ sticky: [edited, clean] });
  p.store.reminders = [{ id: 'r1', name: 'theirs', body: '', due: '', completed: false, modified: '' },
    { id: 'r2', name: 'new from phone', body: '', due: '', completed: false, modified: '' }];
  await p.driver.requestPull('test');
  assert.equal(p.lists.sticky[0].text, 'mine, newer');
  assert.equal(p.lists.sticky[1].text, 'new from phone');
  assert.deepEqual(p.saved.map((s) => s.id), ['b']);
});

test('five external changes within 200 ms make one pull, 250 ms after the last', async () => {
  const p = page();
  for (let i = 0; i < 5; i++) {
    p.driver.onExternalChanged();
    await p.advance(40);
  }
  assert.deepEqual(p.calls, []);
  await p.advance(250);
  assert.deepEqual(p.calls.map((c) => [c.command, c.at]), [['sync_pull_external', 160 + 250]]);
});

test('colour changes clean up the links the new category no longer uses', async () => {
  assert.deepEqual(planColorChangeMigration('task', 'memo'), { clearReminder: true, clearEvent: true });
  assert.deepEqual(planColorChangeMigration('memo', 'task'), { dueDeadline: true, clearReminder: false, clearEvent: true });
  assert.deepEqual(planColorChangeMigration('task', 'calendar'), { dueDeadline: false, clearReminder: true, clearEvent: false });
  const p = page({ sticky: [N('a', { color: 'post-blue', reminderId: 'r1', dueDeadline: true })] });
  const note = p.lists.sticky[0];
  assert.equal(p.driver.applyColorChange(note, 'p-yellow', () => 'now'), true);
  assert.equal(note.reminderId, '');
  await p.advance(10);
  assert.deepEqual(p.calls.map((c) => [c.command, c.args]), [['sync_remove_external', { reminderId: 'r1', calendarEventId: '' }]]);
  assert.equal(p.driver.applyColorChange(note, 'p-yellow', () => 'now'), false);
});

test('the chain runs one link at a time and keeps going after a failure', async () => {
  const p = page();
  const seen = [];
  p.driver.onSyncStatus(() => seen.push(p.driver.status.busy));
  const order = [];
  p.driver.withSyncLock(async () => { order.push('a1'); await null; order.push('a2'); throw new Error('boom'); });
  p.driver.withSyncLock(async () => { order.push('b'); });
  await p.settle();
  assert.deepEqual(order, ['a1', 'a2', 'b']);
  assert.equal(p.driver.status.lastError, '');
  assert.deepEqual(seen, [true, false]);
});
