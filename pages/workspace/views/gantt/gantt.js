// The period view: one row per dated note with a bar from its first to its last day, boxes heading
// their groups with a summary band, on a scale of today's hours, days, weeks or months. A bar
// dragged sideways moves the note's days; its right edge pulled changes the last day. On the hour
// scale the columns are today's hours, so there a drag moves the start time and the edge the
// length; an all-day bar does not move there.
//
// This is the one place where the board writes a strip note itself; the strip hears of it by
// "notes-changed" with source "workspace-gantt" and takes the file in again.

import { app } from '../../app.js';
import { el } from '../../../lib/dom.js';
import { invokeRaw } from '../../../lib/bridge.js';
import { EV } from '../../../lib/events.js';
import { colorClass } from '../../../lib/note/colors.js';
import { setNoteDue, nowIso, toSaveForm } from '../../../lib/note/record.js';
import { openCreateNotePopup } from '../../popup/popup.js';
import { todayYmd, shiftYmd, weekdayOf, nowMinutes } from '../schedule/time.js';
import {
  GANTT_STEPS, STEP_ORDER, ROW_H, LABEL_W, readGanttStep, startOf, endOf, noteShortLabel,
  chooseGanttNotes, buildGanttRows, ganttRange, dayBar, hourBar, shiftPeriod, resizeEnd, shiftStartTime,
  resizeDuration, barDateLabel, dayDiff, stepEnd, rangeText, createPreset,
} from './gantt-model.js';
import { clicks } from '../../drag/clicks.js';

/** @typedef {import('./gantt-model.js').ViewNote} ViewNote */
/** @typedef {import('./gantt-model.js').GanttStep} GanttStep */
/** @typedef {import('./gantt-model.js').GanttRow} GanttRow */

export const STEP_KEY = 'ws-gantt-step';
const DRAG_PX = 4;
const PANEL_DELAY_MS = 350;
const PANEL_MARGIN = 8;

/** @type {HTMLElement|null} */
let popup = null;
/** @type {HTMLElement|null} */
let popupBar = null;

export function hideGanttPopup() {
  popup?.remove();
  popup = null;
  popupBar = null;
}

/** @param {MouseEvent} e */
function onOutsideDown(e) {
  const t = /** @type {Element} */ (e.target);
  if (!popup || popup.contains(t) || (popupBar && popupBar.contains(t))) return;
  hideGanttPopup();
}
document.addEventListener('mousedown', onOutsideDown, true);

/**
 * The detail panel beside a bar: the label, the range and one-day steps of the last day.
 * @param {ViewNote} note
 * @param {HTMLElement} bar
 * @param {(change: {dueEnd: string}) => void} commitEnd
 */
export function showGanttPopup(note, bar, commitEnd) {
  hideGanttPopup();
  const t = app.t;
  const p = el('div', 'gantt-popup');
  p.dataset.id = note.id;
  p.append(el('div', 'gantt-popup-title', noteShortLabel(note.text) || t('newNotePlaceholder')),
    el('div', 'gantt-popup-range', rangeText(note) || t('noDue')));
  const btns = el('div', 'gantt-popup-btns');
  for (const [dir, key] of /** @type {const} */ ([[-1, 'dueMinusOne'], [1, 'duePlusOne']])) {
    const b = el('button', 'gantt-popup-btn', t(key));
    b.dataset.dir = String(dir);
    /** @type {HTMLButtonElement} */ (b).disabled = !startOf(note);
    b.addEventListener('click', () => {
      hideGanttPopup();
      commitEnd({ dueEnd: stepEnd(note, dir) });
    });
    btns.append(b);
  }
  p.append(btns);
  document.body.append(p);
  const r = bar.getBoundingClientRect();
  const w = p.offsetWidth;
  const h = p.offsetHeight;
  const left = Math.min(Math.max(PANEL_MARGIN, r.right + 8), window.innerWidth - w - PANEL_MARGIN);
  const top = Math.min(Math.max(PANEL_MARGIN, r.top - 4), window.innerHeight - h - PANEL_MARGIN);
  p.style.left = `${left}px`;
  p.style.top = `${top}px`;
  popup = p;
  popupBar = bar;
}

