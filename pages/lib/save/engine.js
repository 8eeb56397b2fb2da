// Writes a page's notes back to the store by difference against what it last wrote. The strip
// runs one over its two scopes (sticky and archive), the board one over the workspace scope.
//
// The snapshot maps each scope's note ids to the JSON text of the save form last written. A
// diff save compares the current lists with it, saves what changed, deletes what went away and
// then takes the new state as the snapshot — except for operations that failed: a failed save
// keeps its old snapshot entry (or none, for a new note) and a failed delete keeps its entry, so
// the next pass tries again. A pass with failures schedules a retry on a short back-off, and a
// failure streak is reported once through `onPersistentFailure`.
//
// Every pass, immediate save and trash move runs in one chain, so they never interleave.
//
// A pass serialises only the notes that changed: each note's save-form members are remembered
// with the text made from them, and a note whose members are all the same (compared one by one,
// so a note changed in place is seen too) keeps that text without being serialised again.

import { snapshotOf, toSaveForm } from '../note/record.js';

/** @typedef {import('../note/record.js').Note} Note */
/** @typedef {string} ListScope */

/**
 * @typedef {object} SaveEngineOptions
 * @property {(command: string, args: any) => Promise<any>} call  rejects on failure
 * @property {ListScope[]} [scopes]  the scopes this page writes; default sticky and archive
 * @property {() => Record<ListScope, Note[]>} lists  the current page state, by scope
 * @property {(info: {saved: number, deleted: number}) => void} [onChanged]  after a pass that wrote anything
 * @property {(ids: string[], lastWritten: Map<string, string>) => void} [onVanished]  ids gone from both
 *   scopes (external link clean-up), with the snapshot text each had when last written
 * @property {(scope: ListScope, note: Note) => void} [onSaved]  after each note written by a pass or saveNow
 * @property {(error: string) => void} [onPersistentFailure]
 * @property {number[]} [retryDelays] ms; the last value repeats
 * @property {number} [failuresBeforeReport]
 * @property {(fn: () => void, ms: number) => any} [setTimer]
 * @property {(handle: any) => void} [clearTimer]
 */

/** The members the save form is made of; each is read from the note member of the same name. */
const SAVE_FIELDS = Object.keys(toSaveForm(/** @type {Note} */ ({ id: '' })));

/**
 * The save-form members of a note as plain values (a position as its two numbers).
 * @param {Note} n
 */
function fieldsOf(n) {
  const out = [];
  for (const k of SAVE_FIELDS) {
    const v = /** @type {any} */ (n)[k];
    if (v !== null && typeof v === 'object') out.push(v.x, v.y);
    else out.push(v, undefined);
  }
  return out;
}

/** @param {any[]} fields @param {Note} n */
function sameFieldsByName(fields, n) {
  for (let i = 0, j = 0; i < SAVE_FIELDS.length; i++, j += 2) {
    const v = /** @type {any} */ (n)[SAVE_FIELDS[i]];
    if (v !== null && typeof v === 'object') {
      if (v.x !== fields[j] || v.y !== fields[j + 1]) return false;
    } else if (v !== fields[j] || fields[j + 1] !== undefined) {
      return false;
    }
  }
  return true;
}

// The same comparison written out, member by member: a pass compares every note, and reads by
// a computed name are several times slower. Used only while the save form has exactly these
// members in this order (otherwise the loop above).
const KNOWN = 'id text color freePos tilt height hasCheckbox done due dueStart dueEnd dueDeadline startTime durationMin created updated reminderId calendarEventId lastSyncedAt project isProject dormant';
/** @param {any[]} f @param {any} n */
function sameKnownFields(f, n) {
  const p = n.freePos;
  if (p !== null && typeof p === 'object' ? p.x !== f[6] || p.y !== f[7] : p !== f[6] || f[7] !== undefined) return false;
  return f[0] === n.id && f[2] === n.text && f[4] === n.color && f[8] === n.tilt && f[10] === n.height &&
    f[12] === n.hasCheckbox && f[14] === n.done && f[16] === n.due && f[18] === n.dueStart && f[20] === n.dueEnd &&
    f[22] === n.dueDeadline && f[24] === n.startTime && f[26] === n.durationMin && f[28] === n.created &&
    f[30] === n.updated && f[32] === n.reminderId && f[34] === n.calendarEventId && f[36] === n.lastSyncedAt &&
    f[38] === n.project && f[40] === n.isProject && f[42] === n.dormant;
}
const sameFields = SAVE_FIELDS.join(' ') === KNOWN ? sameKnownFields : sameFieldsByName;

export const DEFAULT_RETRY_DELAYS = Object.freeze([1000, 2000, 4000, 8000, 16000, 30000]);

