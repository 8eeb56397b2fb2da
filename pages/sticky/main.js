// The strip page: wires state, the store, the list view and the events together.
//
//   start-up ─► load sticky + archive ─► snapshot ─► render
//   change ─► saveState ─► (350 ms) diff save ─► "notes-changed" ─► (1500 ms) rebuild_index

import { hasBridge, invoke, invokeRaw, emit, listen } from '../lib/bridge.js';
import { LANG, t, tList, applyStaticI18n } from './strip-i18n.js';
import { customConfirm, showToast as showKovaToast, configureDialogs } from '../lib/dialogs.js';
import { normalizeNote, keepUnlisted, toSaveForm, nowIso } from '../lib/note/record.js';
import { nextColor, setColorClass } from '../lib/note/colors.js';
import { KEYS, safeStorage, readNumber as readStoredNumber, readDockEdge } from '../lib/storage-keys.js';
import { byId, isTextFieldFocused } from '../lib/dom.js';
import { EV } from '../lib/events.js';
import { SORT_MODES, tidyNotes, nextRestoreSlot, nextSlotBelowAll, trashPruneIds } from './list-logic.js';
import { SaveEngine } from '../lib/save/engine.js';
import { parseSettings, serializeSettings } from '../lib/settings.js';
import {
  SYNC_UI_VISIBLE, applyColorChange, markDoneOnArchive, schedulePushNote, schedulePushDelete,
  startupDeadlineRewrite, effectiveDueDeadline,
} from './sync-hooks.js';
import { planSwipe } from './swipe.js';
import * as actions from './state/actions.js';
import { renderNoteList, makeNoteElement, forgetCard, resetRenderCache } from './view.js';
import { initStripDrag } from './drag/strip-drag.js';

/** @typedef {import('../lib/note/record.js').Note} Note */
/** @typedef {import('./list-logic.js').SortMode} SortMode */

const SAVE_DELAY_MS = 350;
const INDEX_DELAY_MS = 1500;
const MOTION_MS = 450;
const TRASH_KEEP = 50;

// ---------------------------------------------------------------- storage

const kv = safeStorage(globalThis.localStorage);
const readLS = kv.get;
const writeLS = kv.set;
const removeLS = kv.remove;
/** @param {string} key @param {number} min @param {number} max @param {number} dflt */
const readNumber = (key, min, max, dflt) => readStoredNumber(kv, key, min, max, dflt);
const SETTINGS_KEY = KEYS.settings;
const LEGACY_NOTES_KEY = KEYS.legacyStickyNotes;
const DOCK_EDGE_KEY = KEYS.dockEdge;
const SWIPE_KEY = KEYS.swipeSummon;

configureDialogs({ t });

// ---------------------------------------------------------------- state

const settings = parseSettings(readLS(SETTINGS_KEY), { syncVisible: SYNC_UI_VISIBLE });

export const state = {
  /** @type {Note[]} */ notes: [],
  /** @type {Note[]} */ archive: [],
  /** @type {import('../lib/settings.js').LastRemoved | null} */ lastRemoved: settings.lastRemoved,
};
let collapsed = false;
/** @type {'left' | 'right'} */
let dockEdge = readDockEdge(readLS(DOCK_EDGE_KEY));
let searchQuery = '';
let loaded = false;
let ignoreTabHoverUntil = 0;

/** Wraps the bridge so the loader and the saver see failures; with no bridge, nothing happens. */
const call = (/** @type {string} */ command, /** @type {any} */ args) => invokeRaw(command, args);

const saver = new SaveEngine({
  call,
  lists: () => ({ sticky: state.notes, archive: state.archive }),
  onChanged: () => { emit('notes-changed', { source: 'sticky' }); },
  onVanished: () => { /* external links of vanished notes: the mirror is off in this release */ },
  onPersistentFailure: () => showKovaToast(t('saveFailed'), 'err'),
});

// ---------------------------------------------------------------- elements

const $ = byId;
const shell = $('shell');
const list = $('noteList');
const area = $('noteArea');
const undoBtn = $('undoBtn');
const sortBtn = $('sortBtn');
const sortMenu = $('sortMenu');
const searchInput = /** @type {HTMLInputElement} */ ($('searchInput'));
const edgeBtn = $('edgeCollapseBtn');
const collapsedTab = $('collapsedTab');

