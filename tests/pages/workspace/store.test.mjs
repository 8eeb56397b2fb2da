import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WorkspaceStore, LEGACY_NOTES_KEY } from '../../../pages/workspace/store.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';

/**
 * A bridge that records calls and events; `fail` decides which calls reject.
 * @param {{list?: any, fail?: (cmd: string, args: any) => string|null}} opts
 */
function fakeBridge({ list = [], fail = () => null } = {}) {
  const calls = [];
  const events = [];
  const timers = [];
  const storage = new Map();
  const store = new WorkspaceStore({
    bridged: true,
    call: (cmd, args) => {
      calls.push({ cmd, args });
      const err = fail(cmd, args);
      if (err) return Promise.reject(err);
      return Promise.resolve(cmd === 'notes_list' ? list : null);
    },
    emit: (name, payload) => events.push({ name, payload }),
    warn: () => {},
    storage: {
      getItem: (k) => (storage.has(k) ? storage.get(k) : null),
      setItem: (k, v) => storage.set(k, v),
      removeItem: (k) => storage.delete(k),
    },
    setTimer: (fn, ms) => timers.push({ fn, ms }) - 1,
    clearTimer: (id) => { timers[id] = null; },
  });
  const fire = async () => {
    timers.splice(0).forEach((t) => t && t.fn());
    await store.idle();
  };
  return { store, calls, events, timers, storage, fire };
}

const note = (id, extra = {}) => ({ id, text: id, color: 'p-yellow', tilt: 0, hasCheckbox: false, done: false, due: '', dueDeadline: false, created: '', updated: '', ...extra });

test('a burst of changes makes one pass and one notes-changed', async () => {
  const f = fakeBridge({ list: [note('a'), note('b')] });
  assert.equal(await f.store.load(), true);
  for (let i = 0; i < 10; i++) {
    f.store.notes[0].text = `edit ${i}`;
    f.store.saveState();
  }
  assert.equal(f.timers.filter(Boolean).length, 1);
  assert.equal(f.timers.find(Boolean).ms, 350);
  await f.fire();
  const writes = f.calls.filter((c) => c.cmd !== 'notes_list');
  assert.deepEqual(writes.map((c) => [c.cmd, c.args.note?.id ?? c.args.id]), [['note_save', 'a']]);
  assert.equal(writes[0].args.note.text, 'edit 9');
  assert.deepEqual(f.events, [{ name: 'notes-changed', payload: { source: 'workspace' } }]);
  f.store.saveState();
  await f.fire();
  assert.equal(f.events.length, 1, 'a pass that writes nothing emits nothing');
  f.store.notes[1].text = 'last edit';
  f.store.saveState();
  await f.store.flushPending();
  assert.equal(f.calls.at(-1).args.note.text, 'last edit', 'a pending pass runs before the page goes away');
  assert.equal(f.timers.filter(Boolean).length, 0);
});

test('removing a note deletes its file; the trash path moves it and never deletes', async () => {
  const f = fakeBridge({ list: [note('a'), note('b'), note('c')] });
  await f.store.load();
  const [, b, c] = f.store.notes;
  f.store.notes = f.store.notes.filter((n) => n !== b && n !== c);
  assert.equal(await f.store.moveNoteToTrash(c), true);
  f.store.saveState();
  await f.fire();
  const writes = f.calls.filter((x) => x.cmd !== 'notes_list').map((x) => [x.cmd, x.args.note?.id ?? x.args.id]);
  assert.deepEqual(writes, [['note_move', 'c'], ['note_delete', 'b']]);
  assert.deepEqual(f.calls.find((x) => x.cmd === 'note_move').args.to, 'trash');
});

test('a failed move to the trash keeps the note on the board and its file untouched', async () => {
  const f = fakeBridge({ list: [note('a')], fail: (cmd) => (cmd === 'note_move' ? 'disk full' : null) });
  await f.store.load();
  const a = f.store.notes[0];
  f.store.notes = [];
  assert.equal(await f.store.moveNoteToTrash(a), false);
  assert.deepEqual(f.store.notes.map((n) => n.id), ['a']);
  f.store.saveState();
  await f.fire();
  assert.equal(f.calls.some((x) => x.cmd === 'note_delete' || x.cmd === 'note_save'), false);
});

