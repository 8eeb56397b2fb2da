// Coordinates between the strip's window and the board's window. The two windows lie side by
// side and overlap by 2 px; both span the same screen height, so y needs no conversion. Their
// screen positions are never used (the host may report them as 0): each side sends what the
// other needs to place the cursor in its own window.
//
//   right dock:  board window ─────────────────┐┌─ strip ─┐
//                0                  wsWidth−2 ─┘└─ 0      │
//   left dock:   ┌─ strip ─┐┌──────────── board window ─
//                │  stripW−2 ┘└─ 0

/** @typedef {{x: number, y: number}} Point */

/** The two windows overlap by this much. */
export const WORKSPACE_OVERLAP = 2;
/** Grab offsets assumed when an event carries none (or zero). */
export const DEFAULT_GRAB = Object.freeze({ x: 30, y: 14 });
/** The y of a cursor an event does not give. */
export const DEFAULT_Y = 60;

/** @param {unknown} v @param {number} dflt */
const num = (v, dflt) => (typeof v === 'number' && Number.isFinite(v) ? v : dflt);

/**
 * The grab offsets of an event, with the defaults for missing or zero values.
 * @param {any} p
 * @returns {Point}
 */
export function grabOf(p) {
  return { x: num(p?.grabOffsetX, 0) || DEFAULT_GRAB.x, y: num(p?.grabOffsetY, 0) || DEFAULT_GRAB.y };
}

/**
 * The strip's cursor, sent as its distance beyond the strip's board-side edge, in the board
 * window's coordinates.
 * @param {{offsetFromStickyLeft?: number, clientY?: number}} p
 * @param {number} boardWidth  the board window's width
 * @param {boolean} dockLeft
 * @returns {Point}
 */
export function stripPointInBoard(p, boardWidth, dockLeft) {
  const off = num(p.offsetFromStickyLeft, 0);
  return { x: dockLeft ? WORKSPACE_OVERLAP + off : boardWidth - WORKSPACE_OVERLAP - off, y: num(p.clientY, DEFAULT_Y) };
}

/**
 * The board's cursor, sent in its own coordinates with its window width, in the strip window's
 * coordinates.
 * @param {{clientX?: number, clientY?: number, wsInnerWidth?: number}} p
 * @param {number} stripWidth  the strip window's width
 * @param {boolean} dockLeft
 * @returns {Point}
 */
export function boardPointInStrip(p, stripWidth, dockLeft) {
  const cx = num(p.clientX, 0);
  const x = dockLeft ? stripWidth + cx - WORKSPACE_OVERLAP : cx - (num(p.wsInnerWidth, 0) - WORKSPACE_OVERLAP);
  return { x, y: num(p.clientY, DEFAULT_Y) };
}

/**
 * How far beyond the strip's board-side edge a strip cursor is.
 * @param {number} clientX  strip window coordinates
 * @param {number} stripWidth
 * @param {boolean} dockLeft
 */
export function offsetFromStickyLeft(clientX, stripWidth, dockLeft) {
  return dockLeft ? clientX - stripWidth : -clientX;
}

/**
 * What the other window draws of a card dragged over to it (both directions).
 * @param {{color: string, text: string, tilt?: number, height?: number | null}} note
 * @param {boolean} isSquare
 * @returns {import('../events.js').DragPreview}
 */
export function previewOf(note, isSquare) {
  return {
    color: note.color,
    text: note.text,
    tilt: note.tilt || 0,
    height: typeof note.height === 'number' && note.height > 0 ? note.height : null,
    isSquare,
  };
}
