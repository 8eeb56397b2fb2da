// The period view's arithmetic: which notes it shows and in which rows, the day range, where a
// bar sits in each scale, and what a drag or a resize makes of a note's dates. Pure.
//
//   notes ─► chooseGanttNotes ─► buildGanttRows ─► ganttRange ─► dayBar / hourBar per row

import { stripHl } from '../../../lib/note/text.js';
import { isAncestorDormant, indexById } from '../../projects.js';
import { shiftYmd, toMinutes, hhmm } from '../schedule/time.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */
/** @typedef {WsNote & {_scope?: string}} ViewNote */
/** @typedef {'hour'|'day'|'week'|'month'} GanttStep */

/** Column width in px of each scale. */
export const GANTT_STEPS = Object.freeze({ hour: 56, day: 40, week: 16, month: 6 });
export const STEP_ORDER = /** @type {const} */ (['hour', 'day', 'week', 'month']);
export const ROW_H = 60;
export const LABEL_W = 200;
export const HEADER_H = 28;
/** Minutes a drag or resize in the hour scale snaps to. */
export const HOUR_SNAP_MIN = 5;

const YMD_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** @param {string|null} raw @returns {GanttStep} the stored step; unknown means "week" */
export const readGanttStep = (raw) => (raw === 'hour' || raw === 'day' || raw === 'month' ? raw : 'week');