export class SaveEngine {
  /** @param {SaveEngineOptions} opts */
  constructor(opts) {
    this.opts = opts;
    /** @type {ListScope[]} */
    this.scopes = opts.scopes || ['sticky', 'archive'];
    /** @type {Record<ListScope, Map<string, string>>} */
    this.snap = this.#emptySnap();
    /** @type {Record<ListScope, Map<string, {fields: any[], text: string, pass: number}>>} the last text made of each note, and the pass that last met it */
    this.made = this.#emptySnap();
    /** @type {Map<string, {from: string, note: Note}>} trash moves still to do */
    this.pendingMoves = new Map();
    /** @type {Promise<any>} */
    this.chain = Promise.resolve();
    this.failStreak = 0;
    this.reported = false;
    this.lastError = '';
    this.passing = false;
    this.passNo = 0;
    /** @type {Set<string>} */
    this.droppedDuringPass = new Set();
    /** @type {any} */
    this.retryTimer = null;
    this.retryDelays = opts.retryDelays || DEFAULT_RETRY_DELAYS;
    this.failuresBeforeReport = opts.failuresBeforeReport ?? 3;
    this.setTimer = opts.setTimer || ((fn, ms) => setTimeout(fn, ms));
    this.clearTimer = opts.clearTimer || ((h) => clearTimeout(h));
  }

