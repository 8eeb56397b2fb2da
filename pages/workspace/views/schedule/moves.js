// Changing notes from the date views. A strip note is never written here: the change goes to the
// strip by event, and its "notes-changed" brings the next render. A board note changes in the
// store and is saved; its date goes through the shared note core, so `dueStart` (from which the
// store writes the file's `due`) moves with it.

import { app } from '../../app.js';
import { EV } from '../../../lib/events.js';
import { setNoteDue, nowIso } from '../../../lib/note/record.js';
import { applyColorChange } from '../../../lib/note/colors.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

/** The note whose date was changed last, so the next render can find and flash it. */
export const pendingFocus = { id: /** @type {string|null} */ (null), at: 0 };
/** Schedule renders are skipped until this time (ms, performance clock). */
let suppressUntil = 0;

/** @param {number} ms */
export function suppressScheduleRender(ms) {
  suppressUntil = performance.now() + ms;
}
export const shouldSuppressScheduleRender = () => performance.now() < suppressUntil;

/** Redraws the shown date view unless a drag just updated it in place. */
export function rerenderSchedule() {
  if (!shouldSuppressScheduleRender()) app.views.render();
}

/** @param {string} id */
const boardNote = (id) => app.store.notes.find((n) => n.id === id);

/**
 * Sets a note's date (null or '' clears it); `deadline` given sets the deadline flag too.
 * @param {WsNote} note the view's copy, tagged with `_scope`
 * @param {string|null} due
 * @param {boolean} [deadline]
 */
export function updateScheduleNoteDue(note, due, deadline) {
  pendingFocus.id = note.id;
  pendingFocus.at = performance.now();
  const d = due || '';
  if (note._scope === 'sticky') {
    /** @type {{id: string, due: string, dueDeadline?: boolean}} */
    const payload = { id: note.id, due: d };
    if (deadline !== undefined) payload.dueDeadline = deadline;
    app.emit(EV.updateStickyNoteDue, payload);
    return;
  }
  const stored = boardNote(note.id);
  if (!stored) return;
  setNoteDue(stored, d);
  if (deadline !== undefined) stored.dueDeadline = deadline;
  stored.updated = nowIso();
  app.saveState();
  rerenderSchedule();
}

/**
 * Applies other fields (start time, colour) to a note of either page.
 * @param {WsNote} note the view's copy
 * @param {Partial<WsNote>} partial
 */
export function commitScheduleNoteUpdate(note, partial) {
  const { due, ...rest } = partial;
  if (due !== undefined) {
    updateScheduleNoteDue(note, due, partial.dueDeadline);
    delete rest.dueDeadline;
  }
  if (!Object.keys(rest).length) return;
  Object.assign(note, rest);
  if (note._scope === 'sticky') {
    app.emit(EV.updateStickyNote, { id: note.id, ...rest });
    return;
  }
  const stored = boardNote(note.id);
  if (!stored) return;
  if (typeof rest.color === 'string') {
    applyColorChange(stored, rest.color, app.colorCategories, nowIso);
    delete rest.color;
  }
  Object.assign(stored, rest);
  stored.updated = nowIso();
  app.saveState();
}

/**
 * Sends a note to the archive. The strip moves its own note's file; a board note's file is moved
 * first and the board lets go of it only once it is in the archive (a failed move keeps it).
 * @param {WsNote} note
 */
export async function archiveScheduleNote(note) {
  if (note._scope === 'sticky') {
    app.emit(EV.transferConfirmed, { id: note.id, target: 'archive' });
    return;
  }
  const stored = boardNote(note.id);
  if (!stored) return;
  const { failed } = await app.store.archiveGroup([stored]);
  app.saveState();
  if (failed.length) app.toast(app.t('archiveFailed', failed.length));
  app.views.render();
}
