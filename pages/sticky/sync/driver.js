// The strip's side of the mirror: decides which notes go to the task list and the event
// calendar, pushes them, pulls the store's changes back and merges them into notes. No DOM;
// everything it touches comes in through `deps`, so the tests drive it with fakes.
//
//   edit/save ─► schedulePushNote ─(600 ms)─► flush ─┐
//   "external-changed" ─(250 ms)─► pull ─────────────┼─► the chain: one link at a time
//   switch on / sync now ─► queueAll + pull ─────────┘
//
// Every command call runs as a link of one chain, so the store never sees two sequences at
// once. A note remembers when it was last in step with the store (`lastSyncedAt`, saved with
// it), so a note edited since keeps its text through a pull, across restarts too.

import { categoryOfColor } from '../../lib/note/colors.js';
import { normalizeNote, setNoteDue, toSaveForm } from '../../lib/note/record.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {'memo' | 'calendar' | 'task'} Category */
/** @typedef {'sticky' | 'archive'} Scope */

/**
 * @typedef {object} SyncSettings
 * @property {boolean} syncRemindersEnabled
 * @property {boolean} syncCalendarEnabled
 * @property {Record<string, Category>} colorCategories
 */

/**
 * @typedef {object} DriverDeps
 * @property {boolean} visible  the release switch
 * @property {SyncSettings} settings  read live
 * @property {(command: string, args?: any) => Promise<any>} call  rejects with the error text
 * @property {() => {sticky: Note[], archive: Note[]}} lists  the page's notes, live
 * @property {(scope: Scope, note: Note) => Promise<unknown>} saveNote
 * @property {(note: Note, from: Scope, to: Scope) => void} moveNote  moves it between the page's lists (saved by the page)
 * @property {(note: Note) => void} addNote  a new strip note (saved by the page)
 * @property {(note: Note) => void} addArchived  a new archived note (saved by the page)
 * @property {(name: string, payload: any) => void} emit
 * @property {() => void} changed  re-render and announce after a pull changed notes
 * @property {(p: {done: number, total: number, ok: number, finished: boolean}) => void} [progress]  how a push
 *   of three notes or more goes, shown by the page in its language
 * @property {() => string} newId
 * @property {() => number} [now]  ms since the epoch
 * @property {(fn: () => void, ms: number) => any} [setTimer]
 * @property {(h: any) => void} [clearTimer]
 * @property {(...a: any[]) => void} [warn]
 */

export const PUSH_DELAY_MS = 600;
export const QUEUE_ALL_DELAY_MS = 200;
export const PULL_DEBOUNCE_MS = 250;
export const PUSH_MAX_RETRY = 5;
// A sync's own save is stamped by the store a moment after `lastSyncedAt`; within this slack a
// later `updated` is that save, not an edit.
export const SYNC_STAMP_SLACK_MS = 2000;

/** The colour a legacy per-colour calendar gave its events. */
const LEGACY_CALENDAR_COLORS = Object.freeze({
  'KOVA - Red': 'post-red',
  'KOVA - Green': 'post-green',
  'KOVA - Blue': 'post-blue',
  'KOVA - Orange': 'claude',
  'KOVA - Yellow': 'p-yellow',
});

/**
 * What a category change does to a note: the deadline flag it sets and the links it clears.
 * @param {Category} oldCat @param {Category} newCat
 * @returns {{dueDeadline?: boolean, clearReminder: boolean, clearEvent: boolean}}
 */
export function planColorChangeMigration(oldCat, newCat) {
  if (oldCat === newCat) return { clearReminder: false, clearEvent: false };
  if (newCat === 'task') return { dueDeadline: true, clearReminder: false, clearEvent: true };
  if (newCat === 'calendar') return { dueDeadline: false, clearReminder: true, clearEvent: false };
  return { clearReminder: true, clearEvent: true };
}

/** The note text of an item: its title, and its body on the lines below. @param {string} name @param {string} body */
export const itemText = (name, body) => (body ? `${name}\n${body}` : name);

/** What a push sends for a note; a note whose signature is unchanged since its last push is not sent again. @param {Note} n */
const pushSignature = (n, hint = '') => JSON.stringify([hint, n.text, n.due, n.done, n.reminderId, n.calendarEventId]);