/** @typedef {{step: GanttStep, colW: number, t0: string, days: number, today: string}} Axis */

/**
 * Writes new dates or times of a note. A board note changes in the store (saved by the board's
 * diff save); a strip note's file is written here and the strip told. A failed write puts the bar
 * back (the next render reads the file) and tells the user.
 * @param {ViewNote} note
 * @param {{due?: string, dueEnd?: string, startTime?: string, durationMin?: number}} change
 * @returns {Promise<boolean>}
 */
export async function persistGanttDates(note, change) {
  if (note._scope !== 'sticky') {
    const stored = app.store.notes.find((n) => n.id === note.id);
    if (!stored) return false;
    if (change.due !== undefined) setNoteDue(stored, change.due, change.dueEnd ?? '');
    else if (change.dueEnd !== undefined) stored.dueEnd = change.dueEnd;
    if (change.startTime !== undefined) stored.startTime = change.startTime;
    if (change.durationMin !== undefined) stored.durationMin = change.durationMin;
    stored.updated = nowIso();
    app.saveState();
    return true;
  }
  const copy = { ...note };
  if (change.due !== undefined) setNoteDue(copy, change.due, change.dueEnd ?? '');
  else if (change.dueEnd !== undefined) copy.dueEnd = change.dueEnd;
  if (change.startTime !== undefined) copy.startTime = change.startTime;
  if (change.durationMin !== undefined) copy.durationMin = change.durationMin;
  copy.updated = nowIso();
  try {
    await invokeRaw('note_save', { scope: 'sticky', note: toSaveForm(copy) });
  } catch (err) {
    console.warn('[kova] period save failed', err);
    app.toast(app.t('periodSaveFailed'));
    return false;
  }
  await app.emit(EV.notesChanged, { source: 'workspace-gantt' });
  return true;
}

/**
 * A bar: the note's colour, its first day and short label.
 * @param {ViewNote} note
 * @param {number} left px
 * @param {number} width px
 */
export function makeGanttBar(note, left, width) {
  const bar = el('div', `gantt-bar ${colorClass(note.color)}`);
  bar.dataset.id = note.id;
  bar.dataset.scope = note._scope || 'workspace';
  bar.style.left = `${left}px`;
  bar.style.width = `${width}px`;
  if (note.tilt) bar.style.transform = `rotate(${note.tilt}deg)`;
  if (note.done) bar.classList.add('is-done');
  bar.append(el('div', 'gantt-bar-date', barDateLabel(startOf(note), app.tList('dow'))), el('div', 'gantt-bar-label', noteShortLabel(note.text)));
  bar.title = noteShortLabel(note.text);
  return bar;
}

/**
 * @param {() => HTMLElement | null} container the schedule container
 * @returns {import('../registry.js').View & {draw: (all: ViewNote[]) => void}}
 */
