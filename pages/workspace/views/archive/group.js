// How the archive timeline files notes: month keys and labels, boxes with their notes, and where a
// restore sends each note. Pure.

/**
 * @typedef {object} ArchNote
 * @property {string} id
 * @property {string} [updated]
 * @property {string} [created]
 * @property {string} [project]
 * @property {boolean} [isProject]
 */

/** @param {ArchNote} n the time a note is filed by */
const stamp = (n) => (n.updated ? n.updated : n.created || '');

/**
 * The local "YYYY-MM" of `updated`, or else `created`; "0000-00" when it does not read.
 * @param {ArchNote} n
 */
export function monthKey(n) {
  const s = stamp(n);
  const d = s ? new Date(s) : null;
  if (!d || Number.isNaN(d.getTime())) return '0000-00';
  return `${String(d.getFullYear()).padStart(4, '0')}-${String(d.getMonth() + 1).padStart(2, '0')}`;
}

/**
 * A month column's label, written by the page language's formatter.
 * @param {string} key "YYYY-MM"
 * @param {(year: number, month: number) => string} format month 0–11; -1 with year 0 for "0000-00"
 */
export function monthLabel(key, format) {
  const [y, m] = key.split('-').map(Number);
  return format(y, m - 1);
}

/** Newest first by `updated` (or `created`), compared as text. @template {ArchNote} N @param {N[]} notes */
export function newestFirst(notes) {
  const keyed = notes.map((n, i) => ({ n, s: stamp(n), i }));
  keyed.sort((a, b) => (a.s < b.s ? 1 : a.s > b.s ? -1 : a.i - b.i));
  return keyed.map((k) => k.n);
}

/**
 * @template {ArchNote} N
 * @typedef {object} MonthColumn
 * @property {string} key
 * @property {{box: N, kids: N[]}[]} boxes
 * @property {N[]} notes standalone notes, newest first
 */

/**
 * Month columns oldest first. A box is filed under its own month with every archived note that
 * names it; every other note that is not a box stands alone under its own month.
 * @template {ArchNote} N
 * @param {N[]} notes
 * @returns {MonthColumn<N>[]}
 */
export function groupArchive(notes) {
  const sorted = newestFirst(notes);
  const boxIds = new Set(sorted.filter((n) => n.isProject).map((n) => n.id));
  /** @type {Map<string, N[]>} the notes naming each box, newest first */
  const kidsOf = new Map();
  for (const n of sorted) {
    if (!n.project || !boxIds.has(n.project) || n.project === n.id) continue;
    const kids = kidsOf.get(n.project);
    if (kids) kids.push(n);
    else kidsOf.set(n.project, [n]);
  }
  /** @type {Map<string, MonthColumn<N>>} */
  const cols = new Map();
  const col = (/** @type {string} */ key) => {
    let c = cols.get(key);
    if (!c) cols.set(key, (c = { key, boxes: [], notes: [] }));
    return c;
  };
  for (const n of sorted) {
    if (n.isProject) col(monthKey(n)).boxes.push({ box: n, kids: kidsOf.get(n.id) ?? [] });
    else if (!(n.project && boxIds.has(n.project))) col(monthKey(n)).notes.push(n);
  }
  return [...cols.values()].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
}

/**
 * Where a restore sends notes, and in what form. A box comes back to the board (never into the
 * drawer) with its notes, which stay inside it. A single note whose box is live on the board goes back into it; one whose
 * box is gone (archived, deleted) comes to the board's top level, since a note inside a box
 * nobody can open would be lost from sight; a note without a box goes to the strip.
 * @template {ArchNote & {freePos?: {x: number, y: number} | null}} N
 * @param {N} note the box or the single note
 * @param {N[]} kids the box's archived notes ([] for a single note)
 * @param {Set<string>} liveBoxes ids of the boxes on the board
 * @returns {{to: 'workspace' | 'sticky', notes: N[]}}
 */
export function restorePlan(note, kids, liveBoxes) {
  if (note.isProject) {
    // Archived from the drawer, it would come back shelved there, out of sight: it comes back
    // on the board.
    return { to: 'workspace', notes: [{ ...note, project: note.project && liveBoxes.has(note.project) ? note.project : '', dormant: false }, ...kids] };
  }
  if (!note.project) return { to: 'sticky', notes: [note] };
  return { to: 'workspace', notes: [{ ...note, project: liveBoxes.has(note.project) ? note.project : '' }] };
}
