// Wiring of the workspace page: start-up, width management, modes, events and the flick.

import { hasBridge, invoke, invokeRaw, emit, emitDelivered, listen, startStep } from '../lib/bridge.js';
import { createI18n } from '../lib/i18n.js';
import { addCjkFacesWhenNeeded } from '../lib/font-subsets.js';
import { DICT } from './i18n-dict.js';
import { app } from './app.js';
import { WorkspaceStore } from './store.js';
import { normalizeNote, nowIso } from '../lib/note/record.js';
import { mergeColorCategories, applyColorChange } from '../lib/note/colors.js';
import { customConfirm, showToast, configureDialogs } from '../lib/dialogs.js';
import { EV } from '../lib/events.js';
import { readLook } from '../lib/look.js';
import { scrollMotion } from '../lib/dom.js';
import { WidthModel, MIN_WIDTH } from './width.js';
import { reduceFlick, initialFlick } from './flick.js';
import {
  KEYS, safeStorage, storedViewMode, clickedViewMode, isScheduleMode, readSettingsRecord,
  readStoredWidth, readMoreViews, MORE_VIEW_MODES,
} from './prefs.js';
import { showNotice } from './ui.js';
import { initBoard } from './views/board/board.js';
import { ViewRegistry } from './views/registry.js';
import { createBoardView } from './views/board/index.js';
import { createGanttView } from './views/gantt/gantt.js';
import { createTreeView, renderDrawerTree } from './views/tree/tree.js';
import { createCalendarView } from './views/calendar/calendar.js';
import { createArchiveView } from './views/archive/archive.js';
import { createTimelineView } from './views/timeline/timeline.js';
import { shouldSuppressScheduleRender } from './views/schedule/moves.js';
import { initDrawer, restoreDrawer, drawerStateAdvance, setDrawerState, setDrawerOpen, drawer } from './drawer.js';
import { openCreateNotePopup } from './popup/popup.js';
import { createRequestOptions, editRequestOptions, boardDblClickOptions } from './popup/requests.js';
import { initBoardReceive } from './drag/receive.js';
import { initGestures } from './drag/gesture.js';
import { clicks } from './drag/clicks.js';
import { initBoardDrag } from './drag/board-drag.js';
import { initArrows } from './arrows/layer.js';
import { initSelection } from './selection/selection.js';

/** @typedef {import('../lib/note/record.js').Note} WsNote */

const kv = safeStorage(globalThis.localStorage);
const i18n = createI18n(DICT, { emit: emitDelivered });
const panel = /** @type {HTMLElement} */ (document.getElementById('wsContent'));
const root = document.documentElement;
const headBand = /** @type {HTMLElement} */ (document.querySelector('.ws-headtevra'));

let openDialogs = 0;
configureDialogs({
  t: (key) => (key === 'ok' ? 'OK' : i18n.t(key)),
  classPrefix: 'ws-confirm',
  withTitle: false,
  toastClass: 'ws-toast',
  toastShownClass: 'show',
  toastMs: 4000,
  toastParent: () => /** @type {HTMLElement} */ (document.getElementById('wsContent')),
  // while a dialog is up the whole window keeps the clicks; dialogs can stack, each holds them
  onOpen: () => clicks.hold(`dialog-${openDialogs++}`),
  onClose: () => clicks.release(`dialog-${--openDialogs}`),
});
/** @param {string} message @param {string} [okLabel] @param {string} [cancelLabel] */
const wsConfirm = (message, okLabel, cancelLabel) => customConfirm({ message, okLabel, cancelLabel });
/** @param {string} text */
const toast = (text) => showToast(text);

Object.assign(app, {
  t: i18n.t,
  tList: i18n.tList,
  LANG: i18n.LANG,
  kv,
  invoke,
  emit,
  wsConfirm,
  toast,
  perfLog: kv.get(KEYS.perfLog) === '1',
});
app.store = new WorkspaceStore({
  call: invokeRaw,
  bridged: hasBridge(),
  emit,
  storage: globalThis.localStorage,
  onPersistentFailure: () => showToast(i18n.t('saveFailed'), 'err'),
});
app.saveState = () => app.store.saveState();

// ---------------------------------------------------------------- width

const widthModel = new WidthModel();

