// The day time axis: one day of notes from both windows. Timed notes are fixed-size cards beside
// coloured spines, in clusters of overlapping times with labelled pauses between; the rest line up
// in an all-day row. A card or its spine dragged up or down moves the start time in 5-minute steps.

import { app } from '../../app.js';
import { el, scrollMotion } from '../../../lib/dom.js';
import { colorClass } from '../../../lib/note/colors.js';
import {
  FIXED_H, SPINE_W, RAIL_LEFT, NOTE_W, GUTTER_W, PX_PER_5MIN, layoutDay, hhmm, todayYmd, viewDateOr, shiftYmd,
  weekdayOf, cardDragMinute, spineDragMinute,
} from '../schedule/time.js';
import { makeNoteCard } from '../schedule/card.js';
import { commitScheduleNoteUpdate, pendingFocus } from '../schedule/moves.js';
import { clicks } from '../../drag/clicks.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

export const VIEW_DATE_KEY = 'ws-tlb-view-date';
const TIME_DRAG_PX = 4;
const FOCUS_MAX_MS = 3500;

export const getTlbViewDate = () => viewDateOr(app.kv.get(VIEW_DATE_KEY), todayYmd());
/** @param {string} ymd */
export const setTlbViewDate = (ymd) => app.kv.set(VIEW_DATE_KEY, ymd);

/**
 * Start-time drags of a card (after 4 px of vertical movement) and of its spine (at once).
 * @param {HTMLElement} card @param {HTMLElement} spine @param {HTMLElement} label @param {WsNote} note @param {number} start
 */
function attachTimeDrag(card, spine, label, note, start) {
  /**
   * @param {MouseEvent} down
   * @param {boolean} whole the card follows (card drag) or only the label changes (spine drag)
   */
  const begin = (down, whole) => {
    const y0 = down.clientY;
    let active = !whole;
    let minute = start;
    const labelTop = parseFloat(label.style.top) || 0;
    const startDrag = () => {
      active = true;
      card.dataset.timeDrag = '1';
      (whole ? card : spine).classList.add(whole ? 'is-time-dragging' : 'is-dragging');
      clicks.hold('time-drag');
    };
    if (active) startDrag();
    /** @param {MouseEvent} e */
    const move = (e) => {
      const dy = e.clientY - y0;
      if (!active) {
        if (Math.abs(dy) < TIME_DRAG_PX || card.classList.contains('is-date-drag-source')) return;
        startDrag();
      }
      e.preventDefault();
      if (whole) {
        const r = cardDragMinute(start, dy);
        minute = r.minute;
        const px = (r.shift / 5) * PX_PER_5MIN;
        card.style.transform = `translateY(${px}px)`;
        spine.style.transform = `translateY(${px}px)`;
        label.style.top = `${labelTop + px}px`;
      } else minute = spineDragMinute(start, dy);
      label.textContent = hhmm(minute);
    };
    const up = () => {
      window.removeEventListener('mousemove', move, true);
      window.removeEventListener('mouseup', up, true);
      if (!active) return;
      delete card.dataset.timeDrag;
      card.classList.remove('is-time-dragging');
      spine.classList.remove('is-dragging');
      clicks.release('time-drag');
      /** @param {MouseEvent} c */
      const swallow = (c) => { c.stopPropagation(); c.preventDefault(); };
      window.addEventListener('click', swallow, { capture: true, once: true });
      setTimeout(() => window.removeEventListener('click', swallow, true), 0);
      if (minute !== start) {
        commitScheduleNoteUpdate(note, { startTime: hhmm(minute) });
        app.views.render();
        return;
      }
      card.style.transform = '';
      spine.style.transform = '';
      label.style.top = `${labelTop}px`;
      label.textContent = hhmm(start);
    };
    window.addEventListener('mousemove', move, true);
    window.addEventListener('mouseup', up, true);
  };
  // in the capture phase, so this drag watches the pointer before the card's date drag does
  card.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || /** @type {Element} */ (e.target).closest('.sg-jump, .sg-actions, .sg-colors')) return;
    begin(e, true);
  }, true);
  spine.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    e.preventDefault();
    begin(e, false);
  });
}

/**
 * The time axis of one day's notes.
 * @param {WsNote[]} notes
 * @param {HTMLElement} host
 * @param {(note: WsNote, group: string, index: number) => HTMLElement} makeCard
 */
