// The strip's note actions as pure functions: each takes the state and an action's input and
// returns the new state and the effects to carry out (events to send, notes to save at once).
// A note whose file changes scope is moved first; its action is taken once the move succeeded. Nothing here touches the DOM, the bridge or a timer, and the
// state handed in is never changed.

import { normalizeNote, toSaveForm, newNoteId, isValidStartTime, normalizeDuration, setNoteDue } from '../../lib/note/record.js';
import { EV } from '../../lib/events.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {import('../../lib/settings.js').LastRemoved} LastRemoved */

/**
 * @typedef {object} StripState
 * @property {Note[]} notes  the strip's notes, in list order
 * @property {Note[]} archive
 * @property {LastRemoved | null} lastRemoved
 */

/**
 * @typedef {{type: 'emit', name: string, payload: any}
 *   | {type: 'saveNow', note: Note}
 *   | {type: 'push', id: string}} Effect
 */

/** @typedef {{state: StripState, effects: Effect[]}} Result */

/**
 * @typedef {object} Ctx
 * @property {() => string} now  the page's timestamp
 * @property {boolean} [deadlineVisible]  the deadline flag is set only while the mirror shows it;
 *   otherwise new notes have none and edits leave a note's flag as it is
 * @property {(note: Note) => void} [markDoneOnArchive]  tasks are ticked as they are archived
 */

/** Fields the board may change on a strip note; no other member of an update is applied. */
export const UPDATE_FIELDS = Object.freeze(['color', 'due', 'dueDeadline', 'startTime', 'durationMin', 'text', 'done',
  'hasCheckbox', 'height', 'tilt', 'project', 'isProject', 'dormant']);

/** @param {StripState} s @returns {Result} */
const unchanged = (s) => ({ state: s, effects: [] });

const notesChanged = () => /** @type {Effect} */ ({ type: 'emit', name: EV.notesChanged, payload: { source: 'sticky' } });

/**
 * Archive a strip note: to the front of the archive, remembered for undo.
 * @param {StripState} s @param {string} id @param {Ctx} ctx
 * @returns {Result}
 */
export function archiveNote(s, id, ctx) {
  const index = s.notes.findIndex((n) => n.id === id);
  if (index < 0) return unchanged(s);
  const note = { ...s.notes[index] };
  ctx.markDoneOnArchive?.(note);
  return {
    state: {
      notes: s.notes.filter((_, i) => i !== index),
      archive: [note, ...s.archive],
      lastRemoved: { id, from: 'archive', index, note: null },
    },
    effects: [{ type: 'emit', name: EV.archiveUpdated, payload: { id, addedNote: toSaveForm(note) } }],
  };
}

/**
 * A strip note whose file has gone to the trash (the user confirmed, and the move succeeded)
 * leaves the strip and is remembered for undo with a full copy.
 * @param {StripState} s @param {string} id
 * @returns {Result}
 */
export function deleteNote(s, id) {
  const index = s.notes.findIndex((n) => n.id === id);
  if (index < 0) return unchanged(s);
  const note = s.notes[index];
  return {
    state: { ...s, notes: s.notes.filter((_, i) => i !== index), lastRemoved: { id, from: 'deleted', index, note: { ...note } } },
    effects: [notesChanged()],
  };
}

/**
 * A note deleted from the board's popup, once its file is in the trash: it may have been in the
 * strip or in the archive; no undo entry.
 * @param {StripState} s @param {string} id
 * @returns {Result}
 */
export function deleteFromPopup(s, id) {
  const inStrip = s.notes.findIndex((n) => n.id === id);
  if (inStrip >= 0) {
    return {
      state: { ...s, notes: s.notes.filter((_, i) => i !== inStrip) },
      effects: [notesChanged()],
    };
  }
  const inArchive = s.archive.findIndex((n) => n.id === id);
  if (inArchive < 0) return unchanged(s);
  return {
    state: { ...s, archive: s.archive.filter((_, i) => i !== inArchive) },
    effects: [
      { type: 'emit', name: EV.archiveUpdated, payload: { id, removed: true } },
      notesChanged(),
    ],
  };
}

/**
 * Bring back what was last archived or deleted, at a free slot (not its old place). A deleted
 * note's file must be back from the trash first (the caller moves it there, at this slot).
 * @param {StripState} s @param {{x: number, y: number}} slot
 * @returns {Result}
 */
