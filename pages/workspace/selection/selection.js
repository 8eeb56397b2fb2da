// Multi-selection on the board: Shift, ⌘ or Ctrl clicks, the marquee, dragging the selected
// cards as a group, and taking selected notes out of the open box. A group drag never leaves
// the board: no hand-over to the strip, no drop into boxes or the drawer.

import { app } from '../app.js';
import { el } from '../../lib/dom.js';
import { nowIso } from '../../lib/note/record.js';
import { follow } from '../drag/gesture.js';
import {
  rectFromPoints, marqueeSelection, toggled, groupPositions, keepShown, GROUP_THRESHOLD, marqueeMoved,
} from './model.js';
import { notesAtLevel } from '../projects.js';

/** @typedef {import('../../lib/note/record.js').Note} WsNote */
/** @typedef {{x: number, y: number}} Point */

/** A press here does not start a marquee. */
const NO_MARQUEE = '.ws-note, .ws-project, button, input, select, textarea, a, .ws-handle, .ws-drawer, '
  + '.ws-drawer-pin, .ws-project-bar, #wsModeToggle, .ws-edge-hit, .ws-edge-pop, .ws-link-knob, '
  + '.ws-schedule, .ws-sitemap, .ws-archive, .ws-toggle-btn';

/** @type {Set<string>} */
let selected = new Set();
/** @type {HTMLElement} */ let board;
/** @type {HTMLElement} */ let panel;

/** @param {string} id */
const noteById = (id) => app.store.notes.find((n) => n.id === id);
/** @param {string} id */
const cardOf = (id) => /** @type {HTMLElement | null} */ (board.querySelector(`:scope > [data-id="${CSS.escape(id)}"]`));

export function initSelection() {
  board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  panel = /** @type {HTMLElement} */ (document.getElementById('wsContent'));
  app.hooks.isSelected = (id) => selected.has(id);
  app.hooks.clearSelection = clearSelection;
  // each board render: notes that left the board (or this level) leave the selection
  app.hooks.updateMultiEjectBar = () => {
    if (selected.size) selected = keepShown(selected, notesAtLevel(app.store.notes, app.currentProject).map((n) => n.id));
    updateMultiEjectBar();
  };
  panel.addEventListener('mousedown', onPanelMouseDown);
}

/** The ids selected now (a copy). */
export const selectedIds = () => new Set(selected);

export function clearSelection() {
  if (selected.size === 0) return;
  setSelection(new Set());
}

/** @param {Set<string>} next */
function setSelection(next) {
  selected = next;
  for (const c of board.querySelectorAll(':scope > .ws-note, :scope > .ws-project')) {
    const card = /** @type {HTMLElement} */ (c);
    card.classList.toggle('multi-selected', selected.has(card.dataset.id || ''));
  }
  updateMultiEjectBar();
}

/**
 * A press on a card, before the single-card drag: a modifier click toggles the card; a plain
 * press on a selected card of a group drags the group; a plain press elsewhere clears the
 * selection and lets the single drag go on.
 * @param {MouseEvent} e @param {WsNote} note @param {HTMLElement} card
 * @returns {boolean} whether the press was handled here
 */
export function pressSelection(e, note, card) {
  if (card.classList.contains('in-drawer') || !board.contains(card)) return false;
  if (e.shiftKey || e.metaKey || e.ctrlKey) {
    e.preventDefault();
    setSelection(toggled(selected, note.id));
    return true;
  }
  if (selected.has(note.id) && selected.size >= 2) {
    startMultiDrag(e);
    return true;
  }
  if (!selected.has(note.id)) clearSelection();
  return false;
}

/**
 * Where a card is drawn: a note without a position, or one kept on the board by the render's
 * clamp, moves from where the user sees it instead of jumping to its stored numbers first.
 * @param {HTMLElement} card @param {WsNote} n
 * @returns {Point}
 */
function drawnPos(card, n) {
  const x = parseFloat(card.style.left);
  const y = parseFloat(card.style.top);
  if (Number.isFinite(x) && Number.isFinite(y)) return { x, y };
  return n.freePos ? { x: n.freePos.x, y: n.freePos.y } : { x: 0, y: 0 };
}

/**
 * Drags the selected cards of the board together; positions are written on release.
 * @param {MouseEvent} e
 */