  #emptySnap() {
    return Object.fromEntries(this.scopes.map((s) => [s, new Map()]));
  }

  /**
   * The snapshot text of a note as it is now, serialised only when a member changed since the
   * last time.
   * @param {ListScope} scope @param {Note} note
   */
  #textOf(scope, note) {
    return this.#madeOf(scope, note).text;
  }

  /** @param {ListScope} scope @param {Note} note */
  #madeOf(scope, note) {
    const made = this.made[scope];
    const prev = made.get(note.id);
    if (prev && sameFields(prev.fields, note)) return prev;
    const entry = { fields: fieldsOf(note), text: snapshotOf(note), pass: 0 };
    made.set(note.id, entry);
    return entry;
  }

  /**
   * Take a scope's notes as written (after a load).
   * @param {ListScope} scope
   * @param {Note[]} notes
   */
  recordSnapshot(scope, notes) {
    this.made[scope] = new Map();
    this.snap[scope] = new Map(notes.map((n) => [n.id, this.#textOf(scope, n)]));
  }

  /** @param {string} id */
  forget(id) {
    for (const scope of this.scopes) {
      this.snap[scope].delete(id);
      this.made[scope].delete(id);
    }
    // a pass in flight would otherwise put the id back when it installs its snapshot
    if (this.passing) this.droppedDuringPass.add(id);
  }

  /**
   * @template T
   * @param {() => Promise<T>} fn
   * @returns {Promise<T>}
   */
  enqueue(fn) {
    const run = this.chain.then(fn, fn);
    this.chain = run.catch(() => {});
    return run;
  }

  /** Compare the current lists with the snapshot and write the difference. */
  diffSave() {
    return this.enqueue(() => this.#diffPass());
  }

  /**
   * Save one note at once (outside the diff) and record it, so the diff sees no difference.
   * @param {ListScope} scope
   * @param {Note} note
   */
  saveNow(scope, note) {
    return this.enqueue(async () => {
      const text = this.#textOf(scope, note);
      try {
        await this.opts.call('note_save', { scope, note: toSaveForm(note) });
        this.snap[scope].set(note.id, text);
        this.opts.onSaved?.(scope, note);
        this.#settle(true, false);
        return true;
      } catch (e) {
        console.warn('[kova] note_save failed', note.id, e);
        this.lastError = String(e);
        this.#settle(false, false);
        return false;
      }
    });
  }

  /**
   * Move a note to the trash: it leaves both snapshots at once; a failed move is retried.
   * @param {Note} note
   * @param {string} from
   */
  moveToTrash(note, from) {
    this.forget(note.id);
    this.pendingMoves.set(note.id, { from, note: { ...note } });
    return this.enqueue(async () => {
      const ok = await this.#runMoves();
      this.#settle(ok, false);
      return ok;
    });
  }

  /** A trash move not yet done is no longer wanted (undo). @param {string} id */
  cancelMove(id) {
    this.pendingMoves.delete(id);
  }

  /**
   * The snapshot text of a note as last written, or undefined.
   * @param {ListScope} scope @param {string} id
   */
  snapshotText(scope, id) {
    return this.snap[scope].get(id);
  }

  /**
   * Put back a snapshot entry taken with `snapshotText` (a move that failed left the file where
   * it was).
   * @param {ListScope} scope @param {string} id @param {string | undefined} text
   */
  restoreSnapshot(scope, id, text) {
    if (text === undefined) this.snap[scope].delete(id);
    else this.snap[scope].set(id, text);
  }

  /**
   * Waits until everything queued has run, then runs one more pass: after it, what the page
   * holds is on disk (or has failed and been reported). For a page that is going away.
   */
  async flush() {
    await this.diffSave();
    return this.chain;
  }

  get hasPendingWork() {
    return this.retryTimer !== null || this.pendingMoves.size > 0;
  }

  async #runMoves() {
    let ok = true;
    for (const [id, { from, note }] of [...this.pendingMoves]) {
      try {
        await this.opts.call('note_move', { from, to: 'trash', note: toSaveForm(note) });
        if (this.pendingMoves.get(id)?.note === note) this.pendingMoves.delete(id);
      } catch (e) {
        console.warn('[kova] note_move to trash failed', id, e);
        this.lastError = String(e);
        ok = false;
      }
    }
    return ok;
  }

  async #diffPass() {
    this.passing = true;
    try {
      return await this.#diffPassBody();
    } finally {
      this.passing = false;
      this.droppedDuringPass.clear();
    }
  }

  // The snapshot is changed in place, entry by entry, as the store answers: a pass over many
  // notes with one change costs one comparison per note and no new maps.
  async #diffPassBody() {
    const lists = this.opts.lists();
    const pass = ++this.passNo;
    /** @type {{scope: ListScope, note: Note, text: string}[]} */
    const saves = [];
    /** @type {{scope: ListScope, id: string}[]} */
    const deletes = [];
    for (const scope of this.scopes) {
      const snap = this.snap[scope];
      let known = 0; // distinct ids of the list that the snapshot holds
      const made = this.made[scope];
      for (const note of lists[scope] || []) {
        const twice = made.get(note.id)?.pass === pass; // an id listed twice counts once
        const entry = this.#madeOf(scope, note);
        const old = snap.get(note.id);
        if (!twice && old !== undefined) known++;
        entry.pass = pass;
        if (old !== entry.text) saves.push({ scope, note, text: entry.text });
      }
      if (known < snap.size) {
        for (const id of snap.keys()) if (made.get(id)?.pass !== pass) deletes.push({ scope, id });
      }
    }
    /** @param {string} id  whether a list holds the note now */
    const present = (id) => this.scopes.some((scope) => this.made[scope].get(id)?.pass === pass);

    let saved = 0, deleted = 0, failed = false;
    /** @type {Set<string>} */
    const failedSaves = new Set();
    // Saves first: a note moving between scopes is written to its new scope before the old
    // file goes, so a failure in between never leaves it nowhere on disk.
    const saveResults = await Promise.allSettled(
      saves.map((s) => this.opts.call('note_save', { scope: s.scope, note: toSaveForm(s.note) })));
    saveResults.forEach((r, i) => {
      const s = saves[i];
      if (r.status === 'fulfilled') {
        saved++;
        if (!this.droppedDuringPass.has(s.note.id)) this.snap[s.scope].set(s.note.id, s.text);
        this.opts.onSaved?.(s.scope, s.note);
        return;
      }
      failed = true;
      failedSaves.add(s.note.id);
      this.lastError = String(r.reason);
      console.warn('[kova] note_save failed', s.scope, s.note.id, r.reason);
    });

    // a delete whose note failed to reach its new scope waits, and is tried with its save
    const runnable = deletes.filter((d) => !failedSaves.has(d.id));
    /** @type {Map<string, string>} */
    const lastWritten = new Map();
    for (const d of deletes) {
      const text = this.snap[d.scope].get(d.id);
      if (text !== undefined && !present(d.id)) lastWritten.set(d.id, text);
    }
    const delResults = await Promise.allSettled(
      runnable.map((d) => this.opts.call('note_delete', { scope: d.scope, id: d.id })));
    delResults.forEach((r, i) => {
      const d = runnable[i];
      if (r.status === 'fulfilled') {
        deleted++;
        this.snap[d.scope].delete(d.id);
        this.made[d.scope].delete(d.id);
        return;
      }
      failed = true;
      this.lastError = String(r.reason);
      console.warn('[kova] note_delete failed', d.scope, d.id, r.reason);
    });

    const vanished = deletes.filter((d) => !present(d.id)).map((d) => d.id);
    for (const id of this.droppedDuringPass) for (const scope of this.scopes) this.snap[scope].delete(id);
    if (!(await this.#runMoves())) failed = true;
    if (vanished.length && this.opts.onVanished) this.opts.onVanished([...new Set(vanished)], lastWritten);
    if ((saved || deleted) && this.opts.onChanged) this.opts.onChanged({ saved, deleted });
    this.#settle(!failed, true);
    return { saved, deleted, failed };
  }

  /**
   * @param {boolean} ok
   * @param {boolean} fullPass  a diff pass that succeeded leaves nothing owed
   */
  #settle(ok, fullPass) {
    if (ok) {
      if (!fullPass || this.pendingMoves.size > 0) return;
      this.failStreak = 0;
      this.reported = false;
      if (this.retryTimer !== null) { this.clearTimer(this.retryTimer); this.retryTimer = null; }
      return;
    }
    this.failStreak++;
    if (this.failStreak >= this.failuresBeforeReport && !this.reported) {
      this.reported = true;
      this.opts.onPersistentFailure?.(this.lastError || '');
    }
    if (this.retryTimer !== null) this.clearTimer(this.retryTimer);
    const delay = this.retryDelays[Math.min(this.failStreak - 1, this.retryDelays.length - 1)];
    this.retryTimer = this.setTimer(() => {
      this.retryTimer = null;
      this.diffSave();
    }, delay);
  }
}
