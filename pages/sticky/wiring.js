// The strip's inputs: the pointer and keys on its elements, and the events of the native side
// and the board. Each handler hands over to the module that owns the behaviour.

import { invoke, emit, listen } from '../lib/bridge.js';
import { KEYS } from '../lib/storage-keys.js';
import { byId, isTextFieldFocused } from '../lib/dom.js';
import { EV } from '../lib/events.js';
import { planSwipe } from './swipe.js';
import { flushSaves, scheduleIndexRebuild, reloadFromDisk } from './persistence.js';
import { showToast } from '../lib/dialogs.js';
import { t } from './strip-i18n.js';
import { renderNotes, setSortMode, openSortMenu, closeSortMenu, focusNote } from './views/render.js';
import { setCollapsed, adoptDockEdge, checkEdgeButton } from './views/chrome.js';
import { startResize } from './views/resize.js';
import { handOverToBoard } from './drag/strip-drag.js';
import { refreshSettings } from './views/settings/panel.js';
import { showGhost, updateGhost, endGhost, livePreview } from './views/placeholder.js';
import {
  archiveNote, deleteNoteWithConfirm, undo, cycleColor, tidy, openEditPopup, requestNewNote,
  addStickyNoteWithText, applyUpdate, applyDueUpdate, deleteFromPopup,
} from './edits.js';
import { kv, settings, state, ui, els } from './page.js';

/** @typedef {import('./list-logic.js').SortMode} SortMode */

function bindControls() {
  const { area, list, sortBtn, sortMenu, searchInput } = els;
  byId('collapseBtn').addEventListener('click', () => setCollapsed(true));
  els.edgeBtn.addEventListener('click', () => setCollapsed(true));
  els.collapsedTab.addEventListener('click', () => setCollapsed(false));
  els.undoBtn.addEventListener('click', undo);
  byId('tidyBtn').addEventListener('click', tidy);
  const newBtn = byId('newNoteBtn');
  newBtn.addEventListener('click', () => {
    const r = newBtn.getBoundingClientRect();
    requestNewNote({ x: Math.round(r.left + r.width / 2), y: Math.round(r.top - 8) });
  });
  sortBtn.addEventListener('click', (e) => {
    e.stopPropagation();
    if (sortMenu.hidden) {
      openSortMenu();
      // opened from the keyboard (a click without a pointer): the focus goes into the list
      if (e.detail === 0) /** @type {HTMLElement | null} */ (sortMenu.querySelector('.sort-item.is-on'))?.focus();
    } else closeSortMenu();
  });
  sortMenu.addEventListener('keydown', (e) => {
    const items = /** @type {HTMLElement[]} */ ([...sortMenu.querySelectorAll('.sort-item')]);
    const i = items.indexOf(/** @type {HTMLElement} */ (document.activeElement));
    if (e.key === 'Escape') {
      e.stopPropagation();
      closeSortMenu();
      sortBtn.focus();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      items[(i + (e.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length]?.focus();
    } else return;
    e.preventDefault();
  });
  sortMenu.addEventListener('click', (e) => {
    const item = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (e.target).closest('.sort-item'));
    if (!item) return;
    const fromKeys = sortMenu.contains(document.activeElement);
    closeSortMenu();
    setSortMode(/** @type {SortMode} */ (item.dataset.mode));
    if (fromKeys) sortBtn.focus();
  });
  document.addEventListener('mousedown', (e) => {
    const target = /** @type {HTMLElement} */ (e.target);
    if (!sortMenu.hidden && !sortMenu.contains(target) && !sortBtn.contains(target)) closeSortMenu();
  });
  searchInput.addEventListener('input', () => { ui.searchQuery = searchInput.value; renderNotes(); });
  searchInput.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    searchInput.value = '';
    ui.searchQuery = '';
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
    if (ui.collapsed) return;
    if (target.closest('button, input, .note-actions, .resize-handle, .sort-menu, .tevra-modal-backdrop, .collapsed-tab, .top-buttons, .sort-bar')) return;
    const card = /** @type {HTMLElement | null} */ (target.closest('.note'));
    if (card) {
      if (!card.classList.contains('is-readonly') && !card.classList.contains('is-ghost-preview')) openEditPopup(card, card.dataset.id || '');
      return;
    }
    if (list.contains(target)) requestNewNote({ x: Math.round(e.clientX), y: Math.round(e.clientY) });
  }, true);

  // A card reached with Tab has the mouse's ways as keys: Enter opens it for editing (a double
  // click), C gives it the next colour (a right click), Delete asks to delete it (its ✕), B hands
  // it to the board (a drag over to it); its archive and delete buttons follow it in the Tab order.
  list.addEventListener('keydown', (e) => {
    if (e.repeat || e.isComposing || e.ctrlKey || e.metaKey || e.altKey || ui.collapsed) return;
    const card = /** @type {HTMLElement} */ (e.target);
    if (!card.classList.contains('note') || card.matches('.is-readonly, .is-ghost-preview')) return;
    const id = card.dataset.id || '';
    if (e.key === 'Enter') openEditPopup(card, id);
    else if (e.key === 'c' || e.key === 'C') cycleColor(id);
    else if (e.key === 'Delete' || e.key === 'Backspace') deleteNoteWithConfirm(id);
    else if (e.key === 'b' || e.key === 'B') handOverToBoard(id);
    else return;
    e.preventDefault();
  });
  els.collapsedTab.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    e.preventDefault();
    setCollapsed(false);
  });

  let resizeQueued = false;
  window.addEventListener('resize', () => {
    if (resizeQueued) return;
    resizeQueued = true;
    requestAnimationFrame(() => { resizeQueued = false; renderNotes(); });
  });

  document.addEventListener('mousemove', (e) => {
    ui.lastPointer = { x: e.clientX, y: e.clientY };
    checkEdgeButton();
  });
  document.addEventListener('mouseleave', () => { ui.lastPointer = null; checkEdgeButton(); });

  // Ctrl stands where the Command key would; Meta is accepted as well.
  window.addEventListener('keydown', (e) => {
    const mod = e.metaKey || e.ctrlKey;
    if (!mod || isTextFieldFocused()) return;
    const k = e.key.toLowerCase();
    if (k === 'z' && !e.shiftKey && state.lastRemoved) { e.preventDefault(); undo(); }
    else if (k === 'n' && !e.shiftKey) { e.preventDefault(); requestNewNote(null); }
    else if (k === 'm' && e.shiftKey && mod) { e.preventDefault(); invoke('move_to_active_monitor'); }
  });

  // A change made less than 350 ms ago is written before the page goes away.
  window.addEventListener('pagehide', () => { flushSaves(); });
}

