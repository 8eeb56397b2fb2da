import test from 'node:test';
import assert from 'node:assert/strict';
import { SaveEngine } from '../../../pages/lib/save/engine.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

/** A store double: records calls, keeps files per scope, fails while told to. */
function fakeStore() {
  const files = { sticky: new Map(), archive: new Map(), trash: new Map() };
  const calls = [];
  let failing = null; // (command, args) => boolean
  return {
    files, calls,
    failWhen(fn) { failing = fn; },
    async call(command, args) {
      calls.push([command, args.scope ?? `${args.from}->${args.to}`, args.id ?? args.note?.id]);
      if (failing && failing(command, args)) throw `${command} failed`;
      if (command === 'note_save') files[args.scope].set(args.note.id, args.note);
      else if (command === 'note_delete') files[args.scope].delete(args.id);
      else if (command === 'note_move') { files[args.to].set(args.note.id, args.note); files[args.from].delete(args.note.id); }
    },
  };
}

function setup(opts = {}) {
  const store = fakeStore();
  const state = { sticky: [], archive: [] };
  const timers = [];
  const events = { changed: [], reported: [], vanished: [] };
  const engine = new SaveEngine({
    call: (c, a) => store.call(c, a),
    lists: () => state,
    onChanged: (i) => events.changed.push(i),
    onPersistentFailure: (e) => events.reported.push(e),
    onVanished: (ids) => events.vanished.push(...ids),
    setTimer: (fn, ms) => { const t = { fn, ms }; timers.push(t); return t; },
    clearTimer: (t) => { const i = timers.indexOf(t); if (i >= 0) timers.splice(i, 1); },
    ...opts,
  });
  const fire = async () => { const t = timers.shift(); t.fn(); await engine.chain; };
  return { store, state, timers, events, engine, fire };
}

const N = (id, fields = {}) => normalizeNote({ id, text: id, ...fields });

test('a pass saves only changed notes, deletes removed ones and reports one change', async () => {
  const { store, state, engine, events } = setup();
  state.sticky = [N('a'), N('b'), N('c')];
  engine.recordSnapshot('sticky', state.sticky);
  state.sticky[0].text = 'edited';
  state.sticky[1].color = 'post-red';
  state.sticky.splice(2, 1);
  state.sticky.push(N('new'));
  const r = await engine.diffSave();
  assert.deepEqual(r, { saved: 3, deleted: 1, failed: false });
  assert.deepEqual(store.calls.map((c) => c.join(' ')).sort(),
    ['note_delete sticky c', 'note_save sticky a', 'note_save sticky b', 'note_save sticky new']);
  assert.deepEqual(events.changed, [{ saved: 3, deleted: 1 }]);
  assert.deepEqual(events.vanished, ['c']);
  store.calls.length = 0;
  assert.deepEqual(await engine.diffSave(), { saved: 0, deleted: 0, failed: false });
  assert.equal(store.calls.length, 0);
  assert.equal(events.changed.length, 1);
});

test('archiving is a save into the archive, then a delete from the strip', async () => {
  const { store, state, engine, events } = setup();
  state.sticky = [N('a'), N('b')];
  engine.recordSnapshot('sticky', state.sticky);
  state.archive.unshift(state.sticky.shift());
  await engine.diffSave();
  assert.deepEqual(store.calls.map((c) => c.join(' ')), ['note_save archive a', 'note_delete sticky a']);
  assert.deepEqual(events.vanished, []);
});

test('a failed save is retried on a back-off until it lands, and a streak is reported once', async () => {
  const { store, state, engine, events, timers, fire } = setup({ failuresBeforeReport: 3 });
  state.sticky = [N('a'), N('b')];
  engine.recordSnapshot('sticky', state.sticky);
  store.failWhen((c, a) => c === 'note_save' && a.note.id === 'a');
  state.sticky[0].text = 'changed a';
  state.sticky[1].text = 'changed b';
  const r = await engine.diffSave();
  assert.equal(r.failed, true);
  assert.equal(store.files.sticky.get('b').text, 'changed b');
  assert.deepEqual(timers.map((t) => t.ms), [1000]);

  await fire();
  await fire();
  assert.deepEqual(events.reported.length, 1);
  assert.match(events.reported[0], /note_save failed/);
  assert.deepEqual(timers.map((t) => t.ms), [4000]);
  await fire();
  assert.equal(events.reported.length, 1, 'reported once per streak');

  store.failWhen(null);
  await fire();
  assert.equal(store.files.sticky.get('a').text, 'changed a');
  assert.equal(timers.length, 0, 'no retry after success');
  // only a was retried; b was never saved twice
  assert.equal(store.calls.filter((c) => c[0] === 'note_save' && c[2] === 'b').length, 1);
});

