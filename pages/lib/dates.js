// Dates of notes, shared by both pages. Due dates are local calendar dates. Day differences are computed on calendar fields, not on
// millisecond gaps between local midnights, so the result is the same in every time zone and on
// days that are 23 or 25 hours long (or whose midnight does not exist).

const DUE_RE = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/;

/**
 * @typedef {object} DueParts
 * @property {number} year
 * @property {number} month 1..12
 * @property {number} day
 * @property {number} hour
 * @property {number} minute
 */

/**
 * The fields of a due text, or null when it does not read.
 * @param {string | null | undefined} due
 * @returns {DueParts | null}
 */
export function parseDueParts(due) {
  if (typeof due !== 'string' || due === '') return null;
  const text = due.length === 10 ? due + 'T00:00' : due;
  const m = DUE_RE.exec(text);
  if (!m) return null;
  const [year, month, day, hour, minute] = m.slice(1, 6).map(Number);
  const sec = m[6] === undefined ? 0 : Number(m[6]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hour > 23 || minute > 59 || sec > 59) return null;
  return { year, month, day, hour, minute };
}

/** @param {number} year @param {number} month 1..12 */
function daysInMonth(year, month) {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/**
 * The due as a local Date, or null.
 * @param {string | null | undefined} due
 * @returns {Date | null}
 */
export function parseDue(due) {
  const p = parseDueParts(due);
  if (!p) return null;
  const d = new Date(p.year, p.month - 1, p.day, p.hour, p.minute);
  d.setFullYear(p.year); // two-digit years would otherwise land in the 1900s
  return d;
}

/** Day number of a calendar date, independent of any time zone. */
function dayNumber(/** @type {number} */ y, /** @type {number} */ m, /** @type {number} */ d) {
  return Math.round(Date.UTC(y, m - 1, d) / 86400000);
}

/**
 * Whole calendar days from today (local) to the due's date; null when the due does not read.
 * @param {string | null | undefined} due
 * @param {Date} [now]
 */
export function daysUntil(due, now = new Date()) {
  const p = parseDueParts(due);
  if (!p) return null;
  return dayNumber(p.year, p.month, p.day) - dayNumber(now.getFullYear(), now.getMonth() + 1, now.getDate());
}

/** @typedef {'overdue' | 'past' | 'today' | 'tomorrow' | 'this-week' | 'later' | 'unset'} Bucket */

/** Buckets in display order, with their label keys. */
export const BUCKETS = Object.freeze(/** @type {const} */ ([
  ['overdue', 'bucketOverdue'], ['past', 'bucketPast'], ['today', 'bucketToday'],
  ['tomorrow', 'bucketTomorrow'], ['this-week', 'bucketThisWeek'], ['later', 'bucketLater'],
  ['unset', 'bucketNoDate'],
]));

/**
 * @param {string | null | undefined} due
 * @param {unknown} deadline  only exactly true counts
 * @param {Date} [now]
 * @returns {Bucket}
 */
export function dueBucket(due, deadline, now = new Date()) {
  const days = daysUntil(due, now);
  if (days === null) return 'unset';
  if (days < 0) return deadline === true ? 'overdue' : 'past';
  if (days === 0) return 'today';
  if (days === 1) return 'tomorrow';
  if (days <= 7) return 'this-week';
  return 'later';
}

/**
 * The head line of a dated card: "M/D", the weekday index (0 = Sunday) and the deadline mark.
 * @param {string} due
 * @returns {{md: string, weekday: number} | null}
 */
export function dueHead(due) {
  const p = parseDueParts(due);
  if (!p) return null;
  const weekday = new Date(Date.UTC(p.year, p.month - 1, p.day)).getUTCDay();
  return { md: `${p.month}/${p.day}`, weekday };
}

/** @param {number} n */
const pad2 = (n) => String(n).padStart(2, '0');

/** @param {Date} d @returns {string} "YYYY-MM-DD" of the local day */
export function ymd(d) {
  return `${String(d.getFullYear()).padStart(4, '0')}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** @param {Date} d @returns {Date} local midnight of d's day */
export function startOfDay(d) {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}