const weekdays = tList('weekdays');

// ---------------------------------------------------------------- saving

/** @type {any} */ let syncTimer = null;
/** @type {any} */ let indexTimer = null;

function saveSettings() {
  settings.lastRemoved = state.lastRemoved;
  writeLS(SETTINGS_KEY, serializeSettings(settings));
}

export function scheduleSync() {
  clearTimeout(syncTimer);
  syncTimer = setTimeout(syncFromCurrentState, SAVE_DELAY_MS);
}

export function syncFromCurrentState() {
  syncTimer = null;
  return saver.diffSave();
}

export function scheduleIndexRebuild() {
  clearTimeout(indexTimer);
  indexTimer = setTimeout(() => { indexTimer = null; invoke('rebuild_index'); }, INDEX_DELAY_MS);
}

/** Writes what is pending now; resolves when the store has answered. */
export async function flushSaves() {
  clearTimeout(syncTimer);
  syncTimer = null;
  await saver.flush();
}

export function saveState() {
  saveSettings();
  scheduleSync();
  scheduleIndexRebuild();
}

/** @param {Note} note @param {'sticky' | 'archive'} scope */
export function moveNoteToTrash(note, scope) {
  schedulePushDelete(note.reminderId, note.calendarEventId);
  return saver.moveToTrash(note, scope);
}

/** Save one note at once and tell the board; the diff save then sees no difference. @param {Note} note */
function saveNoteNow(note) {
  return saver.saveNow('sticky', note).then((ok) => {
    if (ok) emit('notes-changed', { source: 'sticky' });
    return ok;
  });
}

// ---------------------------------------------------------------- rendering

function listSize() {
  return { width: area.clientWidth || list.clientWidth, height: list.clientHeight };
}

export function renderNotes() {
  undoBtn.hidden = !state.lastRemoved;
  // positions clamped here are corrected on the notes and reach the disk with the next change
  renderNoteList(area, listSize(), {
    notes: state.notes, archive: state.archive, sortMode: settings.sortMode, query: searchQuery,
    dockLeft: dockEdge === 'left', lang: LANG, t, weekdays,
  });
  updateSortBar();
  if (ghostEl) area.append(ghostEl);
}

function updateSortBar() {
  const mode = settings.sortMode;
  const label = t(sortLabelKey(mode));
  const el = $('sortLabel');
  if (el.textContent !== label) el.textContent = label;
  sortBtn.classList.toggle('is-active', mode !== 'free');
}

/** @param {SortMode} mode */
function sortLabelKey(mode) {
  return 'sort' + mode[0].toUpperCase() + mode.slice(1) + 'Label';
}

function positionedBoxes() {
  return state.notes.filter((n) => n.freePos).map((n) => ({ x: n.freePos.x, y: n.freePos.y, h: n.height || 60 }));
}

export function nextRestoreSlotNow() {
  return nextRestoreSlot(positionedBoxes(), list.clientHeight);
}

export function nextSlotBelowAllNow() {
  const bottoms = [];
  for (const n of state.notes) if (n.freePos) bottoms.push(n.freePos.y + (n.height || 60));
  for (const el of area.querySelectorAll('.note:not(.free-positioned):not(.is-ghost-preview)')) {
    const h = /** @type {HTMLElement} */ (el);
    bottoms.push(h.offsetTop + h.offsetHeight);
  }
  return nextSlotBelowAll(bottoms, list.clientHeight);
}

// ---------------------------------------------------------------- sort, tidy, search

/** @param {SortMode} mode */
export function setSortMode(mode) {
  if (!SORT_MODES.includes(mode)) return;
  settings.sortMode = mode;
  saveSettings();
  renderNotes();
}

function openSortMenu() {
  sortMenu.replaceChildren();
  for (const mode of SORT_MODES) {
    const item = document.createElement('button');
    item.type = 'button';
    item.className = 'sort-item' + (mode === settings.sortMode ? ' is-on' : '');
    item.dataset.mode = mode;
    const label = document.createElement('span');
    label.className = 'sort-item-label';
    label.textContent = t(sortLabelKey(mode));
    const sub = document.createElement('span');
    sub.className = 'sort-item-sub';
    sub.textContent = t(sortLabelKey(mode).replace(/Label$/, 'Sub'));
    item.append(label, sub);
    sortMenu.append(item);
  }
  sortMenu.hidden = false;
}

