// The note record of both pages: normalising what the store (or an event, or old local storage)
// hands over, the save form the store accepts, ids and timestamps. Pure: no DOM, no bridge.
// Both pages read a note the same way, so a note moved between them never changes on the way.

/**
 * @typedef {{x: number, y: number}} NotePos
 * @typedef {object} Note
 * @property {string} id
 * @property {string} text
 * @property {string} color
 * @property {NotePos | null} freePos
 * @property {number} tilt
 * @property {number | null} height
 * @property {boolean} hasCheckbox
 * @property {boolean} done
 * @property {string} due
 * @property {string} dueStart   kept from the store and sent back unchanged (the board edits periods)
 * @property {string} dueEnd
 * @property {boolean} dueDeadline
 * @property {string} startTime
 * @property {number} durationMin
 * @property {string} created
 * @property {string} updated
 * @property {string} reminderId
 * @property {string} calendarEventId
 * @property {string} lastSyncedAt
 * @property {string} project
 * @property {boolean} isProject
 * @property {boolean} dormant
 * @property {string} [_scope]  page-only tag for notes read from another scope; never saved
 */

/**
 * @typedef {object} SaveForm
 * @property {string} id
 * @property {string} text
 * @property {string} color
 * @property {NotePos | null} freePos
 * @property {number} tilt
 * @property {number | null} height
 * @property {boolean} hasCheckbox
 * @property {boolean} done
 * @property {string} due
 * @property {string} dueStart
 * @property {string} dueEnd
 * @property {boolean} dueDeadline
 * @property {string} startTime
 * @property {number} durationMin
 * @property {string} created
 * @property {string} updated
 * @property {string} reminderId
 * @property {string} calendarEventId
 * @property {string} lastSyncedAt
 * @property {string} project
 * @property {boolean} isProject
 * @property {boolean} dormant
 */

import { DEFAULT_COLOR } from './colors.js';

/** A new note id: "n_" + a random UUID, or a short random form where no UUID source exists. */
export function newNoteId() {
  const c = /** @type {any} */ (globalThis).crypto;
  if (c && typeof c.randomUUID === 'function') return 'n_' + c.randomUUID();
  const rand = Math.random().toString(36).slice(2, 9).padEnd(7, '0');
  return 'n_' + rand + Date.now().toString(36).slice(-3);
}

/** The page's timestamp form: ISO 8601, UTC, with milliseconds. */
export function nowIso(now = new Date()) {
  return now.toISOString();
}

const START_TIME_RE = /^([01]?\d|2[0-3]):[0-5]\d$/;

/** @param {unknown} v */
export function isValidStartTime(v) {
  return typeof v === 'string' && START_TIME_RE.test(v);
}

/**
 * A number from a number or a numeric text; anything else (including "90min") is NaN.
 * @param {unknown} v
 */
function numberOf(v) {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return NaN;
}

/** @param {unknown} v  → 0, or a whole number of minutes in 1..1440 */
export function normalizeDuration(v) {
  const n = numberOf(v);
  if (!Number.isFinite(n) || n < 1) return 0;
  return Math.min(1440, Math.round(n));
}

/** @param {unknown} v */
function str(v) {
  return typeof v === 'string' ? v : '';
}

/**
 * A free position from `freePos` ({x, y} or [x, y], numbers or numeric texts), else from legacy
 * `x` and `y` members; null when neither reads.
 * @param {any} raw
 * @returns {NotePos | null}
 */
