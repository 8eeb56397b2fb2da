// One month as a grid of whole weeks, for the calendar picker and the month view. Pure: dates
// are plain numbers in the local calendar, no DOM.

/**
 * @typedef {Object} GridDay
 * @property {number} year
 * @property {number} month 0–11
 * @property {number} day 1–31
 * @property {number} dow 0 = Sunday … 6 = Saturday
 * @property {string} ymd "YYYY-MM-DD"
 * @property {'prev'|'next'|null} outside which neighbour month the day belongs to, null for the month itself
 * @property {boolean} isToday
 */

/** @param {number} n */
const pad2 = (n) => String(n).padStart(2, '0');

/** @param {number} y @param {number} m 0–11 @param {number} d */
export const ymdOf = (y, m, d) => `${String(y).padStart(4, '0')}-${pad2(m + 1)}-${pad2(d)}`;

/** @param {number} year @param {number} month 0–11 */
export const daysInMonth = (year, month) => new Date(year, month + 1, 0).getDate();

/**
 * The month `delta` months away, the year wrapping.
 * @param {number} year
 * @param {number} month 0–11
 * @param {number} delta
 * @returns {{year: number, month: number}}
 */
export function shiftMonth(year, month, delta) {
  const total = year * 12 + month + delta;
  return { year: Math.floor(total / 12), month: ((total % 12) + 12) % 12 };
}

/**
 * Weekday indices in column order.
 * @param {0|1} weekStart 0 = Sunday first, 1 = Monday first
 * @returns {number[]}
 */
export const weekdayOrder = (weekStart) => [0, 1, 2, 3, 4, 5, 6].map((i) => (i + weekStart) % 7);

/**
 * The weeks that show a month: the neighbour months' days fill the first and last week.
 * @param {number} year
 * @param {number} month 0–11
 * @param {0|1} weekStart
 * @param {string} [todayYmd] "YYYY-MM-DD" of today, to flag it
 * @returns {GridDay[][]} weeks of seven days
 */
export function buildMonthGrid(year, month, weekStart, todayYmd = '') {
  const firstDow = new Date(year, month, 1).getDay();
  const lead = (firstDow - weekStart + 7) % 7;
  const count = daysInMonth(year, month);
  const cells = Math.ceil((lead + count) / 7) * 7;
  const prev = shiftMonth(year, month, -1);
  const next = shiftMonth(year, month, 1);
  const prevCount = daysInMonth(prev.year, prev.month);
  /** @type {GridDay[][]} */
  const weeks = [];
  for (let i = 0; i < cells; i++) {
    const n = i - lead + 1;
    /** @type {{year: number, month: number}} */
    let ym = { year, month };
    let day = n;
    /** @type {'prev'|'next'|null} */
    let outside = null;
    if (n < 1) {
      ym = prev;
      day = prevCount + n;
      outside = 'prev';
    } else if (n > count) {
      ym = next;
      day = n - count;
      outside = 'next';
    }
    const ymd = ymdOf(ym.year, ym.month, day);
    if (i % 7 === 0) weeks.push([]);
    weeks[weeks.length - 1].push({
      year: ym.year, month: ym.month, day, dow: (weekStart + i) % 7, ymd, outside, isToday: ymd === todayYmd,
    });
  }
  return weeks;
}