export function createGanttView(container) {
  let renderSeq = 0;

  /** @param {HTMLElement} box @param {GanttStep} step */
  function toolbar(box, step) {
    const bar = el('div', 'gantt-toolbar');
    const labels = { hour: app.t('ganttStepHour'), day: app.t('ganttStepDay'), week: app.t('ganttStepWeek'), month: app.t('ganttStepMonth') };
    for (const s of STEP_ORDER) {
      const b = el('button', 'gantt-step', labels[s]);
      b.dataset.step = s;
      b.classList.toggle('active', s === step);
      b.addEventListener('click', () => {
        app.kv.set(STEP_KEY, s);
        app.views.render();
      });
      bar.append(b);
    }
    box.append(bar);
  }

  /** @param {Axis} ax */
  function header(ax) {
    const head = el('div', 'gantt-head');
    head.append(el('div', 'gantt-corner'));
    const track = el('div', 'gantt-head-track');
    track.style.width = `${ax.days * ax.colW}px`;
    for (let i = 0; i < ax.days; i++) {
      let text = '';
      const c = el('div', 'gantt-col');
      c.style.left = `${i * ax.colW}px`;
      c.style.width = `${ax.colW}px`;
      if (ax.step === 'hour') {
        if (i % 3 === 0) text = String(i);
      } else {
        const d = shiftYmd(ax.t0, i);
        const wd = weekdayOf(d);
        const dom = Number(d.slice(8, 10));
        if (ax.step === 'day') text = String(dom);
        else if (ax.step === 'week' && wd === 1) text = `${Number(d.slice(5, 7))}/${dom}`;
        else if (ax.step === 'month' && dom === 1) text = app.t('monthLabel', `${d}T00:00:00`);
        if (wd === 0 || wd === 6) c.classList.add('is-weekend');
        if (dom === 1) c.classList.add('is-month-start');
        if (d === ax.today) c.classList.add('is-today');
      }
      c.textContent = text;
      track.append(c);
    }
    head.append(track);
    return head;
  }

  /**
   * Follows a press on a bar or its edge; on release hands over the movement in columns.
   * @param {MouseEvent} down
   * @param {HTMLElement} bar
   * @param {'move'|'resize'} kind
   * @param {number} colW
   * @param {(cols: number) => void} done
   */
  function follow(down, bar, kind, colW, done) {
    const x0 = down.clientX;
    const w0 = bar.offsetWidth;
    /** @type {HTMLElement|null} */
    let ghost = null;
    let active = false;
    /** @param {MouseEvent} e */
    const move = (e) => {
      const dx = e.clientX - x0;
      if (!active) {
        if (Math.abs(dx) < DRAG_PX) return;
        active = true;
        bar.classList.add('is-dragging');
        clicks.hold('gantt-bar');
        if (kind === 'move') {
          ghost = /** @type {HTMLElement} */ (bar.cloneNode(true));
          ghost.classList.add('gantt-ghost');
          bar.after(ghost);
        }
      }
      e.preventDefault();
      if (ghost) ghost.style.translate = `${dx}px 0`;
      else bar.style.width = `${Math.max(colW / 2, w0 + dx)}px`;
    };
    /** @param {MouseEvent} e */
    const up = (e) => {
      window.removeEventListener('mousemove', move, true);
      window.removeEventListener('mouseup', up, true);
      if (!active) return;
      ghost?.remove();
      bar.classList.remove('is-dragging');
      clicks.release('gantt-bar');
      done((e.clientX - x0) / colW);
    };
    window.addEventListener('mousemove', move, true);
    window.addEventListener('mouseup', up, true);
  }

  /** @param {ViewNote} note @param {Parameters<typeof persistGanttDates>[1]} change */
  async function commit(note, change) {
    await persistGanttDates(note, change);
    app.views.render();
  }

  /** @param {HTMLElement} bar @param {ViewNote} note @param {Axis} ax @param {boolean} timed */
  function attachBar(bar, note, ax, timed) {
    const canMove = ax.step !== 'hour' || timed;
    const edge = el('div', 'gantt-resize');
    if (canMove) bar.append(edge);
    else bar.title = `${bar.title}\n${app.t('hourDragOff')}`;
    let hover = 0;
    bar.addEventListener('mouseenter', () => {
      clearTimeout(hover);
      hover = window.setTimeout(() => {
        if (!bar.isConnected || bar.classList.contains('is-dragging')) return;
        showGanttPopup(note, bar, (change) => commit(note, change));
      }, PANEL_DELAY_MS);
    });
    bar.addEventListener('mouseleave', () => clearTimeout(hover));
    bar.addEventListener('mousedown', (e) => {
      clearTimeout(hover);
      if (e.button !== 0 || !canMove) return;
      e.preventDefault();
      e.stopPropagation();
      const isEdge = e.target === edge;
      follow(e, bar, isEdge ? 'resize' : 'move', ax.colW, (cols) => {
        if (ax.step === 'hour') {
          const v = isEdge ? resizeDuration(note, cols) : shiftStartTime(note, cols);
          if (v === null) return app.views.render();
          if (isEdge ? v === note.durationMin : v === note.startTime) return app.views.render();
          commit(note, isEdge ? { durationMin: /** @type {number} */ (v) } : { startTime: /** @type {string} */ (v) });
          return;
        }
        const days = Math.round(cols);
        if (!days) return app.views.render();
        if (isEdge) commit(note, { dueEnd: resizeEnd(note, days) });
        else commit(note, shiftPeriod(note, days));
      });
    });
  }

  /**
   * @param {GanttRow} row
   * @param {Axis} ax
   */
  function rowEl(row, ax) {
    const r = el('div', `gantt-row is-${row.kind}`);
    const label = el('div', 'gantt-label');
    const track = el('div', 'gantt-track');
    track.style.width = `${ax.days * ax.colW}px`;
    r.append(label, track);
    /** @param {ViewNote} n */
    const placeBar = (n) => {
      if (ax.step === 'hour') {
        const h = hourBar(n, ax.today);
        if (!h) return;
        const bar = makeGanttBar(n, h.left * ax.colW, h.width * ax.colW);
        attachBar(bar, n, ax, h.timed);
        track.append(bar);
        return;
      }
      const b = dayBar(ax.t0, startOf(n), endOf(n));
      const bar = makeGanttBar(n, b.col * ax.colW, b.width * ax.colW);
      attachBar(bar, n, ax, false);
      track.append(bar);
    };
    if (row.kind === 'project') {
      r.dataset.id = row.box.id;
      label.textContent = (row.box.text || '').trim().split('\n')[0] || '(project)';
      const s = row.summary;
      if (s && ax.step !== 'hour') {
        const b = dayBar(ax.t0, s.start, s.end);
        const band = el('div', `gantt-band ${colorClass(s.color)}`);
        band.style.left = `${b.col * ax.colW}px`;
        band.style.width = `${b.width * ax.colW}px`;
        track.append(band);
        if (s.count > 0) {
          const badge = el('div', 'gantt-badge', `[${s.count}]`);
          badge.style.left = `${(b.col + b.width) * ax.colW + 4}px`;
          track.append(badge);
        }
      }
      if (startOf(row.box)) placeBar(row.box);
    } else if (row.kind === 'task') {
      r.dataset.id = row.note.id;
      label.textContent = noteShortLabel(row.note.text);
      placeBar(row.note);
    } else if (row.kind === 'undated-head') {
      label.textContent = app.t('noDue');
    } else {
      r.dataset.id = row.note.id;
      label.textContent = noteShortLabel(row.note.text);
      const ph = el('div', `gantt-bar is-placeholder ${colorClass(row.note.color)}`, noteShortLabel(row.note.text));
      ph.style.left = '0px';
      ph.style.width = `${ax.colW}px`;
      ph.title = app.t('noDue');
      track.append(ph);
    }
    return r;
  }

  /** @param {ViewNote[]} all */
  function draw(all) {
    const box = container();
    if (!box) return;
    box.classList.add('mode-gantt-view');
    hideGanttPopup();
    const step = readGanttStep(app.kv.get(STEP_KEY));
    const colW = GANTT_STEPS[step];
    // a redraw on the same scale keeps where the user had scrolled to; the first draw and a
    // change of scale centre on the present
    const prev = /** @type {HTMLElement | null} */ (box.querySelector(':scope > .gantt-scroll'));
    // (a view drawn again before its first centring took place is centred, not kept at its start)
    const kept = prev && prev.dataset.step === step && prev.dataset.centring !== '1'
      ? { left: prev.scrollLeft, top: prev.scrollTop, t0: prev.dataset.t0 ?? '' }
      : null;
    box.replaceChildren();
    box.dataset.step = step;
    toolbar(box, step);
    const rows = buildGanttRows(chooseGanttNotes(all));
    if (!rows.length) {
      box.append(el('div', 'gantt-empty', app.t('noNotes')));
      return;
    }
    const today = todayYmd();
    const range = ganttRange(today, rows);
    /** @type {Axis} */
    const ax = { step, colW, t0: range.t0, days: step === 'hour' ? 24 : range.days, today };
    const scroll = el('div', 'gantt-scroll');
    scroll.tabIndex = 0; // scrolled with the arrow keys as well as the wheel
    scroll.dataset.step = step;
    scroll.dataset.t0 = ax.t0;
    const canvas = el('div', 'gantt-canvas');
    canvas.style.width = `${LABEL_W + ax.days * colW}px`;
    canvas.append(header(ax));
    const body = el('div', 'gantt-body');
    body.style.height = `${rows.length * ROW_H}px`;
    const bg = el('div', 'gantt-bg');
    bg.style.width = `${ax.days * colW}px`;
    let nowIndex;
    if (step === 'hour') {
      const hours = nowMinutes() / 60;
      nowIndex = hours;
      const past = el('div', 'gantt-past');
      past.style.width = `${hours * colW}px`;
      bg.append(past);
    } else {
      nowIndex = dayDiff(ax.t0, today) + 0.5;
      const past = el('div', 'gantt-past');
      past.style.width = `${dayDiff(ax.t0, today) * colW}px`;
      bg.append(past);
      if (step !== 'month') {
        for (let i = 0; i < ax.days; i++) {
          const wd = weekdayOf(shiftYmd(ax.t0, i));
          if (wd !== 0 && wd !== 6) continue;
          const s = el('div', 'gantt-weekend');
          s.style.left = `${i * colW}px`;
          s.style.width = `${colW}px`;
          bg.append(s);
        }
      }
    }
    const line = el('div', 'gantt-now');
    line.style.left = `${nowIndex * colW}px`;
    const m = nowMinutes();
    line.append(el('span', 'gantt-now-mark',
      `▼ ${step === 'hour' ? `${Math.floor(m / 60)}:${String(m % 60).padStart(2, '0')}` : app.t('today')}`));
    bg.append(line);
    body.append(bg);
    for (const row of rows) body.append(rowEl(row, ax));
    canvas.append(body);
    scroll.append(canvas);
    box.append(scroll);
    // a double-click on the axis (not on a bar, band or label) creates a note on the board for
    // the day or hour under the pointer
    scroll.addEventListener('dblclick', (e) => {
      const t = /** @type {Element} */ (e.target);
      if (t.closest('.gantt-bar, .gantt-band, .gantt-badge, .gantt-label, .gantt-head')) return;
      const r = scroll.getBoundingClientRect();
      const preset = createPreset(step, e.clientX - r.left + scroll.scrollLeft - LABEL_W, ax);
      if (!preset) return;
      openCreateNotePopup({ ...preset, wsFree: true, wsFreePos: { x: 60, y: 60 }, anchor: { x: e.clientX, y: e.clientY } });
    });
    if (kept) {
      // the axis may start earlier or later now; keep the same dates under the view
      const shift = step === 'hour' || !kept.t0 ? 0 : dayDiff(ax.t0, kept.t0) * colW;
      scroll.scrollLeft = kept.left + shift;
      scroll.scrollTop = kept.top;
      return;
    }
    const centre = () => {
      const visible = scroll.clientWidth || 600;
      scroll.scrollLeft = Math.max(0, nowIndex * colW - (visible - LABEL_W) / 2);
    };
    // At once when the view is laid out, so nothing drawn or pointed at moves a frame later;
    // otherwise (the view is being shown) once it is.
    if (scroll.clientWidth) {
      centre();
      return;
    }
    scroll.dataset.centring = '1';
    requestAnimationFrame(() => {
      delete scroll.dataset.centring;
      centre();
    });
  }

  async function render() {
    const seq = ++renderSeq;
    const notes = await app.loadAllNotesForSchedule();
    if (seq !== renderSeq || app.wsViewMode !== 'gantt') return;
    draw(notes);
  }

  return {
    mount() {},
    render() {
      render().catch((err) => console.warn('period view render', err));
    },
    // the build itself, from notes already loaded (benchmarks time it without the load)
    draw,
    unmount() {
      renderSeq++;
      hideGanttPopup();
      const box = container();
      box?.classList.remove('mode-gantt-view');
      if (box) delete box.dataset.step;
      box?.replaceChildren();
    },
  };
}