function closeSortMenu() {
  sortMenu.hidden = true;
}

function tidy() {
  const mode = settings.sortMode;
  state.notes = tidyNotes(state.notes, mode);
  saveState();
  if (mode === 'schedule') setSortMode('free');
  else renderNotes();
}

// ---------------------------------------------------------------- note actions

/** @param {string} id */
function findStrip(id) {
  const index = state.notes.findIndex((n) => n.id === id);
  return { index, note: index >= 0 ? state.notes[index] : null };
}

/**
 * Takes the result of a note action: the new state, then its effects, then a save and a render.
 * @param {import('./state/actions.js').Result} result
 */
function apply({ state: next, effects }) {
  if (next === state) return false; // the action found nothing to do
  state.notes = next.notes;
  state.archive = next.archive;
  state.lastRemoved = next.lastRemoved;
  for (const e of effects) {
    if (e.type === 'emit') emit(e.name, e.payload);
    else if (e.type === 'saveNow') saver.saveNow('sticky', e.note);
    else if (e.type === 'trash') moveNoteToTrash(e.note, e.scope);
    else if (e.type === 'deleteFromTrash') {
      saver.cancelMove(e.id);
      invoke('note_delete', { scope: 'trash', id: e.id });
    } else if (e.type === 'push') schedulePushNote(e.id);
  }
  saveState();
  renderNotes();
  return true;
}

const actionCtx = () => ({
  now: nowIso,
  deadlineVisible: SYNC_UI_VISIBLE,
  markDoneOnArchive: (/** @type {Note} */ n) => markDoneOnArchive(n, nowIso),
});

/** @param {string} id */
export function archiveNote(id) {
  apply(actions.archiveNote(state, id, actionCtx()));
}

const DELETE_CONFIRM = {
  title: t('deleteNoteTitle'),
  message: t('deleteNoteMessage'),
  okLabel: t('deleteNoteOk'),
  danger: true,
};

/** @param {string} id */
export async function deleteNoteWithConfirm(id) {
  if (!findStrip(id).note) return;
  if (!(await customConfirm(DELETE_CONFIRM))) return;
  apply(actions.deleteNote(state, id)); // the list may have changed while the dialog was open
}

export function undo() {
  if (!state.lastRemoved) return;
  apply(actions.undoRemoval(state, nextRestoreSlotNow()));
}

/** @param {string} id */
function cycleColor(id) {
  const { note } = findStrip(id);
  if (!note) return;
  if (!applyColorChange(note, nextColor(note.color), nowIso)) return;
  saveNoteNow(note);
  schedulePushNote(note.id);
  saveState();
  renderNotes();
}

/** @param {HTMLElement} card @param {string} id */
function openEditPopup(card, id) {
  const { note } = findStrip(id);
  if (!note) return;
  const r = card.getBoundingClientRect();
  emit('open-edit-note-popup', {
    note: {
      id: note.id, scope: 'sticky', text: note.text, color: note.color || 'p-yellow', due: note.due || '',
      dueDeadline: note.dueDeadline === true, hasCheckbox: note.hasCheckbox === true,
      startTime: note.startTime || '', durationMin: note.durationMin || 0,
    },
    anchorStickyLocal: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
  });
}

// ---------------------------------------------------------------- resize handle

/** @param {PointerEvent} e @param {HTMLElement} card @param {string} id */
function startResize(e, card, id) {
  const { note } = findStrip(id);
  if (!note) return;
  e.preventDefault();
  e.stopPropagation();
  const handle = /** @type {HTMLElement} */ (e.target);
  const startY = e.clientY;
  const startH = card.offsetHeight;
  let h = startH;
  try { handle.setPointerCapture(e.pointerId); } catch { /* synthetic events have no capture */ }
  card.classList.add('is-resizing');
  forgetCard(id);
  const move = (/** @type {PointerEvent} */ ev) => {
    h = Math.max(44, Math.min(276, startH + ev.clientY - startY));
    card.style.height = h + 'px';
    card.classList.toggle('is-square', h >= 200);
  };
  const up = () => {
    handle.removeEventListener('pointermove', move);
    handle.removeEventListener('pointerup', up);
    handle.removeEventListener('pointercancel', up);
    const cur = findStrip(id).note;
    if (cur) {
      cur.height = h > 100 ? 236 : null;
      saveState();
    }
    renderNotes();
  };
  handle.addEventListener('pointermove', move);
  handle.addEventListener('pointerup', up);
  handle.addEventListener('pointercancel', up);
}

