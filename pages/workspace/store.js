// The workspace's notes in memory and their way back to disk: start-up load (with the one-time
// legacy migration), the debounced save pass by difference (the shared save engine, with its
// retry and back-off), and moves out of the scope (trash, archive) that never let a file
// disappear before its copy is safe elsewhere. The bridge is injected, so this module runs under
// node tests with a fake.

import { normalizeNote, toSaveForm, snapshotOf, keepUnlisted } from '../lib/note/record.js';
import { SaveEngine } from '../lib/save/engine.js';
import { mergeFromDisk } from '../lib/save/disk-merge.js';
import { KEYS } from '../lib/storage-keys.js';
import { moveInChain, takeOut } from '../lib/drag/transfer.js';

/** @typedef {import('../lib/note/record.js').Note} WsNote */
/** @typedef {import('../lib/note/record.js').SaveForm} SaveForm */

export const SCOPE = 'workspace';
export const SAVE_DELAY_MS = 350;
export const LEGACY_NOTES_KEY = KEYS.legacyWorkspaceNotes;

/**
 * @typedef {Object} StoreDeps
 * @property {(command: string, args?: object) => Promise<any>} call resolves with the result,
 *   rejects with the error text; with no bridge it resolves undefined
 * @property {boolean} bridged whether a bridge is present (then a non-list `notes_list` is a failure)
 * @property {(name: string, payload: any) => any} emit
 * @property {(what: string, err?: unknown) => void} [warn]
 * @property {(error: string) => void} [onPersistentFailure] saves keep failing (the page says so)
 * @property {Pick<Storage, 'getItem'|'setItem'|'removeItem'>} [storage]
 * @property {(fn: () => void, ms: number) => any} [setTimer]
 * @property {(id: any) => void} [clearTimer]
 * @property {number[]} [retryDelays]
 */

export class WorkspaceStore {
  /** @param {StoreDeps} deps */
  constructor(deps) {
    this.deps = deps;
    /** @type {WsNote[]} */
    this.notes = [];
    /** @type {any[]} arrows between notes, owned by the arrow layer */
    this.edges = [];
    /** Nothing stored is saved over, deleted or pruned until a load has succeeded. */
    this.loaded = false;
    /**
     * The start-up load has answered, well or not. From then on the page writes what it holds:
     * after a failed load that is only the notes made or taken in since, each under a new id,
     * so no stored note is at risk, and the record of what was written (the only source of
     * deletes) holds nothing but them.
     */
    this.settled = false;
    /** @type {string|null} */
    this.loadError = null;
    this.timer = null;
    this.warn = deps.warn || ((what, err) => console.warn(what, err));
    this.engine = new SaveEngine({
      call: (command, args) => deps.call(command, args),
      scopes: [SCOPE],
      lists: () => ({ [SCOPE]: this.settled ? this.notes : [] }),
      onChanged: () => deps.emit('notes-changed', { source: SCOPE }),
      onPersistentFailure: deps.onPersistentFailure,
      setTimer: deps.setTimer,
      clearTimer: deps.clearTimer,
      retryDelays: deps.retryDelays,
    });
  }

  /** Resolves once every queued save, delete and move has been answered. */
  idle() {
    return this.engine.chain;
  }

  /** @param {string} key */
  storageGet(key) {
    try {
      return this.deps.storage ? this.deps.storage.getItem(key) : null;
    } catch {
      return null;
    }
  }

  /**
   * Reads the workspace scope. On failure no stored note is in the state nor in the record of
   * what was written, so nothing that follows can save over, delete or prune the real files;
   * notes made from then on are written.
   * @returns {Promise<boolean>}
   */
  async load() {
    let list;
    try {
      list = await this.deps.call('notes_list', { scope: SCOPE });
    } catch (err) {
      this.loadError = String(err);
      this.warn('workspace initFromDisk', err);
      this.#settleFailed();
      return false;
    }
    if (!Array.isArray(list)) {
      if (this.deps.bridged) {
        this.loadError = 'notes_list returned no list';
        this.warn('workspace initFromDisk', this.loadError);
        this.#settleFailed();
        return false;
      }
      list = [];
    }
    let notes = list.map(normalizeNote);
    /** @type {Map<string, string>} */
    const snapshot = new Map(notes.map((n) => [n.id, snapshotOf(n)]));
    if (notes.length === 0) notes = await this.migrateLegacy(snapshot);
    this.notes = keepUnlisted(notes, this.notes);
    this.engine.recordSnapshot(SCOPE, []);
    for (const [id, text] of snapshot) this.engine.restoreSnapshot(SCOPE, id, text);
    this.loaded = true;
    this.settled = true;
    this.loadError = null;
    return true;
  }

