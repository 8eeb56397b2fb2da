// The date drag shared by schedule cards and month pills: nothing until the pointer has moved
// 5 px, then a clone follows the pointer while the drop target under it is marked; on release the
// caller decides what the target means. Mouse handling is local to the date views.

import { app } from '../../app.js';
import { findScheduleDropTarget, setScheduleDropHover, clearScheduleDropHover } from './drop.js';
import { clicks } from '../../drag/clicks.js';

const THRESHOLD_PX = 5;
/** When the last date drag ended (performance clock): clicks right after it are not clicks. */
let lastEnd = -Infinity;
export const msSinceDateDrag = () => performance.now() - lastEnd;

/**
 * @typedef {object} DateDragOptions
 * @property {(rect: DOMRect) => HTMLElement} makeClone builds the floating copy (not yet placed)
 * @property {(target: import('./drop.js').DropTarget|null, clone: HTMLElement) => void} onDrop
 *   the clone is still in place; the callee removes or animates it
 * @property {(ev: MouseEvent) => boolean} [ignore] presses that start no drag
 */

/**
 * @param {HTMLElement} source
 * @param {DateDragOptions} opts
 */
export function attachDateDrag(source, opts) {
  source.addEventListener('mousedown', (down) => {
    if (down.button !== 0 || opts.ignore?.(down)) return;
    const startX = down.clientX;
    const startY = down.clientY;
    const rect = source.getBoundingClientRect();
    const grabX = startX - rect.left;
    const grabY = startY - rect.top;
    /** @type {HTMLElement|null} */
    let clone = null;

    /** @param {number} x @param {number} y */
    const targetAt = (x, y) => {
      if (!clone) return null;
      clone.style.visibility = 'hidden';
      const t = findScheduleDropTarget(x, y);
      clone.style.visibility = '';
      return t;
    };
    /** @param {MouseEvent} e */
    const move = (e) => {
      if (!clone) {
        // a start-time drag of the same card took the pointer first
        if (source.dataset.timeDrag === '1') {
          window.removeEventListener('mousemove', move, true);
          window.removeEventListener('mouseup', up, true);
          return;
        }
        if (Math.hypot(e.clientX - startX, e.clientY - startY) < THRESHOLD_PX) return;
        clone = opts.makeClone(rect);
        clone.classList.add('is-internal-drag-clone');
        clone.style.width = `${rect.width}px`;
        (document.getElementById('wsSchedule') || document.body).append(clone);
        source.classList.add('is-date-drag-source');
        clicks.hold('date-drag');
      }
      e.preventDefault();
      clone.style.left = `${e.clientX - grabX}px`;
      clone.style.top = `${e.clientY - grabY}px`;
      const t = targetAt(e.clientX, e.clientY);
      setScheduleDropHover(t && t.hoverEl !== source ? t.hoverEl : null);
    };
    /** @param {MouseEvent} e */
    const up = (e) => {
      window.removeEventListener('mousemove', move, true);
      window.removeEventListener('mouseup', up, true);
      if (!clone) return;
      lastEnd = performance.now();
      // the click that ends a drag is not a click on whatever lies below
      /** @param {MouseEvent} c */
      const swallow = (c) => { c.stopPropagation(); c.preventDefault(); };
      window.addEventListener('click', swallow, { capture: true, once: true });
      setTimeout(() => window.removeEventListener('click', swallow, true), 0);
      const t = targetAt(e.clientX, e.clientY);
      clearScheduleDropHover();
      source.classList.remove('is-date-drag-source');
      clicks.release('date-drag');
      opts.onDrop(t && t.hoverEl !== source ? t : null, clone);
    };
    window.addEventListener('mousemove', move, true);
    window.addEventListener('mouseup', up, true);
  });
}