test('a note moving scopes keeps its old file while its new save fails', async () => {
  const { store, state, engine, fire } = setup();
  state.sticky = [N('a')];
  engine.recordSnapshot('sticky', state.sticky);
  store.files.sticky.set('a', { id: 'a' });
  store.failWhen((c, a) => c === 'note_save' && a.scope === 'archive');
  state.archive.push(state.sticky.pop());
  await engine.diffSave();
  assert.ok(store.files.sticky.has('a'), 'not deleted from the strip before the archive has it');
  assert.equal(store.calls.some((c) => c[0] === 'note_delete'), false);
  store.failWhen(null);
  await fire();
  assert.ok(store.files.archive.has('a'));
  assert.ok(!store.files.sticky.has('a'));
});

test('a failed delete and a failed trash move are retried', async () => {
  const { store, state, engine, fire } = setup();
  state.sticky = [N('a'), N('b')];
  engine.recordSnapshot('sticky', state.sticky);
  for (const n of state.sticky) store.files.sticky.set(n.id, n);
  store.failWhen((c) => c === 'note_delete' || c === 'note_move');
  const b = state.sticky.pop();
  state.sticky.pop();
  await engine.moveToTrash(b, 'sticky');
  await engine.diffSave();
  assert.ok(store.files.sticky.has('a') && store.files.sticky.has('b'));
  store.failWhen(null);
  await fire();
  assert.ok(!store.files.sticky.has('a'));
  assert.ok(store.files.trash.has('b') && !store.files.sticky.has('b'));
  assert.equal(engine.hasPendingWork, false);
});

test('saveNow records the note so the next pass does not save it again; a failure leaves it to the pass', async () => {
  const { store, state, engine } = setup();
  state.sticky = [N('a')];
  engine.recordSnapshot('sticky', state.sticky);
  state.sticky[0].text = 'now';
  assert.equal(await engine.saveNow('sticky', state.sticky[0]), true);
  await engine.diffSave();
  assert.equal(store.calls.filter((c) => c[0] === 'note_save').length, 1);

  store.failWhen(() => true);
  state.sticky[0].text = 'again';
  assert.equal(await engine.saveNow('sticky', state.sticky[0]), false);
  store.failWhen(null);
  await engine.diffSave();
  assert.equal(store.files.sticky.get('a').text, 'again');
});

test('a pass over 10,000 notes with one change serialises that note alone and saves it', async () => {
  const { store, state, engine } = setup();
  state.sticky = Array.from({ length: 10000 }, (_, i) => N(`n${i}`));
  engine.recordSnapshot('sticky', state.sticky);
  state.sticky[500] = { ...state.sticky[500], text: 'changed' };
  state.sticky[501] = { ...state.sticky[501] }; // a new record with the same content
  const orig = JSON.stringify;
  let count = 0;
  JSON.stringify = (...a) => { count++; return orig(...a); };
  try {
    await engine.diffSave();
  } finally {
    JSON.stringify = orig;
  }
  assert.equal(count, 1);
  assert.deepEqual(store.calls.map((c) => c.join(' ')), ['note_save sticky n500']);
});

test('a note gone is deleted even when the list keeps its length (another came, or an id shows twice)', async () => {
  const cases = [
    ['replaced by a new note', (l) => [l[0], l[1], N('new')], ['note_delete sticky c', 'note_save sticky new']],
    ['an id listed twice', (l) => [l[0], l[1], { ...l[1], text: 'twin' }], ['note_delete sticky c', 'note_save sticky b']],
  ];
  for (const [what, change, want] of cases) {
    const { store, state, engine } = setup();
    state.sticky = [N('a'), N('b'), N('c')];
    engine.recordSnapshot('sticky', state.sticky);
    state.sticky = change(state.sticky);
    await engine.diffSave();
    assert.deepEqual(store.calls.map((c) => c.join(' ')).sort(), want, what);
  }
});

