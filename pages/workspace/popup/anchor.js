// Where the popup and the calendar picker go: strip-window anchors turned into this window's
// coordinates, the side of the anchor the popup takes, its arrow, and the picker under its field.
// Pure arithmetic; the DOM module measures and applies.

import { WORKSPACE_OVERLAP } from '../../lib/drag/cross-window.js';

/** @typedef {{x: number, y: number}} PointAnchor */
/** @typedef {{left: number, top: number, right: number, bottom: number, width: number, height: number}} Rect */
/** @typedef {'right'|'left'|'bottom'|'top'} Side */

/** The strip window's width, for a strip on the left. */
export const STICKY_WIDTH = 270;
export const MARGIN = 10;
export const GAP = 10;
const ARROW = 14;
const ARROW_HALF = ARROW / 2;
const PICKER_GAP = 8;

/** @param {any} a @returns {boolean} */
const isRectLike = (a) => a && typeof a === 'object' && ('width' in a || 'right' in a);

/** @param {unknown} v */
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : NaN);

/**
 * A rectangle with all six members, missing ones derived from the others; null when the input
 * has no usable position.
 * @param {any} a
 * @param {number} [missingSize] size given to a rectangle that has neither width nor right
 * @returns {Rect|null}
 */
export function completeRect(a, missingSize = 1) {
  if (!isRectLike(a)) return null;
  const left = num(a.left);
  const top = num(a.top);
  if (Number.isNaN(left) || Number.isNaN(top)) return null;
  let width = num(a.width);
  let height = num(a.height);
  if (Number.isNaN(width)) width = Number.isNaN(num(a.right)) ? missingSize : num(a.right) - left;
  if (Number.isNaN(height)) height = Number.isNaN(num(a.bottom)) ? missingSize : num(a.bottom) - top;
  const right = Number.isNaN(num(a.right)) ? left + width : num(a.right);
  const bottom = Number.isNaN(num(a.bottom)) ? top + height : num(a.bottom);
  return { left, top, right, bottom, width, height };
}

/**
 * An anchor as a rectangle; a point counts as 1 × 1.
 * @param {any} a
 * @returns {Rect|null}
 */
export function anchorRect(a) {
  if (isRectLike(a)) return completeRect(a);
  if (a && typeof a === 'object') {
    const x = num(a.x);
    const y = num(a.y);
    if (!Number.isNaN(x) && !Number.isNaN(y)) return { left: x, top: y, right: x + 1, bottom: y + 1, width: 1, height: 1 };
  }
  return null;
}

/**
 * The strip's left edge in this window's coordinates. Window screen positions are not used, as
 * the host may report them as zero: the strip on the right begins where this window ends (less
 * the overlap); on the left it ends where this window begins.
 * @param {{dockLeft: boolean, winWidth: number}} geo
 */
export const stickyLeftInWs = (geo) => (geo.dockLeft ? -(STICKY_WIDTH - WORKSPACE_OVERLAP) : geo.winWidth - WORKSPACE_OVERLAP);

/**
 * A point or rectangle in strip-window coordinates, in this window's coordinates. y needs no
 * conversion: both windows span the same screen height.
 * @param {any} a
 * @param {{dockLeft: boolean, winWidth: number}} geo
 * @returns {PointAnchor|Rect|null}
 */
export function stickyLocalToWsLocal(a, geo) {
  const dx = stickyLeftInWs(geo);
  if (isRectLike(a)) {
    const r = completeRect(a);
    return r && { ...r, left: r.left + dx, right: r.right + dx };
  }
  const p = anchorRect(a);
  return p && { x: p.left + dx, y: p.top };
}

/**
 * An anchor given in screen coordinates (older senders), in this window's coordinates.
 * @param {any} a
 * @param {{screenX: number, screenY: number}} win the window's reported screen position
 * @returns {PointAnchor|Rect|null}
 */
