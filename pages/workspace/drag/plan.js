// The arithmetic and the decisions of a card dragged on the board: when a press becomes a drag,
// when the cursor has crossed into the strip, what a release does and where a placed card
// lands. No DOM here.
//
//   right dock:  board window ───────────────────┐┌─ strip
//                              outside: x > w−2 ─┘│
//                          hand over: x ≥ w−4 ────┘   (left dock: x < 2 / x ≤ 4)
//
//   release:  past the strip edge (not a box) ─► 'strip'   the strip takes it; kept until confirmed
//             a box over the drawer            ─► 'shelve'
//             over a box that may hold it      ─► 'into'
//             anywhere else                    ─► 'place'  (a shelved box taken out wakes)

import { isProjectDescendant, projectNoteById } from '../projects.js';

/** @typedef {import('../../lib/note/record.js').Note} WsNote */
/** @typedef {{x: number, y: number}} Point */

/** The pointer must travel further than this (straight line) before a press becomes a drag. */
export const DRAG_THRESHOLD = 5;
/** Within this of the strip-side edge the cursor counts as over the strip (previews go there). */
export const OUTSIDE_MARGIN = 2;
/** Released within this of the strip-side edge, a note is handed over to the strip. */
export const HAND_OVER_MARGIN = 4;
/** The clone keeps this much of itself above the window's bottom. */
const CLONE_BOTTOM_KEEP = 20;
/** A placed card keeps this much of itself inside the window. */
const KEEP_VISIBLE = 40;
const CARD_W = 236;

/** @param {Point} start @param {Point} p @param {number} [threshold] */
export function pastThreshold(start, p, threshold = DRAG_THRESHOLD) {
  return Math.hypot(p.x - start.x, p.y - start.y) > threshold;
}

/**
 * Whether the cursor is over the strip's side of the board window.
 * @param {number} x @param {number} winW @param {boolean} dockLeft
 */
export function isOutside(x, winW, dockLeft) {
  return dockLeft ? x < OUTSIDE_MARGIN : x > winW - OUTSIDE_MARGIN;
}

/**
 * Whether a release here hands the note to the strip.
 * @param {number} x @param {number} winW @param {boolean} dockLeft
 */
export function isHandOver(x, winW, dockLeft) {
  return dockLeft ? x <= HAND_OVER_MARGIN : x >= winW - HAND_OVER_MARGIN;
}

/**
 * The clone's top-left: the cursor less the grab offsets; y stays in the window.
 * @param {Point} cursor @param {Point} grab @param {number} winH
 */
export function clonePosition(cursor, grab, winH) {
  const top = cursor.y - grab.y;
  return { left: cursor.x - grab.x, top: Math.max(0, Math.min(top, winH - CLONE_BOTTOM_KEEP)) };
}

/**
 * Where a released card lands, in board coordinates: its last drawn corner (the cursor less the
 * grab when it never moved), kept 40 px inside the window, less the board's origin.
 * @param {{left: number, top: number} | null} last  the clone's corner, window coordinates
 * @param {Point} cursor @param {Point} grab
 * @param {{width: number, height: number}} win
 * @param {Point} boardOrigin  the board container's origin, window coordinates
 * @returns {Point}
 */
export function placePos(last, cursor, grab, win, boardOrigin) {
  const left = last ? last.left : cursor.x - grab.x;
  const top = last ? last.top : cursor.y - grab.y;
  const x = Math.max(KEEP_VISIBLE - CARD_W, Math.min(left, win.width - KEEP_VISIBLE));
  const y = Math.max(0, Math.min(top, win.height - KEEP_VISIBLE));
  return { x: Math.round(x - boardOrigin.x), y: Math.round(y - boardOrigin.y) };
}

/**
 * Whether the note may be dropped into the box: the box exists, is not the note, does not hold
 * it directly already, and does not lie inside it (a box inside itself would be a cycle).
 * @param {WsNote[]} notes @param {string} noteId @param {string | null | undefined} boxId
 */
export function canDropInto(notes, noteId, boxId) {
  if (!boxId || boxId === noteId) return false;
  const box = projectNoteById(notes, boxId);
  const note = notes.find((n) => n.id === noteId);
  if (!box || !note) return false;
  if ((note.project || '') === boxId) return false;
  if (note.isProject && isProjectDescendant(notes, boxId, noteId)) return false;
  return true;
}

/**
 * @typedef {object} ReleaseState
 * @property {WsNote} note
 * @property {number} x  the cursor at release, window coordinates
 * @property {number} winW
 * @property {boolean} dockLeft
 * @property {boolean} overDrawer  a drawer target (pin or panel) is lit
 * @property {boolean} fromDrawer  the card was taken from the drawer
 * @property {string | null} boxTarget
 * @property {WsNote[]} notes
 */

/**
 * @typedef {{kind: 'strip'} | {kind: 'shelve'} | {kind: 'into', boxId: string, wake: boolean}
 *   | {kind: 'place', wake: boolean}} ReleasePlan
 */

/**
 * What a release does, checked in order: hand over, shelve, into a box, place. A shelved box
 * taken out of the drawer (and not dropped back on it) wakes on the way.
 * @param {ReleaseState} s
 * @returns {ReleasePlan}
 */
export function releasePlan(s) {
  const n = s.note;
  if (!n.isProject && isHandOver(s.x, s.winW, s.dockLeft)) return { kind: 'strip' };
  if (n.isProject && s.overDrawer) return { kind: 'shelve' };
  const wake = !!(n.isProject && n.dormant && s.fromDrawer && !s.overDrawer);
  if (s.boxTarget && canDropInto(s.notes, n.id, s.boxTarget)) return { kind: 'into', boxId: s.boxTarget, wake };
  return { kind: 'place', wake };
}

/**
 * The colour a dragged note keeps: its own when it is a usable key, else the one its card shows
 * ("c-" + key), else yellow. A drag never turns a note yellow by accident.
 * @param {unknown} color @param {Iterable<string>} cardClasses
 * @returns {{color: string, repaired: boolean, found: string}}
 */
export function repairColor(color, cardClasses) {
  if (typeof color === 'string' && color !== '') return { color, repaired: false, found: '' };
  const cls = [...cardClasses].find((c) => c.startsWith('c-') && c.length > 2) || '';
  return { color: cls ? cls.slice(2) : 'p-yellow', repaired: true, found: cls };
}

// What the strip draws of a card crossing over to it: the same preview both windows draw.
export { previewOf } from '../../lib/drag/cross-window.js';
