// The strip page's shared context: its state, its settings, its stored values and its elements.
// The page's modules read and change the page through this one object; main.js only wires them.

import { t } from './strip-i18n.js';
import { KEYS, safeStorage, readDockEdge } from '../lib/storage-keys.js';
import { byId } from '../lib/dom.js';
import { parseSettings } from '../lib/settings.js';
import { configureDialogs } from '../lib/dialogs.js';
import { perfTimer } from '../lib/perf.js';

/** @typedef {import('../lib/note/record.js').Note} Note */

export const kv = safeStorage(globalThis.localStorage);

configureDialogs({ t });

/** Times page work for the console when "kova-perf-log" is "1". */
export const timed = perfTimer({ enabled: kv.get(KEYS.perfLog) === '1' });

export const settings = parseSettings(kv.get(KEYS.settings));

/** The notes: `notes` is the strip, `archive` the archive it keeps for both pages. */
export const state = {
  /** @type {Note[]} */ notes: [],
  /** @type {Note[]} */ archive: [],
  /** @type {import('../lib/settings.js').LastRemoved | null} */ lastRemoved: settings.lastRemoved,
};

/** What the page shows and how, apart from the notes. */
export const ui = {
  collapsed: false,
  /** @type {'left' | 'right'} */
  dockEdge: readDockEdge(kv.get(KEYS.dockEdge)),
  searchQuery: '',
  /** the lists came from disk; until then nothing re-renders on outside changes */
  loaded: false,
  ignoreTabHoverUntil: 0,
  /** @type {HTMLElement | null} the placeholder card of a note being written on the board */
  ghost: null,
  /** @type {{x: number, y: number} | null} */
  lastPointer: null,
};

export const els = {
  shell: byId('shell'),
  list: byId('noteList'),
  area: byId('noteArea'),
  undoBtn: byId('undoBtn'),
  sortBtn: byId('sortBtn'),
  sortMenu: byId('sortMenu'),
  sortLabel: byId('sortLabel'),
  searchInput: /** @type {HTMLInputElement} */ (byId('searchInput')),
  edgeBtn: byId('edgeCollapseBtn'),
  collapsedTab: byId('collapsedTab'),
};

/** @param {string} id */
export function findStrip(id) {
  const index = state.notes.findIndex((n) => n.id === id);
  return { index, note: index >= 0 ? state.notes[index] : null };
}
