// What the strip shows of a note while the board's popup writes it: a placeholder card for a new
// note, live changes on the card being edited. Neither changes a note.

import { normalizeNote } from '../../lib/note/record.js';
import { setColorClass } from '../../lib/note/colors.js';
import { t } from '../strip-i18n.js';
import { makeNoteElement, forgetCard } from './list.js';
import { nextSlotBelowAllNow, weekdays } from './render.js';
import { ui, els } from '../page.js';
import { scrollMotion } from '../../lib/dom.js';

/** @param {any} p  the "sticky-ghost-start" payload */
export function showGhost(p) {
  ui.ghost?.remove();
  const note = normalizeNote({ id: 'ghost', color: p?.color, text: p?.text || '' });
  note.freePos = nextSlotBelowAllNow();
  const el = makeNoteElement(note, { positioned: true, weekdays, t });
  el.classList.add('is-ghost-preview');
  // a preview of what the popup writes: neither a stop for Tab nor a note to read out
  el.removeAttribute('tabindex');
  el.setAttribute('aria-hidden', 'true');
  el.style.transform = '';
  el.querySelectorAll('.note-actions, .resize-handle').forEach((x) => x.remove());
  const text = /** @type {HTMLElement} */ (el.querySelector('.note-text'));
  if (!note.text.trim()) text.textContent = t('ghostPlaceholder');
  ui.ghost = el;
  els.area.append(el);
  el.scrollIntoView({ behavior: scrollMotion(), block: 'nearest' });
}

/** @param {any} p  the "sticky-ghost-update" payload */
export function updateGhost(p) {
  if (!ui.ghost) return;
  setColorClass(ui.ghost, p?.color || 'p-yellow');
  const text = /** @type {HTMLElement} */ (ui.ghost.querySelector('.note-text'));
  const s = typeof p?.text === 'string' ? p.text : '';
  text.textContent = s.trim() ? s : t('ghostPlaceholder');
}

export function endGhost() {
  ui.ghost?.remove();
  ui.ghost = null;
}

/** @param {any} p  the "edit-live-preview" payload */
export function livePreview(p) {
  const card = /** @type {HTMLElement | null} */ (els.area.querySelector(`.note[data-id="${CSS.escape(String(p?.id ?? ''))}"]`));
  if (!card) return;
  forgetCard(String(p.id));
  setColorClass(card, p.color || 'p-yellow');
  const text = /** @type {HTMLElement} */ (card.querySelector('.note-text'));
  text.textContent = typeof p.text === 'string' && p.text.trim() ? p.text : '';
}