/** @param {number} w */
function setWidth(w) {
  const c = widthModel.set(w);
  panel.style.setProperty('--ws-width', `${c.width}px`);
  headBand.style.setProperty('--ws-width', `${c.width}px`);
  panel.classList.toggle('is-open', c.open);
  document.body.classList.toggle('ws-open', c.open);
  kv.set(KEYS.width, String(c.width));
  invoke('update_workspace_visible_width', { width: c.visibleWidth });
  if (c.pairExpanded !== null) invoke('set_pair_expanded', { expanded: c.pairExpanded });
  placePinRow(c.width);
}
app.setWidth = setWidth;

/** The mode switcher's inset from the panel's side, and the room kept between it and the pin. */
const SWITCHER_INSET = 30;
const PIN_GAP = 8;

/**
 * The drawer pin hangs centred in the switcher's row; a panel too narrow for both side by side
 * moves the pin below the switcher (class `pin-below`) instead of over its buttons.
 * @param {number} width  the panel's width
 */
function placePinRow(width) {
  const toggle = document.getElementById('wsModeToggle');
  const pin = /** @type {HTMLElement | null} */ (panel.querySelector('.ws-drawer-pin'));
  const tw = toggle?.offsetWidth ?? 0;
  const pw = pin?.offsetWidth ?? 0;
  panel.classList.toggle('pin-below', tw > 0 && pw > 0 && SWITCHER_INSET + tw + PIN_GAP > (width - pw) / 2);
}

const openPanel = () => setWidth(widthModel.openTarget);
const collapsePanel = () => setWidth(MIN_WIDTH);

function initWidthControls() {
  const handle = /** @type {HTMLElement} */ (document.getElementById('wsHandle'));
  /** @type {{startX: number, startWidth: number}|null} */
  let drag = null;
  let pendingX = 0;
  let frame = 0;
  let sawButton = false;
  handle.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    drag = { startX: e.screenX, startWidth: widthModel.width };
    sawButton = false;
    panel.classList.add('dragging-width');
    invoke('set_width_drag_active', { active: true });
  });
  window.addEventListener('mousemove', (e) => {
    if (!drag) return;
    pendingX = e.screenX;
    // One width change per frame, however many moves arrive.
    if (!frame) {
      frame = requestAnimationFrame(() => {
        frame = 0;
        if (drag) setWidth(WidthModel.dragWidth(drag, pendingX, app.dockLeft));
      });
    }
  });
  const endWidthDrag = () => {
    if (!drag) return;
    if (frame) {
      cancelAnimationFrame(frame);
      frame = 0;
      setWidth(WidthModel.dragWidth(drag, pendingX, app.dockLeft));
    }
    drag = null;
    panel.classList.remove('dragging-width');
    invoke('set_width_drag_active', { active: false });
    app.hooks.onPanelResize?.();
  };
  window.addEventListener('mouseup', endWidthDrag);
  // A release this window never saw (outside both windows), a lost focus or the page going away
  // ends the drag too: the window must not stay wide.
  window.addEventListener('mousemove', (e) => {
    if (drag && (e.buttons & 1) === 0 && sawButton) endWidthDrag();
    if (drag && e.buttons & 1) sawButton = true;
  }, true);
  window.addEventListener('blur', endWidthDrag);
  window.addEventListener('pagehide', endWidthDrag);
  handle.addEventListener('dblclick', () => (widthModel.open ? collapsePanel() : openPanel()));
  document.getElementById('wsCollapseBtn')?.addEventListener('click', collapsePanel);
  document.getElementById('wsExpandBtn')?.addEventListener('click', openPanel);

  let resizeTimer = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = window.setTimeout(() => {
      const fit = WidthModel.fitToWindow(widthModel.width, window.innerWidth);
      if (fit !== null) setWidth(fit);
      app.hooks.onPanelResize?.();
    }, 80);
  });
  app.hooks.onPanelResize = drawAtPanelSize;
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => app.hooks.onPanelResize?.()).observe(panel);
  }
  // the width's slide has ended: also where no resize is observed
  panel.addEventListener('transitionend', (e) => { if (e.target === panel) app.hooks.onPanelResize?.(); });
}

/** The panel size the views were last drawn at. */
let drawnSize = '';

/**
 * Views place what they draw by the panel's size (the board clamps cards into it, the month
 * calendar finds today's week in it), so the shown view draws once the panel is open and has
 * come to its width, and again whenever its size changes. Until the first time the other views
 * wait; the board, drawn meanwhile by its own changes, is drawn again then. Its notes keep their
 * stored places either way.
 */