test('archiving moves each file before telling anyone; failures stay in place', async () => {
  const list = [note('box', { isProject: true }), note('k1', { project: 'box' }), note('other'), note('k2', { project: 'box' })];
  const f = fakeBridge({ list, fail: (cmd, args) => (cmd === 'note_move' && args.note.id === 'k2' ? 'io error' : null) });
  await f.store.load();
  const group = f.store.notes.filter((n) => n.id === 'box' || n.project === 'box');
  const pending = f.store.archiveGroup(group);
  assert.deepEqual(f.store.notes.map((n) => n.id), ['other'], 'the group leaves the board at once');
  f.store.saveState();
  await f.fire();
  assert.equal(f.calls.some((x) => x.cmd === 'note_delete'), false, 'a pass during the move deletes nothing');
  const { moved, failed } = await pending;
  assert.deepEqual(moved.map((n) => n.id), ['box', 'k1']);
  assert.deepEqual(failed.map((n) => n.id), ['k2']);
  assert.deepEqual(f.store.notes.map((n) => n.id), ['other', 'k2']);
  const moves = f.calls.filter((x) => x.cmd === 'note_move');
  assert.ok(moves.every((x) => x.args.from === 'workspace' && x.args.to === 'archive'));
  assert.deepEqual(f.events.filter((e) => e.name === 'send-to-archive').map((e) => e.payload.note.id), ['box', 'k1']);
  assert.equal(f.events.find((e) => e.name === 'send-to-archive' && e.payload.note.id === 'k1').payload.note.project, 'box');
  f.store.saveState();
  await f.fire();
  assert.equal(f.calls.some((x) => x.cmd === 'note_delete'), false);
  assert.equal(f.calls.some((x) => x.cmd === 'note_save'), false, 'k2 is back as it was on disk');
});

test('after a failed load only notes made since are written, and nothing stored is deleted', async () => {
  const f = fakeBridge({ fail: (cmd) => (cmd === 'notes_list' ? 'permission denied' : null) });
  assert.equal(await f.store.load(), false);
  assert.equal(f.store.loadError, 'permission denied');
  f.store.notes.push(normalizeNote(note('new')), normalizeNote(note('other')));
  f.store.saveState();
  await f.fire();
  assert.deepEqual(f.calls.slice(1).map((c) => [c.cmd, c.args.note?.id]), [['note_save', 'new'], ['note_save', 'other']],
    'a note shown after the failed load is on disk');
  f.store.notes = f.store.notes.filter((n) => n.id !== 'other');
  f.store.saveState();
  await f.fire();
  assert.deepEqual(f.calls.slice(3).map((c) => [c.cmd, c.args.id]), [['note_delete', 'other']],
    'only what the page wrote itself is ever deleted');
});

test('a note made while the start-up list is on its way is written even when the list fails', async () => {
  let answer;
  const f = fakeBridge();
  f.store.deps.call = (cmd, args) => {
    f.calls.push({ cmd, args });
    return cmd === 'notes_list' ? new Promise((_, no) => { answer = no; }) : Promise.resolve(null);
  };
  const loading = f.store.load();
  f.store.notes.push(normalizeNote(note('early')));
  f.store.saveState();
  assert.equal(f.timers.filter(Boolean).length, 0, 'no pass before the list has answered');
  answer('EIO');
  assert.equal(await loading, false);
  await f.fire();
  assert.deepEqual(f.calls.slice(1).map((c) => [c.cmd, c.args.note?.id]), [['note_save', 'early']]);
});

test('legacy notes are written once and the key removed only when all reached disk', async () => {
  const legacy = JSON.stringify({ notes: [{ id: 'l1', text: 'one', x: 5, y: 6 }, { id: 'l2', text: 'two' }] });
  const ok = fakeBridge();
  ok.storage.set(LEGACY_NOTES_KEY, legacy);
  await ok.store.load();
  assert.deepEqual(ok.calls.filter((c) => c.cmd === 'note_save').map((c) => c.args.note.id), ['l1', 'l2']);
  assert.deepEqual(ok.calls.find((c) => c.cmd === 'note_save').args.note.freePos, { x: 5, y: 6 });
  assert.deepEqual(ok.store.notes.map((n) => n.id), ['l1', 'l2']);
  assert.equal(ok.storage.has(LEGACY_NOTES_KEY), false);

  const bad = fakeBridge({ fail: (cmd, args) => (cmd === 'note_save' && args.note.id === 'l2' ? 'x' : null) });
  bad.storage.set(LEGACY_NOTES_KEY, legacy);
  await bad.store.load();
  assert.equal(bad.storage.has(LEGACY_NOTES_KEY), true);
  bad.calls.length = 0;
  await bad.store.flush();
  assert.deepEqual(bad.calls.map((c) => [c.cmd, c.args.note.id]), [['note_save', 'l2']], 'the failed one is retried');

  const notEmpty = fakeBridge({ list: [note('a')] });
  notEmpty.storage.set(LEGACY_NOTES_KEY, legacy);
  await notEmpty.store.load();
  assert.equal(notEmpty.calls.some((c) => c.cmd === 'note_save'), false);
});

