// The workspace note record: normalising what comes from disk, the form sent to the store, ids,
// colours and categories. Pure: no DOM, no bridge.

/**
 * @typedef {{x: number, y: number}} NotePos
 *
 * @typedef {Object} WsNote
 * @property {string} id
 * @property {string} text
 * @property {string} color
 * @property {NotePos} [freePos]
 * @property {number} tilt
 * @property {number} [height]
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
 * @property {string} [_scope] page-only tag for notes read from another scope; never saved
 *
 * @typedef {Object} SaveForm
 * @property {string} id
 * @property {string} text
 * @property {string} color
 * @property {NotePos|null} freePos
 * @property {number} tilt
 * @property {number|null} height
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
 *
 * @typedef {'memo'|'calendar'|'task'} Category
 * @typedef {Record<string, Category>} ColorCategories
 */

/** The colours offered in pickers, in picker order, with their label keys. */
export const COLORS = [
  { key: 'p-yellow', hex: '#FFF6A8', label: 'colorBasic' },
  { key: 'ultra-yellow', hex: '#FFE629', label: 'colorYellow' },
  { key: 'post-red', hex: '#FF6F61', label: 'colorRed' },
  { key: 'post-green', hex: '#8FD37A', label: 'colorGreen' },
  { key: 'post-blue', hex: '#6FB6F0', label: 'colorBlue' },
];
/** Still drawn when a note carries it, never offered; counts as "post-blue". */
export const LEGACY_COLOR = 'claude';
export const ACCENT_HEX = '#2F5D40';
export const DEFAULT_COLOR = 'p-yellow';

/** @type {ColorCategories} */
export const DEFAULT_COLOR_CATEGORIES = Object.freeze({
  'p-yellow': 'memo',
  'ultra-yellow': 'calendar',
  'post-red': 'memo',
  'post-green': 'memo',
  'post-blue': 'task',
});
export const CATEGORIES = ['memo', 'calendar', 'task'];

/** @param {string} [prefix] @returns {string} */
export function cryptoId(prefix = 'n_') {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === 'function') return prefix + c.randomUUID();
  let rand = '';
  for (let i = 0; i < 7; i++) rand += Math.floor(Math.random() * 36).toString(36);
  return prefix + rand + Date.now().toString(36).slice(-3);
}

const TIME_RE = /^([01]?\d|2[0-3]):[0-5]\d$/;

/** @param {unknown} v @returns {string} */
const str = (v) => (typeof v === 'string' ? v : '');

/** @param {unknown} v @returns {number} */
function normDuration(v) {
  const n = typeof v === 'string' ? parseFloat(v) : Number(v);
  if (v === null || v === undefined || v === '' || !Number.isFinite(n) || n < 1) return 0;
  return Math.min(1440, Math.round(n));
}

/** @param {any} n @returns {NotePos|undefined} */
function normPos(n) {
  const p = n.freePos;
  if (p && typeof p === 'object' && Number.isFinite(Number(p.x)) && Number.isFinite(Number(p.y)) &&
      p.x !== null && p.y !== null) {
    return { x: Number(p.x), y: Number(p.y) };
  }
  if (typeof n.x === 'number' && typeof n.y === 'number' && Number.isFinite(n.x) && Number.isFinite(n.y)) {
    return { x: n.x, y: n.y };
  }
  return undefined;
}

/**
 * The page's normal form of a note read from disk, from the strip, or created here.
 * @param {any} n
 * @returns {WsNote}
 */
export function normalizeNote(n) {
  n = n && typeof n === 'object' ? n : {};
  const tiltRaw = typeof n.tilt === 'string' ? parseFloat(n.tilt) : Number(n.tilt);
  const height = Number(n.height);
  const due = str(n.due);
  /** @type {WsNote} */
  const out = {
    id: typeof n.id === 'string' && n.id ? n.id : cryptoId(),
    text: str(n.text),
    color: typeof n.color === 'string' && n.color ? n.color : DEFAULT_COLOR,
    tilt: Number.isFinite(tiltRaw) ? tiltRaw : 0,
    hasCheckbox: n.hasCheckbox === true,
    done: n.done === true,
    due,
    dueStart: str(n.dueStart) || due,
    dueEnd: str(n.dueEnd),
    dueDeadline: n.dueDeadline === true,
    startTime: typeof n.startTime === 'string' && TIME_RE.test(n.startTime) ? n.startTime : '',
    durationMin: normDuration(n.durationMin),
    created: str(n.created),
    updated: str(n.updated),
    reminderId: str(n.reminderId),
    calendarEventId: str(n.calendarEventId),
    lastSyncedAt: str(n.lastSyncedAt),
    project: str(n.project),
    isProject: n.isProject === true,
    dormant: n.dormant === true,
  };
  const pos = normPos(n);
  if (pos) out.freePos = pos;
  if (Number.isFinite(height) && height > 0) out.height = height;
  return out;
}

