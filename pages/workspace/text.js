// Text helpers shared by every workspace view: the ==highlight== notation and local dates. Pure.

const HL_RE = /==([^=\n]+)==/g;

/** @param {string} s */
const escapeHtml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * Note text as HTML: everything escaped, marked runs wrapped in `mark.note-hl`.
 * @param {string} raw
 * @returns {string}
 */
export function noteTextHTML(raw) {
  return escapeHtml(String(raw ?? '')).replace(HL_RE, '<mark class="note-hl">$1</mark>');
}

/** @param {string} raw @returns {string} the text with highlight markers removed */
export function stripHl(raw) {
  return String(raw ?? '').replace(HL_RE, '$1');
}

/** @param {string} raw @returns {string} first line, without markers */
export function firstLine(raw) {
  return stripHl(String(raw ?? '').split('\n')[0]);
}

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * @param {string|null|undefined} due
 * @returns {Date|null} local midnight for "YYYY-MM-DD", the parsed time for longer values
 */
export function parseDue(due) {
  if (!due) return null;
  const m = due.length === 10 ? DAY_RE.exec(due) : null;
  if (m) {
    const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
    const date = new Date(y, mo - 1, d);
    if (date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d) return null;
    return date;
  }
  if (due.length === 10) return null;
  const t = new Date(due);
  return Number.isNaN(t.getTime()) ? null : t;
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

/**
 * Texts shown to the user that are not in the dictionary exist in Japanese and English:
 * English for "en", Japanese otherwise.
 * @param {string} lang
 * @param {string} ja
 * @param {string} en
 */
export const jaEn = (lang, ja, en) => (lang === 'en' ? en : ja);
