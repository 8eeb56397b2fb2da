// The month calendar: an endless vertical run of month sections with the notes of both windows
// as pills in their day cells, and the undated ones in a tray above. Dragging a pill to a day or
// into the tray changes its date in place (no full rebuild); clicking a day creates a note for it.

import { app } from '../../app.js';
import { el, scrollSidewaysWithWheel } from '../../../lib/dom.js';
import { colorClass } from '../../../lib/note/colors.js';
import { stripHl } from '../../../lib/note/text.js';
import { shiftMonth, weekdayOrder } from '../../../lib/month-grid.js';
import { todayYmd } from '../schedule/time.js';
import { attachDateDrag, msSinceDateDrag } from '../schedule/date-drag.js';
import { updateScheduleNoteDue, suppressScheduleRender, pendingFocus } from '../schedule/moves.js';
import { monthSectionDays, groupByDay, sectionCount, cellLabel, trayPillText } from './sections.js';
import { openCreateNotePopup } from '../../popup/popup.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

/** Months built at first: two before the current one to eight after it. */
const MONTHS_BEFORE = 2;
const MONTHS_AFTER = 8;
const APPEND_BELOW_PX = 600;
const PREPEND_ABOVE_PX = 300;
const CLICK_AFTER_DRAG_MS = 300;
const SUPPRESS_MS = 700;
/** At most this many months are added to bring a new note's day into view. */
const MAX_APPEND = 24;
/** Tray pills built at first, and again each time the tray is scrolled near its end. */
const TRAY_AT_ONCE = 60;
const TRAY_MORE_PX = 400;

/**
 * @param {() => HTMLElement | null} container the schedule container
 * @returns {import('../registry.js').View & {renderMonthCalendar: (notes: WsNote[]) => void}}
 */
