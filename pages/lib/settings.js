// The settings record (local-storage key "monitor-sticky-settings-v1"): written by the strip,
// read by both pages, through this one reader and this one writer. Reading never fails:
// anything unreadable takes its default.

import { COLOR_KEYS, DEFAULT_COLOR, DEFAULT_COLOR_CATEGORIES, mergeColorCategories } from './note/colors.js';

/** @typedef {'free' | 'schedule' | 'created' | 'updated' | 'color' | 'text'} SortMode */

export const SORT_MODES = Object.freeze(/** @type {SortMode[]} */ (['free', 'schedule', 'created', 'updated', 'color', 'text']));

/** @param {unknown} mode @returns {SortMode} */
export function readSortMode(mode) {
  if (mode === 'due') return 'schedule';
  return SORT_MODES.includes(/** @type {SortMode} */ (mode)) ? /** @type {SortMode} */ (mode) : 'free';
}

/**
 * @typedef {object} LastRemoved
 * @property {string} id
 * @property {'archive' | 'deleted'} from
 * @property {number} index
 * @property {import('./note/record.js').Note | null} note
 */

/**
 * @typedef {object} StickySettings
 * @property {string} activeColor
 * @property {'right'} edge
 * @property {number} workspaceWidth
 * @property {LastRemoved | null} lastRemoved
 * @property {SortMode} sortMode
 * @property {0 | 1} weekStart
 * @property {boolean} enterSaves
 * @property {boolean} syncRemindersEnabled
 * @property {boolean} syncCalendarEnabled
 * @property {import('./note/colors.js').ColorCategories} colorCategories
 * @property {boolean} alwaysFloating
 * @property {boolean} remindersOn  desktop notifications when a dated note is due
 * @property {string} remindMorning  "HH:MM": when notes with a date only remind
 * @property {number} remindLeadMin  minutes before a start time, 0..1440
 */

/** @param {unknown} v */
const isClock = (v) => typeof v === 'string' && /^([01]\d|2[0-3]):[0-5]\d$/.test(v);


/** @param {any} v */
function readLastRemoved(v) {
  if (!v || typeof v !== 'object' || typeof v.id !== 'string') return null;
  if (v.from !== 'archive' && v.from !== 'deleted') return null;
  return {
    id: v.id,
    from: v.from,
    index: Number.isFinite(v.index) ? v.index : 0,
    note: v.note && typeof v.note === 'object' ? v.note : null,
  };
}

/**
 * @param {string | null | undefined} text  the stored JSON
 * @returns {StickySettings}
 *
 * Both pages read the colour categories the same way: the board's table, with a stored map laid
 * over it. The strip writes back what it read, so saving the strip's settings never changes what
 * the board sees.
 */
export function parseSettings(text) {
  /** @type {any} */
  let o = {};
  try {
    const parsed = text ? JSON.parse(text) : {};
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) o = parsed;
  } catch {
    o = {};
  }
  const categories = mergeColorCategories(o.colorCategories, DEFAULT_COLOR_CATEGORIES);
  let activeColor = typeof o.activeColor === 'string' ? o.activeColor : DEFAULT_COLOR;
  if (activeColor === 'claude') activeColor = 'post-blue';
  if (!COLOR_KEYS.includes(activeColor)) activeColor = DEFAULT_COLOR;
  return {
    activeColor,
    edge: 'right',
    workspaceWidth: typeof o.workspaceWidth === 'number' && Number.isFinite(o.workspaceWidth) ? o.workspaceWidth : 560,
    lastRemoved: readLastRemoved(o.lastRemoved),
    sortMode: readSortMode(o.sortMode),
    weekStart: o.weekStart === 1 ? 1 : 0,
    enterSaves: o.enterSaves === true,
    syncRemindersEnabled: o.syncRemindersEnabled === true,
    syncCalendarEnabled: o.syncCalendarEnabled === true,
    colorCategories: categories,
    alwaysFloating: o.alwaysFloating !== false,
    remindersOn: o.remindersOn !== false,
    remindMorning: isClock(o.remindMorning) ? o.remindMorning : '09:00',
    remindLeadMin: Number.isInteger(o.remindLeadMin) && o.remindLeadMin >= 0 && o.remindLeadMin <= 1440 ? o.remindLeadMin : 0,
  };
}

/** @param {StickySettings} s */
export function serializeSettings(s) {
  return JSON.stringify({
    activeColor: s.activeColor,
    edge: 'right',
    workspaceWidth: s.workspaceWidth,
    lastRemoved: s.lastRemoved,
    sortMode: s.sortMode,
    weekStart: s.weekStart,
    enterSaves: s.enterSaves,
    syncRemindersEnabled: s.syncRemindersEnabled,
    syncCalendarEnabled: s.syncCalendarEnabled,
    colorCategories: s.colorCategories,
    alwaysFloating: s.alwaysFloating,
    remindersOn: s.remindersOn,
    remindMorning: s.remindMorning,
    remindLeadMin: s.remindLeadMin,
  });
}
