// The calendar picker: one month at a time, opened under a field. One picker at a time; the
// popup's date box and chip open it, and the schedule views will too.

import { app } from '../app.js';
import { el } from '../../lib/dom.js';
import { buildMonthGrid, shiftMonth, weekdayOrder, ymdOf } from '../../lib/month-grid.js';
import { placePicker } from './anchor.js';

/** @typedef {import('./anchor.js').Rect} Rect */

/**
 * @typedef {Object} PickerOptions
 * @property {boolean} [initialIsDeadline] the flag a pick reports; no toggle is shown in this version
 */

const CLOSE_MS = 200;
let pickerCount = 0;

/** @type {{root: HTMLElement, off: () => void, opener: Element|null}|null} */
let open = null;

/**
 * @param {Rect} anchor the field's rectangle, window coordinates
 * @param {(ymd: string|null, isDeadline: boolean) => void} onPick null removes the date
 * @param {PickerOptions} [opts]
 */
export function openCalPicker(anchor, onPick, opts = {}) {
  closeCalPicker();
  const deadline = opts.initialIsDeadline === true;
  const now = new Date();
  const todayYmd = ymdOf(now.getFullYear(), now.getMonth(), now.getDate());
  let view = { year: now.getFullYear(), month: now.getMonth() };

  const root = el('div', 'ws-cal-picker');
  root.setAttribute('role', 'dialog');
  const title = el('div', 'ws-cal-title');
  title.id = `wsCalTitle${++pickerCount}`;
  root.setAttribute('aria-labelledby', title.id);
  const opener = document.activeElement;
  const prev = el('button', 'ws-cal-nav', '‹');
  const next = el('button', 'ws-cal-nav', '›');
  prev.setAttribute('aria-label', app.t('prevMonth'));
  next.setAttribute('aria-label', app.t('nextMonth'));
  const head = el('div', 'ws-cal-head');
  head.append(prev, title, next);
  const dowRow = el('div', 'ws-cal-grid ws-cal-dow');
  const names = app.tList('dow');
  for (const d of weekdayOrder(app.weekStart)) {
    const c = el('div', 'ws-cal-dowcell', names[d] ?? '');
    if (d === 0) c.classList.add('sun');
    if (d === 6) c.classList.add('sat');
    dowRow.append(c);
  }
  const grid = el('div', 'ws-cal-grid ws-cal-days');
  const clear = el('button', 'ws-cal-clear', app.t('clearDue'));
  const cancel = el('button', 'ws-cal-cancel', app.t('cancel'));
  const foot = el('div', 'ws-cal-foot');
  foot.append(clear, cancel);
  root.append(head, dowRow, grid, foot);

  const renderMonth = () => {
    title.textContent = app.t('fmtYearMonth', view.year, view.month);
    const frag = document.createDocumentFragment();
    for (const day of buildMonthGrid(view.year, view.month, app.weekStart, todayYmd).flat()) {
      const c = el(day.outside ? 'div' : 'button', 'ws-cal-day', String(day.day));
      if (day.outside) {
        c.classList.add('is-outside');
        c.setAttribute('aria-disabled', 'true'); // shown for the week's shape, not offered
      } else {
        c.dataset.ymd = day.ymd;
        // a screen reader says the whole date, not the bare day number
        c.setAttribute('aria-label', app.t('fmtFullDate', new Date(view.year, view.month, day.day), false));
      }
      if (day.isToday && !day.outside) c.classList.add('is-today');
      if (day.dow === 0) c.classList.add('sun');
      if (day.dow === 6) c.classList.add('sat');
      frag.append(c);
    }
    grid.replaceChildren(frag);
  };
  renderMonth();

  /** @param {MouseEvent} e */
  const onClick = (e) => {
    e.stopPropagation();
    const t = /** @type {Element} */ (e.target);
    if (t === prev || t === next) {
      view = shiftMonth(view.year, view.month, t === prev ? -1 : 1);
      renderMonth();
      return;
    }
    const day = /** @type {HTMLElement|null} */ (t.closest('.ws-cal-day[data-ymd]'));
    if (day) {
      closeCalPicker();
      onPick(day.dataset.ymd || null, deadline);
    } else if (t === clear) {
      closeCalPicker();
      onPick(null, false);
    } else if (t === cancel) closeCalPicker();
  };
  root.addEventListener('click', onClick);
  for (const type of ['mousedown', 'dblclick', 'wheel']) root.addEventListener(type, (e) => e.stopPropagation(), { passive: true });

  /** @param {KeyboardEvent} e */
  const onKey = (e) => {
    if (e.key !== 'Escape') return;
    // from inside the picker Escape goes back to the field it opened from; elsewhere it lets
    // the popup close as well
    if (root.contains(document.activeElement)) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
    closeCalPicker();
  };
  /** @param {MouseEvent} e */
  const onOutside = (e) => {
    if (!root.contains(/** @type {Node} */ (e.target))) closeCalPicker();
  };
  // Attached on the next tick, so the click that opened the picker does not close it.
  const attach = window.setTimeout(() => {
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onOutside, true);
  }, 0);
  open = {
    root,
    opener,
    off: () => {
      clearTimeout(attach);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('mousedown', onOutside, true);
    },
  };

  document.body.append(root);
  const size = { width: root.offsetWidth, height: root.offsetHeight };
  const pos = placePicker(anchor, size, { width: window.innerWidth, height: window.innerHeight });
  root.style.left = `${pos.left}px`;
  root.style.top = `${pos.top}px`;
  requestAnimationFrame(() => root.classList.add('is-shown'));
  /** @type {HTMLElement|null} */ (grid.querySelector('.ws-cal-day.is-today') || grid.querySelector('button.ws-cal-day'))?.focus({ preventScroll: true });
}

export function closeCalPicker() {
  if (!open) return;
  const { root, off, opener } = open;
  open = null;
  off();
  if (root.contains(document.activeElement) && opener instanceof HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
  root.classList.remove('is-shown');
  root.classList.add('is-closing');
  setTimeout(() => root.remove(), CLOSE_MS);
}

export const isCalPickerOpen = () => open !== null;
