// The strip's note record: normalising what the store sends, the save form sent back, and the
// small field rules the strip applies when it changes a note. Pure: no DOM, no bridge.

/**
 * @typedef {{x: number, y: number}} NotePos
 * @typedef {object} Note
 * @property {string} id
 * @property {string} text
 * @property {string} color
 * @property {NotePos | null} [freePos]
 * @property {number} tilt
 * @property {number | null} [height]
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
 */

/** Colour keys in cycling and sorting order. */
export const COLOR_KEYS = Object.freeze(['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue']);

/** @type {Readonly<Record<string, {fill: string, labelKey: string}>>} */
export const COLORS = Object.freeze({
  'p-yellow': { fill: '#FFF6A8', labelKey: 'colorYellow' },
  'ultra-yellow': { fill: '#FFE629', labelKey: 'colorYellowUltra' },
  'post-red': { fill: '#FF6F61', labelKey: 'colorRed' },
  'post-green': { fill: '#8FD37A', labelKey: 'colorGreen' },
  'post-blue': { fill: '#6FB6F0', labelKey: 'colorBlue' },
});

export const DEFAULT_COLOR = 'p-yellow';

/** @param {string} color */
export function nextColor(color) {
  const i = COLOR_KEYS.indexOf(color);
  return COLOR_KEYS[(i + 1) % COLOR_KEYS.length];
}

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

/** @param {unknown} v  → 0, or a whole number of minutes in 1..1440 */
export function normalizeDuration(v) {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  if (!Number.isFinite(n) || n < 1) return 0;
  return Math.min(1440, Math.round(n));
}

/** @param {unknown} v */
function str(v) {
  return typeof v === 'string' ? v : '';
}

/** @param {unknown} v */
function finiteOr0(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  const n = parseFloat(String(v ?? ''));
  return Number.isFinite(n) ? n : 0;
}

/**
 * @param {any} raw
 * @returns {NotePos | null}
 */
function readPos(raw) {
  const p = raw?.freePos;
  if (p && typeof p === 'object') {
    const x = Array.isArray(p) ? p[0] : p.x;
    const y = Array.isArray(p) ? p[1] : p.y;
    if (Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  }
  if (raw && raw.x !== undefined && raw.y !== undefined) {
    const x = Number(raw.x);
    const y = Number(raw.y);
    if (Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  }
  return null;
}

/**
 * A note as the strip keeps it, from anything the store (or old local storage) handed over.
 * @param {any} raw
 * @returns {Note}
 */
export function normalizeNote(raw) {
  const r = raw && typeof raw === 'object' ? raw : {};
  const height = typeof r.height === 'number' && Number.isFinite(r.height) && r.height !== 0 ? r.height : null;
  return {
    id: typeof r.id === 'string' && r.id !== '' ? r.id : newNoteId(),
    text: str(r.text),
    color: typeof r.color === 'string' && r.color !== '' ? r.color : DEFAULT_COLOR,
    freePos: readPos(r),
    tilt: finiteOr0(r.tilt),
    height,
    hasCheckbox: !!r.hasCheckbox,
    done: !!r.done,
    due: str(r.due),
    dueStart: str(r.dueStart),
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
 * What the strip sends as `note` to `note_save` / `note_move`. Members the strip does not edit
 * (`dueStart`, `dueEnd`) travel back unchanged so the board's periods survive a strip save.
 * @param {Note} n
 */
export function toSaveForm(n) {
  const pos = n.freePos && Number.isFinite(n.freePos.x) && Number.isFinite(n.freePos.y)
    ? { x: n.freePos.x, y: n.freePos.y } : null;
  // The store takes only whole pixel heights.
  const height = typeof n.height === 'number' && Number.isFinite(n.height) && n.height > 0 ? Math.round(n.height) : null;
  const dur = n.durationMin;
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
    dueStart: str(n.dueStart),
    dueEnd: str(n.dueEnd),
    dueDeadline: n.dueDeadline === true,
    startTime: str(n.startTime),
    durationMin: typeof dur === 'number' && Number.isFinite(dur) && dur > 0 ? Math.min(1440, Math.round(dur)) : 0,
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

/** @param {Note} n  the text the diff save compares */
export function snapshotOf(n) {
  return JSON.stringify(toSaveForm(n));
}

/**
 * Set a note's `due` as the strip does, keeping the period fields coherent: the store writes the
 * file's `due` from `dueStart`, so a stale `dueStart` would bring the old date back on the next
 * load. The period end stays unless the date is cleared or the end now lies before the start.
 * @param {Note} n
 * @param {string | null | undefined} due
 */
export function setNoteDue(n, due) {
  const d = typeof due === 'string' ? due : '';
  n.due = d;
  n.dueStart = d;
  if (d === '' || (n.dueEnd && n.dueEnd.slice(0, 10) < d.slice(0, 10))) n.dueEnd = '';
}