// ---------------------------------------------------------------- creation (the board's popup edits)

/** @type {HTMLElement | null} */
let ghostEl = null;

/** @param {{x: number, y: number} | null} [anchor] */
export function requestNewNote(anchor) {
  if (collapsed) setCollapsed(false);
  let a = anchor;
  if (!a) {
    const r = list.getBoundingClientRect();
    a = { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 48) };
  }
  emit('open-create-note-popup', { color: settings.activeColor || 'p-yellow', anchorStickyLocal: a });
}

/** @param {any} req */
export function addStickyNoteWithText(req) {
  const r = actions.createNote(state, req, { ...actionCtx(), activeColor: settings.activeColor, slot: nextSlotBelowAllNow() });
  if (!r.note) return false;
  apply(r);
  return true;
}

/** @param {any} p */
const applyUpdate = (p) => apply(actions.updateNote(state, p, actionCtx()));
/** @param {any} p */
const applyDueUpdate = (p) => apply(actions.updateNote(state, p, actionCtx(), { dueOnly: true }));

/** @param {any} p */
async function deleteFromPopup(p) {
  const id = p?.id;
  if (!state.notes.some((n) => n.id === id) && !state.archive.some((n) => n.id === id)) return;
  if (!(await customConfirm(DELETE_CONFIRM))) return;
  apply(actions.deleteFromPopup(state, id));
}

/** @param {any} p */
function showGhost(p) {
  ghostEl?.remove();
  const note = normalizeNote({ id: 'ghost', color: p?.color, text: p?.text || '' });
  const slot = nextSlotBelowAllNow();
  note.freePos = slot;
  const el = makeNoteElement(note, { positioned: true, weekdays, t });
  el.classList.add('is-ghost-preview');
  el.style.transform = '';
  el.querySelectorAll('.note-actions, .resize-handle').forEach((x) => x.remove());
  const text = /** @type {HTMLElement} */ (el.querySelector('.note-text'));
  if (!note.text.trim()) text.textContent = t('ghostPlaceholder');
  ghostEl = el;
  area.append(el);
  el.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
}

/** @param {any} p */
function updateGhost(p) {
  if (!ghostEl) return;
  setColorClass(ghostEl, p?.color || 'p-yellow');
  const text = /** @type {HTMLElement} */ (ghostEl.querySelector('.note-text'));
  const s = typeof p?.text === 'string' ? p.text : '';
  text.textContent = s.trim() ? s : t('ghostPlaceholder');
}


/** @param {any} p */
function livePreview(p) {
  const card = /** @type {HTMLElement | null} */ (area.querySelector(`.note[data-id="${CSS.escape(String(p?.id ?? ''))}"]`));
  if (!card) return;
  forgetCard(String(p.id));
  setColorClass(card, p.color || 'p-yellow');
  const text = /** @type {HTMLElement} */ (card.querySelector('.note-text'));
  text.textContent = typeof p.text === 'string' && p.text.trim() ? p.text : '';
}

// ---------------------------------------------------------------- collapse, dock side

/** @param {boolean} value */
export function setCollapsed(value) {
  collapsed = !!value;
  shell.classList.toggle('is-collapsed', collapsed);
  document.body.classList.toggle('collapsed', collapsed);
  invoke('set_sticky_collapsed', { collapsed });
  emit('sticky-collapsed-changed', { collapsed });
  if (collapsed) {
    invoke('hide_workspace');
    edgeBtn.hidden = true;
  } else {
    invoke('show_workspace');
    checkEdgeButton();
    setTimeout(checkEdgeButton, 60);
    setTimeout(checkEdgeButton, 220);
  }
}

function applyDockClasses() {
  const left = dockEdge === 'left';
  shell.classList.toggle('on-left', left);
  shell.classList.toggle('on-right', !left);
  document.body.classList.toggle('dock-left', left);
  edgeBtn.textContent = left ? '◀' : '▶';
}

/** @param {'left' | 'right'} edge */
export async function setDockEdge(edge) {
  dockEdge = edge === 'left' ? 'left' : 'right';
  writeLS(DOCK_EDGE_KEY, dockEdge);
  applyDockClasses();
  renderNotes();
  await invoke('set_dock_edge', { left: dockEdge === 'left' });
  emit('dock-edge-changed', { edge: dockEdge });
}

