// The quick day chips under the date field and the text of the date box. Pure.

import { ymdOf } from '../../lib/month-grid.js';

/** Days offered when the popup opens: today and the next 30. */
export const FIRST_LAST_OFFSET = 30;
/** Days added each time the row is scrolled near its end. */
export const CHIP_BATCH = 14;
/** The furthest day a chip offers. */
export const MAX_OFFSET = 730;
/** Scrolled this close to the row's right end, more days are added. */
export const EXTEND_WITHIN_PX = 80;

/**
 * @typedef {Object} DayChip
 * @property {number} offset days from today
 * @property {string} ymd
 * @property {string} md "M/D"
 * @property {number} dow 0 = Sunday
 * @property {'today'|'tomorrow'|null} named
 */

/**
 * Chips for the days `from` … `to` after today (inclusive), never past MAX_OFFSET.
 * @param {Date} today any time of today, local
 * @param {number} from
 * @param {number} to
 * @returns {DayChip[]}
 */
export function dayChips(today, from, to) {
  /** @type {DayChip[]} */
  const out = [];
  for (let off = Math.max(0, from); off <= Math.min(to, MAX_OFFSET); off++) {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() + off);
    out.push({
      offset: off,
      ymd: ymdOf(d.getFullYear(), d.getMonth(), d.getDate()),
      md: `${d.getMonth() + 1}/${d.getDate()}`,
      dow: d.getDay(),
      named: off === 0 ? 'today' : off === 1 ? 'tomorrow' : null,
    });
  }
  return out;
}

/**
 * The range to append when the row is scrolled near its end, or null when it is not near the
 * end or already reaches MAX_OFFSET.
 * @param {number} lastOffset the offset of the row's last chip
 * @param {{scrollLeft: number, clientWidth: number, scrollWidth: number}} scroll
 * @returns {{from: number, to: number}|null}
 */
export function chipsToAppend(lastOffset, scroll) {
  if (lastOffset >= MAX_OFFSET) return null;
  if (scroll.scrollLeft + scroll.clientWidth < scroll.scrollWidth - EXTEND_WITHIN_PX) return null;
  return { from: lastOffset + 1, to: Math.min(MAX_OFFSET, lastOffset + CHIP_BATCH) };
}

/**
 * The two lines of a chip: the name or "M/D", then "M/D" and the weekday for the named days,
 * the weekday alone for the others.
 * @param {DayChip} chip
 * @param {(key: string) => string} t
 * @param {string[]} dow weekday names, Sunday first
 * @returns {[string, string]}
 */
export function chipLines(chip, t, dow) {
  const wd = dow[chip.dow] ?? '';
  if (chip.named) return [t(chip.named), `${chip.md} ${wd}`];
  return [chip.md, wd];
}

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * The date box's text: the placeholder when empty, the long date when it parses as a real day,
 * else the raw value.
 * @param {string} due
 * @param {{pickDate: string, fmtFullDate: (d: Date) => string}} texts
 */
export function dateBoxText(due, texts) {
  if (!due) return texts.pickDate;
  const m = DAY_RE.exec(due);
  if (!m) return due;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const date = new Date(y, mo - 1, d);
  if (date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d) return due;
  return texts.fmtFullDate(date);
}
