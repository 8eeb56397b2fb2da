// How the strip's notes reach the disk and come back from it.
//
//   start-up ─► load sticky + archive ─► snapshot ─► render
//   change ─► saveState ─► (350 ms) diff save ─► "notes-changed" ─► (1500 ms) rebuild_index
//
// A finished edit is saved at once (saveNoteNow) and recorded in the snapshot, so the diff save
// sees no difference. Failed saves stay owed and are retried on a back-off.

import { hasBridge, invoke, invokeRaw, emit } from '../lib/bridge.js';
import { normalizeNote, keepUnlisted, toSaveForm, snapshotOf } from '../lib/note/record.js';
import { SaveEngine } from '../lib/save/engine.js';
import { mergeFromDisk } from '../lib/save/disk-merge.js';
import { moveInChain } from '../lib/drag/transfer.js';
import { serializeSettings } from '../lib/settings.js';
import { KEYS } from '../lib/storage-keys.js';
import { showToast } from '../lib/dialogs.js';
import { EV } from '../lib/events.js';
import { t } from './strip-i18n.js';
import { loadedListOrder, orderRecordOf, trashPruneIds } from './list-logic.js';
import { schedulePushDelete, syncNoteSaved, syncNotesVanished } from './sync-hooks.js';
import { kv, settings, state, ui } from './page.js';

/** @typedef {import('../lib/note/record.js').Note} Note */

const SAVE_DELAY_MS = 350;
const INDEX_DELAY_MS = 1500;
const TRASH_KEEP = 50;

/** Wraps the bridge so the loader and the saver see failures; with no bridge, nothing happens. */
const call = (/** @type {string} */ command, /** @type {any} */ args) => invokeRaw(command, args);

export const saver = new SaveEngine({
  call,
  lists: () => ({ sticky: state.notes, archive: state.archive }),
  onChanged: () => { emit(EV.notesChanged, { source: 'sticky' }); },
  onVanished: syncNotesVanished,
  onSaved: syncNoteSaved,
  onPersistentFailure: () => showToast(t('saveFailed'), 'err'),
});

/** @type {any} */ let syncTimer = null;
/** @type {any} */ let indexTimer = null;

export function saveSettings() {
  settings.lastRemoved = state.lastRemoved;
  kv.set(KEYS.settings, serializeSettings(settings));
}

export function scheduleSync() {
  clearTimeout(syncTimer);
  syncTimer = setTimeout(syncFromCurrentState, SAVE_DELAY_MS);
}

export function syncFromCurrentState() {
  syncTimer = null;
  return saver.diffSave();
}

export function scheduleIndexRebuild() {
  clearTimeout(indexTimer);
  indexTimer = setTimeout(() => { indexTimer = null; invoke('rebuild_index'); }, INDEX_DELAY_MS);
}

/** Writes what is pending now; resolves when the store has answered. */
export async function flushSaves() {
  clearTimeout(syncTimer);
  syncTimer = null;
  await saver.flush();
}

/** @type {string | null} */ let lastOrder = null;

/** Keeps the strip's order for the next start; only once the lists are read, so it is whole. */
function saveListOrder() {
  if (!ui.loaded) return;
  const record = orderRecordOf(state.notes);
  if (record === lastOrder) return;
  lastOrder = record;
  kv.set(KEYS.stripOrder, record);
}

export function saveState() {
  saveSettings();
  saveListOrder();
  scheduleSync();
  scheduleIndexRebuild();
}

/**
 * Moves a note's file from one of the strip's scopes to another; `onMoved` runs once it is
 * there, before any other save work, and changes the lists. The note is recorded as written in
 * its new scope, so no save pass writes it again.
 * @param {Note} note  as it is to be kept there
 * @param {'sticky' | 'archive' | 'trash'} from @param {'sticky' | 'archive'} to @param {() => void} onMoved
 * @returns {Promise<boolean>} whether the file moved
 */
export async function moveNoteFile(note, from, to, onMoved) {
  const out = await moveInChain(saver, call, from, to, [note], onMoved);
  if (out.moved.length) announceMoves();
  return out.moved.length > 0;
}

/** @type {any} */ let movesTimer = null;

/** The board hears of files moved, as of a save pass: a burst of moves makes one notice. */
function announceMoves() {
  clearTimeout(movesTimer);
  movesTimer = setTimeout(() => {
    movesTimer = null;
    emit(EV.notesChanged, { source: 'sticky' });
  }, SAVE_DELAY_MS);
}

/**
 * Moves a note's file to the trash. `onMoved` runs once it is there, before any other save work,
 * and takes the note out of the page: until then the note stays where it is shown.
 * @param {Note} note @param {'sticky' | 'archive'} scope @param {() => void} onMoved
 * @returns {Promise<boolean>} whether the file is in the trash
 */
export async function moveNoteToTrash(note, scope, onMoved) {
  const out = await moveInChain(saver, call, scope, 'trash', [note], () => {
    schedulePushDelete(note.reminderId, note.calendarEventId);
    onMoved();
  });
  return out.moved.length > 0;
}

/**
 * Brings a deleted note's file back from the trash into the strip; `onMoved` then shows it. The
 * note is recorded as written, so no save pass writes it again.
 * @param {Note} note  as it is to be shown (its new place included)
 * @param {() => void} onMoved
 * @returns {Promise<boolean>} whether the file is back in the strip
 */
