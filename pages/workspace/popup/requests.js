// The strip's requests for the popup, turned into open options of this window. Pure.

import { stickyLocalToWsLocal, screenToWsLocal } from './anchor.js';

/** @typedef {import('./plan.js').OpenOptions} OpenOptions */

/**
 * @typedef {Object} WindowGeo
 * @property {boolean} dockLeft
 * @property {number} winWidth
 * @property {number} screenX the window's reported screen position, for anchors in screen coordinates
 * @property {number} screenY
 */

/**
 * @param {any} p the request's payload
 * @param {WindowGeo} geo
 * @returns {{anchor: any, fromStrip: boolean}}
 */
function anchorOf(p, geo) {
  if (p && p.anchorStickyLocal) {
    const a = stickyLocalToWsLocal(p.anchorStickyLocal, geo);
    if (a) return { anchor: a, fromStrip: true };
  }
  if (p && p.anchorScreen) return { anchor: screenToWsLocal(p.anchorScreen, geo), fromStrip: false };
  return { anchor: null, fromStrip: false };
}

/**
 * "open-create-note-popup": a new strip note, with the strip's placeholder when the anchor came
 * in strip coordinates.
 * @param {any} p
 * @param {WindowGeo} geo
 * @returns {OpenOptions}
 */
export function createRequestOptions(p, geo) {
  const { anchor, fromStrip } = anchorOf(p, geo);
  /** @type {OpenOptions} */
  const opts = {
    due: p && typeof p.due === 'string' ? p.due : '',
    dueDeadline: !!(p && p.dueDeadline === true),
    anchor,
    fromSticky: fromStrip,
  };
  if (p && typeof p.color === 'string' && p.color) opts.color = p.color;
  return opts;
}

/**
 * "open-edit-note-popup": edits that strip note; null (ignored) without a note id.
 * @param {any} p
 * @param {WindowGeo} geo
 * @returns {OpenOptions|null}
 */
export function editRequestOptions(p, geo) {
  const n = p && p.note;
  if (!n || typeof n !== 'object' || typeof n.id !== 'string' || !n.id) return null;
  return { note: { ...n, scope: 'sticky' }, anchor: anchorOf(p, geo).anchor };
}

/** A new board note is centred under the pointer: half a card's width left, this much up. */
const NEW_CARD_W = 236;
const NEW_CARD_H = 60;
const NEW_CARD_UP = 24;

/**
 * A double click on the empty board: a new board note there.
 * @param {{clientX: number, clientY: number}} e
 * @param {{left: number, top: number}} board the board's rectangle
 * @returns {OpenOptions}
 */
export function boardDblClickOptions(e, board) {
  const x = Math.max(0, Math.round(e.clientX - board.left - NEW_CARD_W / 2));
  const y = Math.max(0, Math.round(e.clientY - board.top - NEW_CARD_UP));
  // The popup points at the card being previewed, not into it.
  const anchor = { left: board.left + x, top: board.top + y, width: NEW_CARD_W, height: NEW_CARD_H };
  return { wsFree: true, wsFreePos: { x, y }, anchor };
}
