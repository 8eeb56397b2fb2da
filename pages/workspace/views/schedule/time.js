// Time and day arithmetic of the date views, and the layout of the day time axis. Pure: no DOM,
// every position comes from start times alone.

/** Duration of a timed note without its own. */
export const DEFAULT_DUR = 30;
/** Height of every timed card and its spine. */
export const FIXED_H = 78;
export const SPINE_W = 6;
export const RAIL_LEFT = 24;
/** Vertical gap between clusters less than an hour apart. */
export const CARD_GAP = 16;
/** A pause at least this long is shown as a labelled gap of GAP_SEP_PX. */
export const GAP_MIN_MIN = 60;
export const GAP_SEP_PX = 36;
/** A pause at least this long draws no connecting rail. */
export const SKIP_THRESHOLD = 30;
export const NOTE_W = 236;
export const COL_GAP = 4;
/** Vertical offset per minute between overlapping cards of one cluster. */
export const PX_PER_MIN_OVERLAP = 1.5;
export const GUTTER_W = 56;
/** A start-time drag moves 5 minutes per this many pixels. */
export const PX_PER_5MIN = 6;
/** The latest start a drag reaches: 23:55. */
export const MAX_MIN = 1435;

const HM_RE = /^(\d{1,2}):(\d{2})$/;
const YMD_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * Minutes since midnight of a 24-hour "H:MM" or "HH:MM", or null.
 * @param {unknown} s
 * @returns {number | null}
 */
export function toMinutes(s) {
  if (typeof s !== 'string') return null;
  const m = HM_RE.exec(s);
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  if (h > 23 || min > 59) return null;
  return h * 60 + min;
}

/** "HH:MM"; past 23:59 for end times after midnight. @param {number} min */
export function hhmm(min) {
  const m = Math.max(0, Math.round(min));
  return `${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`;
}

/** @param {Date} [now] the current local minute of the day */
export function nowMinutes(now = new Date()) {
  return now.getHours() * 60 + now.getMinutes();
}

/** @param {number} n */
const pad2 = (n) => String(n).padStart(2, '0');

/** @param {Date} [now] today's local "YYYY-MM-DD" */
export function todayYmd(now = new Date()) {
  return `${String(now.getFullYear()).padStart(4, '0')}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

/**
 * A stored view date, or today when it is missing or not of the form YYYY-MM-DD (or names no day).
 * @param {string | null | undefined} raw
 * @param {string} today
 */
export function viewDateOr(raw, today) {
  if (typeof raw !== 'string') return today;
  const m = YMD_RE.exec(raw);
  if (!m) return today;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const probe = new Date(Date.UTC(y, mo - 1, d));
  return probe.getUTCMonth() === mo - 1 && probe.getUTCDate() === d ? raw : today;
}

/**
 * A calendar date moved by whole days. Computed on calendar fields (UTC), so a day that is 23 or
 * 25 hours long locally still counts as one.
 * @param {string} ymd "YYYY-MM-DD"
 * @param {number} days
 */
export function shiftYmd(ymd, days) {
  const m = YMD_RE.exec(ymd);
  if (!m) return ymd;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) + days));
  return `${String(d.getUTCFullYear()).padStart(4, '0')}-${pad2(d.getUTCMonth() + 1)}-${pad2(d.getUTCDate())}`;
}

/** @param {string} ymd @returns {number} weekday, 0 = Sunday */
export function weekdayOf(ymd) {
  const m = YMD_RE.exec(ymd);
  if (!m) return 0;
  return new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]))).getUTCDay();
}

/** @param {number} v @param {number} lo @param {number} hi */
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

/**
 * A start-time drag of a whole card: the live shift (clamped, so start + shift stays within the
 * day) and the minute it snaps to in 5-minute steps.
 * @param {number} start minutes
 * @param {number} dy pixels moved, down positive
 * @returns {{shift: number, minute: number}}
 */
export function cardDragMinute(start, dy) {
  const shift = clamp((dy / PX_PER_5MIN) * 5, -start, MAX_MIN - start);
  return { shift, minute: clamp(start + Math.round(shift / 5) * 5, 0, MAX_MIN) };
}

/**
 * A start-time drag of a spine: whole 5-minute steps only.
 * @param {number} start @param {number} dy
 */
export function spineDragMinute(start, dy) {
  return clamp(start + Math.round(dy / PX_PER_5MIN) * 5, 0, MAX_MIN);
}

/** The label of a pause: "1h 30m", "2h", "45m". @param {number} min */
export function gapLabel(min) {
  const h = Math.floor(min / 60);
  const m = min % 60;
  return [h > 0 ? `${h}h` : '', m > 0 ? `${m}m` : ''].filter(Boolean).join(' ');
}

/**
 * @template N
 * @typedef {object} TimedBlock
 * @property {N} note
 * @property {number} start
 * @property {number} end
 * @property {number} x offset beside the rail
 * @property {number} y
 */

/**
 * @template N
 * @typedef {object} AxisLayout
 * @property {N[]} allDay notes without a readable start time, in the order given
 * @property {TimedBlock<N>[]} blocks
 * @property {{y: number, label: string}[]} gaps
 * @property {{from: number, to: number, dashed: boolean}[]} rails
 * @property {number} height of the time area
 */

/**
 * The day time axis: timed notes in clusters of strictly overlapping times, stacked with gaps.
 * @template {{startTime?: string, durationMin?: number}} N
 * @param {N[]} notes the notes of one day
 * @returns {AxisLayout<N>}
 */
export function layoutDay(notes) {
  /** @type {N[]} */
  const allDay = [];
  /** @type {{note: N, start: number, end: number}[]} */
  const timed = [];
  for (const note of notes) {
    const start = toMinutes(note.startTime);
    if (start === null) {
      allDay.push(note);
      continue;
    }
    const dur = typeof note.durationMin === 'number' && note.durationMin > 0 ? note.durationMin : DEFAULT_DUR;
    timed.push({ note, start, end: start + Math.max(1, dur) });
  }
  timed.sort((a, b) => a.start - b.start || a.end - b.end);

  /** @type {{items: typeof timed, start: number, end: number}[]} */
  const clusters = [];
  for (const t of timed) {
    const cur = clusters[clusters.length - 1];
    if (cur && cur.end > t.start) {
      cur.items.push(t);
      cur.end = Math.max(cur.end, t.end);
    } else clusters.push({ items: [t], start: t.start, end: t.end });
  }

  /** @type {AxisLayout<N>} */
  const out = { allDay, blocks: [], gaps: [], rails: [], height: 0 };
  let y = 0;
  let prevBottom = 0;
  let prevEnd = 0;
  clusters.forEach((c, i) => {
    if (i > 0) {
      const skipped = c.start - prevEnd;
      if (skipped >= GAP_MIN_MIN) {
        out.gaps.push({ y, label: gapLabel(skipped) });
        y += GAP_SEP_PX;
      } else y += CARD_GAP;
      out.rails.push({ from: prevBottom, to: y, dashed: skipped >= SKIP_THRESHOLD });
    }
    let bottom = y + FIXED_H;
    c.items.forEach((t, k) => {
      const top = c.items.length === 1 ? y : y + (t.start - c.start) * PX_PER_MIN_OVERLAP;
      out.blocks.push({ note: t.note, start: t.start, end: t.end, x: k * (NOTE_W + COL_GAP), y: top });
      bottom = Math.max(bottom, top + FIXED_H);
    });
    y = bottom;
    prevBottom = bottom;
    prevEnd = c.end;
  });
  out.height = y + 12;
  return out;
}