/** Whether text names a real calendar day "YYYY-MM-DD". @param {string} s */
export function isYmd(s) {
  const m = YMD_RE.exec(s);
  if (!m) return false;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

/**
 * A note's first day: `dueStart`, else `due`, as "YYYY-MM-DD"; empty when there is none or it
 * names no real day (such notes go with the undated ones rather than break the axis).
 * @param {WsNote} n
 */
export function startOf(n) {
  const d = String(n.dueStart || n.due || '').slice(0, 10);
  return isYmd(d) ? d : '';
}

/** A note's last day: `dueEnd` when valid and not before the start, else the start. @param {WsNote} n */
export function endOf(n) {
  const s = startOf(n);
  const e = String(n.dueEnd || '').slice(0, 10);
  return s && isYmd(e) && e >= s ? e : s;
}

/** Whole days from `a` to `b` (both "YYYY-MM-DD"). @param {string} a @param {string} b */
export function dayDiff(a, b) {
  const p = (/** @type {string} */ s) => Date.UTC(Number(s.slice(0, 4)), Number(s.slice(5, 7)) - 1, Number(s.slice(8, 10)));
  return Math.round((p(b) - p(a)) / 86400000);
}

/** First line of the trimmed text, cut to 30 characters with "…". @param {string} text */
export function noteShortLabel(text) {
  const line = stripHl(String(text ?? '')).trim().split('\n')[0];
  const chars = [...line];
  return chars.length > 30 ? `${chars.slice(0, 30).join('')}…` : line;
}

/**
 * The board's notes and the strip's (a strip note whose id the board also has shows once, as the
 * board's), without shelved ones.
 * @param {ViewNote[]} all tagged with `_scope`
 * @returns {ViewNote[]}
 */
export function chooseGanttNotes(all) {
  const ws = all.filter((n) => n._scope === 'workspace');
  const wsIds = new Set(ws.map((n) => n.id));
  const byId = indexById(ws);
  const keptWs = ws.filter((n) => !n.dormant && !isAncestorDormant(byId, n.id));
  const strip = all.filter((n) => n._scope === 'sticky' && !wsIds.has(n.id) && !n.dormant);
  return [...keptWs, ...strip];
}

/**
 * @typedef {Object} Summary
 * @property {string} start
 * @property {string} end
 * @property {string} color
 * @property {number} count
 */

/**
 * The band across a box's dated notes (and the box's own dates); null when nothing is dated.
 * @param {WsNote} box
 * @param {WsNote[]} dated the box's dated notes
 * @returns {Summary|null}
 */
export function computeProjectSummary(box, dated) {
  const all = startOf(box) ? [box, ...dated] : dated;
  if (!all.length) return null;
  let start = '';
  let end = '';
  for (const n of all) {
    const s = startOf(n);
    const e = endOf(n);
    if (!start || s < start) start = s;
    if (!end || e > end) end = e;
  }
  /** @type {Map<string, number>} */
  const counts = new Map();
  for (const n of dated) counts.set(n.color, (counts.get(n.color) ?? 0) + 1);
  let color = 'p-yellow';
  let best = 0;
  for (const [c, k] of counts) if (k > best) { best = k; color = c; }
  return { start, end, color, count: dated.length };
}

/**
 * @typedef {{kind: 'project', box: ViewNote, summary: Summary|null}
 *   | {kind: 'task', note: ViewNote}
 *   | {kind: 'undated-head'}
 *   | {kind: 'undated', note: ViewNote}} GanttRow
 */

const collator = new Intl.Collator(undefined, { numeric: true });

/**
 * The rows, top to bottom: each box (by text, numeric-aware) with its dated notes, then dated
 * notes in no shown box, then the undated notes under their own header.
 * @param {ViewNote[]} notes from `chooseGanttNotes`
 * @returns {GanttRow[]}
 */
export function buildGanttRows(notes) {
  const boxes = notes.filter((n) => n.isProject && n._scope !== 'sticky');
  const boxIds = new Set(boxes.map((b) => b.id));
  /** @type {Map<string, ViewNote[]>} */
  const groups = new Map(boxes.map((b) => [b.id, []]));
  /** @type {ViewNote[]} */ const singles = [];
  /** @type {ViewNote[]} */ const undated = [];
  for (const n of notes) {
    if (n.isProject && boxIds.has(n.id)) continue;
    if (!startOf(n)) {
      if (!n.isProject) undated.push(n);
      continue;
    }
    if (n.project && boxIds.has(n.project)) groups.get(n.project)?.push(n);
    else singles.push(n);
  }
  const key = (/** @type {WsNote} */ b) => (b.text || '').trim() || b.id;
  /** @type {GanttRow[]} */
  const rows = [];
  for (const box of [...boxes].sort((a, b) => collator.compare(key(a), key(b)))) {
    const dated = groups.get(box.id) ?? [];
    rows.push({ kind: 'project', box, summary: computeProjectSummary(box, dated) });
    for (const note of dated) rows.push({ kind: 'task', note });
  }
  for (const note of singles) rows.push({ kind: 'task', note });
  if (undated.length) {
    rows.push({ kind: 'undated-head' });
    for (const note of undated) rows.push({ kind: 'undated', note });
  }
  return rows;
}

/**
 * The days shown: from 14 days before today to 30 after, widened to every dated row and box, then
 * 3 more days back and 7 ahead.
 * @param {string} today
 * @param {GanttRow[]} rows
 * @returns {{t0: string, t1: string, days: number}}
 */
export function ganttRange(today, rows) {
  let t0 = shiftYmd(today, -14);
  let t1 = shiftYmd(today, 30);
  const widen = (/** @type {WsNote} */ n) => {
    const s = startOf(n);
    if (!s) return;
    const e = endOf(n);
    if (s < t0) t0 = s;
    if (e > t1) t1 = e;
  };
  for (const r of rows) {
    if (r.kind === 'task') widen(r.note);
    else if (r.kind === 'project') widen(r.box);
  }
  t0 = shiftYmd(t0, -3);
  t1 = shiftYmd(t1, 7);
  return { t0, t1, days: Math.max(1, dayDiff(t0, t1) + 1) };
}

/**
 * A bar on a day axis: its first column and its width in columns.
 * @param {string} t0
 * @param {string} start
 * @param {string} end
 */
export function dayBar(t0, start, end) {
  return { col: dayDiff(t0, start), width: Math.max(1, dayDiff(start, end) + 1) };
}

/**
 * A bar on today's hour axis, in hours; null when the note's days do not include today. A timed
 * note spans its block (an hour without a duration); others cover the day. Cut at 24, never
 * narrower than half an hour.
 * @param {WsNote} n
 * @param {string} today
 * @returns {{left: number, width: number, timed: boolean}|null}
 */
export function hourBar(n, today) {
  const s = startOf(n);
  if (!s || s > today || endOf(n) < today) return null;
  const m = toMinutes(n.startTime || '');
  if (m === null) return { left: 0, width: 24, timed: false };
  const left = m / 60;
  const want = n.durationMin > 0 ? n.durationMin / 60 : 1;
  const width = Math.max(0.5, Math.min(want, 24 - left));
  return { left, width, timed: true };
}

/**
 * New dates after moving a bar by whole days: the start moves (a time of day in `due` stays), the
 * end moves with it when the note has one.
 * @param {WsNote} n
 * @param {number} days
 * @returns {{due: string, dueEnd: string}}
 */
export function shiftPeriod(n, days) {
  const s = startOf(n);
  const rest = String(n.dueStart || n.due || '').slice(10);
  const due = `${shiftYmd(s, days)}${rest}`;
  const e = String(n.dueEnd || '').slice(0, 10);
  return { due, dueEnd: isYmd(e) ? shiftYmd(e, days) : '' };
}

/**
 * New end after pulling a bar's right edge by whole days; never before the start.
 * @param {WsNote} n
 * @param {number} days
 * @returns {string}
 */
export function resizeEnd(n, days) {
  const s = startOf(n);
  const e = shiftYmd(endOf(n), days);
  return e < s ? s : e;
}

/**
 * The hour scale shows times of today, so a drag there moves the start time (in 5-minute steps,
 * kept inside the day) and leaves the dates alone. A note without a time covers the whole day
 * and has nothing to move: null.
 * @param {WsNote} n
 * @param {number} hours the drag's movement in hours
 * @returns {string|null} the new "HH:MM"
 */
export function shiftStartTime(n, hours) {
  const m = toMinutes(n.startTime || '');
  if (m === null) return null;
  const dur = n.durationMin > 0 ? n.durationMin : 60;
  const step = Math.round((hours * 60) / HOUR_SNAP_MIN) * HOUR_SNAP_MIN;
  const latest = Math.max(0, Math.min(1440 - HOUR_SNAP_MIN, 1440 - dur));
  return hhmm(Math.min(latest, Math.max(0, m + step)));
}

/**
 * The length of a time block after pulling its right edge in the hour scale (5-minute steps, at
 * least 5 minutes, ending by midnight).
 * @param {WsNote} n
 * @param {number} hours
 * @returns {number|null} minutes; null for a note without a time
 */
export function resizeDuration(n, hours) {
  const m = toMinutes(n.startTime || '');
  if (m === null) return null;
  const dur = n.durationMin > 0 ? n.durationMin : 60;
  const next = dur + Math.round((hours * 60) / HOUR_SNAP_MIN) * HOUR_SNAP_MIN;
  return Math.max(HOUR_SNAP_MIN, Math.min(1440 - m, next));
}

/**
 * The date line inside a bar: "M/D (weekday)".
 * @param {string} ymd
 * @param {string[]} dow the page language's short weekday names, Sunday first
 */
export function barDateLabel(ymd, dow) {
  if (!isYmd(ymd)) return '';
  const wd = dow[new Date(Date.UTC(Number(ymd.slice(0, 4)), Number(ymd.slice(5, 7)) - 1, Number(ymd.slice(8, 10)))).getUTCDay()];
  return `${Number(ymd.slice(5, 7))}/${Number(ymd.slice(8, 10))} (${wd})`;
}

/**
 * The detail panel's one-day steps of the last day: from the end (or the start), one day back but
 * never before the start, or one day on.
 * @param {WsNote} n
 * @param {-1|1} dir
 * @returns {string} the new `dueEnd`
 */
export function stepEnd(n, dir) {
  const s = startOf(n);
  const next = shiftYmd(endOf(n), dir);
  return next < s ? s : next;
}

/** The detail panel's range: "start", "start → end", or '' when undated. @param {WsNote} n */
export function rangeText(n) {
  const s = startOf(n);
  if (!s) return '';
  const e = endOf(n);
  return e === s ? s : `${s} → ${e}`;
}

/**
 * What a double-click on the axis creates: on the hour scale today at the hour under the pointer
 * (minutes rounded to 5, at most :55) for an hour; on the day scales that day. Null off the axis.
 * @param {GanttStep} step
 * @param {number} x px from the axis start
 * @param {{t0: string, days: number, today: string}} ax
 * @returns {{due: string, dueStart: string, dueEnd: string, startTime?: string, durationMin?: number}|null}
 */
export function createPreset(step, x, ax) {
  const colW = GANTT_STEPS[step];
  if (step === 'hour') {
    const h = x / colW;
    if (!(h >= 0 && h < 24)) return null;
    const min = Math.min(55, Math.round(((h % 1) * 60) / 5) * 5);
    return { due: ax.today, dueStart: ax.today, dueEnd: ax.today, startTime: hhmm(Math.floor(h) * 60 + min), durationMin: 60 };
  }
  const i = Math.floor(x / colW);
  if (!(i >= 0 && i < ax.days)) return null;
  const d = shiftYmd(ax.t0, i);
  return { due: d, dueStart: d, dueEnd: d };
}