/** @param {any} p  the "summon-kova" payload */
function onSwipe(p) {
  if (kv.get(KEYS.swipeSummon) !== 'on') return;
  const dir = p?.dir === 'left' ? 'left' : p?.dir === 'right' ? 'right' : null;
  if (!dir) return;
  const action = planSwipe({ dir, collapsed: ui.collapsed, dockEdge: ui.dockEdge, boardWidth: kv.get(KEYS.width) });
  if (action === 'summon') {
    ui.ignoreTabHoverUntil = Date.now() + 400;
    document.body.classList.remove('tab-hover');
    invoke('summon_to_cursor_monitor', { left: dir === 'right' });
  } else if (action === 'close-board') emit(EV.wsCollapseRequest, {});
  else if (action === 'collapse') setCollapsed(true);
  else emit(EV.wsOpenRequest, {});
}

/** @param {unknown} kind  a "disk-notice" kind @returns {string | null} its text key */
export function diskNoticeKey(kind) {
  return kind === 'conflict' ? 'diskConflict' : kind === 'trashed' ? 'diskTrashed'
    : kind === 'kept' ? 'diskKept' : kind === 'unreadable' ? 'diskUnreadable' : null;
}

function listenToEvents() {
  listen(EV.menuArea, (on) => document.body.classList.toggle('menu-area-active', on === true));
  listen(EV.tabHover, (on) => {
    if (Date.now() < ui.ignoreTabHoverUntil) return;
    document.body.classList.toggle('tab-hover', on === true);
  });
  listen(EV.focusStickyNote, (p) => focusNote(p?.id));
  listen(EV.notesChanged, (p) => {
    scheduleIndexRebuild();
    if (p?.source === 'disk') {
      reloadFromDisk(p.scopes).then((changed) => { if (changed) renderNotes(); });
      return;
    }
    // The board's period view writes strip notes itself: the strip's copy follows the file, or
    // its next save would write the old dates back.
    if (p?.source === 'workspace-gantt') {
      reloadFromDisk(['sticky']).then((changed) => { if (changed) renderNotes(); });
      return;
    }
    if (p?.source === 'workspace' && settings.sortMode === 'schedule' && ui.loaded) renderNotes();
  });
  listen(EV.diskNotice, (p) => {
    const key = diskNoticeKey(p?.kind);
    if (key) showToast(t(key), p.kind === 'unreadable' ? 'err' : '');
  });
  listen(EV.expandHere, (p) => {
    adoptDockEdge(p?.left === true ? 'left' : 'right');
    refreshSettings();
    emit(EV.dockEdgeChanged, { edge: ui.dockEdge });
    setCollapsed(false);
  });
  listen(EV.summonKova, onSwipe);
  listen(EV.appWillQuit, async () => {
    try {
      await flushSaves();
    } finally {
      invoke('quit_flush_done', { page: 'sticky' });
    }
  });
  listen(EV.quickNewNote, () => requestNewNote(null));
  listen(EV.createStickyNote, (p) => addStickyNoteWithText(p));
  listen(EV.updateStickyNote, applyUpdate);
  listen(EV.updateStickyNoteDue, applyDueUpdate);
  listen(EV.deleteStickyNote, deleteFromPopup);
  listen(EV.stickyGhostStart, showGhost);
  listen(EV.stickyGhostUpdate, updateGhost);
  listen(EV.stickyGhostEnd, endGhost);
  listen(EV.editLivePreview, livePreview);
  listen(EV.editLivePreviewEnd, () => renderNotes());
}

export function bindEvents() {
  bindControls();
  listenToEvents();
}