export function restoreFromTrash(note, onMoved) {
  saver.cancelMove(note.id);
  return moveNoteFile(note, 'trash', 'sticky', onMoved);
}

/** Save one note at once and tell the board; the diff save then sees no difference. @param {Note} note */
export function saveNoteNow(note) {
  return saver.saveNow('sticky', note).then((ok) => {
    if (ok) emit(EV.notesChanged, { source: 'sticky' });
    return ok;
  });
}

/** @returns {Promise<{sticky: any[], archive: any[]} | null>} null when a listing failed */
async function loadAllNotes() {
  try {
    // Both lists are asked for at once: one round trip to the native side at start, not two.
    const [sticky, archive] = await Promise.all([
      call('notes_list', { scope: 'sticky' }),
      call('notes_list', { scope: 'archive' }),
    ]);
    if (hasBridge() && (!Array.isArray(sticky) || !Array.isArray(archive))) throw new Error('notes_list: no list');
    return { sticky: Array.isArray(sticky) ? sticky : [], archive: Array.isArray(archive) ? archive : [] };
  } catch (e) {
    console.warn('[kova] loading notes failed', e);
    return null;
  }
}

/** Notes of very old versions kept in local storage: saved to disk once, then the key goes. */
async function importLegacyNotes() {
  const raw = kv.get(KEYS.legacyStickyNotes);
  if (!raw) return false;
  /** @type {any} */ let data;
  try { data = JSON.parse(raw); } catch { return false; }
  const sticky = Array.isArray(data?.notes) ? data.notes : [];
  const archive = Array.isArray(data?.archive) ? data.archive : [];
  if (!sticky.length && !archive.length) return false;
  let ok = true;
  for (const [scope, items] of /** @type {const} */ ([['sticky', sticky], ['archive', archive]])) {
    for (const item of items) {
      const note = normalizeNote(item);
      note.dueStart = note.due;
      try { await call('note_save', { scope, note: toSaveForm(note) }); } catch (e) {
        console.warn('[kova] legacy note import failed', e);
        ok = false;
      }
    }
  }
  // The key stays until every note has reached the disk, so a failed import is not lost.
  if (ok) kv.remove(KEYS.legacyStickyNotes);
  return true;
}

/**
 * Loads both lists into the state. On failure the user is told and the state stays as it was:
 * nothing that follows may save over or delete the files.
 * @returns {Promise<boolean>}
 */
export async function initNotesFromDisk() {
  let lists = await loadAllNotes();
  if (!lists) {
    showToast(t('loadFailed'), 'err');
    return false;
  }
  if (!lists.sticky.length && !lists.archive.length && (await importLegacyNotes())) {
    lists = await loadAllNotes();
    if (!lists) {
      showToast(t('loadFailed'), 'err');
      return false;
    }
  }
  const sticky = loadedListOrder(lists.sticky.map(normalizeNote), kv.get(KEYS.stripOrder));
  const archive = lists.archive.map(normalizeNote);
  saver.recordSnapshot('sticky', sticky);
  saver.recordSnapshot('archive', archive);
  // A note created while the lists were on their way stays (the diff save writes it again).
  state.notes = keepUnlisted(sticky, state.notes);
  state.archive = keepUnlisted(archive, state.archive);
  ui.loaded = true;
  return true;
}

/**
 * Reads the strip's scopes again after another program changed their files, keeping what the
 * page has not written yet (lib/save/disk-merge.js). Runs in the save chain, so no save pass
 * is half-way when the lists are taken in.
 * @param {string[] | undefined} scopes  the scopes that changed; all when not given
 * @returns {Promise<boolean>} whether the lists changed
 */
export function reloadFromDisk(scopes) {
  if (!ui.loaded) return Promise.resolve(false);
  return saver.enqueue(async () => {
    let changed = false;
    for (const scope of /** @type {const} */ (['sticky', 'archive'])) {
      if (Array.isArray(scopes) && !scopes.includes(scope)) continue;
      /** @type {any} */ let list;
      try { list = await call('notes_list', { scope }); } catch (e) {
        console.warn('[kova] reading changed notes failed', scope, e);
        continue;
      }
      if (!Array.isArray(list)) continue;
      const current = scope === 'sticky' ? state.notes : state.archive;
      const merged = mergeFromDisk(current, list.map(normalizeNote), (id) => saver.snapshotText(scope, id),
        (id) => saver.pendingMoves.has(id));
      if (!merged.changed) continue;
      for (const n of merged.taken) saver.restoreSnapshot(scope, n.id, snapshotOf(n));
      for (const id of merged.dropped) saver.restoreSnapshot(scope, id, undefined);
      if (scope === 'sticky') state.notes = merged.notes;
      else state.archive = merged.notes;
      if (merged.copies.length) {
        emit(EV.diskNotice, { kind: 'conflict', scope, copyId: merged.copies[0].id });
        scheduleSync();
      }
      changed = true;
    }
    return changed;
  });
}

export async function pruneTrash() {
  /** @type {any} */ let trash;
  try { trash = await call('notes_list', { scope: 'trash' }); } catch { return; }
  if (!Array.isArray(trash)) return;
  for (const id of trashPruneIds(trash, TRASH_KEEP)) await invoke('note_delete', { scope: 'trash', id });
}