function drawAtPanelSize() {
  // a width drag draws once, when it ends
  if (!widthModel.open || panel.classList.contains('dragging-width')) return;
  const r = panel.getBoundingClientRect();
  if (Math.abs(r.width - widthModel.width) >= 1 || r.height <= 0) return;
  const size = `${panel.clientWidth}x${panel.clientHeight}`;
  if (size === drawnSize && !views.held) return;
  drawnSize = size;
  if (views.held) views.release();
  else views.render();
}

// ---------------------------------------------------------------- modes

const MODE_CLASSES = ['mode-schedule', 'mode-archive', 'mode-sitemap', 'mode-gantt'];

/** @type {ViewRegistry<import('./prefs.js').ViewMode>} */
const views = new ViewRegistry();
const byIdOrNull = (/** @type {string} */ id) => document.getElementById(id);
const scheduleBox = () => byIdOrNull('wsSchedule');
views
  .register('free', createBoardView())
  .register('timeline', createTimelineView(scheduleBox))
  .register('calendar', createCalendarView(scheduleBox))
  .register('gantt', createGanttView(scheduleBox))
  .register('sitemap', createTreeView(() => byIdOrNull('wsSitemap')))
  .register('archive', createArchiveView(() => byIdOrNull('wsArchive')));
app.views = views;
app.hooks.renderDrawerTree = renderDrawerTree;
app.hooks.scheduleRenderSuppressed = shouldSuppressScheduleRender;

function applyWsViewMode() {
  const mode = app.wsViewMode;
  panel.classList.remove(...MODE_CLASSES);
  if (isScheduleMode(mode)) panel.classList.add('mode-schedule');
  if (mode === 'archive') panel.classList.add('mode-archive');
  if (mode === 'sitemap') panel.classList.add('mode-sitemap');
  if (mode === 'gantt') panel.classList.add('mode-gantt');
  for (const b of document.querySelectorAll('#wsModeToggle [data-mode]')) {
    b.classList.toggle('active', /** @type {HTMLElement} */ (b).dataset.mode === mode);
  }
  if (!isScheduleMode(mode) && mode !== 'gantt') scheduleBox()?.classList.remove('is-month');
  views.show(mode);
  app.applyProjectTint();
  app.hooks.renderArrows?.();
}
app.applyWsViewMode = applyWsViewMode;

/** Shows or hides the further tabs; hiding the tab of the shown view goes back to the board. @param {boolean} on */
function showMoreViewTabs(on) {
  for (const mode of MORE_VIEW_MODES) {
    const b = /** @type {HTMLElement | null} */ (document.querySelector(`#wsModeToggle [data-mode="${mode}"]`));
    if (b) b.hidden = !on;
  }
  placePinRow(widthModel.width);
  if (!on && MORE_VIEW_MODES.includes(app.wsViewMode) && views.mode !== null) {
    app.wsViewMode = 'free';
    kv.set(KEYS.viewMode, 'free');
    applyWsViewMode();
  }
}

function initModeSwitcher() {
  document.getElementById('wsModeToggle')?.addEventListener('click', (e) => {
    const b = /** @type {HTMLElement|null} */ (/** @type {Element} */ (e.target).closest('[data-mode]'));
    if (!b) return;
    app.wsViewMode = clickedViewMode(b.dataset.mode);
    kv.set(KEYS.viewMode, app.wsViewMode);
    applyWsViewMode();
  });
}

// ---------------------------------------------------------------- dock side, settings, events

/** @param {string} edge */
function applyWsDockEdge(edge) {
  app.dockLeft = edge === 'left';
  document.body.classList.toggle('dock-left', app.dockLeft);
  panel.classList.toggle('dock-left', app.dockLeft);
}

/** @param {any} s the "settings-changed" payload */
function applySettings(s) {
  if (!s || typeof s !== 'object') return;
  if (typeof s.weekStart === 'number') {
    app.weekStart = s.weekStart === 1 ? 1 : 0;
    if (isScheduleMode(app.wsViewMode)) views.render();
  }
  if (typeof s.enterSaves === 'boolean') app.enterSaves = s.enterSaves;
  if (typeof s.moreViews === 'boolean') showMoreViewTabs(s.moreViews);
  if (typeof s.fontScale === 'number') root.style.setProperty('--font-scale', String(s.fontScale));
  if (typeof s.tevraStyle === 'string') {
    document.body.classList.toggle('theme-white', s.tevraStyle === 'white');
    document.body.classList.toggle('theme-glass', s.tevraStyle === 'glass');
  }
  if (typeof s.tevraAlpha === 'number') root.style.setProperty('--tevra-alpha', String(s.tevraAlpha));
  if (s.colorCategories && typeof s.colorCategories === 'object') {
    app.colorCategories = mergeColorCategories(s.colorCategories, app.colorCategories);
    views.render();
  }
}

