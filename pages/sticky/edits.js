// The strip's changes to its notes: each runs a pure action (state/actions.js), takes its new
// state, carries out its effects, saves and redraws. Also the requests the strip sends the board
// to create or edit a note in the popup.

import { invoke, emit } from '../lib/bridge.js';
import { nowIso } from '../lib/note/record.js';
import { nextColor } from '../lib/note/colors.js';
import { customConfirm } from '../lib/dialogs.js';
import { EV } from '../lib/events.js';
import { t } from './strip-i18n.js';
import { tidyNotes } from './list-logic.js';
import { applyColorChange, markDoneOnArchive, schedulePushNote } from './sync-hooks.js';
import * as actions from './state/actions.js';
import { saver, saveState, moveNoteToTrash, saveNoteNow } from './persistence.js';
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
    else if (e.type === 'trash') moveNoteToTrash(e.note, e.scope);
    else if (e.type === 'deleteFromTrash') {
      saver.cancelMove(e.id);
      invoke('note_delete', { scope: 'trash', id: e.id });
    } else if (e.type === 'push') schedulePushNote(e.id);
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

/** @param {string} id */
export function archiveNote(id) {
  apply(actions.archiveNote(state, id, actionCtx()));
}

/** @param {string} id */
export async function deleteNoteWithConfirm(id) {
  if (!findStrip(id).note) return;
  if (!(await customConfirm(deleteConfirm()))) return;
  apply(actions.deleteNote(state, id)); // the list may have changed while the dialog was open
}

export function undo() {
  if (!state.lastRemoved) return;
  apply(actions.undoRemoval(state, nextRestoreSlotNow()));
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
  apply(actions.deleteFromPopup(state, id));
}
