// The popup's working values and what Done does with them, as plain data: which events go to the
// strip, which note of the board changes, what is created. Pure; the DOM module carries it out.

import { setNoteDue } from '../../lib/note/record.js';
import { DEFAULT_COLOR } from '../../lib/note/colors.js';

/** @typedef {import('../../lib/note/record.js').Note} WsNote */
/** @typedef {import('../../lib/note/record.js').NotePos} NotePos */

/**
 * The note being edited, as the request gives it.
 * @typedef {Object} EditTarget
 * @property {string} id
 * @property {'sticky'|'workspace'} scope
 * @property {string} [text]
 * @property {string} [color]
 * @property {string} [due]
 * @property {string} [dueStart]
 * @property {string} [dueEnd]
 * @property {boolean} [dueDeadline]
 * @property {boolean} [hasCheckbox]
 * @property {string} [startTime]
 * @property {number} [durationMin]
 */

/**
 * @typedef {Object} OpenOptions
 * @property {EditTarget} [note] edit mode
 * @property {string} [color]
 * @property {string} [due]
 * @property {boolean} [dueDeadline]
 * @property {string} [dueStart]
 * @property {string} [dueEnd]
 * @property {string} [startTime]
 * @property {number} [durationMin]
 * @property {boolean} [hasCheckbox]
 * @property {any} [anchor] point or rectangle in window coordinates
 * @property {boolean} [wsFree] create on the free board
 * @property {NotePos} [wsFreePos]
 * @property {string} [linkFromId]
 * @property {string} [linkFromSide]
 * @property {HTMLElement} [previewHost]
 * @property {string} [previewType]
 * @property {boolean} [fromSticky] asked for from the strip's empty area: show its placeholder
 */

/**
 * Values the popup edits. `startTime` and `durationMin` are undefined while unknown (a strip
 * note whose request did not carry them): they are then left out of the update, so the note
 * keeps its time block.
 * @typedef {Object} Working
 * @property {string} text stored form, with ==…== runs
 * @property {string} color
 * @property {string} due
 * @property {string} dueStart
 * @property {string} dueEnd
 * @property {boolean} dueDeadline the edited note's flag, kept (the popup has no control for it); false for new notes
 * @property {string|undefined} startTime
 * @property {number|undefined} durationMin
 * @property {boolean} hasCheckbox
 */

/** @param {unknown} v */
const str = (v) => (typeof v === 'string' ? v : '');
/** @param {unknown} v */
const finite = (v) => typeof v === 'number' && Number.isFinite(v);

/**
 * @param {OpenOptions} opts
 * @param {WsNote|undefined} stored the board's own copy of the edited note, if any
 * @returns {Working}
 */
export function initialWorking(opts, stored) {
  const n = opts.note;
  if (n) {
    const due = str(n.due);
    return {
      text: str(n.text),
      color: str(n.color) || DEFAULT_COLOR,
      due,
      dueStart: str(n.dueStart) || due,
      dueEnd: str(n.dueEnd),
      dueDeadline: n.dueDeadline === true,
      startTime: typeof n.startTime === 'string' ? n.startTime : stored ? stored.startTime : undefined,
      durationMin: finite(n.durationMin) ? n.durationMin : stored ? stored.durationMin : undefined,
      hasCheckbox: typeof n.hasCheckbox === 'boolean' ? n.hasCheckbox : stored ? stored.hasCheckbox === true : false,
    };
  }
  const due = str(opts.due);
  return {
    text: '',
    color: str(opts.color) || DEFAULT_COLOR,
    due,
    dueStart: str(opts.dueStart) || due,
    dueEnd: str(opts.dueEnd),
    dueDeadline: false,
    startTime: str(opts.startTime),
    durationMin: finite(opts.durationMin) ? opts.durationMin : 0,
    hasCheckbox: opts.hasCheckbox === true,
  };
}

/**
 * A date picked in the popup: one day, or none.
 * @param {Working} w
 * @param {string|null} due
 */
export function setWorkingDue(w, due) {
  w.due = due || '';
  w.dueStart = w.due;
  if (!w.due || (w.dueEnd && w.dueEnd < w.due)) w.dueEnd = '';
}

/** @param {number|undefined} v */
const durationOut = (v) => (finite(v) && /** @type {number} */ (v) > 0 ? /** @type {number} */ (v) : 0);