test('a failed save is kept and retried until it lands, and a failing streak is reported once', async () => {
  let failing = true;
  const reported = [];
  const f = fakeBridge({ list: [note('a')], fail: (cmd) => (failing && cmd === 'note_save' ? 'Is a directory (os error 21)' : null) });
  f.store.engine.opts.onPersistentFailure = (e) => reported.push(e);
  await f.store.load();
  f.store.notes[0].done = true;
  f.store.saveState();
  await f.fire(); // the debounced pass: fails
  for (let i = 0; i < 3; i++) await f.fire(); // the back-off retries: still failing
  assert.deepEqual(reported, ['Is a directory (os error 21)']);
  assert.ok(f.timers.some(Boolean), 'a retry stays scheduled while the save fails');
  failing = false;
  await f.fire();
  const saves = f.calls.filter((c) => c.cmd === 'note_save');
  assert.equal(saves.at(-1).args.note.done, true, 'the change reaches disk once the obstacle is gone');
  assert.equal(f.timers.some(Boolean), false);
});

test('a note added while the start-up list is on its way stays', async () => {
  let answer;
  const f = fakeBridge();
  f.store.deps.call = (cmd) => (cmd === 'notes_list' ? new Promise((r) => { answer = r; }) : Promise.resolve(null));
  const loading = f.store.load();
  f.store.notes.push(normalizeNote(note('fresh')));
  answer([note('a')]);
  await loading;
  assert.deepEqual(f.store.notes.map((n) => n.id), ['a', 'fresh']);
});

test('before the app quits, a change still waiting for its pass is written and answered', async () => {
  const f = fakeBridge({ list: [note('a')] });
  await f.store.load();
  f.store.notes[0].text = 'last words';
  f.store.saveState(); // waits 350 ms for more changes
  await f.store.flushAll();
  const saves = f.calls.filter((c) => c.cmd === 'note_save');
  assert.deepEqual(saves.map((c) => c.args.note.text), ['last words']);
  assert.equal(f.timers.some(Boolean), false, 'nothing left for later');
});

test('notes moved in from another scope are taken in as written; notes given up leave without a delete', async () => {
  const f = fakeBridge({ list: [note('w1'), note('w2')], fail: (cmd, args) => (cmd === 'note_move' && args.note.id === 'bad' ? 'Is a directory' : null) });
  await f.store.load();
  const incoming = [normalizeNote(note('s1', { x: 40, y: 50 })), normalizeNote(note('bad')), normalizeNote(note('s2'))];
  const out = await f.store.takeIn('sticky', incoming);
  assert.deepEqual(out.moved.map((n) => n.id), ['s1', 's2']);
  assert.deepEqual(out.failed.map((n) => n.id), ['bad']);
  assert.deepEqual(f.calls.filter((c) => c.cmd === 'note_move').map((c) => [c.args.from, c.args.to, c.args.note.id]),
    [['sticky', 'workspace', 's1'], ['sticky', 'workspace', 'bad'], ['sticky', 'workspace', 's2']]);
  assert.deepEqual(f.store.notes.map((n) => n.id), ['w1', 'w2', 's1', 's2']);

  assert.deepEqual(f.store.release(['w2', 'nope']).map((n) => n.id), ['w2']);
  assert.deepEqual(f.store.release(['nope']), []);
  f.calls.length = 0;
  f.store.saveState();
  await f.fire();
  assert.deepEqual(f.calls, [], 'no save for what moved in, no delete for what was given up');

  f.store.adoptOnDisk([normalizeNote(note('s1', { text: 'again' }))]);
  assert.equal(f.store.notes.filter((n) => n.id === 's1').length, 1, 'a note already held is not added twice');
});
