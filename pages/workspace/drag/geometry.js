// The arithmetic of notes arriving on the board from the strip and the archive. No DOM here.

/** @typedef {{x: number, y: number}} Point */

/** A strip preview this soon after the strip's drag ended is a late frame and is not drawn. */
export const LATE_PREVIEW_MS = 250;
/** A restored card keeps this much of its width and height on the board. */
const CARD_W = 236;
const KEEP_H = 40;
/** A board not laid out yet counts as this large. */
const FALLBACK_BOARD = Object.freeze({ width: 800, height: 600 });
/** A coordinate a restored note does not have. */
const DEFAULT_COORD = 60;

/** @param {number} now @param {number} lastEnd */
export function isLatePreview(now, lastEnd) {
  return now - lastEnd < LATE_PREVIEW_MS;
}

/**
 * Where a note dropped from the strip lands on the board: the cursor less the grab offsets,
 * in board coordinates. Not clamped: the board's rendering keeps it visible.
 * @param {Point} pointer  board window coordinates
 * @param {Point} grab
 * @param {Point} boardOrigin  the board container's origin, window coordinates
 */
export function landingPos(pointer, grab, boardOrigin) {
  return { x: Math.round(pointer.x - grab.x - boardOrigin.x), y: Math.round(pointer.y - grab.y - boardOrigin.y) };
}

/**
 * A note restored from the archive, kept inside the board.
 * @param {{x?: number, y?: number} | null | undefined} pos
 * @param {number} boardW @param {number} boardH
 */
export function restorePos(pos, boardW, boardH) {
  const w = boardW > 0 ? boardW : FALLBACK_BOARD.width;
  const h = boardH > 0 ? boardH : FALLBACK_BOARD.height;
  const x = typeof pos?.x === 'number' && Number.isFinite(pos.x) ? pos.x : DEFAULT_COORD;
  const y = typeof pos?.y === 'number' && Number.isFinite(pos.y) ? pos.y : DEFAULT_COORD;
  return {
    x: Math.max(0, Math.min(x, Math.max(0, w - CARD_W))),
    y: Math.max(0, Math.min(y, Math.max(0, h - KEEP_H))),
  };
}
