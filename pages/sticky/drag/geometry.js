// The arithmetic of the strip's drag and drop: where a dragged card is, what a drop there does,
// and the conversions between the strip's and the board's windows. No DOM here.
//
// Strip areas, judged by the dragged card's edge towards the board while the cursor is inside
// the strip (w = strip width; the board lies beside the board-side edge):
//
//   right dock, the card's left edge:
//     board │◄─ free: −20 .. w/3 ─►│◄──────── eject: w/3 .. ────────►│ screen edge
//   left dock, the card's right edge (the mirror image):
//     screen edge │◄──────── eject: .. 2w/3 ────────►│◄─ free: 2w/3 .. w+20 ─►│ board
//
// Beyond the free area's outer bound the card counts as over the list (re-order). Judging the
// left dock by the card's left edge too would make re-ordering there impossible (the card would
// have to be 20 px beyond the edge while the cursor is still inside) and would eject a card
// moved a few pixels from its place; the mirror keeps both docks alike.

import { clampPos, CARD_WIDTH } from '../list-logic.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {{x: number, y: number}} Point */
/** @typedef {'free' | 'eject' | 'list'} StripArea */

/** The pointer must travel this far (straight line) before a press becomes a drag. */
export const DRAG_THRESHOLD = 5;
/** The free area reaches this far beyond the strip's board-side edge. */
export const FREE_AREA_OVERHANG = 20;
/** The dragged copy keeps at least this much of itself above the window's bottom. */
const COPY_BOTTOM_KEEP = 20;
/** A card of unknown height counts as this tall when an incoming note is placed. */
const INCOMING_HEIGHT = 60;

/** @param {Point} start @param {Point} p */
export function pastThreshold(start, p) {
  return Math.hypot(p.x - start.x, p.y - start.y) > DRAG_THRESHOLD;
}

/**
 * Whether the cursor has left the strip on the board's side.
 * @param {number} clientX @param {number} winWidth @param {boolean} dockLeft
 */
export function isBeyondBoardEdge(clientX, winWidth, dockLeft) {
  return dockLeft ? clientX > winWidth : clientX < 0;
}

/**
 * The area under a dragged card.
 * @param {{left: number, width: number}} card  the copy, window coordinates
 * @param {{left: number, width: number}} strip
 * @param {boolean} dockLeft
 * @returns {StripArea}
 */
export function stripArea(card, strip, dockLeft) {
  if (dockLeft) {
    const edge = card.left + card.width;
    if (edge <= strip.left + (strip.width * 2) / 3) return 'eject';
    return edge <= strip.left + strip.width + FREE_AREA_OVERHANG ? 'free' : 'list';
  }
  if (card.left >= strip.left + strip.width / 3) return 'eject';
  return card.left >= strip.left - FREE_AREA_OVERHANG ? 'free' : 'list';
}

/**
 * Where the dragged copy is drawn: the cursor less the grab offset; x is free, y stays in the
 * window.
 * @param {Point} cursor @param {Point} grab @param {number} winHeight
 */
export function copyPosition(cursor, grab, winHeight) {
  const top = cursor.y - grab.y;
  return { left: cursor.x - grab.x, top: Math.max(0, Math.min(top, winHeight - COPY_BOTTOM_KEEP)) };
}

/**
 * The drop slot among the listed cards (in list order, the dragged card and free-positioned
 * cards left out): the first card whose vertical middle lies below the cursor, or null for
 * "after the last card".
 * @param {number} cursorY
 * @param {{id: string, mid: number}[]} cards
 * @returns {string | null}  the id of the card the drop goes before
 */
export function dropBefore(cursorY, cards) {
  for (const c of cards) if (c.mid > cursorY) return c.id;
  return null;
}

/**
 * The notes with one of them moved before another (or to the end) and out of free placement.
 * The order is counted without the moved note itself.
 * @param {Note[]} notes
 * @param {string} id
 * @param {string | null} beforeId
 * @returns {Note[] | null}  null when the note is not there
 */
export function reorderNotes(notes, id, beforeId) {
  const moving = notes.find((n) => n.id === id);
  if (!moving) return null;
  const rest = notes.filter((n) => n.id !== id);
  const at = beforeId === null ? -1 : rest.findIndex((n) => n.id === beforeId);
  const moved = { ...moving, freePos: null };
  if (at < 0) rest.push(moved);
  else rest.splice(at, 0, moved);
  return rest;
}

/**
 * The free position of a card dropped in the free area, in the note list's coordinates. It is
 * the same clamp the list's rendering applies, so the card stays exactly where it lands.
 * @param {{left: number, top: number}} copy  the copy's last position, window coordinates
 * @param {Point} listOrigin  the note list's origin, window coordinates
 * @param {{width: number, height: number}} listSize
 * @param {boolean} dockLeft
 */
export function freeDropPos(copy, listOrigin, listSize, dockLeft) {
  const pos = { x: Math.round(copy.left - listOrigin.x), y: Math.round(copy.top - listOrigin.y) };
  return clampPos(pos, { ...listSize, dockLeft });
}

/**
 * Where a note handed over by the board lands in the list: the cursor less the grab offsets,
 * in list coordinates, kept inside the list (x 0 .. width − card width, y 0 .. height − its
 * height, at most 60).
 * @param {Point} cursor  strip-window coordinates
 * @param {Point} grab
 * @param {Point} listOrigin
 * @param {{width: number, height: number}} listSize
 * @param {number | null} noteHeight
 */
export function incomingPos(cursor, grab, listOrigin, listSize, noteHeight) {
  const x = cursor.x - grab.x - listOrigin.x;
  const y = cursor.y - grab.y - listOrigin.y;
  const h = Math.min(noteHeight || INCOMING_HEIGHT, INCOMING_HEIGHT);
  return {
    x: Math.round(Math.max(0, Math.min(x, Math.max(0, listSize.width - CARD_WIDTH)))),
    y: Math.round(Math.max(0, Math.min(y, Math.max(0, listSize.height - h)))),
  };
}

/**
 * How an ejected card leaves: shrinking, fading and turning towards the toolbar side; an empty
 * note shrinks further and turns more.
 * @param {string} text @param {boolean} dockLeft
 */
export function ejectMotion(text, dockLeft) {
  const empty = text.trim() === '';
  const turn = empty ? 15 : 8;
  return { scale: empty ? 0.12 : 0.18, turn: dockLeft ? turn : -turn, empty };
}

// What the board draws of a dragged card: the same preview both windows draw.
export { previewOf } from '../../lib/drag/cross-window.js';
