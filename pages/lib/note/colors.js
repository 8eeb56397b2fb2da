// Paper colours and their categories, shared by both pages. Pure.

/** @typedef {'memo' | 'calendar' | 'task'} Category */
/** @typedef {Record<string, Category>} ColorCategories */

/** Colour keys in cycling, sorting and picker order. */
export const COLOR_KEYS = Object.freeze(['p-yellow', 'ultra-yellow', 'post-red', 'post-green', 'post-blue']);

/**
 * Each colour with its fill and the label keys of both pages' dictionaries (the strip names the
 * first yellow "yellow", the board calls it "basic").
 * @type {ReadonlyArray<{key: string, hex: string, labelKey: string, boardLabelKey: string}>}
 */
export const COLORS = Object.freeze([
  { key: 'p-yellow', hex: '#FFF6A8', labelKey: 'colorYellow', boardLabelKey: 'colorBasic' },
  { key: 'ultra-yellow', hex: '#FFE629', labelKey: 'colorYellowUltra', boardLabelKey: 'colorYellow' },
  { key: 'post-red', hex: '#FF6F61', labelKey: 'colorRed', boardLabelKey: 'colorRed' },
  { key: 'post-green', hex: '#8FD37A', labelKey: 'colorGreen', boardLabelKey: 'colorGreen' },
  { key: 'post-blue', hex: '#6FB6F0', labelKey: 'colorBlue', boardLabelKey: 'colorBlue' },
]);

export const DEFAULT_COLOR = 'p-yellow';
/** Still drawn when a note carries it, never offered; counts as "post-blue". */
export const LEGACY_COLOR = 'claude';
export const ACCENT_HEX = '#2F5D40';

/** @param {string} color @returns {string} the next colour in cycling order */
export function nextColor(color) {
  const i = COLOR_KEYS.indexOf(color);
  return COLOR_KEYS[(i + 1) % COLOR_KEYS.length];
}

/** The keys the pages have a colour for: the palette and the legacy accent. */
const STYLED_KEYS = new Set([...COLOR_KEYS, LEGACY_COLOR]);

/**
 * The colour key a note is drawn with: a hand-edited file may hold "blue", "post blue" or worse,
 * which no style sheet knows (the card would be drawn without a background) and which
 * classList.add may refuse; such a note is drawn in the default colour. Its file keeps what
 * was written until its colour is changed.
 * @param {unknown} color
 */
export function safeColorKey(color) {
  return typeof color === 'string' && STYLED_KEYS.has(color) ? color : DEFAULT_COLOR;
}

/** @param {unknown} color @returns {string} the card class of a colour, "c-" + key */
export function colorClass(color) {
  return 'c-' + safeColorKey(color);
}

/**
 * Replaces an element's "c-…" colour class.
 * @param {Element} el
 * @param {unknown} color
 */
export function setColorClass(el, color) {
  for (const c of [...el.classList]) if (c.startsWith('c-')) el.classList.remove(c);
  el.classList.add(colorClass(color));
}

export const CATEGORIES = Object.freeze(/** @type {Category[]} */ (['memo', 'calendar', 'task']));

/** The categories of a first run, for both pages: a bright yellow note is an event, a blue one a task. @type {ColorCategories} */
export const DEFAULT_COLOR_CATEGORIES = Object.freeze({
  'p-yellow': 'memo',
  'ultra-yellow': 'calendar',
  'post-red': 'memo',
  'post-green': 'memo',
  'post-blue': 'task',
});

/**
 * A category map from a stored value: start from `base` and take a stored value only for a known
 * colour and a known category.
 * @param {unknown} raw
 * @param {ColorCategories} [base]
 * @returns {ColorCategories}
 */
export function mergeColorCategories(raw, base = DEFAULT_COLOR_CATEGORIES) {
  /** @type {ColorCategories} */
  const out = { ...base };
  if (raw && typeof raw === 'object') {
    for (const key of COLOR_KEYS) {
      const v = /** @type {any} */ (raw)[key];
      if (CATEGORIES.includes(v)) out[key] = v;
    }
  }
  return out;
}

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

/**
 * Changes a note's colour; a change of category drops the link to the store it no longer belongs
 * to. With every colour a memo nothing is dropped.
 * @param {{color: string, reminderId: string, calendarEventId: string, updated: string}} note
 * @param {string} newColor
 * @param {ColorCategories} cats
 * @param {() => string} now
 * @returns {boolean} whether anything changed
 */
export function applyColorChange(note, newColor, cats, now) {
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
  note.updated = now();
  return true;
}