/** @param {Working} w */
export const hasText = (w) => w.text.trim() !== '';

/**
 * What the strip shows while the popup is open (the placeholder and the live edit).
 * @param {Working} w
 */
export const previewPayload = (w) => ({
  color: w.color, text: w.text, due: w.due, dueDeadline: w.dueDeadline, hasCheckbox: w.hasCheckbox,
});

/**
 * @typedef {{kind: 'none'}
 *   | {kind: 'archive', scope: 'sticky'|'workspace', id: string}
 *   | {kind: 'update-sticky', payload: Record<string, any>}
 *   | {kind: 'update-workspace', id: string}
 *   | {kind: 'create-workspace', pos: NotePos}
 *   | {kind: 'create-sticky', payload: Record<string, any>}} DonePlan
 */

/**
 * What Done does. An edited note left without text is archived; a new one without text is
 * not created.
 * @param {OpenOptions} opts
 * @param {Working} w
 * @returns {DonePlan}
 */
export function planDone(opts, w) {
  const n = opts.note;
  if (n) {
    if (!hasText(w)) return { kind: 'archive', scope: n.scope, id: n.id };
    if (n.scope === 'workspace') return { kind: 'update-workspace', id: n.id };
    /** @type {Record<string, any>} */
    const payload = {
      id: n.id, text: w.text, color: w.color, due: w.due, dueDeadline: w.dueDeadline, hasCheckbox: w.hasCheckbox,
    };
    // What the edit started from: the strip keeps both when the note changed meanwhile.
    if (typeof n.text === 'string') payload.baseText = n.text;
    if (w.startTime !== undefined) payload.startTime = w.startTime;
    if (w.durationMin !== undefined) payload.durationMin = durationOut(w.durationMin);
    return { kind: 'update-sticky', payload };
  }
  if (!hasText(w)) return { kind: 'none' };
  if (opts.wsFree) return { kind: 'create-workspace', pos: opts.wsFreePos || { x: 60, y: 60 } };
  return {
    kind: 'create-sticky',
    payload: {
      text: w.text, color: w.color, due: w.due, dueDeadline: w.dueDeadline, hasCheckbox: w.hasCheckbox,
      startTime: w.startTime || '', durationMin: durationOut(w.durationMin),
    },
  };
}

/**
 * The fields of a new board note (before normalising, id and times added by the caller).
 * @param {Working} w
 * @param {NotePos} pos
 * @param {string|null} project the open box, if any
 */
export function newBoardNoteFields(w, pos, project) {
  return {
    text: w.text,
    color: w.color,
    due: w.due || w.dueStart,
    dueStart: w.dueStart || w.due,
    dueEnd: w.dueEnd,
    dueDeadline: w.dueDeadline,
    hasCheckbox: w.hasCheckbox,
    startTime: w.startTime || '',
    durationMin: durationOut(w.durationMin),
    freePos: { x: pos.x, y: pos.y },
    project: project || '',
  };
}

/**
 * Puts the shown values on a board note: the live preview on every change, and Done. The colour
 * goes through `setColor` so that a change of category is handled where colours are.
 * @param {WsNote} note
 * @param {Working} w
 * @param {{setColor?: (note: WsNote, color: string) => void, full?: boolean}} [how] full: Done,
 *   also the time block
 */
export function applyWorking(note, w, how = {}) {
  note.text = w.text;
  if (note.color !== w.color) {
    if (how.setColor) how.setColor(note, w.color);
    else note.color = w.color;
  }
  if (note.due !== w.due || note.dueStart !== w.dueStart) setNoteDue(note, w.due, w.dueEnd);
  note.dueDeadline = w.dueDeadline;
  note.hasCheckbox = w.hasCheckbox;
  if (how.full) {
    if (w.startTime !== undefined) note.startTime = w.startTime;
    if (w.durationMin !== undefined) note.durationMin = durationOut(w.durationMin);
  }
}

/**
 * What a board note looked like before the live preview touched it.
 * @param {WsNote} n
 */
export const previewSnapshot = (n) => ({
  text: n.text, color: n.color, due: n.due, dueStart: n.dueStart, dueEnd: n.dueEnd, dueDeadline: n.dueDeadline,
  hasCheckbox: n.hasCheckbox,
});
