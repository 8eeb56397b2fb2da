// The strip's settings record ("monitor-sticky-settings-v1") and the small local-storage keys it
// reads at start. Reading never fails: anything unreadable takes its default.

import { COLOR_KEYS, DEFAULT_COLOR } from './note-model.js';
import { readSortMode } from './list-logic.js';

export const SETTINGS_KEY = 'monitor-sticky-settings-v1';
export const LEGACY_NOTES_KEY = 'monitor-sticky-notes-v1';
export const DOCK_EDGE_KEY = 'kova-dock-edge';
export const SWIPE_KEY = 'kova-swipe-summon';

/**
 * @typedef {object} LastRemoved
 * @property {string} id
 * @property {'archive' | 'deleted'} from
 * @property {number} index
 * @property {import('./note-model.js').Note | null} note
 */

/**
 * @typedef {object} StickySettings
 * @property {string} activeColor
 * @property {'right'} edge
 * @property {number} workspaceWidth
 * @property {LastRemoved | null} lastRemoved
 * @property {import('./list-logic.js').SortMode} sortMode
 * @property {0 | 1} weekStart
 * @property {boolean} enterSaves
 * @property {boolean} syncRemindersEnabled
 * @property {boolean} syncCalendarEnabled
 * @property {Record<string, string>} colorCategories
 * @property {boolean} alwaysFloating
 */

const CATEGORIES = ['memo', 'calendar', 'task'];

/** @returns {Record<string, string>} */
export function defaultColorCategories() {
  return Object.fromEntries(COLOR_KEYS.map((k) => [k, 'memo']));
}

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
 * @param {{syncVisible?: boolean}} [opts]  while the sync switch of the release is off, the
 *   stored category map and sync switches are ignored
 * @returns {StickySettings}
 */
export function parseSettings(text, opts = {}) {
  /** @type {any} */
  let o = {};
  try {
    const parsed = text ? JSON.parse(text) : {};
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) o = parsed;
  } catch {
    o = {};
  }
  const syncVisible = opts.syncVisible === true;
  const categories = defaultColorCategories();
  if (syncVisible && o.colorCategories && typeof o.colorCategories === 'object') {
    for (const k of COLOR_KEYS) {
      if (CATEGORIES.includes(o.colorCategories[k])) categories[k] = o.colorCategories[k];
    }
  }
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
    syncRemindersEnabled: syncVisible && o.syncRemindersEnabled === true,
    syncCalendarEnabled: syncVisible && o.syncCalendarEnabled === true,
    colorCategories: categories,
    alwaysFloating: o.alwaysFloating !== false,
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
  });
}

/** @param {string | null | undefined} v @returns {'left' | 'right'} */
export function readDockEdge(v) {
  return v === 'left' ? 'left' : 'right';
}
