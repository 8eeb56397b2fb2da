// The card's bottom resize handle: the height follows the pointer; on release a card taller
// than 100 px snaps to the square height, else back to the standard height.

import { forgetCard } from './list.js';
import { renderNotes } from './render.js';
import { saveState } from '../persistence.js';
import { findStrip } from '../page.js';

/** @param {PointerEvent} e @param {HTMLElement} card @param {string} id */
export function startResize(e, card, id) {
  const { note } = findStrip(id);
  if (!note) return;
  e.preventDefault();
  e.stopPropagation();
  const handle = /** @type {HTMLElement} */ (e.target);
  const startY = e.clientY;
  const startH = card.offsetHeight;
  let h = startH;
  try { handle.setPointerCapture(e.pointerId); } catch { /* synthetic events have no capture */ }
  card.classList.add('is-resizing');
  forgetCard(id);
  const move = (/** @type {PointerEvent} */ ev) => {
    h = Math.max(44, Math.min(276, startH + ev.clientY - startY));
    card.style.height = h + 'px';
    card.classList.toggle('is-square', h >= 200);
  };
  const up = () => {
    handle.removeEventListener('pointermove', move);
    handle.removeEventListener('pointerup', up);
    handle.removeEventListener('pointercancel', up);
    const cur = findStrip(id).note;
    if (cur) {
      cur.height = h > 100 ? 236 : null;
      saveState();
    }
    renderNotes();
  };
  handle.addEventListener('pointermove', move);
  handle.addEventListener('pointerup', up);
  handle.addEventListener('pointercancel', up);
}
