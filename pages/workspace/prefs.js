// The page's keys in the shared local storage and how their stored values are read. Pure apart
// from the storage object handed in.

import { mergeColorCategories, DEFAULT_COLOR_CATEGORIES } from './model.js';

/** @typedef {import('./model.js').ColorCategories} ColorCategories */
/** @typedef {'free'|'timeline'|'calendar'|'gantt'|'sitemap'|'archive'} ViewMode */

export const KEYS = Object.freeze({
  style: 'kova-tevra-style',
  alpha: 'kova-tevra-alpha',
  lang: 'kova-lang',
  legacyLang: 'tevra-lang',
  dockEdge: 'kova-dock-edge',
  fontScale: 'kova-font-scale',
  viewMode: 'ws-view-mode',
  settings: 'monitor-sticky-settings-v1',
  width: 'ws-width',
  perfLog: 'kova-perf-log',
  // drawer keys live in drawer-model.js; the legacy notes key in store.js
});

/**
 * Local storage that ignores failures (private modes, quotas): reads then give null.
 * @param {Storage|undefined|null} storage
 */
export function safeStorage(storage) {
  return {
    /** @param {string} k @returns {string|null} */
    get(k) {
      try {
        return storage ? storage.getItem(k) : null;
      } catch {
        return null;
      }
    },
    /** @param {string} k @param {string} v */
    set(k, v) {
      try {
        storage?.setItem(k, v);
      } catch {
        /* defaults stand */
      }
    },
    /** @param {string} k */
    remove(k) {
      try {
        storage?.removeItem(k);
      } catch {
        /* ignored */
      }
    },
  };
}

/**
 * The mode to open with. Modes whose tab is hidden (and the old "schedule") open the board, so no
 * stored value leaves the user where no tab leads back; "gantt" is kept.
 * @param {string|null} stored
 * @returns {ViewMode}
 */
export function storedViewMode(stored) {
  return stored === 'calendar' || stored === 'archive' || stored === 'gantt' ? stored : 'free';
}

/**
 * The mode a switcher click selects.
 * @param {string|null|undefined} mode
 * @returns {ViewMode}
 */
export function clickedViewMode(mode) {
  return mode === 'timeline' || mode === 'calendar' || mode === 'gantt' || mode === 'archive' || mode === 'sitemap'
    ? mode
    : 'free';
}

/** @param {string} mode */
export const isScheduleMode = (mode) => mode === 'timeline' || mode === 'calendar';

/**
 * The parts of the strip's settings record this page uses.
 * @param {string|null} raw JSON text
 * @returns {{weekStart: 0|1, enterSaves: boolean, colorCategories: ColorCategories}}
 */
export function readSettingsRecord(raw) {
  /** @type {any} */
  let rec = null;
  try {
    rec = raw ? JSON.parse(raw) : null;
  } catch {
    rec = null;
  }
  if (!rec || typeof rec !== 'object') rec = {};
  return {
    weekStart: rec.weekStart === 1 ? 1 : 0,
    enterSaves: rec.enterSaves === true,
    colorCategories: mergeColorCategories(rec.colorCategories, DEFAULT_COLOR_CATEGORIES),
  };
}

/** @param {string|null} raw @returns {number|null} the stored alpha when in 0.3–1.0 */
export function readAlpha(raw) {
  const a = parseFloat(raw ?? '');
  return Number.isFinite(a) && a >= 0.3 && a <= 1.0 ? a : null;
}

/** @param {string|null} raw @returns {number|null} the stored font scale when in 0.7–1.6 */
export function readFontScale(raw) {
  const s = parseFloat(raw ?? '');
  return Number.isFinite(s) && s >= 0.7 && s <= 1.6 ? s : null;
}

/** @param {string|null} raw @returns {number|null} the stored panel width */
export function readStoredWidth(raw) {
  const w = parseInt(raw ?? '', 10);
  return Number.isFinite(w) ? w : null;
}
