// Where a date drag would land: the drop-target rule of the date views. In the month calendar a
// day cell sets its date and the tray removes it; elsewhere the card under (or nearest to) the
// pointer lends its date.

import { app } from '../../app.js';

/**
 * @typedef {object} DropTarget
 * @property {string|null} [due] a date, null to remove it; absent when nothing is decided
 * @property {HTMLElement} hoverEl
 * @property {'card'|'month-cell'|'month-tray'} kind
 * @property {boolean} [inheritDeadline]
 */

const NEAR_PX = 200;

/** @param {HTMLElement} card @param {number} x @param {number} y */
function distance(card, x, y) {
  const r = card.getBoundingClientRect();
  return Math.hypot(x - (r.left + r.width / 2), y - (r.top + r.height / 2));
}

/** @param {Iterable<Element>} cards @param {number} x @param {number} y @param {number} limit */
function nearest(cards, x, y, limit) {
  /** @type {HTMLElement|null} */
  let best = null;
  let bestD = limit;
  for (const c of cards) {
    const d = distance(/** @type {HTMLElement} */ (c), x, y);
    if (d < bestD) {
      bestD = d;
      best = /** @type {HTMLElement} */ (c);
    }
  }
  return best;
}

/**
 * @param {number} x @param {number} y window coordinates
 * @returns {DropTarget|null}
 */
export function findScheduleDropTarget(x, y) {
  const hit = document.elementFromPoint(x, y);
  const box = document.getElementById('wsSchedule');
  if (!hit || !box) return null;
  if (app.wsViewMode === 'calendar') {
    const cell = /** @type {HTMLElement|null} */ (hit.closest('.mc-cell'));
    if (cell) return { due: cell.dataset.date || '', hoverEl: cell, kind: 'month-cell' };
    const tray = /** @type {HTMLElement|null} */ (hit.closest('.unset-tray'));
    if (tray) return { due: null, hoverEl: tray, kind: 'month-tray' };
    return null;
  }
  const card = /** @type {HTMLElement|null} */ (hit.closest('.sg-item'));
  if (card && box.contains(card)) {
    return { due: card.dataset.date || null, hoverEl: card, kind: 'card', inheritDeadline: card.dataset.deadline === '1' };
  }
  const group = hit.closest('.sg-group');
  const near = group ? nearest(group.querySelectorAll('.sg-item'), x, y, Infinity)
    : nearest(box.querySelectorAll('.sg-item'), x, y, NEAR_PX);
  if (near) return { due: near.dataset.date || null, hoverEl: near, kind: 'card' };
  return null;
}

/** @type {HTMLElement|null} */
let hovered = null;

/** Marks one element as the drop target; at most one is marked. @param {HTMLElement|null|undefined} el */
export function setScheduleDropHover(el) {
  if (hovered === el) return;
  hovered?.classList.remove('is-drop-hover');
  hovered = el ?? null;
  hovered?.classList.add('is-drop-hover');
}

export const clearScheduleDropHover = () => setScheduleDropHover(null);
