// The month calendar's arithmetic: which days a month section covers, how notes fall on days and
// into the tray, and the labels of days. Pure: dates are local calendar dates as "YYYY-MM-DD".

import { shiftYmd, weekdayOf } from '../schedule/time.js';

/** @param {number} n */
const pad2 = (n) => String(n).padStart(2, '0');
/** @param {number} y @param {number} m 0–11 */
const firstOf = (y, m) => {
  const t = y * 12 + m;
  return `${String(Math.floor(t / 12)).padStart(4, '0')}-${pad2((((t % 12) + 12) % 12) + 1)}-01`;
};

/** The first day of the week holding `ymd`. @param {string} ymd @param {0|1} weekStart */
function weekStartOf(ymd, weekStart) {
  return shiftYmd(ymd, -((weekdayOf(ymd) - weekStart + 7) % 7));
}

/**
 * @typedef {object} SectionDay
 * @property {string} ymd
 * @property {number} day 1–31
 * @property {number} month 1–12
 * @property {number} dow 0 = Sunday
 * @property {boolean} outside the day belongs to another month than the section's
 */

/**
 * A month's section: from the first day of the week holding its 1st up to the day before the week
 * holding the next month's 1st. Sections of consecutive months join without gap or overlap.
 * @param {number} year
 * @param {number} month 0–11
 * @param {0|1} weekStart 0 = Sunday, 1 = Monday
 * @returns {SectionDay[]}
 */
export function monthSectionDays(year, month, weekStart) {
  const from = weekStartOf(firstOf(year, month), weekStart);
  const until = weekStartOf(firstOf(year, month + 1), weekStart);
  const own = firstOf(year, month).slice(0, 7);
  /** @type {SectionDay[]} */
  const days = [];
  for (let d = from; d < until; d = shiftYmd(d, 1)) {
    days.push({
      ymd: d, day: Number(d.slice(8, 10)), month: Number(d.slice(5, 7)), dow: weekdayOf(d), outside: d.slice(0, 7) !== own,
    });
  }
  return days;
}

/**
 * Notes by the date part of `due`, each day's list by `updated` ascending (as text); undated notes
 * form the tray, in the order given.
 * @template {{due?: string, updated?: string}} N
 * @param {N[]} notes
 * @returns {{byDate: Map<string, N[]>, tray: N[]}}
 */
export function groupByDay(notes) {
  /** @type {Map<string, N[]>} */
  const byDate = new Map();
  /** @type {N[]} */
  const tray = [];
  for (const n of notes) {
    const d = typeof n.due === 'string' ? n.due.slice(0, 10) : '';
    if (!d) {
      tray.push(n);
      continue;
    }
    const list = byDate.get(d);
    if (list) list.push(n);
    else byDate.set(d, [n]);
  }
  for (const list of byDate.values()) {
    list.sort((a, b) => (String(a.updated ?? '') < String(b.updated ?? '') ? -1 : String(a.updated ?? '') > String(b.updated ?? '') ? 1 : 0));
  }
  return { byDate, tray };
}

/**
 * The notes on the section's own-month days.
 * @param {SectionDay[]} days @param {Map<string, any[]>} byDate
 */
export function sectionCount(days, byDate) {
  let n = 0;
  for (const d of days) if (!d.outside) n += byDate.get(d.ymd)?.length ?? 0;
  return n;
}

/**
 * A cell's date: "M/D" for outside days, the 1st and today, the day number otherwise.
 * @param {SectionDay} d @param {string} today
 */
export function cellLabel(d, today) {
  return d.outside || d.day === 1 || d.ymd === today ? `${d.month}/${d.day}` : String(d.day);
}

/** A pill's text: no highlight marks, at most 30 characters. @param {string} plain */
export function trayPillText(plain) {
  const chars = Array.from(plain);
  return chars.length > 30 ? chars.slice(0, 30).join('') + '…' : plain;
}