/** @type {{x: number, y: number} | null} */
let lastPointer = null;

function checkEdgeButton() {
  if (collapsed || !lastPointer) { edgeBtn.hidden = true; return; }
  const w = window.innerWidth, h = window.innerHeight;
  const dist = dockEdge === 'left' ? lastPointer.x : w - lastPointer.x;
  if (dist > 48 || dist < 0) { edgeBtn.hidden = true; return; }
  edgeBtn.hidden = false;
  const top = Math.max(24, Math.min(h - 24 - 38, lastPointer.y - 19));
  edgeBtn.style.top = top + 'px';
}

// ---------------------------------------------------------------- start-up

/** @returns {Promise<{sticky: any[], archive: any[]} | null>} null when a listing failed */
async function loadAllNotes() {
  try {
    const sticky = await call('notes_list', { scope: 'sticky' });
    const archive = await call('notes_list', { scope: 'archive' });
    if (hasBridge() && (!Array.isArray(sticky) || !Array.isArray(archive))) throw new Error('notes_list: no list');
    return { sticky: Array.isArray(sticky) ? sticky : [], archive: Array.isArray(archive) ? archive : [] };
  } catch (e) {
    console.warn('[kova] loading notes failed', e);
    return null;
  }
}

/** Notes of very old versions kept in local storage: saved to disk once, then the key goes. */
async function importLegacyNotes() {
  const raw = readLS(LEGACY_NOTES_KEY);
  if (!raw) return false;
  /** @type {any} */ let data;
  try { data = JSON.parse(raw); } catch { return false; }
  const sticky = Array.isArray(data?.notes) ? data.notes : [];
  const archive = Array.isArray(data?.archive) ? data.archive : [];
  if (!sticky.length && !archive.length) return false;
  let ok = true;
  for (const [scope, items] of /** @type {const} */ ([['sticky', sticky], ['archive', archive]])) {
    for (const item of items) {
      const note = normalizeNote(item);
      note.dueStart = note.due;
      try { await call('note_save', { scope, note: toSaveForm(note) }); } catch (e) {
        console.warn('[kova] legacy note import failed', e);
        ok = false;
      }
    }
  }
  // The key stays until every note has reached the disk, so a failed import is not lost.
  if (ok) removeLS(LEGACY_NOTES_KEY);
  return true;
}

export async function initNotesFromDisk() {
  let lists = await loadAllNotes();
  if (!lists) {
    showKovaToast(t('loadFailed'), 'err');
    return false;
  }
  if (!lists.sticky.length && !lists.archive.length && (await importLegacyNotes())) {
    lists = await loadAllNotes();
    if (!lists) {
      showKovaToast(t('loadFailed'), 'err');
      return false;
    }
  }
  const sticky = lists.sticky.map(normalizeNote);
  const archive = lists.archive.map(normalizeNote);
  saver.recordSnapshot('sticky', sticky);
  saver.recordSnapshot('archive', archive);
  // A note created while the lists were on their way stays (the diff save writes it again).
  state.notes = keepUnlisted(sticky, state.notes);
  state.archive = keepUnlisted(archive, state.archive);
  const rewritten = [
    ...startupDeadlineRewrite(state.notes).map((n) => ['sticky', n]),
    ...startupDeadlineRewrite(state.archive).map((n) => ['archive', n]),
  ];
  for (const [scope, n] of rewritten) saver.saveNow(/** @type {any} */ (scope), /** @type {Note} */ (n));
  if (rewritten.length) console.warn(`[kova] cleared the deadline flag of ${rewritten.length} notes`);
  loaded = true;
  renderNotes();
  return true;
}

export async function pruneTrash() {
  /** @type {any} */ let trash;
  try { trash = await call('notes_list', { scope: 'trash' }); } catch { return; }
  if (!Array.isArray(trash)) return;
  for (const id of trashPruneIds(trash, TRASH_KEEP)) await invoke('note_delete', { scope: 'trash', id });
}