export function startMultiDrag(e) {
  e.preventDefault();
  /** @type {{id: string, start: Point, card: HTMLElement}[]} */
  const members = [];
  for (const id of selected) {
    const card = cardOf(id);
    const n = noteById(id);
    if (!card || !n) continue;
    members.push({ id, start: drawnPos(card, n), card });
  }
  if (!members.length) return;
  for (const m of members) m.card.classList.add('multi-dragging');
  const start = { x: e.clientX, y: e.clientY };
  let moved = false;
  let frame = 0;
  /** @type {Point} */
  let offset = { x: 0, y: 0 };
  const apply = () => {
    frame = 0;
    placeGroup(members, offset);
  };
  const stop = () => {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    for (const m of members) m.card.classList.remove('multi-dragging');
  };
  const g = follow('group', {
    move(ev) {
      offset = { x: ev.clientX - start.x, y: ev.clientY - start.y };
      if (!moved) {
        if (Math.hypot(offset.x, offset.y) < GROUP_THRESHOLD) return;
        moved = true;
        g.capture();
      }
      if (!frame) frame = requestAnimationFrame(apply);
    },
    up(ev) {
      stop();
      if (!moved) return;
      offset = { x: ev.clientX - start.x, y: ev.clientY - start.y };
      const now = nowIso();
      for (const [id, p] of groupPositions(members, offset)) {
        const n = noteById(id);
        if (!n) continue;
        n.freePos = { x: Math.round(p.x), y: Math.round(p.y) };
        n.updated = now;
      }
      app.saveState();
      app.renderNotes();
    },
    cancel() {
      stop();
      if (moved) app.renderNotes();
    },
  });
}

/**
 * One frame of a group drag: every card at its start plus the offset, and the arrows redrawn
 * with those live positions.
 * @param {{id: string, start: Point, card: HTMLElement}[]} members @param {Point} offset
 */
export function placeGroup(members, offset) {
  const live = groupPositions(members, offset);
  for (const m of members) {
    const p = /** @type {Point} */ (live.get(m.id));
    m.card.style.left = `${p.x}px`;
    m.card.style.top = `${p.y}px`;
  }
  app.hooks.renderArrows?.(live);
}

/** @param {MouseEvent} e */
function onPanelMouseDown(e) {
  if (e.button !== 0 || app.wsViewMode !== 'free') return;
  const t = /** @type {Element} */ (e.target);
  if (!(t instanceof Element) || t.closest(NO_MARQUEE)) return;
  startMarquee(e);
}

/**
 * Selects the cards a dragged rectangle overlaps; with Shift, ⌘ or Ctrl it adds to the
 * selection. Without movement it is a click on the empty board.
 * @param {MouseEvent} e
 */
export function startMarquee(e) {
  const additive = e.shiftKey || e.metaKey || e.ctrlKey;
  const start = { x: e.clientX, y: e.clientY };
  const box = el('div', 'ws-marquee');
  let rect = rectFromPoints(start, start);
  const draw = () => {
    Object.assign(box.style, { left: `${rect.left}px`, top: `${rect.top}px`, width: `${rect.width}px`, height: `${rect.height}px` });
  };
  draw();
  document.body.append(box);
  const g = follow('marquee', {
    move(ev) {
      rect = rectFromPoints(start, { x: ev.clientX, y: ev.clientY });
      if (marqueeMoved(rect)) g.capture();
      draw();
    },
    up(ev) {
      box.remove();
      rect = rectFromPoints(start, { x: ev.clientX, y: ev.clientY });
      /** @type {{id: string, rect: DOMRect}[]} */
      const cards = [];
      if (marqueeMoved(rect)) {
        for (const c of board.querySelectorAll(':scope > .ws-note, :scope > .ws-project')) {
          const card = /** @type {HTMLElement} */ (c);
          if (card.dataset.id) cards.push({ id: card.dataset.id, rect: card.getBoundingClientRect() });
        }
      }
      setSelection(marqueeSelection(selected, { additive, rect }, cards));
    },
    cancel() {
      box.remove();
    },
  });
}

/** While a box is open and holds selected notes directly, its bar offers to take them out. */
export function updateMultiEjectBar() {
  const slot = /** @type {HTMLElement | null} */ (document.querySelector('.ws-project-bar .ws-bar-eject-slot'));
  if (!slot) return;
  const boxId = app.currentProject;
  const inside = boxId ? app.store.notes.filter((n) => n.project === boxId && selected.has(n.id)) : [];
  if (!inside.length) {
    slot.replaceChildren();
    return;
  }
  const b = el('button', 'ws-bar-sweep pb-sweep pb-eject', app.t('removeFromProject', inside.length));
  b.addEventListener('click', (ev) => {
    ev.stopPropagation();
    const now = nowIso();
    for (const n of inside) {
      n.project = '';
      n.updated = now;
    }
    selected = new Set();
    app.saveState();
    app.renderNotes();
  });
  slot.replaceChildren(b);
}