function readPos(raw) {
  const p = raw?.freePos;
  if (p && typeof p === 'object') {
    const x = numberOf(Array.isArray(p) ? p[0] : p.x);
    const y = numberOf(Array.isArray(p) ? p[1] : p.y);
    if (Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  }
  const x = numberOf(raw?.x);
  const y = numberOf(raw?.y);
  if (Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  return null;
}

/**
 * A note as both pages keep it, from anything the store, an event or old local storage handed
 * over. `freePos` and `height` are null when absent.
 * @param {any} raw
 * @returns {Note}
 */
export function normalizeNote(raw) {
  const r = raw && typeof raw === 'object' ? raw : {};
  const h = numberOf(r.height);
  const tilt = numberOf(typeof r.tilt === 'string' ? parseFloat(r.tilt) : r.tilt);
  const due = str(r.due);
  return {
    id: typeof r.id === 'string' && r.id !== '' ? r.id : newNoteId(),
    text: str(r.text),
    color: typeof r.color === 'string' && r.color !== '' ? r.color : DEFAULT_COLOR,
    freePos: readPos(r),
    tilt: Number.isFinite(tilt) ? tilt : 0,
    height: Number.isFinite(h) && h > 0 ? h : null,
    hasCheckbox: !!r.hasCheckbox,
    done: !!r.done,
    due,
    dueStart: str(r.dueStart) || due,
    dueEnd: str(r.dueEnd),
    dueDeadline: r.dueDeadline === true,
    startTime: isValidStartTime(r.startTime) ? r.startTime : '',
    durationMin: normalizeDuration(r.durationMin),
    created: str(r.created),
    updated: str(r.updated),
    reminderId: str(r.reminderId),
    calendarEventId: str(r.calendarEventId),
    lastSyncedAt: str(r.lastSyncedAt),
    project: str(r.project),
    isProject: r.isProject === true,
    dormant: r.dormant === true,
  };
}

/**
 * What `note_save` and `note_move` receive: exactly the members the store knows, in the types it
 * accepts. Page-only members (such as `_scope`) are left out; `dueStart`/`dueEnd` travel back
 * unchanged so the board's periods survive a strip save.
 * @param {Note} n
 * @returns {SaveForm}
 */
export function toSaveForm(n) {
  const pos = n.freePos && Number.isFinite(n.freePos.x) && Number.isFinite(n.freePos.y)
    ? { x: n.freePos.x, y: n.freePos.y } : null;
  // The store takes only whole pixel heights; a resize or a drag may leave a fraction.
  const height = typeof n.height === 'number' && Number.isFinite(n.height) && n.height >= 1 ? Math.round(n.height) : null;
  return {
    id: n.id,
    text: str(n.text),
    color: n.color || DEFAULT_COLOR,
    freePos: pos,
    tilt: typeof n.tilt === 'number' && Number.isFinite(n.tilt) ? n.tilt : 0,
    height,
    hasCheckbox: !!n.hasCheckbox,
    done: !!n.done,
    due: str(n.due),
    dueStart: str(n.dueStart) || str(n.due),
    dueEnd: str(n.dueEnd),
    dueDeadline: n.dueDeadline === true,
    startTime: isValidStartTime(n.startTime) ? n.startTime : '',
    durationMin: normalizeDuration(n.durationMin),
    created: str(n.created),
    updated: str(n.updated),
    reminderId: str(n.reminderId),
    calendarEventId: str(n.calendarEventId),
    lastSyncedAt: str(n.lastSyncedAt),
    project: str(n.project),
    isProject: n.isProject === true,
    dormant: n.dormant === true,
  };
}

/**
 * The notes of a fresh load, followed by those the page already holds that the load did not
 * list: a note created or received while the list was on its way must not vanish.
 * @template {{id: string}} T
 * @param {T[]} loaded
 * @param {T[]} current
 * @returns {T[]}
 */
export function keepUnlisted(loaded, current) {
  const ids = new Set(loaded.map((n) => n.id));
  return [...loaded, ...current.filter((n) => !ids.has(n.id))];
}

/** @param {Note} n  the text the diff save compares */
export function snapshotOf(n) {
  return JSON.stringify(toSaveForm(n));
}

/**
 * Set a note's date, keeping the period fields coherent: the store writes the file's `due` from
 * `dueStart`, so a stale `dueStart` would bring the old date back on the next load. Given a
 * `dueEnd`, the period ends there (an empty text: a one-day date); without one, the old end stays
 * unless the date is cleared or the end now lies before the start.
 * @param {Note} n
 * @param {string | null | undefined} due
 * @param {string} [dueEnd]
 */
export function setNoteDue(n, due, dueEnd) {
  const d = typeof due === 'string' ? due : '';
  n.due = d;
  n.dueStart = d;
  if (dueEnd !== undefined) n.dueEnd = d ? dueEnd || '' : '';
  else if (d === '' || (n.dueEnd && n.dueEnd.slice(0, 10) < d.slice(0, 10))) n.dueEnd = '';
}
