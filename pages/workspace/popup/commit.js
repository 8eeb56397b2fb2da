// What the popup changes: Done answers the strip by event (strip notes) or changes the board's
// own store (board notes); the edit actions archive, delete, make or leave a project.

import { app } from '../app.js';
import { EV } from '../../lib/events.js';
import { newNoteId, normalizeNote, nowIso } from '../../lib/note/record.js';
import { conflictCopyOf } from '../../lib/save/disk-merge.js';
import { applyColorChange } from '../../lib/note/colors.js';
import { planDone, applyWorking, newBoardNoteFields } from './plan.js';
import { boardNote, closeCreateNotePopup, currentSession } from './session.js';

/** @typedef {import('./plan.js').EditTarget} EditTarget */

/** Redraws the board and the date view shown, where the note may be a pill, a card or a bar. */
function redrawAfterCommit() {
  app.renderNotes();
  if (app.wsViewMode !== 'free') app.views.render();
}

/** Takes a board note out of its project. @param {EditTarget} edit */
export function leaveProject(edit) {
  const note = boardNote(edit.id);
  closeCreateNotePopup();
  if (!note) return;
  note.project = '';
  note.updated = nowIso();
  app.saveState();
  app.renderNotes();
}

/** Makes the note a project box, on the strip or the board. @param {EditTarget} edit */
export function makeProject(edit) {
  closeCreateNotePopup();
  if (edit.scope !== 'workspace') {
    app.emit(EV.updateStickyNote, { id: edit.id, isProject: true });
    return;
  }
  const note = boardNote(edit.id);
  if (!note) return;
  note.isProject = true;
  note.updated = nowIso();
  app.saveState();
  app.renderNotes();
}

/** Deletes the note; a board note whose file could not go to the trash comes back. @param {EditTarget} edit */
export function deleteTarget(edit) {
  closeCreateNotePopup();
  if (edit.scope !== 'workspace') {
    app.emit(EV.deleteStickyNote, { id: edit.id });
    return;
  }
  const note = boardNote(edit.id);
  if (!note) return;
  app.store.notes = app.store.notes.filter((n) => n.id !== note.id);
  redrawAfterCommit();
  // The store moves the file to the trash; a failed move brings the note back.
  app.store.moveNoteToTrash(note).then((ok) => {
    if (ok) app.saveState();
    else {
      app.toast(app.t('trashFailed'));
      redrawAfterCommit();
    }
  });
}

/** Archives the note from the edit actions. @param {EditTarget} edit */
export function archiveFromActions(edit) {
  closeCreateNotePopup();
  archiveTarget(edit);
}

/**
 * Sends the edited note to the archive. A board note's file is moved first; the board drops it
 * only once the move succeeded, and keeps it (with a message) when it failed.
 * @param {EditTarget} edit
 */
async function archiveTarget(edit) {
  if (edit.scope === 'sticky') {
    app.emit(EV.transferConfirmed, { id: edit.id, target: 'archive' });
    return;
  }
  const note = boardNote(edit.id);
  if (!note) return;
  const { failed } = await app.store.archiveGroup([note]);
  app.saveState();
  redrawAfterCommit();
  if (failed.length) app.toast(app.t('popupArchiveFailed'));
}

/** Done: the working values go where the note lives, and the popup closes. */
export function done() {
  const s = currentSession();
  if (!s) return;
  const { opts, w } = s;
  const plan = planDone(opts, w);
  switch (plan.kind) {
    case 'archive': {
      // The note goes as it was, not emptied.
      closeCreateNotePopup({ committed: false });
      archiveTarget(/** @type {EditTarget} */ (opts.note));
      return;
    }
    case 'update-sticky':
      // The update goes first, so the strip never redraws the old text in between.
      app.emit(EV.updateStickyNote, plan.payload);
      closeCreateNotePopup({ committed: true });
      return;
    case 'update-workspace': {
      let note = boardNote(plan.id);
      if (note && s.stored && note !== s.stored) {
        // Another program's version of the note came in while the popup was open: it stays, and
        // the edit becomes a note of its own (the one the reload made, or a new one).
        note = conflictCopyOf(s.stored) || s.stored;
        if (note === s.stored) {
          note = { ...s.stored, id: newNoteId() };
          app.store.notes.push(note);
        }
        app.emit(EV.diskNotice, { kind: 'conflict', scope: 'workspace', id: plan.id, copyId: note.id });
      } else if (note && s.snapshot) Object.assign(note, s.snapshot);
      closeCreateNotePopup({ committed: true });
      if (!note) return;
      applyWorking(note, w, { setColor: (n, c) => applyColorChange(n, c, app.colorCategories, nowIso), full: true });
      note.updated = nowIso();
      app.saveState();
      redrawAfterCommit();
      return;
    }
    case 'create-workspace': {
      const now = nowIso();
      const note = normalizeNote({
        id: newNoteId(), ...newBoardNoteFields(w, plan.pos, app.currentProject), created: now, updated: now,
      });
      closeCreateNotePopup({ committed: true });
      app.store.notes.push(note);
      // a note spawned by an arrow dropped on empty space is linked from its parent
      if (opts.linkFromId) app.hooks.linkSpawned?.(opts.linkFromId, note.id, opts.linkFromSide);
      app.saveState();
      redrawAfterCommit();
      return;
    }
    case 'create-sticky':
      if (plan.payload.due) app.hooks.onStickyCreateDate?.(plan.payload.due.slice(0, 10));
      app.emit(EV.createStickyNote, plan.payload);
      closeCreateNotePopup({ committed: true });
      return;
    default:
      closeCreateNotePopup();
  }
}