  /** The notes made while the list was on its way are written now, like every later one. */
  #settleFailed() {
    this.settled = true;
    if (this.notes.length) this.saveState();
  }

  /**
   * Reads the scope again after another program changed its files, keeping what the page has
   * not written yet (lib/save/disk-merge.js). Runs in the save chain, between passes.
   * @returns {Promise<boolean>} whether the notes changed
   */
  reloadFromDisk() {
    if (!this.loaded) return Promise.resolve(false);
    return this.engine.enqueue(async () => {
      let list;
      try {
        list = await this.deps.call('notes_list', { scope: SCOPE });
      } catch (err) {
        this.warn('workspace reload', err);
        return false;
      }
      if (!Array.isArray(list)) return false;
      const merged = mergeFromDisk(this.notes, list.map(normalizeNote), (id) => this.engine.snapshotText(SCOPE, id),
        (id) => this.engine.pendingMoves.has(id));
      if (!merged.changed) return false;
      for (const n of merged.taken) this.engine.restoreSnapshot(SCOPE, n.id, snapshotOf(n));
      for (const id of merged.dropped) this.engine.restoreSnapshot(SCOPE, id, undefined);
      this.notes = merged.notes;
      if (merged.copies.length) {
        this.deps.emit('disk-notice', { kind: 'conflict', scope: SCOPE, copyId: merged.copies[0].id });
        this.saveState();
      }
      return true;
    });
  }

  /**
   * Writes the notes of the old local-storage key as files. The key is removed only when every
   * note reached disk; a note whose save failed stays out of the snapshot, so the next pass
   * retries it.
   * @param {Map<string, string>} snapshot filled with the notes written
   * @returns {Promise<WsNote[]>}
   */
  async migrateLegacy(snapshot) {
    const raw = this.storageGet(LEGACY_NOTES_KEY);
    if (!raw) return [];
    /** @type {any[]} */
    let legacy;
    try {
      const parsed = JSON.parse(raw);
      legacy = parsed && Array.isArray(parsed.notes) ? parsed.notes : null;
    } catch (err) {
      this.warn('workspace legacy migrate', err);
      return [];
    }
    if (!legacy) return [];
    const notes = legacy.map(normalizeNote);
    let allSaved = true;
    for (const n of notes) {
      const form = toSaveForm(n);
      try {
        await this.deps.call('note_save', { scope: SCOPE, note: form });
        snapshot.set(n.id, snapshotOf(n));
      } catch (err) {
        allSaved = false;
        this.warn('workspace legacy migrate', err);
      }
    }
    if (allSaved) {
      try {
        this.deps.storage?.removeItem(LEGACY_NOTES_KEY);
      } catch {
        /* storage refused: the key is read again only while the scope is empty */
      }
    }
    return notes;
  }

  /** Requests a save pass; a burst of changes makes one pass. */
  saveState() {
    if (!this.settled) return;
    const set = this.deps.setTimer || ((fn, ms) => setTimeout(fn, ms));
    const clear = this.deps.clearTimer || ((id) => clearTimeout(id));
    if (this.timer !== null) clear(this.timer);
    this.timer = set(() => {
      this.timer = null;
      this.flush();
    }, SAVE_DELAY_MS);
  }

  /** Runs a requested pass at once, e.g. before the page goes away. */
  flushPending() {
    if (this.timer === null) return Promise.resolve();
    const clear = this.deps.clearTimer || ((id) => clearTimeout(id));
    clear(this.timer);
    this.timer = null;
    return this.flush();
  }

  /** Runs the save pass now; resolves when it has been answered. */
  async flush() {
    if (!this.settled) return;
    await this.engine.diffSave();
  }

  /**
   * Everything the page holds is written (or has failed) when this resolves: the quit path.
   */
  async flushAll() {
    await this.flushPending();
    if (this.settled) await this.engine.flush();
  }

  /**
   * Takes in notes that are already on disk in the workspace scope (another page's notes whose
   * files were just moved here): they join the state and the record of what was written, so the
   * next pass does not save them again.
   * @param {WsNote[]} notes
   */
  adoptOnDisk(notes) {
    const held = new Set(this.notes.map((n) => n.id));
    for (const n of notes) {
      this.engine.restoreSnapshot(SCOPE, n.id, snapshotOf(n));
      if (held.has(n.id)) continue;
      held.add(n.id);
      this.notes.push(n);
    }
  }

  /**
   * Moves notes of another scope into this one with `note_move` (the transfer protocol) and
   * takes in those that moved. A note whose move failed is still in its own scope.
   * @param {'sticky' | 'archive'} from
   * @param {WsNote[]} notes  the dropped note first
   * @returns {Promise<import('../lib/drag/transfer.js').MoveOutcome>}
   */
  takeIn(from, notes) {
    return moveInChain(this.engine, this.deps.call, from, SCOPE, notes, (moved) => this.adoptOnDisk(moved));
  }

  /**
   * Moves notes of the board into another scope itself (the strip's page is not there to take
   * them): each file is written there first, and only what moved leaves the board.
   * @param {'sticky' | 'archive'} to
   * @param {WsNote[]} notes
   * @returns {Promise<import('../lib/drag/transfer.js').MoveOutcome>}
   */
  handOut(to, notes) {
    return moveInChain(this.engine, this.deps.call, SCOPE, to, notes, (moved) => { this.release(moved.map((n) => n.id)); });
  }

  /**
   * Lets go of notes whose files another scope now holds: they leave the state and the record,
   * and no delete is written for them (their files are gone from this scope already).
   * @param {string[]} ids
   * @returns {WsNote[]} the notes that were here
   */
  release(ids) {
    const { kept, taken } = takeOut(this.notes, ids);
    if (!taken.length) return taken;
    this.notes = kept;
    for (const n of taken) this.engine.forget(n.id);
    return taken;
  }

  /**
   * Moves a note the caller has already taken out of `notes` to the trash. If the move fails the
   * file is still in the workspace, so the note comes back into the state.
   * @param {WsNote} note
   * @returns {Promise<boolean>} whether the note reached the trash
   */
  async moveNoteToTrash(note) {
    const prev = this.engine.snapshotText(SCOPE, note.id);
    this.engine.forget(note.id);
    try {
      await this.engine.enqueue(() => this.deps.call('note_move', { from: SCOPE, to: 'trash', note: toSaveForm(note) }));
      return true;
    } catch (err) {
      this.warn('moveNoteToTrash failed', err);
      if (!this.notes.some((n) => n.id === note.id)) this.notes.push(note);
      if (this.engine.snapshotText(SCOPE, note.id) === undefined) this.engine.restoreSnapshot(SCOPE, note.id, prev);
      return false;
    }
  }

  /**
   * Moves a group of notes to the archive. They leave the state at once (the caller redraws);
   * each file is moved with `note_move` before anything else hears of it, and only then is
   * "send-to-archive" sent, so the strip merely updates its list. A member whose move fails
   * returns to its place in the state; its file never left the workspace.
   * @param {WsNote[]} group
   * @param {() => void} [onSettled] called once all moves are answered
   * @returns {Promise<{moved: WsNote[], failed: WsNote[]}>}
   */
  async archiveGroup(group, onSettled) {
    const ids = new Set(group.map((n) => n.id));
    /** @type {{note: WsNote, index: number, prev: string|undefined}[]} */
    const taken = [];
    this.notes.forEach((n, index) => {
      if (ids.has(n.id)) taken.push({ note: n, index, prev: this.engine.snapshotText(SCOPE, n.id) });
    });
    this.notes = this.notes.filter((n) => !ids.has(n.id));
    for (const t of taken) this.engine.forget(t.note.id);

    // In the save chain, so no pass runs while a file is between two folders.
    const results = await this.engine.enqueue(() => Promise.allSettled(
      taken.map((t) => this.deps.call('note_move', { from: SCOPE, to: 'archive', note: toSaveForm(t.note) })),
    ));
    /** @type {WsNote[]} */
    const moved = [];
    /** @type {typeof taken} */
    const failed = [];
    results.forEach((r, i) => {
      if (r.status === 'fulfilled') moved.push(taken[i].note);
      else {
        this.warn('archive move failed', r.reason);
        failed.push(taken[i]);
      }
    });
    for (const t of failed) {
      if (this.notes.some((n) => n.id === t.note.id)) continue;
      this.notes.splice(Math.min(t.index, this.notes.length), 0, t.note);
      if (t.prev !== undefined) this.engine.restoreSnapshot(SCOPE, t.note.id, t.prev);
    }
    for (const note of moved) this.deps.emit('send-to-archive', { note: { ...note } });
    if (onSettled) onSettled();
    return { moved, failed: failed.map((t) => t.note) };
  }
}