/** @param {DriverDeps} deps */
export function createSyncDriver(deps) {
  const now = deps.now || (() => Date.now());
  const setTimer = deps.setTimer || ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = deps.clearTimer || ((h) => clearTimeout(h));
  const warn = deps.warn || ((...a) => console.warn(...a));
  const { settings } = deps;

  /** @type {Set<string>} */ const pushQueue = new Set();
  /** @type {any} */ let pushTimer = null;
  /** @type {Map<string, number>} */ const pushRetry = new Map();
  /** @type {Map<string, string>} the signature each note had when last in step with the store */
  const inStep = new Map();
  const status = { busy: false, lastSyncedAt: 0, lastError: '' };
  /** @type {Set<() => void>} */ const listeners = new Set();
  /** @type {Promise<void>} */ let lock = Promise.resolve();
  let depth = 0;
  /** @type {any} */ let pullTimer = null;

  const remindersOn = () => deps.visible && settings.syncRemindersEnabled === true;
  const calendarOn = () => deps.visible && settings.syncCalendarEnabled === true;
  const syncIsEnabled = () => remindersOn() || calendarOn();
  const notify = () => { for (const fn of listeners) fn(); };

  /** @param {Note | null | undefined} note @returns {Category} */
  function noteCategory(note) {
    if (!note || !deps.visible) return 'memo';
    return categoryOfColor(note.color, settings.colorCategories);
  }

  const stampNow = () => new Date(now() + SYNC_STAMP_SLACK_MS).toISOString();

  /** Edited here since it was last in step with the store: keeps its own text. @param {Note} n */
  function editedLocally(n) {
    if (pushQueue.has(n.id) || pushRetry.has(n.id)) return true;
    const synced = Date.parse(n.lastSyncedAt || '');
    const updated = Date.parse(n.updated || '');
    return Number.isFinite(synced) && Number.isFinite(updated) && updated > synced;
  }

  /**
   * Runs fn after every earlier link has settled; never rejects.
   * @template T @param {() => Promise<T>} fn @returns {Promise<T | undefined>}
   */
  function withSyncLock(fn) {
    // Counted from when a link is queued, so a run of links reads as one busy stretch.
    if (depth++ === 0) { status.busy = true; notify(); }
    const run = async () => {
      try {
        const r = await fn();
        status.lastSyncedAt = now();
        status.lastError = '';
        return r;
      } catch (e) {
        status.lastError = String(e instanceof Error ? e.message : e);
        warn('[kova] sync failed:', status.lastError);
        return undefined;
      } finally {
        if (--depth === 0) { status.busy = false; notify(); }
      }
    };
    const p = lock.then(run);
    lock = p.then(() => undefined);
    return p;
  }

  /** @param {string} id */
  function find(id) {
    const { sticky, archive } = deps.lists();
    let note = sticky.find((n) => n.id === id);
    if (note) return { note, scope: /** @type {Scope} */ ('sticky') };
    note = archive.find((n) => n.id === id);
    return note ? { note, scope: /** @type {Scope} */ ('archive') } : null;
  }

  /** @param {number} ms */
  function startFlush(ms) {
    if (pushTimer !== null) return;
    pushTimer = setTimer(() => {
      pushTimer = null;
      withSyncLock(flushPushQueue);
    }, ms);
  }

  /** @param {string} id */
  function schedulePushNote(id) {
    if (!syncIsEnabled() || !id) return;
    pushQueue.add(id);
    startFlush(PUSH_DELAY_MS);
  }

  /** @param {string} reminderId @param {string} calendarEventId */
  function schedulePushDelete(reminderId, calendarEventId) {
    if (!syncIsEnabled() || (!reminderId && !calendarEventId)) return;
    const rid = remindersOn() ? reminderId || '' : '';
    const cid = calendarOn() ? calendarEventId || '' : '';
    if (!rid && !cid) return;
    withSyncLock(async () => {
      try {
        await deps.call('sync_remove_external', { reminderId: rid, calendarEventId: cid });
      } catch (e) {
        warn('[kova] sync_remove_external failed', e);
      }
    });
  }

  /** @param {Note} n */
  function wants(n) {
    const cat = noteCategory(n);
    const wantReminders = cat === 'task' && remindersOn();
    const wantCalendar = cat === 'calendar' && !!n.due && calendarOn();
    return { wantReminders, wantCalendar };
  }

  /**
   * The target hint of a push, or null when the note has nothing to do with the store.
   * @param {Note} n @returns {'task' | 'calendar' | 'memo' | null}
   */
  function hintOf(n) {
    const { wantReminders, wantCalendar } = wants(n);
    if (wantReminders) return 'task';
    if (wantCalendar) return 'calendar';
    return n.reminderId || n.calendarEventId ? 'memo' : null;
  }

  /** Unchanged since it was last in step with the store: nothing to send. @param {Note} n */
  const isInStep = (n) => inStep.get(n.id) === pushSignature(n, hintOf(n) || '');

  /** @returns {Promise<{ok: number, failed: number, total: number}>} */
  async function flushPushQueue() {
    const ids = [...pushQueue];
    pushQueue.clear();
    const total = ids.length;
    const progress = total >= 3 ? deps.progress : undefined;
    let ok = 0, failed = 0, done = 0;
    progress?.({ done, total, ok, finished: false });
    for (const id of ids) {
      const found = find(id);
      if (found) {
        const r = await pushOne(found.note, found.scope);
        if (r === true) ok++;
        else if (r === false) failed++;
      }
      done++;
      progress?.({ done, total, ok, finished: false });
    }
    progress?.({ done, total, ok, finished: true });
    if (failed) throw new Error(`${failed}/${total} notes could not be synced`);
    return { ok, failed, total };
  }

  /**
   * @param {Note} note @param {Scope} scope
   * @returns {Promise<boolean | null>} null when the note had nothing to do
   */
  async function pushOne(note, scope) {
    const hint = hintOf(note);
    if (!hint || isInStep(note)) return null;
    try {
      const res = await deps.call('sync_push_note', { note: toSaveForm(note), targetHint: hint });
      if (!Array.isArray(res) || typeof res[0] !== 'string' || typeof res[1] !== 'string') throw new Error('sync_push_note: no links');
      note.reminderId = res[0];
      note.calendarEventId = res[1];
      note.lastSyncedAt = stampNow();
      pushRetry.delete(note.id);
      inStep.set(note.id, pushSignature(note, hint));
      await deps.saveNote(scope, note);
      return true;
    } catch (e) {
      const attempt = (pushRetry.get(note.id) || 0) + 1;
      warn('[kova] sync_push_note failed', note.id, attempt, e);
      if (attempt <= PUSH_MAX_RETRY) {
        pushRetry.set(note.id, attempt);
        pushQueue.add(note.id);
        startFlush(Math.min(30000, 800 * 2 ** (attempt - 1)));
      } else {
        pushRetry.delete(note.id);
      }
      return false;
    }
  }

  /** Every strip note that belongs in the store, linked or not. @returns {number} */
  function queueAllForSync() {
    if (!syncIsEnabled()) return 0;
    let added = 0;
    for (const n of deps.lists().sticky) {
      const { wantReminders, wantCalendar } = wants(n);
      if (!wantReminders && !wantCalendar) continue;
      inStep.delete(n.id);
      pushQueue.add(n.id);
      added++;
    }
    if (added) startFlush(QUEUE_ALL_DELAY_MS);
    return added;
  }

  /** @param {string} [reason] */
  function requestPull(reason = '') {
    return withSyncLock(() => pullExternalChanges(reason));
  }

  /** "external-changed": a burst of them makes one pull. */
  function onExternalChanged() {
    if (pullTimer !== null) clearTimer(pullTimer);
    pullTimer = setTimer(() => {
      pullTimer = null;
      if (syncIsEnabled()) requestPull('external-changed');
    }, PULL_DEBOUNCE_MS);
  }

  /** @param {string} [_reason] @returns {Promise<boolean>} whether notes changed */
  async function pullExternalChanges(_reason) {
    if (!syncIsEnabled()) return false;
    const raw = await deps.call('sync_pull_external');
    if (typeof raw !== 'string' || !raw) return false;
    /** @type {any} */ let snap;
    try { snap = JSON.parse(raw); } catch { return false; }
    if (!snap || typeof snap !== 'object') return false;
    const incomplete = Array.isArray(snap.incomplete) ? snap.incomplete : [];
    const reminders = remindersOn() && Array.isArray(snap.reminders) ? snap.reminders : [];
    const events = calendarOn() && Array.isArray(snap.events) ? snap.events : [];
    const { sticky, archive } = deps.lists();
    const all = () => [...deps.lists().sticky.map((n) => ({ n, scope: /** @type {Scope} */ ('sticky') })),
      ...deps.lists().archive.map((n) => ({ n, scope: /** @type {Scope} */ ('archive') }))];
    const linkedReminders = [...sticky, ...archive].filter((n) => n.reminderId).length;
    const linkedEvents = [...sticky, ...archive].filter((n) => n.calendarEventId).length;
    let changed = false;
    /** @type {{note: Note, scope: Scope}[]} */ const saves = [];
    const nowIso = () => new Date(now()).toISOString();

    for (const r of reminders) {
      if (!r || typeof r.id !== 'string' || !r.id) continue;
      const text = itemText(String(r.name ?? ''), String(r.body ?? ''));
      const due = typeof r.due === 'string' ? r.due : '';
      const completed = r.completed === true;
      let hit = all().find((x) => x.n.reminderId === r.id);
      if (!hit) {
        const note = newNote({ text, color: 'p-yellow', due, dueDeadline: !!due, hasCheckbox: true, done: completed, reminderId: r.id });
        inStep.set(note.id, pushSignature(note, 'task'));
        if (completed) {
          deps.addArchived(note);
          deps.emit('archive-updated', { id: note.id, addedNote: note });
        } else {
          deps.addNote(note);
        }
        changed = true;
        continue;
      }
      let { n: note, scope } = hit;
      const local = editedLocally(note);
      if (scope === 'sticky' && !note.done && completed) {
        note.done = true;
        deps.moveNote(note, 'sticky', 'archive');
        deps.emit('archive-updated', { id: note.id, addedNote: note });
        scope = 'archive';
        changed = true;
      } else if (scope === 'archive' && note.done && !completed) {
        note.done = false;
        deps.moveNote(note, 'archive', 'sticky');
        deps.emit('archive-updated', { id: note.id, removed: true });
        scope = 'sticky';
        changed = true;
      }
      if ((note.text !== text || (note.due || '') !== due) && !local) {
        note.text = text;
        if ((note.due || '') !== due) setNoteDue(note, due);
        note.lastSyncedAt = stampNow();
        inStep.set(note.id, pushSignature(note, 'task'));
        saves.push({ note, scope });
        changed = true;
      }
    }

    // Tasks gone from the list: only when the list was read whole and is not suspiciously empty.
    if (remindersOn() && !incomplete.includes('reminders') && !(reminders.length === 0 && linkedReminders > 0)) {
      const ids = new Set(reminders.map((/** @type {any} */ r) => r?.id));
      for (const note of [...deps.lists().sticky]) {
        if (!note.reminderId || ids.has(note.reminderId)) continue;
        note.reminderId = '';
        deps.moveNote(note, 'sticky', 'archive');
        deps.emit('archive-updated', { id: note.id, addedNote: note });
        changed = true;
      }
    }

    for (const e of events) {
      if (!e || typeof e.uid !== 'string' || !e.uid) continue;
      const text = itemText(String(e.summary ?? ''), String(e.description ?? ''));
      const due = typeof e.due === 'string' ? e.due : '';
      const color = /** @type {Record<string, string>} */ (LEGACY_CALENDAR_COLORS)[e.calendar_name] || '';
      const hit = all().find((x) => x.n.calendarEventId === e.uid);
      if (!hit) {
        const note = newNote({ text, color: color || 'p-yellow', due, dueDeadline: false, hasCheckbox: false, done: false, calendarEventId: e.uid });
        inStep.set(note.id, pushSignature(note, 'calendar'));
        deps.addNote(note);
        changed = true;
        continue;
      }
      const { n: note, scope } = hit;
      const differs = note.text !== text || (note.due || '') !== due || (color && note.color !== color);
      if (differs && !editedLocally(note)) {
        note.text = text;
        if ((note.due || '') !== due) setNoteDue(note, due);
        if (color) note.color = color;
        note.lastSyncedAt = stampNow();
        inStep.set(note.id, pushSignature(note, 'calendar'));
        saves.push({ note, scope });
        changed = true;
      }
    }

    if (calendarOn() && !incomplete.includes('events') && !(events.length === 0 && linkedEvents > 0)) {
      const uids = new Set(events.map((/** @type {any} */ e) => e?.uid));
      for (const note of [...deps.lists().sticky]) {
        if (!note.calendarEventId || uids.has(note.calendarEventId)) continue;
        note.calendarEventId = '';
        deps.moveNote(note, 'sticky', 'archive');
        deps.emit('archive-updated', { id: note.id, addedNote: note });
        changed = true;
      }
    }

    for (const s of saves) await deps.saveNote(s.scope, s.note);
    if (changed) deps.changed();
    // What was read is merged; what could not be read shows as the status line's error.
    if (Array.isArray(snap.unreadable) && snap.unreadable.length) {
      throw new Error(`${snap.unreadable.length} item(s) could not be read: ${snap.unreadable[0]}`);
    }
    return changed;

    /** @param {Partial<Note>} fields @returns {Note} */
    function newNote(fields) {
      const stamp = nowIso();
      return normalizeNote({ id: deps.newId(), created: stamp, updated: stamp, lastSyncedAt: stampNow(), ...fields });
    }
  }

  /**
   * The save pass's hook: a note written to a scope.
   * @param {Scope} scope @param {Note} note
   */
  function noteSaved(scope, note) {
    if (!syncIsEnabled()) return;
    // A save of what is already in the store (the links a push brought back, a pulled text)
    // queues nothing: a queued note keeps its own text through a pull.
    if (scope === 'sticky') {
      if (!isInStep(note)) schedulePushNote(note.id);
    } else if (scope === 'archive') {
      if (note.reminderId && !isInStep(note)) schedulePushNote(note.id);
      if (note.calendarEventId) {
        // An archived note leaves the calendar; the link goes with the event.
        schedulePushDelete('', note.calendarEventId);
        note.calendarEventId = '';
        deps.saveNote('archive', note);
      }
    }
  }

  /** The save pass's hook: notes gone from both scopes (deleted, not moved). @param {{reminderId?: string, calendarEventId?: string}[]} gone */
  function notesVanished(gone) {
    for (const g of gone) schedulePushDelete(g.reminderId || '', g.calendarEventId || '');
  }

  /**
   * Changes a note's colour and carries out the clean-up its new category asks for.
   * @param {Note} note @param {string} newColor @param {() => string} nowText
   */
  function applyColorChange(note, newColor, nowText) {
    if (note.color === newColor) return false;
    const plan = planColorChangeMigration(noteCategory(note), noteCategory({ ...note, color: newColor }));
    note.color = newColor;
    if (deps.visible && plan.dueDeadline !== undefined) note.dueDeadline = plan.dueDeadline;
    if (plan.clearReminder && note.reminderId) {
      schedulePushDelete(note.reminderId, '');
      note.reminderId = '';
    }
    if (plan.clearEvent && note.calendarEventId) {
      schedulePushDelete('', note.calendarEventId);
      note.calendarEventId = '';
    }
    note.updated = nowText();
    return true;
  }

  /** Forgets what was pushed, so the next push sends every note again (after links were cleared). */
  function forgetPushed() {
    inStep.clear();
  }

  return {
    noteCategory, planColorChangeMigration, applyColorChange, schedulePushNote, schedulePushDelete,
    flushPushQueue, queueAllForSync, requestPull, pullExternalChanges, withSyncLock, syncIsEnabled,
    onExternalChanged, noteSaved, notesVanished, editedLocally, forgetPushed,
    remindersOn, calendarOn,
    status,
    /** @param {() => void} fn */
    onSyncStatus(fn) { listeners.add(fn); return () => listeners.delete(fn); },
    /** Settles once every link queued so far has run (tests, and the manual sync). */
    idle() { return lock; },
    pending: () => ({ queued: pushQueue.size, flushPending: pushTimer !== null, pullPending: pullTimer !== null }),
  };
}

/** @typedef {ReturnType<typeof createSyncDriver>} SyncDriver */
