// Pure list logic of the strip: sort orders, tidy, search, schedule buckets, position clamps,
// free slots and the trash pruning plan.

import { COLOR_KEYS } from '../lib/note/colors.js';
import { BUCKETS, dueBucket, parseDueParts } from '../lib/dates.js';
import { SORT_MODES, readSortMode } from '../lib/settings.js';

export { SORT_MODES, readSortMode };

/** @typedef {import('../lib/note/record.js').Note} Note */
/** @typedef {import('../lib/settings.js').SortMode} SortMode */

export const CARD_WIDTH = 236;
export const CARD_MIN_HEIGHT = 60;
export const SQUARE_HEIGHT = 236;


/** @type {Intl.Collator | null} */
let jaCollator = null;
function collator() {
  if (!jaCollator) jaCollator = new Intl.Collator('ja');
  return jaCollator;
}

/** @param {string} a @param {string} b */
function cmpText(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** @param {string} color */
function colorRank(color) {
  return COLOR_KEYS.indexOf(color); // unknown colours rank -1: first
}

/**
 * A new array in the order of `mode`; "free" and "schedule" keep the list order. Stable.
 * @param {Note[]} notes
 * @param {SortMode} mode
 */
export function applySortOrderToNotes(notes, mode) {
  const list = notes.slice();
  switch (mode) {
    case 'created':
      return list.sort((a, b) => cmpText(b.created, a.created));
    case 'updated':
      return list.sort((a, b) => cmpText(b.updated, a.updated));
    case 'color':
      return list.sort((a, b) => colorRank(a.color) - colorRank(b.color) || cmpText(a.created, b.created));
    case 'text': {
      const c = collator();
      return list.sort((a, b) => c.compare(a.text, b.text));
    }
    default:
      return list;
  }
}

/**
 * The tidy order: by due ascending (undated last), ties by `created`; in sorted modes the
 * current sort order instead. Returns new note objects without `freePos` and `height`.
 * @param {Note[]} notes
 * @param {SortMode} mode
 */
export function tidyNotes(notes, mode) {
  const ordered = mode === 'free' || mode === 'schedule' ? byDueThenCreated(notes) : applySortOrderToNotes(notes, mode);
  return ordered.map((n) => ({ ...n, freePos: null, height: null }));
}

/**
 * A new array by due ascending (undated last), ties by `created`, then by id.
 * @param {Note[]} notes
 */
function byDueThenCreated(notes) {
  const key = (/** @type {Note} */ n) => n.due || '9999-12-31';
  return notes.slice().sort((a, b) => cmpText(key(a), key(b)) || cmpText(a.created, b.created) || cmpText(a.id, b.id));
}

/**
 * The order of the strip's notes as read from disk. The files keep no order and the folder
 * lists them in no useful one, so the list takes the tidy order (a tidied strip comes back as it
 * was left, undated notes in the order they were written), and then the notes named in the
 * order record take their places among themselves as recorded: a strip rearranged by hand comes
 * back that way. A note the record does not name (written by another program) keeps its place
 * in the tidy order.
 * @param {Note[]} notes
 * @param {string | null} [record]  the ids in their last order, as JSON
 */
export function loadedListOrder(notes, record) {
  const tidy = byDueThenCreated(notes);
  const at = readOrderRecord(record);
  if (!at.size) return tidy;
  const known = tidy.filter((n) => at.has(n.id)).sort((a, b) => /** @type {number} */ (at.get(a.id)) - /** @type {number} */ (at.get(b.id)));
  let k = 0;
  return tidy.map((n) => (at.has(n.id) ? known[k++] : n));
}

/**
 * The order record as id → place; a record that is no list of ids counts as empty.
 * @param {string | null | undefined} record
 * @returns {Map<string, number>}
 */
export function readOrderRecord(record) {
  /** @type {Map<string, number>} */
  const at = new Map();
  /** @type {unknown} */ let list = null;
  try { list = JSON.parse(record ?? ''); } catch { return at; }
  if (!Array.isArray(list)) return at;
  for (const id of list) if (typeof id === 'string' && !at.has(id)) at.set(id, at.size);
  return at;
}

/** The order record of a list. @param {Note[]} notes */
export const orderRecordOf = (notes) => JSON.stringify(notes.map((n) => n.id));

/** @param {string} query */
export function normalizeQuery(query) {
  return String(query ?? '').trim().toLowerCase();
}

/**
 * @param {Note} note
 * @param {string} q  a normalised query (non-empty)
 */
export function matchesSearch(note, q) {
  return `${note.text} ${note.due} ${note.color}`.toLowerCase().includes(q);
}

/**
 * What a search looks in, lower-cased, for the notes of one list by their place in it: a place
 * is lower-cased again only when its note, or the note's text, date or colour, changed. A
 * keystroke searches every note, so this is checked in plain arrays rather than looked up.
 */
class SearchTexts {
  constructor() {
    /** @type {Note[]} */ this.notes = [];
    /** @type {string[]} */ this.texts = [];
    /** @type {string[]} */ this.dues = [];
    /** @type {string[]} */ this.colors = [];
    /** @type {string[]} */ this.lower = [];
  }

  /** @param {Note[]} list @param {string} q  the hits, in list order */
  filter(list, q) {
    const { notes, texts, dues, colors, lower } = this;
    notes.length = texts.length = dues.length = colors.length = lower.length = list.length;
    /** @type {Note[]} */
    const hits = [];
    for (let i = 0; i < list.length; i++) {
      const n = list[i];
      if (notes[i] !== n || texts[i] !== n.text || dues[i] !== n.due || colors[i] !== n.color) {
        notes[i] = n;
        texts[i] = n.text;
        dues[i] = n.due;
        colors[i] = n.color;
        lower[i] = `${n.text} ${n.due} ${n.color}`.toLowerCase();
      }
      if (lower[i].includes(q)) hits.push(n);
    }
    return hits;
  }
}
const stripTexts = new SearchTexts();
const archiveTexts = new SearchTexts();

/** The archive newest first, as last sorted, with what it was sorted from. */
let archiveOrder = { from: /** @type {Note[]} */ ([]), updated: /** @type {string[]} */ ([]), sorted: /** @type {Note[]} */ ([]) };

/**
 * The archive by `updated`, newest first (equal values in list order), sorted again only when a
 * note or its `updated` changed.
 * @param {Note[]} archive
 */
function archiveNewestFirst(archive) {
  const o = archiveOrder;
  let same = o.from.length === archive.length;
  for (let i = 0; same && i < archive.length; i++) same = o.from[i] === archive[i] && o.updated[i] === archive[i].updated;
  if (!same) {
    const sorted = archive.slice().sort((a, b) => cmpText(b.updated, a.updated));
    archiveOrder = { from: archive.slice(), updated: archive.map((n) => n.updated), sorted };
  }
  return archiveOrder.sorted;
}

/**
 * Search hits: strip notes in the current order (list order in schedule mode), project notes
 * included; archived notes newest `updated` first.
 * @param {Note[]} notes
 * @param {Note[]} archive
 * @param {string} query
 * @param {SortMode} mode
 */
export function searchNotes(notes, archive, query, mode) {
  const q = normalizeQuery(query);
  const strip = stripTexts.filter(mode === 'schedule' ? notes : applySortOrderToNotes(notes, mode), q);
  const arch = archiveTexts.filter(archiveNewestFirst(archive), q); // a stable sort: same order as sorting the hits
  return { strip, archive: arch };
}

/**
 * Schedule list: non-empty buckets in display order, each sorted by date and time, equal
 * values in list order.
 * @param {Note[]} notes
 * @param {(n: Note) => boolean} deadlineOf  the deadline flag as shown
 * @param {Date} [now]
 * @returns {{bucket: string, labelKey: string, notes: Note[]}[]}
 */
export function scheduleBuckets(notes, deadlineOf, now = new Date()) {
  /** @type {Map<string, Note[]>} */
  const groups = new Map();
  for (const n of notes) {
    const b = dueBucket(n.due, deadlineOf(n), now);
    if (!groups.has(b)) groups.set(b, []);
    groups.get(b).push(n);
  }
  const sortKey = (/** @type {Note} */ n) => {
    const p = parseDueParts(n.due);
    return p ? p.year * 1e8 + p.month * 1e6 + p.day * 1e4 + p.hour * 100 + p.minute : Infinity;
  };
  const out = [];
  for (const [bucket, labelKey] of BUCKETS) {
    const list = groups.get(bucket);
    if (!list) continue;
    const keyed = list.map((n) => [sortKey(n), n]);
    keyed.sort((a, b) => (a[0] === b[0] ? 0 : a[0] < b[0] ? -1 : 1));
    out.push({ bucket, labelKey, notes: keyed.map((k) => /** @type {Note} */ (k[1])) });
  }
  return out;
}

/**
 * Keep a card inside the list: y in 0..height−24; on the right dock x may hang off the board
 * side by all but 40 px; on the left dock x stays in 0..width−40.
 * @param {{x: number, y: number}} pos
 * @param {{width: number, height: number, dockLeft: boolean}} list
 */
export function clampPos(pos, list) {
  const y = Math.max(0, Math.min(pos.y, list.height - 24));
  const x = list.dockLeft
    ? Math.max(0, Math.min(pos.x, list.width - 40))
    : Math.max(-CARD_WIDTH + 40, Math.min(pos.x, Math.max(0, list.width - CARD_WIDTH)));
  return { x, y };
}

/** @typedef {{x: number, y: number, h: number}} CardBox  a positioned card (h: height or 60) */

/**
 * The first free slot for a restored card, or (6, 4).
 * @param {CardBox[]} cards
 * @param {number} listHeight
 */
export function nextRestoreSlot(cards, listHeight) {
  const maxY = Math.max(204, listHeight - 80);
  for (let y = 4; y <= maxY; y += 16) {
    for (const x of [6, 20, 34]) {
      const l = x - 6, t = y - 6, r = x + CARD_WIDTH + 6, b = y + CARD_MIN_HEIGHT + 6;
      const hit = cards.some((c) => l < c.x + CARD_WIDTH && c.x < r && t < c.y + c.h && c.y < b);
      if (!hit) return { x, y };
    }
  }
  return { x: 6, y: 4 };
}

/**
 * The slot below every card.
 * @param {number[]} bottoms  card bottoms (positioned: y + height; others: their laid-out bottom)
 * @param {number} listHeight
 */
export function nextSlotBelowAll(bottoms, listHeight) {
  let lowest = 4;
  for (const b of bottoms) if (Number.isFinite(b) && b > lowest) lowest = b;
  return { x: 6, y: Math.min(lowest + 10, Math.max(listHeight - 70, 4)) };
}

/**
 * Ids to delete so that at most `keep` trash notes remain, oldest `updated` first.
 * @param {{id: string, updated?: string}[]} trash
 * @param {number} [keep]
 */
export function trashPruneIds(trash, keep = 50) {
  if (trash.length <= keep) return [];
  const sorted = trash.slice().sort((a, b) => cmpText(a.updated || '', b.updated || ''));
  return sorted.slice(0, trash.length - keep).map((n) => n.id);
}
