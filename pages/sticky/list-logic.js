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
  const cmp = compareIn(mode);
  return cmp ? notes.slice().sort(cmp) : notes.slice();
}

/**
 * The comparison of a sorted mode, or null for the modes that keep the list order.
 * @param {SortMode} mode
 * @returns {((a: Note, b: Note) => number) | null}
 */
function compareIn(mode) {
  switch (mode) {
    case 'created':
      return (a, b) => cmpText(b.created, a.created);
    case 'updated':
      return (a, b) => cmpText(b.updated, a.updated);
    case 'color':
      return (a, b) => colorRank(a.color) - colorRank(b.color) || cmpText(a.created, b.created);
    case 'text': {
      const c = collator();
      return (a, b) => c.compare(a.text, b.text);
    }
    default:
      return null;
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
 * A note list in one sort order, kept between calls. A render and a search keystroke each need
 * the order of every note, and sorting ten thousand of them each time would cost more than the
 * rest of the keystroke. The order is kept as places in the list: while every place holds a
 * note with the same sort keys (an edit replaces a record but rarely what it is sorted by), a
 * stable sort gives the same places again, and only the records are taken anew.
 */
class KeptOrder {
  /**
   * @param {(keyof Note)[]} fields  what the order depends on
   * @param {(a: Note, b: Note) => number} cmp
   */
  constructor(fields, cmp) {
    this.fields = fields;
    this.cmp = cmp;
    /** @type {Note[]} */ this.from = [];
    /** @type {unknown[][]} */ this.keys = fields.map(() => []);
    /** @type {Int32Array} */ this.places = new Int32Array(0);
    /** @type {Note[]} */ this.sorted = [];
  }

  /** @param {Note[]} list @returns {Note[]}  sorted; shared between calls, not to be changed */
  of(list) {
    const { from, keys, fields } = this;
    let sameKeys = from.length === list.length;
    let sameNotes = sameKeys;
    for (let f = 0; sameKeys && f < fields.length; f++) {
      const field = fields[f], was = keys[f];
      for (let i = 0; sameKeys && i < list.length; i++) {
        const n = list[i];
        if (from[i] !== n) sameNotes = false;
        if (was[i] !== n[field]) sameKeys = false;
      }
    }
    if (sameNotes && sameKeys) return this.sorted;
    if (!sameKeys) {
      const cmp = this.cmp;
      const order = Array.from(list.keys()).sort((a, b) => cmp(list[a], list[b])); // stable: ties keep list order
      this.places = Int32Array.from(order);
      this.keys = fields.map((field) => list.map((n) => n[field]));
    }
    this.from = list.slice();
    const places = this.places;
    const sorted = new Array(places.length);
    for (let k = 0; k < places.length; k++) sorted[k] = list[places[k]];
    this.sorted = sorted;
    return sorted;
  }
}

/** What each sorted mode orders by (the other modes keep the list order). */
/** @type {Partial<Record<SortMode, (keyof Note)[]>>} */
const SORTED_BY = { created: ['created'], updated: ['updated'], color: ['color', 'created'], text: ['text'] };
/** @type {Map<SortMode, KeptOrder>} */
const keptOrders = new Map();

/**
 * The notes in the order of `mode`, as applySortOrderToNotes gives it; "free" and "schedule" give
 * `notes` itself. The result is shared between calls: read it, do not change it.
 * @param {Note[]} notes
 * @param {SortMode} mode
 * @returns {Note[]}
 */
export function sortedView(notes, mode) {
  const fields = SORTED_BY[mode];
  if (!fields) return notes;
  let kept = keptOrders.get(mode);
  if (!kept) {
    kept = new KeptOrder(fields, /** @type {(a: Note, b: Note) => number} */ (compareIn(mode)));
    keptOrders.set(mode, kept);
  }
  return kept.of(notes);
}

/** How many earlier queries a list keeps the hits of, for narrowing and widening the search. */
const KEPT_QUERIES = 24;

/**
 * What a search looks in, lower-cased, for the notes of one list by their place in it: a place
 * is lower-cased again only when its note, or the note's text, date or colour, changed. While no
 * place changed, the hits of earlier queries are kept: a query that contains an earlier one
 * (typing on) looks only among that one's hits, and a query met before (a character deleted)
 * takes its hits as they were.
 */
class SearchTexts {
  constructor() {
    /** @type {Note[]} */ this.notes = [];
    /** @type {string[]} */ this.texts = [];
    /** @type {string[]} */ this.dues = [];
    /** @type {string[]} */ this.colors = [];
    /** @type {string[]} */ this.lower = [];
    /** @type {{q: string, at: Int32Array}[]} */ this.past = [];
  }

  /**
   * @param {Note[]} list @param {string} q  non-empty
   * @returns {{hits: Note[], at: Int32Array}}  the hits in list order, and their places in `list`
   */
  filter(list, q) {
    const { notes, texts, dues, colors, lower } = this;
    let changed = notes.length !== list.length;
    notes.length = texts.length = dues.length = colors.length = lower.length = list.length;
    for (let i = 0; i < list.length; i++) {
      const n = list[i];
      if (notes[i] !== n || texts[i] !== n.text || dues[i] !== n.due || colors[i] !== n.color) {
        notes[i] = n;
        texts[i] = n.text;
        dues[i] = n.due;
        colors[i] = n.color;
        lower[i] = `${n.text} ${n.due} ${n.color}`.toLowerCase();
        changed = true;
      }
    }
    const past = this.past;
    if (changed) past.length = 0;
    /** @type {Int32Array | null} */
    let within = null;
    let at = null;
    for (let k = past.length - 1; k >= 0 && !at; k--) {
      const p = past[k];
      if (p.q === q) at = p.at;
      else if (q.includes(p.q) && (!within || p.at.length < within.length)) within = p.at;
    }
    if (!at) {
      const found = new Int32Array(within ? within.length : list.length);
      let count = 0;
      if (within) {
        for (let k = 0; k < within.length; k++) if (lower[within[k]].includes(q)) found[count++] = within[k];
      } else {
        for (let i = 0; i < lower.length; i++) if (lower[i].includes(q)) found[count++] = i;
      }
      at = found.slice(0, count);
      if (past.length >= KEPT_QUERIES) past.shift();
      past.push({ q, at });
    }
    /** @type {Note[]} */
    const hits = new Array(at.length);
    for (let k = 0; k < at.length; k++) hits[k] = list[at[k]];
    return { hits, at };
  }
}
const stripTexts = new SearchTexts();
const archiveTexts = new SearchTexts();
const archiveOrder = new KeptOrder(['updated'], /** @type {(a: Note, b: Note) => number} */ (compareIn('updated')));

/**
 * Search hits: strip notes in the current order (list order in schedule mode), project notes
 * included; archived notes newest `updated` first. With each list, the places of its hits in
 * the whole list in that order (for the strip: in sortedView's order).
 * @param {Note[]} notes
 * @param {Note[]} archive
 * @param {string} query
 * @param {SortMode} mode
 */
export function searchNotes(notes, archive, query, mode) {
  const q = normalizeQuery(query);
  const strip = stripTexts.filter(sortedView(notes, mode), q);
  const arch = archiveTexts.filter(archiveOrder.of(archive), q); // a stable sort: same order as sorting the hits
  return { strip: strip.hits, archive: arch.hits, stripAt: strip.at, archiveAt: arch.at };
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