export function renderTimelineBlocks(notes, host, makeCard) {
  const layout = layoutDay(notes);
  let index = 0;
  if (layout.allDay.length) {
    const row = el('div', 'tlb-unset');
    row.append(el('div', 'tlb-unset-label', app.t('allDay')));
    const chips = el('div', 'tlb-chips');
    for (const n of layout.allDay) {
      const c = makeCard(n, 'today', index++);
      c.classList.add('tlb-chip');
      chips.append(c);
    }
    row.append(chips);
    host.append(row);
  }
  const area = el('div', 'tlb-area');
  area.style.height = `${layout.height}px`;
  const gutter = el('div', 'tlb-gutter');
  const blocks = el('div', 'tlb-blocks');
  const side = app.dockLeft ? 'right' : 'left';
  for (const g of layout.gaps) {
    const gap = el('div', 'tlb-gap', g.label);
    gap.style.top = `${g.y}px`;
    blocks.append(gap);
  }
  for (const r of layout.rails) {
    const rail = el('div', 'tlb-rail-line');
    if (r.dashed) rail.classList.add('is-dashed');
    rail.style.top = `${r.from}px`;
    rail.style.height = `${r.to - r.from}px`;
    rail.style[side] = `${RAIL_LEFT + SPINE_W / 2 - 1}px`;
    blocks.append(rail);
  }
  const tip = app.t('timelineDragTip');
  for (const b of layout.blocks) {
    const card = makeCard(b.note, 'today', index++);
    card.classList.add('tlb-block');
    card.dataset.color = b.note.color;
    card.style.top = `${b.y}px`;
    card.style[side] = `${RAIL_LEFT + b.x}px`;
    card.style.width = `${NOTE_W}px`;
    card.style.height = `${FIXED_H}px`;
    const spine = el('div', `tlb-spine ${colorClass(b.note.color)}`);
    if (b.note.done) spine.classList.add('done');
    spine.title = tip;
    spine.style.top = `${b.y}px`;
    spine.style[side] = `${RAIL_LEFT + b.x}px`;
    const startLabel = el('div', 'tlb-time tlb-start', hhmm(b.start));
    startLabel.style.top = `${b.y}px`;
    const endLabel = el('div', 'tlb-time tlb-end', hhmm(b.end));
    endLabel.style.top = `${b.y + FIXED_H - 14}px`;
    gutter.append(startLabel, endLabel);
    blocks.append(card, spine);
    attachTimeDrag(card, spine, startLabel, b.note, b.start);
  }
  area.append(gutter, blocks);
  area.style.setProperty('--gutter-w', `${GUTTER_W}px`);
  host.append(area);
}

/**
 * @param {() => HTMLElement | null} container the schedule container
 * @returns {import('../registry.js').View}
 */
export function createTimelineView(container) {
  let renderSeq = 0;

  /** @param {WsNote[]} all */
  function draw(all) {
    const box = container();
    if (!box) return;
    box.classList.add('mode-timeline');
    box.classList.remove('is-month');
    const scrolls = [...box.querySelectorAll('.schedule-col')].map((c) => c.scrollTop);
    box.replaceChildren();
    const date = getTlbViewDate();
    const today = todayYmd();
    const notes = all.filter((n) => (n.due || '').slice(0, 10) === date);

    const col = el('div', 'schedule-col is-timeline-col');
    const group = el('div', 'sg-group mode-timeline-blocks');
    group.dataset.bucket = 'today';
    const head = el('div', 'sg-group-head');
    const dow = app.tList('dow')[weekdayOf(date)] ?? '';
    head.append(el('span', 'sg-group-title',
      `${date === today ? '📌 ' : '📅 '}${Number(date.slice(5, 7))}/${Number(date.slice(8, 10))} (${dow}) (${notes.length})`));
    const nav = el('div', 'tlb-nav');
    /** @param {string} text @param {string} title @param {string} to */
    const navBtn = (text, title, to) => {
      const b = el('button', 'tlb-nav-btn', text);
      if (title) b.title = title;
      b.addEventListener('click', () => {
        setTlbViewDate(to);
        app.views.render();
      });
      nav.append(b);
    };
    navBtn('◀', app.t('prevDay'), shiftYmd(date, -1));
    if (date !== today) navBtn(app.t('today'), '', today);
    navBtn('▶', app.t('nextDay'), shiftYmd(date, 1));
    head.append(nav);
    const body = el('div', 'sg-group-body');
    renderTimelineBlocks(notes, body, makeNoteCard);
    group.append(head, body);
    col.append(group);
    box.append(col);
    box.querySelectorAll('.schedule-col').forEach((c, i) => { if (scrolls[i] !== undefined) c.scrollTop = scrolls[i]; });
    applyPendingFocus(box);
  }

  /** @param {HTMLElement} box */
  function applyPendingFocus(box) {
    if (!pendingFocus.id) return;
    if (performance.now() - pendingFocus.at > FOCUS_MAX_MS) {
      pendingFocus.id = null;
      return;
    }
    const card = /** @type {HTMLElement|null} */ (box.querySelector(`.sg-item[data-id="${CSS.escape(pendingFocus.id)}"]`));
    if (!card) return;
    pendingFocus.id = null;
    requestAnimationFrame(() => {
      const b = box.getBoundingClientRect();
      const r = card.getBoundingClientRect();
      if (!(r.bottom > b.top + 8 && r.top < b.bottom - 8)) {
        const delta = r.top < b.top ? r.top - b.top - 8 : r.bottom - b.bottom + 8;
        box.scrollBy({ top: delta, behavior: scrollMotion() });
      }
      card.classList.add('just-moved');
      setTimeout(() => card.classList.remove('just-moved'), 1200);
    });
  }

  async function render() {
    const seq = ++renderSeq;
    const notes = await app.loadAllNotesForSchedule();
    if (seq !== renderSeq || app.wsViewMode !== 'timeline') return;
    draw(notes);
  }

  return {
    mount() {},
    render() {
      render().catch((err) => console.warn('timeline render', err));
    },
    unmount() {
      renderSeq++;
      const box = container();
      box?.classList.remove('mode-timeline');
      box?.replaceChildren();
    },
  };
}
