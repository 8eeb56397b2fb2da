// The schedule card: a note of either window as a paper card with its date, a jump to the note
// and an action bar (colour, date, archive). A double click edits it in the popup; dragging it
// onto another card gives it that card's date.

import { app } from '../../app.js';
import { el } from '../../../lib/dom.js';
import { COLORS, colorClass, setColorClass } from '../../../lib/note/colors.js';
import { noteTextHTML } from '../../../lib/note/text.js';
import { dueHead } from '../../../lib/dates.js';
import { EV } from '../../../lib/events.js';
import { openCreateNotePopup } from '../../popup/popup.js';
import { openCalPicker } from '../../popup/cal-picker.js';
import { attachDateDrag, msSinceDateDrag } from './date-drag.js';
import { updateScheduleNoteDue, commitScheduleNoteUpdate, archiveScheduleNote } from './moves.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

const CLICK_AFTER_DRAG_MS = 300;
/** Presses here are the card's own controls, not a click, a double click or a drag of the card. */
const CONTROLS = '.sg-jump, .sg-actions, .sg-colors, .tlb-spine';

/** @type {HTMLElement|null} */
let openCard = null;

function closeOpenCard() {
  openCard?.classList.remove('is-open');
  openCard = null;
}
document.addEventListener('mousedown', (e) => {
  if (openCard && !openCard.contains(/** @type {Node} */ (e.target))) closeOpenCard();
}, true);

/** @param {WsNote} n @param {number} index */
export const cardTilt = (n, index) => (((index * 37 + (n.id ? n.id.charCodeAt(0) : 'x'.charCodeAt(0))) % 9) - 4) * 0.16;

/**
 * @param {WsNote} note tagged with `_scope`
 * @param {string} group the group key, also a class
 * @param {number} index running index, for the tilt
 * @returns {HTMLElement}
 */
export function makeNoteCard(note, group, index) {
  const scope = note._scope === 'workspace' ? 'workspace' : 'sticky';
  const date = (note.due || '').slice(0, 10);
  const card = el('div', `sg-item ${group} ${colorClass(note.color)}`);
  if (note.done) card.classList.add('done');
  if ((note.height ?? 0) >= 200) card.classList.add('is-square');
  if (note.height) card.style.height = `${note.height}px`;
  card.dataset.id = note.id;
  card.dataset.scope = scope;
  card.dataset.date = date;
  card.dataset.deadline = '0';
  card.style.setProperty('--tilt', `${cardTilt(note, index).toFixed(2)}deg`);

  const head = el('div', 'sg-head');
  const h = dueHead(date);
  const chip = el('span', 'sg-date', h ? `${h.md} (${app.tList('dow')[h.weekday] ?? ''})` : app.t('noDue'));
  if (h?.weekday === 0) chip.classList.add('sun');
  if (h?.weekday === 6) chip.classList.add('sat');
  const jump = el('button', 'sg-jump', '↗');
  jump.title = app.t('gotoOriginal');
  jump.addEventListener('click', (e) => {
    e.stopPropagation();
    if (scope === 'workspace') app.showNoteOnBoard(note.id);
    else app.emit(EV.focusStickyNote, { id: note.id });
  });
  head.append(chip, jump);

  const body = el('div', 'sg-text');
  if (note.text) body.innerHTML = noteTextHTML(note.text, 'note-hl'); // escaped: only marks are markup
  else body.textContent = app.t('empty');

  const colors = el('div', 'sg-colors');
  for (const c of COLORS) {
    const sw = el('button', `sg-swatch ${colorClass(c.key)}`);
    sw.title = app.t(c.boardLabelKey);
    sw.addEventListener('click', (e) => {
      e.stopPropagation();
      colors.classList.remove('is-open');
      commitScheduleNoteUpdate(note, { color: c.key });
      setColorClass(card, c.key);
    });
    colors.append(sw);
  }
  const actions = el('div', 'sg-actions');
  /** @param {string} icon @param {string} key @param {(btn: HTMLElement) => void} run */
  const action = (icon, key, run) => {
    const b = el('button', 'sg-action', icon);
    b.title = app.t(key);
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      run(b);
    });
    actions.append(b);
  };
  action('🎨', 'changeColor', () => colors.classList.toggle('is-open'));
  action('📅', 'setDue', () => {
    openCalPicker(card.getBoundingClientRect(), (ymd, deadline) => {
      updateScheduleNoteDue(note, ymd || null, deadline);
    }, { initialIsDeadline: note.dueDeadline === true });
  });
  action('📁', 'saveToArchive', () => {
    closeOpenCard();
    card.classList.add('sg-leaving');
    archiveScheduleNote(note);
  });
  card.append(head, body, colors, actions);

  card.addEventListener('click', (e) => {
    const t = /** @type {Element} */ (e.target);
    if (t.closest(`${CONTROLS}, .sg-text`) || msSinceDateDrag() < CLICK_AFTER_DRAG_MS) return;
    if (openCard && openCard !== card) closeOpenCard();
    openCard = card;
    card.classList.add('is-open');
  });
  card.addEventListener('dblclick', (e) => {
    if (/** @type {Element} */ (e.target).closest(CONTROLS)) return;
    closeOpenCard();
    openCreateNotePopup({
      note: { id: note.id, scope, text: note.text, color: note.color, due: note.due, dueDeadline: note.dueDeadline, hasCheckbox: note.hasCheckbox },
      anchor: card.getBoundingClientRect(),
    });
  });
  attachDateDrag(card, {
    ignore: (e) => !!(/** @type {Element} */ (e.target).closest(CONTROLS)),
    makeClone: () => {
      const c = /** @type {HTMLElement} */ (card.cloneNode(true));
      c.classList.remove('is-open', 'is-time-dragging', 'tlb-block');
      c.style.cssText = `height: ${card.offsetHeight}px`;
      return c;
    },
    onDrop: (target, clone) => {
      clone.remove();
      if (!target || target.due === undefined || target.kind !== 'card') return;
      updateScheduleNoteDue(note, target.due ?? null, target.inheritDeadline === true);
    },
  });
  return card;
}
