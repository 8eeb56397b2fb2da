// The page's shared context. main.js fills it at start; the views read it and call each other
// through it. Views by mode live in the registry (`views`); the hooks are the board's extension
// points for the layers drawn on top of it (arrows, selection, drag, the popup).

/** @typedef {import('../lib/note/record.js').Note} WsNote */
/** @typedef {import('./prefs.js').ViewMode} ViewMode */
/** @typedef {import('./store.js').WorkspaceStore} WorkspaceStore */

/**
 * @typedef {Object} Hooks optional entry points of views built elsewhere
 * @property {() => Promise<void>|void} [loadEdges] read the arrows once the notes are loaded
 * @property {() => void} [pruneEdges] drop arrows whose ends are gone
 * @property {(live?: {id: string, x: number, y: number} | Map<string, {x: number, y: number}>) => void} [renderArrows]
 *   redraw the arrows; `live` gives positions of cards being dragged instead of the stored ones
 * @property {(from: string, to: string, side?: string) => void} [linkSpawned] a child note made
 *   by dropping an arrow on empty space was created
 * @property {() => void} [updateMultiEjectBar]
 * @property {() => void} [clearSelection]
 * @property {(id: string) => boolean} [isSelected]
 * @property {(ev: MouseEvent, note: WsNote, card: HTMLElement) => void} [onCardMouseDown]
 * @property {(note: WsNote, rect: DOMRect) => void} [openEditPopup]
 * @property {(container: HTMLElement) => void} [renderDrawerTree]
 * @property {() => void} [onPanelResize]
 * @property {() => boolean} [scheduleRenderSuppressed]
 * @property {(ymd: string) => void} [onStickyCreateDate] a strip note is being created for that day
 */

export const app = {
  /** @type {WorkspaceStore} */
  store: /** @type {any} */ (null),
  /** @type {(key: string, ...args: any[]) => string} */
  t: (key) => key,
  /** @type {(key: string) => string[]} */
  tList: () => [],
  LANG: 'en',
  /** @type {ViewMode} */
  wsViewMode: 'free',
  /** @type {string|null} */
  currentProject: null,
  /** @type {0|1} */
  weekStart: 0,
  enterSaves: false,
  /** @type {import('../lib/note/colors.js').ColorCategories} */
  colorCategories: /** @type {any} */ ({}),
  dockLeft: false,
  perfLog: false,
  /** @type {Hooks} */
  hooks: {},
  /** @type {import('./views/registry.js').ViewRegistry<ViewMode>} */
  views: /** @type {any} */ (null),
  // Filled by the modules that own them:
  saveState: () => {},
  renderNotes: () => {},
  /** @type {(id: string) => void} */
  enterProject: () => {},
  exitProject: () => {},
  applyProjectTint: () => {},
  applyWsViewMode: () => {},
  /** @type {(w: number) => void} */
  setWidth: () => {},
  renderDrawer: () => {},
  /** @type {() => Promise<WsNote[]>} the strip's notes and the board's, each tagged with `_scope` */
  loadAllNotesForSchedule: async () => [],
  /** @type {(id: string) => void} switches to the board and points at one note */
  showNoteOnBoard: () => {},
  /** @type {(message: string, okLabel?: string, cancelLabel?: string) => Promise<boolean>} */
  wsConfirm: async () => false,
  /** @type {(text: string) => void} */
  toast: () => {},
  /** @type {(cmd: string, args?: object) => Promise<any>} */
  invoke: async () => undefined,
  /** @type {(name: string, payload?: any) => Promise<void>} */
  emit: async () => {},
  /** @type {{get: (k: string) => string|null, set: (k: string, v: string) => void, remove: (k: string) => void}} */
  kv: { get: () => null, set: () => {}, remove: () => {} },
};