let notesChangedTimer = 0;
const scheduleListening = () => (isScheduleMode(app.wsViewMode) || app.wsViewMode === 'gantt') && !app.hooks.scheduleRenderSuppressed?.();

function initEvents() {
  // A change made less than 350 ms ago is written before the page goes away.
  listen(EV.langChanged, async (p) => {
    i18n.adoptLang(p?.lang);
    await app.store.flushPending();
    location.reload();
  });
  window.addEventListener('pagehide', () => { app.store.flushPending(); });
  listen(EV.appWillQuit, async () => {
    try {
      await app.store.flushAll();
    } finally {
      invoke('quit_flush_done', { page: 'workspace' });
    }
  });
  listen('dock-edge-changed', (p) => applyWsDockEdge(p && p.edge));
  listen('menu-area', (p) => document.body.classList.toggle('menu-area-active', !!p));
  listen('sticky-collapsed-changed', (p) => document.body.classList.toggle('sticky-collapsed', !!(p && p.collapsed)));
  listen('settings-changed', applySettings);
  listen('notes-changed', (p) => {
    if (p && p.source === 'disk' && (!Array.isArray(p.scopes) || p.scopes.includes('workspace'))) {
      app.store.reloadFromDisk().then((changed) => { if (changed) views.render(); });
    }
    const stripChanged = p && (p.source === 'sticky' || (p.source === 'disk' && (!Array.isArray(p.scopes) || p.scopes.includes('sticky'))));
    if (!stripChanged || !scheduleListening()) return;
    clearTimeout(notesChangedTimer);
    notesChangedTimer = window.setTimeout(() => {
      if (scheduleListening()) views.render();
    }, 200);
  });
  listen('ws-open-request', () => {
    if (!widthModel.open) openPanel();
  });
  listen('ws-collapse-request', () => {
    if (widthModel.open) collapsePanel();
  });
}

// ---------------------------------------------------------------- the create/edit popup

const popupGeo = () => ({ dockLeft: app.dockLeft, winWidth: window.innerWidth, screenX: window.screenX, screenY: window.screenY });

const PANEL_CONTROLS = '.ws-note, .ws-project, button, input, select, textarea, .ws-handle, .ws-drawer, ' +
  '.ws-drawer-pin, .ws-project-bar, #wsModeToggle, .ws-edge-hit, .ws-edge-pop';

const VIEW_BACKGROUNDS = ['wsSchedule', 'wsSitemap', 'wsArchive'];

function initPopup() {
  listen(EV.openCreateNotePopup, (p) => openCreateNotePopup(createRequestOptions(p, popupGeo())));
  listen(EV.openEditNotePopup, (p) => {
    const opts = editRequestOptions(p, popupGeo());
    if (opts) openCreateNotePopup(opts);
  });
  app.hooks.openEditPopup = (note, rect) => openCreateNotePopup({ note: { ...note, scope: 'workspace' }, anchor: rect });
  const board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  // The board container lets clicks through to the arrows under it, so a double click on the
  // empty board reaches the panel.
  panel.addEventListener('dblclick', (e) => {
    const target = /** @type {Element} */ (e.target);
    if (app.wsViewMode !== 'free') {
      // Outside the board, empty space (the panel or a view's own background, not its days,
      // cards, bars or rows) writes a strip note.
      if (target === panel || VIEW_BACKGROUNDS.includes(target.id)) {
        openCreateNotePopup({ anchor: { x: e.clientX, y: e.clientY } });
      }
      return;
    }
    if (target.closest(PANEL_CONTROLS)) return;
    openCreateNotePopup(boardDblClickOptions(e, board.getBoundingClientRect()));
  });
}

// ---------------------------------------------------------------- flick

const FLICK_IGNORE = '.ws-drawer-head, .ws-drawer-pin, #wsModeToggle, .ws-note, .ws-project, .ws-project-bar, ' +
  'button, input, select, textarea, .ws-drawer[data-mode="map"] .ws-drawer-body';

