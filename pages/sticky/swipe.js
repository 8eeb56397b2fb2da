// What a two-finger swipe does to the strip. Pure.

/** @typedef {'summon' | 'close-board' | 'collapse' | 'open-board'} SwipeAction */

/** The board counts as open when its stored width is over 20 px, whoever opened it. */
export const BOARD_OPEN_ABOVE = 20;

/**
 * @param {{dir: 'left' | 'right', collapsed: boolean, dockEdge: 'left' | 'right', boardWidth: string | null}} s
 *   `boardWidth` is the board's stored width as kept in local storage
 * @returns {SwipeAction}
 */
export function planSwipe({ dir, collapsed, dockEdge, boardWidth }) {
  if (collapsed) return 'summon';
  if (dir !== dockEdge) return 'open-board';
  const w = Number(boardWidth);
  return Number.isFinite(w) && w > BOARD_OPEN_ABOVE ? 'close-board' : 'collapse';
}