export function screenToWsLocal(a, win) {
  if (isRectLike(a)) {
    const r = completeRect(a, 1);
    return r && { ...r, left: r.left - win.screenX, right: r.right - win.screenX, top: r.top - win.screenY, bottom: r.bottom - win.screenY };
  }
  const p = anchorRect(a);
  return p && { x: p.left - win.screenX, y: p.top - win.screenY };
}

/** @param {number} v @param {number} lo @param {number} hi */
const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

/**
 * @typedef {Object} Placement
 * @property {Side|null} side null when centred without an anchor
 * @property {number} left
 * @property {number} top
 * @property {{left: number, top: number}|null} arrow the arrow's offset inside the popup
 */

const SIDES = /** @type {const} */ (['right', 'left', 'bottom', 'top']);

/**
 * The side of the anchor the popup takes and where it lands: the first side where it fits with
 * the margin kept, in the order right, left, bottom, top; else the side it overflows least.
 * The result stays 10 px inside the window; the arrow points at the anchor's centre.
 * @param {any} anchor a point or rectangle in window coordinates, or null
 * @param {{width: number, height: number}} size the popup's size
 * @param {{width: number, height: number}} view the window's size
 * @returns {Placement}
 */
export function placeAnchored(anchor, size, view) {
  const W = size.width;
  const H = size.height;
  const r = anchorRect(anchor);
  if (!r) {
    return {
      side: null,
      left: Math.max(MARGIN, Math.round((view.width - W) / 2)),
      top: Math.max(MARGIN, Math.round((view.height - H) / 2)),
      arrow: null,
    };
  }
  /** @type {Record<Side, number>} */
  const overflow = {
    right: r.right + GAP + MARGIN + W - view.width,
    left: MARGIN - (r.left - GAP - W),
    bottom: r.bottom + GAP + MARGIN + H - view.height,
    top: MARGIN - (r.top - GAP - H),
  };
  /** @type {Side} */
  let side = SIDES.find((s) => overflow[s] <= 0) || 'right';
  if (overflow[side] > 0) for (const s of SIDES) if (overflow[s] < overflow[side]) side = s;

  const cx = (r.left + r.right) / 2;
  const cy = (r.top + r.bottom) / 2;
  let left;
  let top;
  if (side === 'right') [left, top] = [r.right + GAP, cy - H / 2];
  else if (side === 'left') [left, top] = [r.left - GAP - W, cy - H / 2];
  else if (side === 'bottom') [left, top] = [cx - W / 2, r.bottom + GAP];
  else [left, top] = [cx - W / 2, r.top - GAP - H];
  // Clamped to the margin; a popup larger than the window keeps its top-left corner inside.
  left = Math.max(MARGIN, Math.min(left, view.width - MARGIN - W));
  top = Math.max(MARGIN, Math.min(top, view.height - MARGIN - H));
  left = Math.round(left);
  top = Math.round(top);

  const arrow = side === 'left' || side === 'right'
    ? { left: side === 'right' ? -ARROW_HALF : W - ARROW_HALF, top: Math.round(clamp(cy - top - ARROW_HALF, 10, H - 24)) }
    : { left: Math.round(clamp(cx - left - ARROW_HALF, 14, W - 28)), top: side === 'bottom' ? -ARROW_HALF : H - ARROW_HALF };
  return { side, left, top, arrow };
}

/**
 * The calendar picker under its field, moved left or above when it would leave the window.
 * @param {Rect} anchor the field's rectangle
 * @param {{width: number, height: number}} size the picker's size
 * @param {{width: number, height: number}} view
 * @returns {{left: number, top: number}}
 */
export function placePicker(anchor, size, view) {
  let left = anchor.left;
  let top = anchor.bottom + PICKER_GAP;
  if (left + size.width > view.width - PICKER_GAP) left = view.width - PICKER_GAP - size.width;
  left = Math.max(PICKER_GAP, left);
  if (top + size.height > view.height - PICKER_GAP) top = anchor.top - size.height - PICKER_GAP;
  top = Math.max(PICKER_GAP, top);
  return { left: Math.round(left), top: Math.round(top) };
}
