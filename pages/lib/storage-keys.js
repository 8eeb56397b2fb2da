// Every key either page keeps in the shared local storage, and one way to read and write them
// that never throws (a private mode or a full quota leaves the defaults standing).

export const KEYS = Object.freeze({
  // the strip's settings record, read by both pages
  settings: 'monitor-sticky-settings-v1',
  // notes of very old versions, read once and removed
  legacyStickyNotes: 'monitor-sticky-notes-v1',
  legacyWorkspaceNotes: 'monitor-workspace-notes-v1',
  dockEdge: 'kova-dock-edge',
  swipeSummon: 'kova-swipe-summon',
  // the board's further view tabs (time axis, period, tree): "on" shows them
  moreViews: 'kova-more-views',
  style: 'kova-tevra-style',
  alpha: 'kova-tevra-alpha',
  fontScale: 'kova-font-scale',
  lang: 'kova-lang',
  legacyLang: 'tevra-lang',
  // first run: the language picker and the sample notes have been handled ("1")
  langPicked: 'kova-lang-picked',
  onboarded: 'kova-onboarded',
  perfLog: 'kova-perf-log',
  // the strip's notes in their list order (ids, JSON): the note files keep no order
  stripOrder: 'kova-strip-order',
  // the board's own
  viewMode: 'ws-view-mode',
  width: 'ws-width',
  drawerState: 'ws-drawer-state',
  drawerMode: 'ws-drawer-mode',
  drawerSort: 'ws-drawer-sort',
  legacyDrawerOpen: 'ws-drawer-open',
  legacyDrawerSize: 'ws-drawer-size',
});

/**
 * @typedef {object} KV
 * @property {(k: string) => string | null} get
 * @property {(k: string, v: string) => void} set
 * @property {(k: string) => void} remove
 */

/**
 * Local storage that ignores failures: reads then give null, writes are dropped.
 * @param {Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | undefined | null} storage
 * @returns {KV}
 */
export function safeStorage(storage) {
  return {
    get(k) {
      try {
        return storage ? storage.getItem(k) : null;
      } catch {
        return null;
      }
    },
    set(k, v) {
      try {
        storage?.setItem(k, v);
      } catch {
        /* defaults stand */
      }
    },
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
 * A stored number within [min, max], else the default.
 * @param {KV} kv @param {string} key @param {number} min @param {number} max @param {number} dflt
 */
export function readNumber(kv, key, min, max, dflt) {
  const raw = kv.get(key);
  const v = raw === null || raw.trim() === '' ? NaN : Number(raw);
  return Number.isFinite(v) && v >= min && v <= max ? v : dflt;
}

/** @param {string | null | undefined} v @returns {'left' | 'right'} */
export function readDockEdge(v) {
  return v === 'left' ? 'left' : 'right';
}