export function createCalendarView(container) {
  let renderSeq = 0;
  /** @type {{first: {year: number, month: number}, last: {year: number, month: number}, byDate: Map<string, WsNote[]>, today: string,
   *   scroller: HTMLElement, title: HTMLElement, observer: IntersectionObserver|null, visible: Map<Element, boolean>,
   *   placed: boolean, pendingScroll: number|null}|null} */
  let cur = null;
  let seenOnce = false;
  /** @type {number|null} the scroll position a rebuild or a return to this mode restores */
  let savedScroll = null;
  /** The day of a note just created through the popup: the next render shows it. */
  let pendingDate = '';
  app.hooks.onStickyCreateDate = (ymd) => { pendingDate = ymd; };

  /** @param {WsNote} note @param {boolean} inTray */
  function buildPill(note, inTray) {
    const scope = note._scope === 'workspace' ? 'workspace' : 'sticky';
    const plain = stripHl(note.text);
    const pill = el('div', `${inTray ? 'ut-pill' : 'mc-pill'} ${colorClass(note.color)}`,
      (inTray ? trayPillText(plain) : plain) || app.t('empty'));
    pill.title = note.text || app.t('empty');
    pill.dataset.id = note.id;
    pill.dataset.scope = scope;
    pill.dataset.date = inTray ? '' : (note.due || '').slice(0, 10);
    pill.addEventListener('dblclick', (e) => {
      e.stopPropagation();
      openCreateNotePopup({
        note: { id: note.id, scope, text: note.text, color: note.color, due: note.due, dueDeadline: note.dueDeadline, hasCheckbox: note.hasCheckbox },
        anchor: pill.getBoundingClientRect(),
      });
    });
    attachDateDrag(pill, {
      makeClone: () => {
        const c = el('div', `mc-pill mc-drag-clone ${colorClass(note.color)}`, pill.textContent || '');
        return c;
      },
      onDrop: (target, clone) => dropPill(note, pill, target, clone),
    });
    return pill;
  }

  /**
   * The undated notes the tray has not built yet: a backlog of thousands, of which a few fit
   * the tray, is built as the tray is scrolled towards it.
   * @type {{row: Element | null, notes: WsNote[], next: number}}
   */
  let trayRest = { row: null, notes: [], next: 0 };

  function buildMoreTray() {
    const rest = trayRest;
    if (!rest.row) return;
    const end = Math.min(rest.notes.length, rest.next + TRAY_AT_ONCE);
    const frag = document.createDocumentFragment();
    for (let k = rest.next; k < end; k++) frag.append(buildPill(rest.notes[k], true));
    rest.row.append(frag);
    rest.next = end;
  }

  /** @param {HTMLElement} row @param {WsNote[]} notes */
  function fillTray(row, notes) {
    trayRest = { row, notes, next: 0 };
    buildMoreTray();
    if (notes.length <= TRAY_AT_ONCE) return;
    row.addEventListener('scroll', () => {
      if (trayRest.row !== row || trayRest.next >= notes.length) return;
      if (row.scrollLeft + row.clientWidth > row.scrollWidth - TRAY_MORE_PX) buildMoreTray();
    }, { passive: true });
  }

  /** The tray's count and its empty hint, from the pills in it and those not built yet. @param {Element | null | undefined} tray */
  function countTray(tray) {
    const row = tray?.querySelector('.ut-row');
    const label = tray?.querySelector('.ut-label');
    if (!row || !label) return;
    const n = row.querySelectorAll('.ut-pill').length + (trayRest.row === row ? trayRest.notes.length - trayRest.next : 0);
    label.textContent = app.t('unsetTray', n);
    const hint = row.querySelector('.ut-empty');
    if (n) hint?.remove();
    else if (!hint) row.append(el('span', 'ut-empty', app.t('unsetEmpty')));
  }

  /**
   * @param {WsNote} note @param {HTMLElement} pill
   * @param {import('../schedule/drop.js').DropTarget|null} target @param {HTMLElement} clone
   */
  function dropPill(note, pill, target, clone) {
    const from = (note.due || '').slice(0, 10);
    if (!target || target.due === undefined || (target.kind !== 'month-cell' && target.kind !== 'month-tray')) {
      clone.classList.add('mc-clone-vanish');
      setTimeout(() => clone.remove(), 180);
      return;
    }
    const to = target.due || '';
    if (to === from) {
      const r = pill.getBoundingClientRect();
      clone.classList.add('mc-clone-return');
      clone.style.left = `${r.left}px`;
      clone.style.top = `${r.top}px`;
      setTimeout(() => clone.remove(), 220);
      return;
    }
    const list = /** @type {HTMLElement} */ (target.kind === 'month-tray'
      ? target.hoverEl.querySelector('.ut-row') : target.hoverEl.querySelector('.mc-notes')) || target.hoverEl;
    const lr = list.getBoundingClientRect();
    clone.classList.add('mc-clone-land');
    clone.style.left = `${lr.left + 4}px`;
    clone.style.top = `${lr.top + 4}px`;
    setTimeout(() => clone.remove(), 230);
    suppressScheduleRender(SUPPRESS_MS);
    const moved = { ...note, due: to, dueStart: to };
    const fresh = buildPill(moved, target.kind === 'month-tray');
    list.append(fresh);
    pill.remove();
    countTray(container()?.querySelector('.unset-tray'));
    flash(fresh, 'mc-pill-just-moved', 950);
    flash(target.hoverEl, 'mc-cell-received', 1000);
    updateScheduleNoteDue(note, to || null, note.dueDeadline);
    note.due = to;
    note.dueStart = to;
  }

  /** @param {Element} node @param {string} cls @param {number} ms */
  function flash(node, cls, ms) {
    node.classList.add(cls);
    setTimeout(() => node.classList.remove(cls), ms);
  }

  /** @param {HTMLElement} cell @param {string} date @param {boolean} withGhost */
  function createOn(cell, date, withGhost) {
    if (msSinceDateDrag() < CLICK_AFTER_DRAG_MS) return;
    /** @type {import('../../popup/plan.js').OpenOptions} */
    const opts = { due: date, anchor: cell.getBoundingClientRect() };
    if (withGhost) Object.assign(opts, { previewHost: cell, previewType: 'cell' });
    openCreateNotePopup(opts);
  }

  /** @param {number} year @param {number} month 0–11 */
  function buildMonthSection(year, month) {
    if (!cur) throw new Error('no calendar');
    const days = monthSectionDays(year, month, app.weekStart);
    const section = el('section', 'mc-section');
    section.dataset.ym = `${year}-${month}`;
    const count = sectionCount(days, cur.byDate);
    section.append(el('div', 'mc-month-label', app.t('fmtYearMonth', year, month) + (count > 0 ? ` (${count})` : '')));
    const grid = el('div', 'mc-grid');
    for (const d of days) {
      const cell = el('div', 'mc-cell');
      if (d.outside) cell.classList.add('outside');
      else if (d.ymd === cur.today) cell.classList.add('today');
      if (d.dow === 0) cell.classList.add('sun');
      if (d.dow === 6) cell.classList.add('sat');
      cell.dataset.date = d.ymd;
      const head = el('div', 'mc-cell-head');
      const add = el('button', 'mc-add', '+');
      add.title = app.t('cellNewNote');
      add.addEventListener('click', (e) => {
        e.stopPropagation();
        createOn(cell, d.ymd, false);
      });
      head.append(el('span', 'mc-date', cellLabel(d, cur.today)), add);
      const list = el('div', 'mc-notes');
      for (const n of cur.byDate.get(d.ymd) ?? []) list.append(buildPill(n, false));
      cell.append(head, list);
      cell.addEventListener('click', (e) => {
        const t = /** @type {Element} */ (e.target);
        if (t.closest('.mc-pill, button')) return;
        createOn(cell, d.ymd, true);
      });
      grid.append(cell);
    }
    section.append(grid);
    cur.observer?.observe(section);
    return section;
  }

  function appendMonth() {
    if (!cur) return;
    cur.last = shiftMonth(cur.last.year, cur.last.month, 1);
    cur.scroller.append(buildMonthSection(cur.last.year, cur.last.month));
  }

  function prependMonth() {
    if (!cur) return;
    cur.first = shiftMonth(cur.first.year, cur.first.month, -1);
    const before = cur.scroller.scrollHeight;
    cur.scroller.prepend(buildMonthSection(cur.first.year, cur.first.month));
    cur.scroller.scrollTop += cur.scroller.scrollHeight - before;
  }

  /** Today's cell in the second visible row, else the current month's section at the top. */
  /** @param {boolean} smooth */
  function scrollToToday(smooth) {
    if (!cur) return;
    const s = cur.scroller;
    const cell = /** @type {HTMLElement|null} */ (s.querySelector(`.mc-cell[data-date="${cur.today}"]`));
    const now = new Date();
    let top;
    if (cell) {
      const sr = s.getBoundingClientRect();
      const cr = cell.getBoundingClientRect();
      const cellTop = cr.top - sr.top + s.scrollTop;
      top = Math.max(0, cellTop - (cr.height + 8));
    } else {
      const sec = /** @type {HTMLElement|null} */ (s.querySelector(`.mc-section[data-ym="${now.getFullYear()}-${now.getMonth()}"]`));
      top = sec ? sec.offsetTop : 0;
    }
    s.scrollTo({ top, behavior: smooth ? 'smooth' : 'auto' });
  }

  /** @param {WsNote[]} notes */
  function renderMonthCalendar(notes) {
    const box = container();
    if (!box) return;
    // A month run not yet scrolled into place has no position of its own: its successor takes
    // the one it was to restore (drawn twice in a row, the second run kept nothing and the
    // month jumped to its first week).
    const oldScroll = cur ? (cur.placed ? cur.scroller.scrollTop : cur.pendingScroll) : savedScroll;
    cur?.observer?.disconnect();
    box.classList.add('is-month');
    box.classList.remove('mode-timeline');
    box.replaceChildren();
    const now = new Date();
    const { byDate, tray } = groupByDay(notes);

    const header = el('div', 'mc-header');
    const title = el('div', 'mc-title', app.t('fmtYearMonth', now.getFullYear(), now.getMonth()));
    const todayBtn = el('button', 'mc-today', app.t('todayJump'));
    todayBtn.addEventListener('click', () => scrollToToday(true));
    header.append(title, todayBtn);

    const trayEl = el('div', 'unset-tray');
    const row = el('div', 'ut-row');
    fillTray(row, tray);
    scrollSidewaysWithWheel(row); // a short tray leaves the wheel to the month
    const trayAdd = el('button', 'ut-add', '+');
    trayAdd.title = app.t('trayAdd');
    trayAdd.addEventListener('click', () => openCreateNotePopup({ due: '' }));
    trayEl.append(el('div', 'ut-label'), row, trayAdd);
    countTray(trayEl);

    const dows = el('div', 'mc-dows');
    const names = app.tList('dow');
    for (const d of weekdayOrder(app.weekStart)) {
      const c = el('div', 'mc-dow', names[d] ?? '');
      if (d === 0) c.classList.add('sun');
      if (d === 6) c.classList.add('sat');
      dows.append(c);
    }

    const scroller = el('div', 'mc-scroller');
    /** @type {Map<Element, boolean>} */
    const visible = new Map();
    const observer = typeof IntersectionObserver === 'function'
      ? new IntersectionObserver((entries) => {
        for (const e of entries) visible.set(e.target, e.isIntersecting);
        const top = [...scroller.children].find((s) => visible.get(s));
        if (top && cur) {
          const [y, m] = /** @type {HTMLElement} */ (top).dataset.ym?.split('-').map(Number) ?? [];
          if (Number.isFinite(y)) title.textContent = app.t('fmtYearMonth', y, m);
        }
      }, { root: scroller, rootMargin: '0px 0px -70% 0px', threshold: [0, 0.1] })
      : null;
    const first = shiftMonth(now.getFullYear(), now.getMonth(), -MONTHS_BEFORE);
    cur = { first, last: shiftMonth(first.year, first.month, -1), byDate, today: todayYmd(now), scroller, title, observer, visible, placed: false, pendingScroll: oldScroll };
    for (let i = 0; i < MONTHS_BEFORE + 1 + MONTHS_AFTER; i++) appendMonth();

    let ticking = false;
    scroller.addEventListener('scroll', () => {
      if (ticking) return;
      ticking = true;
      requestAnimationFrame(() => {
        ticking = false;
        // Until the run is placed its position is not the user's: a month added above then
        // would shift the place it is about to restore by a month.
        if (cur?.scroller !== scroller || !cur.placed) return;
        if (scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight < APPEND_BELOW_PX) appendMonth();
        if (scroller.scrollTop < PREPEND_ABOVE_PX) prependMonth();
      });
    }, { passive: true });

    box.append(header, trayEl, dows, scroller);

    const focusId = pendingFocus.id;
    pendingFocus.id = null;
    const focusDate = pendingDate;
    pendingDate = '';
    requestAnimationFrame(() => requestAnimationFrame(() => {
      if (cur?.scroller !== scroller) {
        // drawn again meanwhile: the newer run takes the request to show a day or a note
        if (focusDate && !pendingDate) pendingDate = focusDate;
        if (focusId && !pendingFocus.id) pendingFocus.id = focusId;
        return;
      }
      cur.placed = true;
      const firstYm = cur ? `${String(cur.first.year).padStart(4, '0')}-${String(cur.first.month + 1).padStart(2, '0')}` : '';
      // a day before the first month built is not brought into view
      if (!focusId && focusDate && cur && focusDate.slice(0, 7) >= firstYm) {
        const target = focusDate.slice(0, 7);
        for (let i = 0; i < MAX_APPEND && !scroller.querySelector(`.mc-cell:not(.outside)[data-date^="${target}"]`); i++) appendMonth();
        const c = /** @type {HTMLElement|null} */ (scroller.querySelector(`.mc-cell[data-date="${focusDate}"]`));
        if (c) {
          const sr = scroller.getBoundingClientRect();
          const cr = c.getBoundingClientRect();
          scroller.scrollTop += cr.top - sr.top - (scroller.clientHeight - cr.height) / 2;
          setTimeout(() => flash(c, 'mc-cell-received', 1100), 30);
          seenOnce = true;
          return;
        }
      }
      if (focusId && oldScroll !== null) {
        scroller.scrollTop = oldScroll;
        const pill = box.querySelector(`[data-id="${CSS.escape(focusId)}"]`);
        if (pill) {
          const cell = pill.closest('.mc-cell');
          if (cell) flash(cell, 'mc-cell-received', 1000);
          flash(pill, 'mc-pill-just-moved', 950);
        }
      } else if (oldScroll !== null) scroller.scrollTop = oldScroll;
      else if (!seenOnce) scrollToToday(false);
      seenOnce = true;
    }));
  }

  async function render() {
    const seq = ++renderSeq;
    const notes = await app.loadAllNotesForSchedule();
    if (seq !== renderSeq || app.wsViewMode !== 'calendar') return;
    const t0 = performance.now();
    renderMonthCalendar(notes);
    const ms = performance.now() - t0;
    if (app.perfLog && ms >= 5) console.log(`[kova-perf ws] renderSchedule: ${ms.toFixed(1)}ms`);
  }

  return {
    mount() {},
    render() {
      render().catch((err) => console.warn('calendar render', err));
    },
    unmount() {
      renderSeq++;
      trayRest = { row: null, notes: [], next: 0 };
      if (cur?.placed) savedScroll = cur.scroller.scrollTop;
      cur?.observer?.disconnect();
      cur = null;
      const box = container();
      box?.classList.remove('is-month');
      box?.replaceChildren();
    },
    renderMonthCalendar,
  };
}
