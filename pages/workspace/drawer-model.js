// The project drawer's state, its stored keys (with the migration from the older pair of keys),
// and the shelve tab's filter, sort and count. Pure.

import { firstLine } from '../lib/note/text.js';
import { childrenOf } from './projects.js';
import { KEYS } from '../lib/storage-keys.js';

/** @typedef {import('../lib/note/record.js').Note} WsNote */
/** @typedef {'closed'|'small'|'large'} DrawerState */
/** @typedef {'shelve'|'map'} DrawerMode */
/** @typedef {'updated'|'name'|'count'} DrawerSort */

export const DRAWER_STATES = /** @type {const} */ (['closed', 'small', 'large']);
export const DRAWER_MODES = /** @type {const} */ (['shelve', 'map']);
export const DRAWER_SORTS = /** @type {const} */ (['updated', 'name', 'count']);
export const KEY_STATE = KEYS.drawerState;
export const KEY_MODE = KEYS.drawerMode;
export const KEY_SORT = KEYS.drawerSort;
export const LEGACY_KEY_OPEN = KEYS.legacyDrawerOpen;
export const LEGACY_KEY_SIZE = KEYS.legacyDrawerSize;

/**
 * @typedef {Object} KV
 * @property {(k: string) => string|null} get
 * @property {(k: string, v: string) => void} set
 */

/**
 * Reads the stored drawer; a missing or unknown state is derived from the legacy keys and
 * written back.
 * @param {KV} kv
 * @returns {{state: DrawerState, mode: DrawerMode, sort: DrawerSort}}
 */
export function loadDrawerPrefs(kv) {
  const rawState = kv.get(KEY_STATE);
  /** @type {DrawerState} */
  let state;
  if (rawState === 'closed' || rawState === 'small' || rawState === 'large') state = rawState;
  else {
    if (kv.get(LEGACY_KEY_OPEN) !== 'true') state = 'closed';
    else state = kv.get(LEGACY_KEY_SIZE) === 'large' ? 'large' : 'small';
    kv.set(KEY_STATE, state);
  }
  const rawMode = kv.get(KEY_MODE);
  const rawSort = kv.get(KEY_SORT);
  return {
    state,
    mode: rawMode === 'map' ? 'map' : 'shelve',
    sort: rawSort === 'name' || rawSort === 'count' ? rawSort : 'updated',
  };
}

/**
 * One step along closed → small → large, stopping at the ends.
 * @param {DrawerState} state
 * @param {number} dir +1 opens, -1 closes
 * @returns {DrawerState}
 */
export function advanceDrawer(state, dir) {
  const i = DRAWER_STATES.indexOf(state);
  const j = Math.min(DRAWER_STATES.length - 1, Math.max(0, (i < 0 ? 0 : i) + Math.sign(dir)));
  return DRAWER_STATES[j];
}

/**
 * @param {WsNote[]} boxes
 * @param {string} query trimmed filter text
 * @returns {WsNote[]} boxes whose raw first line holds the query, ignoring case
 */
export function filterBoxes(boxes, query) {
  const q = query.trim().toLowerCase();
  if (!q) return boxes;
  return boxes.filter((b) => (b.text || '').split('\n')[0].toLowerCase().includes(q));
}

const collator = new Intl.Collator('ja');

/**
 * @param {WsNote[]} boxes
 * @param {DrawerSort} sort
 * @param {WsNote[]} allNotes for the count of notes directly inside
 * @returns {WsNote[]}
 */
export function sortBoxes(boxes, sort, allNotes) {
  const list = [...boxes];
  if (sort === 'name') {
    list.sort((a, b) => collator.compare(firstLine(a.text), firstLine(b.text)));
  } else if (sort === 'count') {
    const count = new Map(list.map((b) => [b.id, childrenOf(allNotes, b.id).length]));
    list.sort((a, b) => count.get(b.id) - count.get(a.id));
  } else {
    const key = (/** @type {WsNote} */ n) => n.updated || n.created || '';
    list.sort((a, b) => (key(a) < key(b) ? 1 : key(a) > key(b) ? -1 : 0));
  }
  return list;
}

/**
 * @param {number} filtered
 * @param {number} all
 * @param {boolean} queryActive
 * @param {string} suffix the text `itemCountSuffix`
 */
export const shelveCountLabel = (filtered, all, queryActive, suffix) =>
  queryActive ? `${filtered} / ${all}${suffix}` : `${all}${suffix}`;
