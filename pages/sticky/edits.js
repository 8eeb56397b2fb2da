// The strip's changes to its notes: each runs a pure action (state/actions.js), takes its new
// state, carries out its effects, saves and redraws. Also the requests the strip sends the board
// to create or edit a note in the popup.

import { emit } from '../lib/bridge.js';
import { nowIso, normalizeNote } from '../lib/note/record.js';
import { nextColor } from '../lib/note/colors.js';
import { customConfirm, showToast } from '../lib/dialogs.js';
import { EV } from '../lib/events.js';
import { t } from './strip-i18n.js';
import { tidyNotes } from './list-logic.js';
import { applyColorChange, markDoneOnArchive, schedulePushNote } from './sync-hooks.js';
import * as actions from './state/actions.js';
import { saver, saveState, moveNoteFile, moveNoteToTrash, restoreFromTrash, saveNoteNow } from './persistence.js';
import { renderNotes, nextRestoreSlotNow, nextSlotBelowAllNow, setSortMode } from './views/render.js';
import { setCollapsed } from './views/chrome.js';
import { settings, state, ui, els, findStrip } from './page.js';

/** @typedef {import('../lib/note/record.js').Note} Note */

/**
 * Takes the result of a note action: the new state, then its effects, then a save and a render.
 * @param {import('./state/actions.js').Result} result
 * @returns {boolean} whether anything changed
 */
export function apply({ state: next, effects }) {
  if (next === state) return false; // the action found nothing to do
  state.notes = next.notes;
  state.archive = next.archive;
  state.lastRemoved = next.lastRemoved;
  for (const e of effects) {
    if (e.type === 'emit') emit(e.name, e.payload);
    else if (e.type === 'saveNow') saver.saveNow('sticky', e.note);
    else if (e.type === 'push') schedulePushNote(e.id);
  }
  saveState();
  renderNotes();
  return true;
}

export const actionCtx = () => ({
  now: nowIso,
  deadlineVisible: true,
  markDoneOnArchive: (/** @type {Note} */ n) => markDoneOnArchive(n, nowIso),
});

const deleteConfirm = () => ({
  title: t('deleteNoteTitle'),
  message: t('deleteNoteMessage'),
  okLabel: t('deleteNoteOk'),
  danger: true,
});

/**
 * The archive button: the note's file moves into the archive first; the lists change once it is
 * there. A failed move leaves the card in place and says so.
 * @param {string} id
 */
export async function archiveNote(id) {
  const archived = actions.archiveNote(state, id, actionCtx()).state.archive.find((n) => n.id === id);
  if (!archived) return;
  // taken again as it moved, so no save pass writes it once more
  const same = { ...actionCtx(), markDoneOnArchive: (/** @type {Note} */ n) => Object.assign(n, { done: archived.done, updated: archived.updated }) };
  const ok = await moveNoteFile(archived, 'sticky', 'archive', () => apply(actions.archiveNote(state, id, same)));
  if (!ok) showToast(t('moveFailed'), 'err');
}

/**
 * Moves the note's file to the trash, then takes the action that lets it go; the note stays
 * where it is shown until its file is in the trash. A failed move says so.
 * @param {string} id @param {(s: typeof state) => import('./state/actions.js').Result} action
 */
async function trashThen(id, action) {
  // the list may have changed while the dialog was open
  const inStrip = state.notes.find((n) => n.id === id);
  const note = inStrip || state.archive.find((n) => n.id === id);
  if (!note) return;
  const ok = await moveNoteToTrash(note, inStrip ? 'sticky' : 'archive', () => apply(action(state)));
  if (!ok) showToast(t('deleteFailed'), 'err');
}

/** @param {string} id */
export async function deleteNoteWithConfirm(id) {
  if (!findStrip(id).note) return;
  if (!(await customConfirm(deleteConfirm()))) return;
  await trashThen(id, (s) => actions.deleteNote(s, id));
}

let undoing = false;

/** Brings back what was last archived or deleted; a deleted note's file comes back from the trash first. */
export async function undo() {
  const lr = state.lastRemoved;
  if (!lr || undoing) return;
  if (lr.from !== 'deleted' || !lr.note) {
    apply(actions.undoRemoval(state, nextRestoreSlotNow()));
    return;
  }
  const slot = nextRestoreSlotNow();
  const note = { ...normalizeNote(lr.note), freePos: slot };
  undoing = true;
  try {
    const ok = await restoreFromTrash(note, () => {
      const r = actions.undoRemoval({ ...state, lastRemoved: lr }, slot);
      // another removal made meanwhile stays the one to undo next
      apply({ ...r, state: { ...r.state, lastRemoved: state.lastRemoved === lr ? null : state.lastRemoved } });
    });
    if (!ok) showToast(t('undoFailed'), 'err');
  } finally {
    undoing = false;
  }
}

/** @param {string} id */
export function cycleColor(id) {
  const { note } = findStrip(id);
  if (!note) return;
  if (!applyColorChange(note, nextColor(note.color), nowIso)) return;
  saveNoteNow(note);
  schedulePushNote(note.id);
  saveState();
  renderNotes();
}

export function tidy() {
  const mode = settings.sortMode;
  state.notes = tidyNotes(state.notes, mode);
  saveState();
  if (mode === 'schedule') setSortMode('free');
  else renderNotes();
}

/** @param {HTMLElement} card @param {string} id */
export function openEditPopup(card, id) {
  const { note } = findStrip(id);
  if (!note) return;
  const r = card.getBoundingClientRect();
  emit(EV.openEditNotePopup, {
    note: {
      id: note.id, scope: 'sticky', text: note.text, color: note.color || 'p-yellow', due: note.due || '',
      dueDeadline: note.dueDeadline === true, hasCheckbox: note.hasCheckbox === true,
      startTime: note.startTime || '', durationMin: note.durationMin || 0,
    },
    anchorStickyLocal: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
  });
}

/** The one entry for creating notes. @param {{x: number, y: number} | null} [anchor] */
export function requestNewNote(anchor) {
  if (ui.collapsed) setCollapsed(false);
  let a = anchor;
  if (!a) {
    const r = els.list.getBoundingClientRect();
    a = { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 48) };
  }
  emit(EV.openCreateNotePopup, { color: settings.activeColor || 'p-yellow', anchorStickyLocal: a });
}

/** @param {any} req  the "create-sticky-note" payload @returns {boolean} whether a note was made */
export function addStickyNoteWithText(req) {
  const r = actions.createNote(state, req, { ...actionCtx(), activeColor: settings.activeColor, slot: nextSlotBelowAllNow() });
  if (!r.note) return false;
  apply(r);
  return true;
}

/** @param {any} p */
export const applyUpdate = (p) => apply(actions.updateNote(state, p, actionCtx()));
/** @param {any} p */
export const applyDueUpdate = (p) => apply(actions.updateNote(state, p, actionCtx(), { dueOnly: true }));

/** @param {any} p  the "delete-sticky-note" payload */
export async function deleteFromPopup(p) {
  const id = p?.id;
  if (!state.notes.some((n) => n.id === id) && !state.archive.some((n) => n.id === id)) return;
  if (!(await customConfirm(deleteConfirm()))) return;
  await trashThen(id, (s) => actions.deleteFromPopup(s, id));
}