test('a change to any member the store keeps is saved, made in place or on a new record', async () => {
  const changes = {
    text: 'x', color: 'post-red', tilt: 2, height: 236, hasCheckbox: true, done: true, due: '2027-01-02',
    dueStart: '2027-01-01', dueEnd: '2027-01-05', dueDeadline: true, startTime: '9:30', durationMin: 45,
    created: '2020-01-01T00:00:00Z', updated: '2020-01-02T00:00:00Z', reminderId: 'r', calendarEventId: 'c',
    lastSyncedAt: '2020-01-03T00:00:00Z', project: 'b1', isProject: true, dormant: true,
  };
  const edits = [
    ...Object.entries(changes).map(([k, v]) => [k, (n) => { n[k] = v; }]),
    ['freePos.x in place', (n) => { n.freePos.x += 5; }],
    ['freePos.y in place', (n) => { n.freePos.y += 5; }],
    ['freePos removed', (n) => { n.freePos = null; }],
  ];
  for (const [what, edit] of edits) {
    for (const inPlace of [true, false]) {
      const { store, state, engine } = setup();
      state.sticky = [N('a', { freePos: { x: 1, y: 2 } })];
      engine.recordSnapshot('sticky', state.sticky);
      await engine.diffSave();
      const old = state.sticky[0];
      const n = inPlace ? old : (state.sticky[0] = { ...old, freePos: { ...old.freePos } });
      edit(n);
      await engine.diffSave();
      assert.deepEqual(store.calls.map((c) => c.join(' ')), ['note_save sticky a'], `${what}, ${inPlace ? 'in place' : 'new record'}`);
    }
  }
});

test('a note sent to the trash while a pass is in flight does not come back into the snapshot', async () => {
  const { store, state, engine } = setup();
  state.sticky = [N('a'), N('b')];
  engine.recordSnapshot('sticky', state.sticky);
  state.sticky[0].text = 'edited';
  let release;
  const gate = new Promise((r) => { release = r; });
  const realCall = store.call.bind(store);
  store.call = async (c, a) => { if (c === 'note_save') await gate; return realCall(c, a); };
  const pass = engine.diffSave();
  await new Promise((r) => setTimeout(r, 0));
  const [a] = state.sticky.splice(0, 1);
  const move = engine.moveToTrash(a, 'sticky');
  release();
  await pass;
  await move;
  store.calls.length = 0;
  await engine.diffSave();
  assert.deepEqual(store.calls, [], 'nothing left to delete or save');
});

test('the mirror hears of each note written, and of deleted notes with the links they had', async () => {
  const saved = [];
  const vanished = [];
  const { store, state, engine } = setup({
    onSaved: (scope, note) => saved.push(`${scope} ${note.id}`),
    onVanished: (ids, lastWritten) => vanished.push(...ids.map((id) => JSON.parse(lastWritten.get(id)).reminderId)),
  });
  state.sticky = [N('a', { reminderId: 'r-a' }), N('b', { reminderId: 'r-b' })];
  engine.recordSnapshot('sticky', state.sticky);
  state.sticky[0].text = 'edited';
  const moved = state.sticky.splice(1, 1)[0];
  state.archive.push(moved); // moved, not deleted: no removal
  await engine.diffSave();
  assert.deepEqual(saved.sort(), ['archive b', 'sticky a']);
  assert.deepEqual(vanished, []);
  state.archive = [];
  store.failWhen((c, a) => c === 'note_save' && a.note.id === 'c');
  state.sticky.push(N('c'));
  await engine.diffSave();
  assert.deepEqual(vanished, ['r-b']);
  assert.ok(!saved.includes('sticky c'), 'a failed save is not reported as written');
  await engine.saveNow('sticky', state.sticky[0]);
  assert.equal(saved.at(-1), 'sticky a');
});