/**
 * What `note_save` and `note_move` receive. Page-only members (such as `_scope`) are left out.
 * @param {WsNote} n
 * @returns {SaveForm}
 */
export function toSaveForm(n) {
  const dur = Number(n.durationMin);
  return {
    id: n.id,
    text: n.text || '',
    color: n.color || DEFAULT_COLOR,
    freePos: n.freePos ? { x: n.freePos.x, y: n.freePos.y } : null,
    tilt: Number.isFinite(n.tilt) ? n.tilt : 0,
    height: n.height ? n.height : null,
    hasCheckbox: !!n.hasCheckbox,
    done: !!n.done,
    due: n.due || '',
    dueStart: n.dueStart || n.due || '',
    dueEnd: n.dueEnd || '',
    dueDeadline: !!n.dueDeadline,
    startTime: n.startTime || '',
    durationMin: Number.isFinite(dur) && dur > 0 ? dur : 0,
    created: n.created || '',
    updated: n.updated || '',
    reminderId: n.reminderId || '',
    calendarEventId: n.calendarEventId || '',
    lastSyncedAt: n.lastSyncedAt || '',
    project: n.project || '',
    isProject: !!n.isProject,
    dormant: !!n.dormant,
  };
}

/**
 * Sets a note's date. The store writes a file's `due` from `dueStart` whenever that is set, so a
 * one-day date must move both together or the old day comes back on the next load.
 * @param {WsNote} note
 * @param {string|null|undefined} due "YYYY-MM-DD", or empty/null to clear
 * @param {string} [dueEnd] last day of a period; empty for one day
 */
export function setNoteDue(note, due, dueEnd = '') {
  const d = due || '';
  note.due = d;
  note.dueStart = d;
  note.dueEnd = d ? dueEnd || '' : '';
}

/** @returns {string} UTC time with milliseconds, as the pages stamp `created`/`updated`. */
export const nowIso = () => new Date().toISOString();

/**
 * @param {string} color
 * @param {ColorCategories} cats
 * @returns {Category}
 */
export function categoryOfColor(color, cats) {
  const key = color === LEGACY_COLOR ? 'post-blue' : color;
  const c = cats && cats[key];
  return c === 'memo' || c === 'calendar' || c === 'task' ? c : 'memo';
}

/** @param {{color: string}} note @param {ColorCategories} cats @returns {Category} */
export const noteCategory = (note, cats) => categoryOfColor(note.color, cats);

/** @param {string} color @param {ColorCategories} cats */
export const isTaskColor = (color, cats) => categoryOfColor(color, cats) === 'task';

/** The deadline flag is not shown in this version. @param {unknown} _note */
export const effectiveDueDeadline = (_note) => false;

/**
 * Changes a note's colour; a change of category drops the link to the store it no longer belongs to.
 * @param {WsNote} note
 * @param {string} newColor
 * @param {ColorCategories} cats
 * @returns {boolean} whether anything changed
 */
export function applyColorChange(note, newColor, cats) {
  if (note.color === newColor) return false;
  const before = categoryOfColor(note.color, cats);
  note.color = newColor;
  const after = categoryOfColor(newColor, cats);
  if (before !== after) {
    if (after === 'task') note.calendarEventId = '';
    else if (after === 'calendar') note.reminderId = '';
    else {
      note.calendarEventId = '';
      note.reminderId = '';
    }
  }
  note.updated = nowIso();
  return true;
}

/**
 * Reads the colour categories of the strip's settings record, keeping only valid values.
 * @param {unknown} raw
 * @param {ColorCategories} [base]
 * @returns {ColorCategories}
 */
export function mergeColorCategories(raw, base = DEFAULT_COLOR_CATEGORIES) {
  /** @type {ColorCategories} */
  const out = { ...base };
  if (raw && typeof raw === 'object') {
    for (const { key } of COLORS) {
      const v = /** @type {any} */ (raw)[key];
      if (v === 'memo' || v === 'calendar' || v === 'task') out[key] = v;
    }
  }
  return out;
}
