// The page's keys in the shared local storage and how their stored values are read. Pure apart
// from the storage object handed in.

import { parseSettings } from '../lib/settings.js';

export { KEYS, safeStorage } from '../lib/storage-keys.js';

/** @typedef {import('../lib/note/colors.js').ColorCategories} ColorCategories */
/** @typedef {'free'|'timeline'|'calendar'|'gantt'|'sitemap'|'archive'} ViewMode */

/** The modes whose tabs show only with the "More views" setting. */
export const MORE_VIEW_MODES = Object.freeze(['timeline', 'gantt', 'sitemap']);

/** @param {string|null} stored  "kova-more-views" */
export const readMoreViews = (stored) => stored === 'on';

/**
 * The mode to open with. Modes whose tab is hidden (and the old "schedule") open the board, so no
 * stored value leaves the user where no tab leads back; "gantt" is kept even then.
 * @param {string|null} stored
 * @param {boolean} [moreViews]  the further tabs show
 * @returns {ViewMode}
 */
export function storedViewMode(stored, moreViews = false) {
  if (stored === 'calendar' || stored === 'archive' || stored === 'gantt') return stored;
  return moreViews && (stored === 'timeline' || stored === 'sitemap') ? stored : 'free';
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
 * The parts of the strip's settings record this page uses; the board always honours a stored
 * category map.
 * @param {string|null} raw JSON text
 * @returns {{weekStart: 0|1, enterSaves: boolean, colorCategories: ColorCategories}}
 */
export function readSettingsRecord(raw) {
  const s = parseSettings(raw);
  return { weekStart: s.weekStart, enterSaves: s.enterSaves, colorCategories: s.colorCategories };
}

/** @param {string|null} raw @returns {number|null} the stored panel width */
export function readStoredWidth(raw) {
  const w = parseInt(raw ?? '', 10);
  return Number.isFinite(w) ? w : null;
}
