// One way for the board's pointer gestures (card drag, group drag, marquee, arrow drawing) to
// follow the pointer from a press to its end, holding the window's clicks meanwhile.
//
//   press ─► follow(name, handlers) ─► move … ─► up        the release, seen here
//                                            └─► cancel    released unseen (a move without the
//                                                          button), capture lost, focus lost,
//                                                          or cancelled by the page
// Either end lets go of the gesture's hold on the window's clicks; a popup the end opens holds
// them already, so they stay kept without a gap.

import { app } from '../app.js';
import { releasedUnseen } from './drag-active.js';
import { clicks } from './clicks.js';

/** The id of the pointer that pressed last (mouse events carry none). */
let lastPointerId = -1;
/** @type {Set<() => void>} */
const running = new Set();

/**
 * @typedef {object} Handlers
 * @property {(e: PointerEvent) => void} [move]
 * @property {(e: PointerEvent) => void} [up]
 * @property {() => void} [cancel]
 */

/**
 * @typedef {object} Gesture
 * @property {() => void} capture  keep the pointer's events while it is outside the window
 * @property {() => void} cancel   end now, as a cancel
 */

/**
 * @param {string} name  the holder's name
 * @param {Handlers} h
 * @returns {Gesture}
 */
export function follow(name, h) {
  clicks.hold(name);
  let sawButton = false;
  let captured = false;
  let ended = false;
  const target = document.documentElement;

  /** @param {'up' | 'cancel'} how @param {PointerEvent} [e] @param {string} [why] a cancel's cause */
  const end = (how, e, why = '') => {
    if (ended) return;
    ended = true;
    if (how === 'cancel') console.debug(`[kova] ${name} gesture ended without a release: ${why}`);
    running.delete(cancel);
    window.removeEventListener('pointermove', onMove, true);
    window.removeEventListener('pointerup', onUp, true);
    window.removeEventListener('pointercancel', onCancel, true);
    window.removeEventListener('blur', onCancel);
    target.removeEventListener('lostpointercapture', onCancel);
    if (captured) {
      try {
        target.releasePointerCapture(lastPointerId);
      } catch { /* already gone */ }
    }
    try {
      if (how === 'up' && e) h.up?.(e);
      else h.cancel?.();
    } catch (err) {
      console.warn('[kova] board gesture', err);
    } finally {
      // after the handler: the popup it may open holds the clicks on
      clicks.release(name);
    }
  };
  /** @param {PointerEvent} e */
  const onMove = (e) => {
    // Trust the button state only once it has been seen pressed: then its absence means the
    // release happened where this window could not see it.
    if (e.buttons & 1) sawButton = true;
    else if (sawButton && releasedUnseen(e)) {
      end('cancel', undefined, 'the button was up on a move');
      return;
    }
    h.move?.(e);
  };
  /** @param {PointerEvent} e */
  const onUp = (e) => end('up', e);
  /** @param {Event} e */
  const onCancel = (e) => end('cancel', undefined, e.type);
  const cancel = () => end('cancel', undefined, 'cancelled by the page');

  window.addEventListener('pointermove', onMove, true);
  window.addEventListener('pointerup', onUp, true);
  window.addEventListener('pointercancel', onCancel, true);
  window.addEventListener('blur', onCancel);
  running.add(cancel);
  return {
    capture() {
      if (captured || ended || lastPointerId < 0) return;
      try {
        target.setPointerCapture(lastPointerId);
        captured = true;
        target.addEventListener('lostpointercapture', onCancel);
      } catch { /* a pointer that is not down cannot be captured */ }
    },
    cancel,
  };
}

/** Ends every gesture under way (the page is going away, or a view switched under it). */
export function cancelGestures() {
  for (const c of [...running]) c();
  clicks.releaseAll();
}

/**
 * Listens for what every gesture needs once: the pointer's id at each press, and the page going
 * away. A page that starts turns both click flags off: a reload in the middle of a drag must not
 * leave the window taking every click, or stuck wide.
 */
export function initGestures() {
  window.addEventListener('pointerdown', (e) => { lastPointerId = e.pointerId; }, true);
  window.addEventListener('pagehide', () => cancelGestures());
  clicks.reset();
  app.invoke('set_width_drag_active', { active: false });
}
