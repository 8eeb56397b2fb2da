// Width of the workspace panel: clamping, the open threshold, what to tell the native side.
// Pure; the page applies the result to CSS, storage and the bridge.

export const MIN_WIDTH = 14;
export const MAX_WIDTH = 1600;
export const OPEN_THRESHOLD = MIN_WIDTH + 4;
export const DEFAULT_OPEN_WIDTH = 480;
/** Added to the reported width while closed, so the grip and expand button keep their clicks. */
export const CLOSED_HIT_EXTRA = 80;

/** @param {number} w @returns {number} */
export function clampWidth(w) {
  const n = Number(w);
  if (!Number.isFinite(n)) return MIN_WIDTH;
  return Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, n)));
}

/** @param {number} w */
export const isOpenWidth = (w) => w > OPEN_THRESHOLD;

/**
 * @typedef {Object} WidthChange
 * @property {number} width
 * @property {boolean} open
 * @property {number} visibleWidth what `update_workspace_visible_width` gets
 * @property {boolean|null} pairExpanded the `set_pair_expanded` argument, or null when the open
 *   state is the same as at the previous call
 */

export class WidthModel {
  constructor() {
    this.width = MIN_WIDTH;
    /** @type {number|null} */
    this.lastOpenWidth = null;
    /** @type {boolean|null} */
    this.lastSentOpen = null;
  }

  /** @param {number} w @returns {WidthChange} */
  set(w) {
    const width = clampWidth(w);
    const open = isOpenWidth(width);
    this.width = width;
    if (open) this.lastOpenWidth = width;
    const pairExpanded = this.lastSentOpen === open ? null : open;
    this.lastSentOpen = open;
    return { width, open, visibleWidth: open ? width : width + CLOSED_HIT_EXTRA, pairExpanded };
  }

  get open() {
    return isOpenWidth(this.width);
  }

  /** The width to open to: the last open width, else 480. */
  get openTarget() {
    return this.lastOpenWidth ?? DEFAULT_OPEN_WIDTH;
  }

  /**
   * The width for a handle drag at screen x.
   * @param {{startX: number, startWidth: number}} drag
   * @param {number} x
   * @param {boolean} dockLeft
   */
  static dragWidth(drag, x, dockLeft) {
    const dx = dockLeft ? x - drag.startX : drag.startX - x;
    return drag.startWidth + dx;
  }

  /**
   * The width after a window resize, or null to keep it: a panel far wider than a smaller
   * window is brought back to the window's width.
   * @param {number} width
   * @param {number} windowWidth
   */
  static fitToWindow(width, windowWidth) {
    return windowWidth > 100 && width > windowWidth + 200 ? windowWidth : null;
  }
}