function initFlick() {
  let flick = initialFlick();
  window.addEventListener('wheel', (e) => {
    if (app.wsViewMode !== 'free' || app.currentProject) return;
    const t = e.target;
    if (t instanceof Element && t.closest(FLICK_IGNORE)) return;
    const r = reduceFlick(flick, { dx: e.deltaX, dy: e.deltaY, t: e.timeStamp });
    flick = r.state;
    if (r.step) drawerStateAdvance(r.step);
  }, { passive: true });
}

// ---------------------------------------------------------------- shared helpers for other views

/** The strip's notes (tagged "sticky") followed by this page's own (tagged "workspace"). */
export async function loadAllNotesForSchedule() {
  /** @type {WsNote[]} */
  const out = [];
  const sticky = await invoke('notes_list', { scope: 'sticky' });
  if (Array.isArray(sticky)) for (const n of sticky) out.push({ ...normalizeNote(n), _scope: 'sticky' });
  for (const n of app.store.notes) out.push({ ...n, _scope: 'workspace' });
  return out;
}

/** Moves a note the caller already took out of the state to the trash; keeps it on failure. @param {WsNote} note */
export async function moveNoteToTrash(note) {
  const ok = await app.store.moveNoteToTrash(note);
  if (!ok) {
    toast(app.t('trashFailed'));
    app.renderNotes();
  }
  return ok;
}

/** Switches to the board and points at one note (the schedule cards' jump button). @param {string} id */
export function showNoteOnBoard(id) {
  app.wsViewMode = 'free';
  kv.set(KEYS.viewMode, 'free');
  applyWsViewMode();
  setTimeout(() => {
    const card = /** @type {HTMLElement|null} */ (document.querySelector(`#wsNotes [data-id="${CSS.escape(id)}"]`));
    if (!card) return;
    card.scrollIntoView({ behavior: scrollMotion(), block: 'center', inline: 'center' });
    card.classList.add('ws-flash');
    setTimeout(() => card.classList.remove('ws-flash'), 1200);
  }, 40);
}

// ---------------------------------------------------------------- start-up

async function initFromDisk() {
  const ok = await app.store.load();
  if (!ok) {
    showNotice(app.t('loadFailed'));
    return;
  }
  await app.hooks.loadEdges?.();
  app.renderNotes();
  // the date views drawn before the load showed no board notes
  if (app.wsViewMode !== 'free') views.render();
}

function start() {
  // 1. the Japanese faces of the font, once some text needs them
  addCjkFacesWhenNeeded(document);
  // 2. static texts
  i18n.applyStaticI18n();
  // 3. dock side and font scale
  applyWsDockEdge(kv.get(KEYS.dockEdge) === 'left' ? 'left' : 'right');
  root.style.setProperty('--font-scale', String(readLook(kv).fontScale));
  // 4. view mode
  showMoreViewTabs(readMoreViews(kv.get(KEYS.moreViews)));
  app.wsViewMode = storedViewMode(kv.get(KEYS.viewMode), readMoreViews(kv.get(KEYS.moreViews)));
  // 5. the strip's settings record
  const s = readSettingsRecord(kv.get(KEYS.settings));
  app.weekStart = s.weekStart;
  app.enterSaves = s.enterSaves;
  app.colorCategories = s.colorCategories;
  // 6. drawer and width
  restoreDrawer();
  const stored = readStoredWidth(kv.get(KEYS.width));
  setWidth(stored !== null ? stored : MIN_WIDTH);
  // 7. an empty board, then the mode
  initBoard();
  initDrawer();
  initWidthControls();
  initModeSwitcher();
  placePinRow(widthModel.width);
  initEvents();
  initFlick();
  initPopup();
  initBoardReceive();
  initGestures();
  initArrows();
  initSelection();
  initBoardDrag();
  app.renderNotes();
  views.hold();
  applyWsViewMode();
  drawAtPanelSize();
  startStep('board-ready'); // the new-note popup can open from here on
  // 8. the notes
  initFromDisk().catch((err) => console.warn('workspace initFromDisk', err));
}

start();

Object.assign(app, {
  loadAllNotesForSchedule,
  moveNoteToTrash,
  showNoteOnBoard,
  drawer,
  setDrawerState,
  setDrawerOpen,
  drawerStateAdvance,
  /** @param {WsNote} note @param {string} color */
  applyColorChange: (note, color) => applyColorChange(note, color, app.colorCategories, nowIso),
});
