// Drawing the strip from the page state: the list, the sort bar and its menu, and the free slots
// that depend on what is drawn.

import { LANG, t, tList } from '../strip-i18n.js';
import { SORT_MODES, nextRestoreSlot, nextSlotBelowAll } from '../list-logic.js';
import { renderNoteList, redrawListWindow, flowCardBoxes, cardTop } from './list.js';
import { saveSettings } from '../persistence.js';
import { settings, state, ui, els, timed } from '../page.js';
import { scrollMotion } from '../../lib/dom.js';

/** @typedef {import('../list-logic.js').SortMode} SortMode */

export const weekdays = tList('weekdays');

/**
 * The list's size as its rendering reads it (the free drop clamps with the same), and the part
 * of it in view.
 */
export function listSize() {
  const list = els.list;
  const height = list.clientHeight;
  return {
    width: els.area.clientWidth || list.clientWidth, height,
    view: { top: list.scrollTop - els.area.offsetTop, height, scroller: list },
  };
}

let scrollFrame = 0;
let watching = false;

// Cards come into the page as they scroll into view.
function watchScroll() {
  watching = true;
  els.list.addEventListener('scroll', () => {
    if (scrollFrame) return;
    scrollFrame = requestAnimationFrame(() => {
      scrollFrame = 0;
      redrawListWindow(els.area, listSize());
      if (ui.ghost && !ui.ghost.isConnected) els.area.append(ui.ghost);
    });
  }, { passive: true });
}

export function renderNotes() {
  if (!watching) watchScroll();
  els.undoBtn.hidden = !state.lastRemoved;
  const focus = focusedCard();
  timed(`renderNotes(${state.notes.length} notes)`, () => renderNoteList(els.area, listSize(), {
    notes: state.notes, archive: state.archive, sortMode: settings.sortMode, query: ui.searchQuery,
    dockLeft: ui.dockEdge === 'left', lang: LANG, t, weekdays,
  }));
  updateSortBar();
  if (ui.ghost) els.area.append(ui.ghost);
  if (focus) keepFocus(focus);
}

const FOCUSABLE_CARD = '.note[tabindex]';

/** The card that has the keyboard's focus (or holds it in one of its buttons), and its place. */
function focusedCard() {
  const a = document.activeElement;
  const card = a && els.area.contains(a) ? a.closest(FOCUSABLE_CARD) : null;
  if (!card) return null;
  return { id: /** @type {HTMLElement} */ (card).dataset.id || '', index: [...els.area.querySelectorAll(FOCUSABLE_CARD)].indexOf(card) };
}

/**
 * A card redrawn while it had the focus gives it to its new self; a card that left the list
 * (archived, deleted, moved) passes it to the card that took its place, so the keyboard is not
 * sent back to the top of the page.
 * @param {{id: string, index: number}} was
 */
function keepFocus(was) {
  const a = document.activeElement;
  if (a && a !== document.body && a.isConnected) return;
  const cards = /** @type {HTMLElement[]} */ ([...els.area.querySelectorAll(FOCUSABLE_CARD)]);
  const same = cards.find((c) => c.dataset.id === was.id);
  const next = same || cards[Math.min(was.index, cards.length - 1)];
  next?.focus({ preventScroll: !same });
}

function updateSortBar() {
  const mode = settings.sortMode;
  const label = t(sortLabelKey(mode));
  if (els.sortLabel.textContent !== label) els.sortLabel.textContent = label;
  els.sortBtn.classList.toggle('is-active', mode !== 'free');
}

/** @param {SortMode} mode */
function sortLabelKey(mode) {
  return 'sort' + mode[0].toUpperCase() + mode.slice(1) + 'Label';
}

/** The cards in the list's space: those placed freely and those in the flow. */
function occupiedBoxes() {
  const boxes = state.notes.filter((n) => n.freePos).map((n) => ({ x: n.freePos.x, y: n.freePos.y, h: n.height || 60 }));
  return boxes.concat(flowCardBoxes(els.area)); // drawn or not
}

// (the cards in the flow count too: a card brought back over one of them hid its text)
export function nextRestoreSlotNow() {
  return nextRestoreSlot(occupiedBoxes(), els.list.clientHeight);
}

export function nextSlotBelowAllNow() {
  return nextSlotBelowAll(occupiedBoxes().map((b) => b.y + b.h), els.list.clientHeight);
}

/** @param {SortMode} mode */
export function setSortMode(mode) {
  if (!SORT_MODES.includes(mode)) return;
  settings.sortMode = mode;
  saveSettings();
  renderNotes();
}

export function openSortMenu() {
  const menu = els.sortMenu;
  menu.replaceChildren();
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
    menu.append(item);
  }
  menu.hidden = false;
  els.sortBtn.setAttribute('aria-expanded', 'true');
}

export function closeSortMenu() {
  els.sortMenu.hidden = true;
  els.sortBtn.setAttribute('aria-expanded', 'false');
}

/** @param {unknown} id */
export function focusNote(id) {
  if (typeof id !== 'string') return;
  const find = () => /** @type {HTMLElement | null} */ (els.area.querySelector(`.note[data-id="${CSS.escape(id)}"]`));
  const top = find() ? null : cardTop(els.area, id);
  if (top !== null) {
    // not in the page yet: bring its place into view first
    els.list.scrollTop = els.area.offsetTop + top - els.list.clientHeight / 2;
    redrawListWindow(els.area, listSize());
  }
  const card = find();
  if (!card) return;
  card.scrollIntoView({ block: 'center', behavior: scrollMotion() });
  card.classList.add('is-focused');
  setTimeout(() => card.classList.remove('is-focused'), 1200);
}