function applyLookSettings() {
  const scale = readNumber(KEYS.fontScale, 0.7, 1.6, 1);
  document.documentElement.style.setProperty('--font-scale', String(scale));
  const style = readLS(KEYS.style) === 'white' ? 'white' : 'black';
  const alpha = readNumber(KEYS.alpha, 0.3, 1.0, 1.0);
  document.body.classList.toggle('theme-white', style === 'white');
  document.documentElement.style.setProperty('--tevra-alpha', String(alpha));
  invokeRaw('set_tevra_style', { style }).catch((e) => console.warn('[kova] set_tevra_style failed', e));
}


function bindEvents() {
  $('collapseBtn').addEventListener('click', () => setCollapsed(true));
  edgeBtn.addEventListener('click', () => setCollapsed(true));
  collapsedTab.addEventListener('click', () => setCollapsed(false));
  undoBtn.addEventListener('click', undo);
  $('tidyBtn').addEventListener('click', tidy);
  const newBtn = $('newNoteBtn');
  newBtn.addEventListener('click', () => {
    const r = newBtn.getBoundingClientRect();
    requestNewNote({ x: Math.round(r.left + r.width / 2), y: Math.round(r.top - 8) });
  });
  sortBtn.addEventListener('click', (e) => {
    e.stopPropagation();
    if (sortMenu.hidden) openSortMenu(); else closeSortMenu();
  });
  sortMenu.addEventListener('click', (e) => {
    const item = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (e.target).closest('.sort-item'));
    if (!item) return;
    closeSortMenu();
    setSortMode(/** @type {SortMode} */ (item.dataset.mode));
  });
  document.addEventListener('mousedown', (e) => {
    const target = /** @type {HTMLElement} */ (e.target);
    if (!sortMenu.hidden && !sortMenu.contains(target) && !sortBtn.contains(target)) closeSortMenu();
  });
  searchInput.addEventListener('input', () => { searchQuery = searchInput.value; renderNotes(); });
  searchInput.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    searchInput.value = '';
    searchQuery = '';
    renderNotes();
    searchInput.blur();
  });

  area.addEventListener('click', (e) => {
    const target = /** @type {HTMLElement} */ (e.target);
    const card = /** @type {HTMLElement | null} */ (target.closest('.note'));
    if (!card || card.classList.contains('is-readonly')) return;
    const id = card.dataset.id || '';
    if (target.closest('.note-archive')) archiveNote(id);
    else if (target.closest('.note-delete')) deleteNoteWithConfirm(id);
  });
  area.addEventListener('contextmenu', (e) => {
    const card = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (e.target).closest('.note'));
    if (!card || card.classList.contains('is-readonly') || card.classList.contains('is-ghost-preview')) return;
    e.preventDefault();
    cycleColor(card.dataset.id || '');
  });
  area.addEventListener('pointerdown', (e) => {
    const target = /** @type {HTMLElement} */ (e.target);
    if (!target.classList.contains('resize-handle')) return;
    const card = /** @type {HTMLElement} */ (target.closest('.note'));
    startResize(e, card, card.dataset.id || '');
  });
  // Double clicks are caught before any element can stop them: on a card they open the editor,
  // on an empty part of the strip they ask for a new note.
  window.addEventListener('dblclick', (e) => {
    const target = /** @type {HTMLElement} */ (e.target);
    if (collapsed) return;
    if (target.closest('button, input, .note-actions, .resize-handle, .sort-menu, .tevra-modal-backdrop, .collapsed-tab, .top-buttons, .sort-bar')) return;
    const card = /** @type {HTMLElement | null} */ (target.closest('.note'));
    if (card) {
      if (!card.classList.contains('is-readonly') && !card.classList.contains('is-ghost-preview')) openEditPopup(card, card.dataset.id || '');
      return;
    }
    if (list.contains(target)) requestNewNote({ x: Math.round(e.clientX), y: Math.round(e.clientY) });
  }, true);

  let resizeQueued = false;
  window.addEventListener('resize', () => {
    if (resizeQueued) return;
    resizeQueued = true;
    requestAnimationFrame(() => { resizeQueued = false; renderNotes(); });
  });

  document.addEventListener('mousemove', (e) => {
    lastPointer = { x: e.clientX, y: e.clientY };
    checkEdgeButton();
  });
  document.addEventListener('mouseleave', () => { lastPointer = null; checkEdgeButton(); });

  window.addEventListener('keydown', (e) => {
    const mod = e.metaKey || e.ctrlKey;
    if (!mod || isTextFieldFocused()) return;
    const k = e.key.toLowerCase();
    if (k === 'z' && !e.shiftKey && state.lastRemoved) { e.preventDefault(); undo(); }
    else if (k === 'n' && !e.shiftKey) { e.preventDefault(); requestNewNote(null); }
    else if (k === 'm' && e.shiftKey && e.metaKey) { e.preventDefault(); invoke('move_to_active_monitor'); }
  });

  listen('menu-area', (on) => document.body.classList.toggle('menu-area-active', on === true));
  listen('tab-hover', (on) => {
    if (Date.now() < ignoreTabHoverUntil) return;
    document.body.classList.toggle('tab-hover', on === true);
  });
  listen('focus-sticky-note', (p) => focusNote(p?.id));
  listen('notes-changed', (p) => {
    scheduleIndexRebuild();
    if (p?.source === 'workspace' && settings.sortMode === 'schedule' && loaded) renderNotes();
  });
  listen('expand-here', (p) => {
    dockEdge = p?.left === true ? 'left' : 'right';
    writeLS(DOCK_EDGE_KEY, dockEdge);
    applyDockClasses();
    emit('dock-edge-changed', { edge: dockEdge });
    renderNotes();
    setCollapsed(false);
  });
  listen('summon-kova', (p) => {
    if (readLS(SWIPE_KEY) !== 'on') return;
    const dir = p?.dir === 'left' ? 'left' : p?.dir === 'right' ? 'right' : null;
    if (!dir) return;
    const action = planSwipe({ dir, collapsed, dockEdge, boardWidth: readLS(KEYS.width) });
    if (action === 'summon') {
      ignoreTabHoverUntil = Date.now() + 400;
      document.body.classList.remove('tab-hover');
      invoke('summon_to_cursor_monitor', { left: dir === 'right' });
    } else if (action === 'close-board') emit(EV.wsCollapseRequest, {});
    else if (action === 'collapse') setCollapsed(true);
    else emit(EV.wsOpenRequest, {});
  });
  window.addEventListener('pagehide', () => { flushSaves(); });
  listen(EV.appWillQuit, async () => {
    try {
      await flushSaves();
    } finally {
      invoke('quit_flush_done', { page: 'sticky' });
    }
  });
  listen('quick-new-note', () => requestNewNote(null));
  listen('create-sticky-note', (p) => addStickyNoteWithText(p));
  listen('update-sticky-note', applyUpdate);
  listen('update-sticky-note-due', applyDueUpdate);
  listen('delete-sticky-note', deleteFromPopup);
  listen('sticky-ghost-start', showGhost);
  listen('sticky-ghost-update', updateGhost);
  listen('sticky-ghost-end', () => { ghostEl?.remove(); ghostEl = null; });
  listen('edit-live-preview', livePreview);
  listen('edit-live-preview-end', () => renderNotes());
}