export function undoRemoval(s, slot) {
  const lr = s.lastRemoved;
  if (!lr) return unchanged(s);
  /** @type {Effect[]} */
  const effects = [];
  /** @type {Note | null} */
  let note = null;
  let archive = s.archive;
  if (lr.from === 'archive') {
    const i = archive.findIndex((n) => n.id === lr.id);
    if (i >= 0) {
      note = { ...archive[i] };
      archive = archive.filter((_, k) => k !== i);
    }
  } else if (lr.note) {
    note = normalizeNote(lr.note);
  }
  let notes = s.notes;
  if (note && !notes.some((n) => n.id === note.id)) notes = [...notes, { ...note, freePos: slot }];
  return { state: { notes, archive, lastRemoved: null }, effects };
}

/**
 * Create a strip note from the board's finished popup. Nothing is created for a blank text.
 * @param {StripState} s
 * @param {any} req  the "create-sticky-note" payload
 * @param {Ctx & {activeColor: string, slot: {x: number, y: number}, random?: () => number}} ctx
 * @returns {Result & {note: Note | null}}
 */
export function createNote(s, req, ctx) {
  const text = typeof req?.text === 'string' ? req.text : '';
  if (text.trim() === '') return { ...unchanged(s), note: null };
  const now = ctx.now();
  const random = ctx.random || Math.random;
  const note = normalizeNote({
    id: newNoteId(),
    text,
    color: (typeof req.color === 'string' && req.color) || ctx.activeColor || 'p-yellow',
    done: false,
    hasCheckbox: req.hasCheckbox === true,
    tilt: Math.round((random() * 1.6 - 0.8) * 100) / 100,
    due: typeof req.due === 'string' ? req.due : '',
    dueDeadline: ctx.deadlineVisible === true && req.dueDeadline === true,
    startTime: isValidStartTime(req.startTime) ? req.startTime : '',
    durationMin: normalizeDuration(req.durationMin),
    created: now,
    updated: now,
  });
  note.freePos = ctx.slot;
  return {
    state: { ...s, notes: [...s.notes, note] },
    effects: [{ type: 'saveNow', note }, notesChanged(), { type: 'push', id: note.id }],
    note,
  };
}

/**
 * Apply an "update-sticky-note" (`due: false` in `opts`) or "update-sticky-note-due" payload.
 * An update that changes nothing does nothing; a due update always counts as a change.
 * @param {StripState} s @param {any} p @param {Ctx} ctx @param {{dueOnly?: boolean}} [opts]
 * @returns {Result}
 */
export function updateNote(s, p, ctx, opts = {}) {
  const index = s.notes.findIndex((n) => n.id === p?.id);
  if (index < 0) return unchanged(s);
  const note = /** @type {any} */ ({ ...s.notes[index] });
  let changed = false;
  if (opts.dueOnly) {
    setNoteDue(note, typeof p.due === 'string' ? p.due : '');
    if ('dueDeadline' in p && ctx.deadlineVisible === true) note.dueDeadline = p.dueDeadline === true;
    changed = true;
  } else {
    for (const key of UPDATE_FIELDS) {
      if (!(key in p) || p[key] === note[key]) continue;
      // While the mirror is hidden nothing can show or set the deadline flag: a file keeps its
      // flag for the day the mirror is turned on, whatever an edit sends.
      if (key === 'dueDeadline' && ctx.deadlineVisible !== true) continue;
      if (key === 'due') {
        const due = typeof p.due === 'string' ? p.due : '';
        if (due === note.due) continue;
        setNoteDue(note, due);
      } else if (key === 'startTime') note.startTime = isValidStartTime(p.startTime) ? p.startTime : '';
      else if (key === 'durationMin') note.durationMin = normalizeDuration(p.durationMin);
      else if (key === 'dueDeadline') note.dueDeadline = p.dueDeadline === true;
      else note[key] = p[key];
      changed = true;
    }
  }
  if (!changed) return unchanged(s);
  // values from an event may have the wrong types
  const next = { ...normalizeNote(note), updated: ctx.now() };
  const notes = s.notes.slice();
  // The popup started from another text than the note has now: another program's edit came in
  // while it was open. Both stay: the edit becomes a note of its own beside it.
  if (!opts.dueOnly && typeof p.baseText === 'string' && p.baseText !== s.notes[index].text) {
    next.id = newNoteId();
    notes.splice(index + 1, 0, next);
    return {
      state: { ...s, notes },
      effects: [{ type: 'saveNow', note: next }, notesChanged(),
        { type: 'emit', name: EV.diskNotice, payload: { kind: 'conflict', scope: 'sticky', id: p.id, copyId: next.id } }],
    };
  }
  notes[index] = next;
  return {
    state: { ...s, notes },
    effects: [{ type: 'saveNow', note: next }, notesChanged(), { type: 'push', id: next.id }],
  };
}