/** @param {unknown} id */
function focusNote(id) {
  if (typeof id !== 'string') return;
  const card = /** @type {HTMLElement | null} */ (area.querySelector(`.note[data-id="${CSS.escape(id)}"]`));
  if (!card) return;
  card.scrollIntoView({ block: 'center', behavior: 'smooth' });
  card.classList.add('is-focused');
  setTimeout(() => card.classList.remove('is-focused'), 1200);
}

async function start() {
  document.documentElement.lang = LANG;
  applyStaticI18n();
  applyLookSettings();
  invoke('set_dock_edge', { left: dockEdge === 'left' });
  if (settings.alwaysFloating === false) invoke('set_always_floating', { floating: false });
  invoke('set_cloak_pref', { enabled: true });
  scheduleIndexRebuild();
  applyDockClasses();
  bindEvents();
  initStripDrag({
    state, saver, call, area, listSize, dockLeft: () => dockEdge === 'left', loaded: () => loaded,
    restoreSlot: nextRestoreSlotNow, actionCtx, apply, renderNotes, flushSaves, t,
  });
  renderNotes();
  setTimeout(() => emit('sticky-collapsed-changed', { collapsed }), 400);
  if (await initNotesFromDisk()) await pruneTrash();
}

// Exposed for the end-to-end tests and the console; the page itself never reads it.
/** @type {any} */ (window).__kovaSticky = { state, saver, renderNotes, resetRenderCache, setCollapsed, setDockEdge, undo, setSortMode, effectiveDueDeadline, MOTION_MS };

start();
