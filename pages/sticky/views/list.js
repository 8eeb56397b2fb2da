// DOM of the strip's note list: one card per note, the schedule buckets, the search view.
// Reads of the list's size happen once, before any DOM write of a render.

import { appendNoteText, firstLine } from '../../lib/note/text.js';
import { dueBucket, dueHead } from '../../lib/dates.js';
import { sortedView, clampPos, scheduleBuckets, searchNotes, normalizeQuery } from '../list-logic.js';
import { colorClass } from '../../lib/note/colors.js';
import { effectiveDueDeadline } from '../sync-hooks.js';
import { planWindow, measuredExtents } from './list-window.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {import('../list-logic.js').SortMode} SortMode */

/**
 * @typedef {object} RenderContext
 * @property {Note[]} notes
 * @property {Note[]} archive
 * @property {SortMode} sortMode
 * @property {string} query
 * @property {boolean} dockLeft
 * @property {string} lang
 * @property {(key: string) => string} t
 * @property {string[]} weekdays  Sunday first
 * @property {Date} [now]
 */


const ARCHIVE_ICON = '<svg viewBox="0 0 16 16" width="12" height="12" aria-hidden="true"><path d="M2 3h12v3H2zM3 6h10v7H3zM6 8.5h4" fill="none" stroke="currentColor" stroke-width="1.4" stroke-linejoin="round"/></svg>';
const DELETE_ICON = '<svg viewBox="0 0 16 16" width="12" height="12" aria-hidden="true"><path d="M4 4l8 8M12 4l-8 8" stroke="currentColor" stroke-width="1.6" stroke-linecap="round"/></svg>';

/**
 * The date head line of a card, or null when the due does not read.
 * @param {Note} note
 * @param {string[]} weekdays
 */
function makeDueHead(note, weekdays) {
  const head = dueHead(note.due);
  if (!head) return null;
  const el = document.createElement('div');
  el.className = 'due-head';
  if (effectiveDueDeadline(note)) el.append('〜');
  const md = document.createElement('span');
  md.className = 'due-md' + (head.weekday === 0 ? ' is-sun' : head.weekday === 6 ? ' is-sat' : '');
  md.textContent = head.md;
  const wd = document.createElement('span');
  wd.className = 'due-wd';
  wd.textContent = '(' + (weekdays[head.weekday] || '') + ')';
  el.append(md, wd);
  return el;
}

/** @type {{t: (k: string) => string, frag: DocumentFragment} | null} */
let controlsProto = null;

/**
 * The hover buttons and resize handle of a card, built once and cloned per card.
 * @param {(k: string) => string} t
 */
function controlsFor(t) {
  if (controlsProto && controlsProto.t === t) return controlsProto.frag;
  const frag = document.createDocumentFragment();
  const actions = document.createElement('div');
  actions.className = 'note-actions';
  const arch = document.createElement('button');
  arch.type = 'button';
  arch.className = 'note-btn note-archive';
  arch.title = t('archiveMove');
  arch.setAttribute('aria-label', t('archiveMove'));
  arch.innerHTML = ARCHIVE_ICON;
  const del = document.createElement('button');
  del.type = 'button';
  del.className = 'note-btn note-delete';
  del.title = t('delete');
  del.setAttribute('aria-label', t('delete'));
  del.innerHTML = DELETE_ICON;
  actions.append(arch, del);
  const handle = document.createElement('div');
  handle.className = 'resize-handle';
  handle.title = t('resizeTip');
  frag.append(actions, handle);
  controlsProto = { t, frag };
  return frag;
}

/**
 * One card.
 * @param {Note} note
 * @param {{positioned: boolean, weekdays: string[], t: (k: string) => string, now?: Date, readOnly?: boolean}} opts
 */
export function makeNoteElement(note, opts) {
  const el = document.createElement('div');
  let cls = 'note ' + colorClass(note.color);
  if (note.done) cls += ' done';
  if (opts.positioned) cls += ' free-positioned';
  const square = typeof note.height === 'number' && note.height >= 200;
  if (typeof note.height === 'number' && note.height > 0) cls += ' has-height';
  if (square) cls += ' is-square';
  if (note.due) {
    const deadline = effectiveDueDeadline(note);
    cls += ' has-due due-' + dueBucket(note.due, deadline, opts.now);
    if (deadline) cls += ' is-deadline';
  }
  if (opts.readOnly) cls += ' is-readonly';
  el.className = cls;
  el.dataset.id = note.id;
  const style = el.style;
  if (note.tilt) style.transform = `rotate(${note.tilt}deg)`;
  if (opts.positioned && note.freePos) {
    style.left = note.freePos.x + 'px';
    style.top = note.freePos.y + 'px';
  }
  if (typeof note.height === 'number' && note.height > 0) style.height = note.height + 'px';

  const inner = document.createElement('div');
  inner.className = 'note-inner';
  if (opts.readOnly) {
    const badge = document.createElement('span');
    badge.className = 'note-badge';
    badge.textContent = opts.t('archive');
    inner.append(badge);
  }
  if (note.due) {
    const head = makeDueHead(note, opts.weekdays);
    if (head) inner.append(head);
  }
  const text = document.createElement('div');
  text.className = 'note-text';
  appendNoteText(text, note.text); // text nodes and marks only: note text never becomes markup
  inner.append(text);
  el.append(inner);

  // A screen reader names the card by its first line, as the board's boxes list it.
  el.setAttribute('role', 'article');
  el.setAttribute('aria-label', firstLine(note.text).trim() || opts.t('untitledNote'));
  if (!opts.readOnly) {
    el.append(controlsFor(opts.t).cloneNode(true));
    el.tabIndex = 0; // reached with Tab; Enter opens it for editing
  }
  return el;
}


/** Card elements of the last render by note id, reused while what they show is unchanged. */
/** @type {Map<string, {sig: string, el: HTMLElement}>} */
let cardCache = new Map();

export function resetRenderCache() {
  cardCache = new Map();
  flowItems = { strip: [], archive: [] };
  extents = { strip: new Map(), archive: new Map(), label: new Map() };
  cardGuess = { sum: 0, count: 0 };
}

/** A card changed in place (live preview, resize preview) must be rebuilt next time. @param {string} id */
export function forgetCard(id) {
  cardCache.delete('s:' + id);
}

/**
 * Everything a card's DOM depends on, as one text.
 * @param {Note} n
 * @param {{positioned: boolean, readOnly?: boolean, now?: Date}} o
 * @param {string} extra  page-wide inputs (language, day)
 */
function cardSig(n, o, extra) {
  const pos = o.positioned && n.freePos ? n.freePos.x + ',' + n.freePos.y : '';
  return [n.text, n.color, n.done, n.tilt, n.height, n.due, effectiveDueDeadline(n), pos, o.readOnly ? 1 : 0, extra].join('\u0001');
}

/** How far beyond the visible part of the list cards are drawn, above and below (px). */
const MARGIN = 800;
/** How many cards no longer drawn are kept for drawing again. */
const KEEP_UNDRAWN = 150;
/** The gap below a card in the flow (its bottom margin). */
const CARD_GAP = 10;
/** Heights an item counts with until it has been drawn once. */
const GUESS_CARD = 70;
const GUESS_LABEL = 32;

/**
 * @typedef {object} CardItem
 * @property {true} card
 * @property {number} ext
 * @property {{top: number, bottom: number} | null} placed
 * @property {Note} note
 * @property {boolean} ro  a read-only archive card (search)
 * @property {{positioned: boolean, weekdays: string[], t: (k: string) => string, now?: Date, readOnly?: boolean}} opts
 */
/**
 * @typedef {object} LabelItem
 * @property {false} card
 * @property {number} ext
 * @property {null} placed
 * @property {null} note
 * @property {string} key
 * @property {string} cls
 * @property {string} text
 * @property {string} [bucket]
 */
/** @typedef {CardItem | LabelItem} ListItem */

/**
 * Flow heights seen when items were drawn ({ext: with the gap below, h: the card's own}): strip
 * cards and archive cards by note id, labels by their key. Looked up for every item on every
 * render, so by the note's own id rather than a key made for the purpose.
 * @typedef {Map<string, {ext: number, h: number}>} Extents
 */
/** @type {{strip: Extents, archive: Extents, label: Extents}} */
let extents = { strip: new Map(), archive: new Map(), label: new Map() };
/** The running mean of the drawn cards without a set height, for cards not drawn yet. */
let cardGuess = { sum: 0, count: 0 };
/**
 * Flow items kept from render to render by the place of their note in the whole list (the
 * strip in its sort order, the archive newest first), taken again while the place holds the
 * same note record: a search keystroke lists thousands of hits, and a plain array spares a
 * lookup of each one's height by id. An edited note is a new record and gets a new item.
 * @type {{strip: CardItem[], archive: CardItem[]}}
 */
let flowItems = { strip: [], archive: [] };
/** What the last render laid out, for redrawing on scroll and for the list's geometry. */
/** @type {{area: HTMLElement, items: ListItem[], tops: Float64Array | null, extra: string, flowX: number} | null} */
let last = null;
/** Spacer elements, reused in order. @type {HTMLElement[]} */
let spacers = [];

/** @param {ListItem} it */
const keyOf = (it) => (it.card ? (it.ro ? 'a:' : 's:') + it.note.id : /** @type {LabelItem} */ (it).key);
/** @param {ListItem} it */
const seenOf = (it) => (it.card ? (it.ro ? extents.archive : extents.strip).get(it.note.id) : extents.label.get(/** @type {LabelItem} */ (it).key));

/** @param {Note} n @param {Extents} seen */
function guessCardExt(n, seen) {
  const s = seen.get(n.id);
  if (s) return s.ext;
  const h = n.height;
  if (typeof h === 'number' && h > 0) return h + CARD_GAP;
  return cardGuess.count ? cardGuess.sum / cardGuess.count : GUESS_CARD;
}

/**
 * The items whose cards must stay in the page: focused, dragged, resized or highlighted.
 * @param {HTMLElement} area @param {ListItem[]} items
 */
function pinnedItems(area, items) {
  /** @type {Set<string>} */
  const keys = new Set();
  const add = (/** @type {Element | null} */ el) => {
    const card = /** @type {HTMLElement | null} */ (el?.closest('.note'));
    if (card && card.parentElement === area && card.dataset.id) keys.add((card.classList.contains('is-readonly') ? 'a:' : 's:') + card.dataset.id);
  };
  if (area.contains(document.activeElement)) add(document.activeElement);
  for (const el of area.querySelectorAll(':scope > .dragging-source, :scope > .is-resizing, :scope > .is-focused')) add(el);
  /** @type {Set<ListItem>} */
  const out = new Set();
  if (keys.size) for (const it of items) if (it.card && keys.has(keyOf(it))) out.add(it);
  return out;
}

/**
 * Rebuild the list. Only the cards in view and a margin around it are in the page (see
 * list-window.js); cards whose content is unchanged are reused and only moved where the order
 * changed, so a re-render after one edit touches one card. Positions outside the list are
 * clamped on the notes themselves (saved with the next change); returns whether any note was
 * corrected.
 * @param {HTMLElement} area  the positioned container inside the scrolling list
 * @param {ListSize} size  the list's size and scroll position, read before this call
 * @param {RenderContext} ctx
 */
export function renderNoteList(area, size, ctx) {
  const { t } = ctx;
  /** @type {ListItem[]} */
  const items = [];
  const q = normalizeQuery(ctx.query);
  let clamped = false;
  let maxBottom = 0;
  const now = ctx.now || new Date();
  const extra = ctx.lang + '|' + now.getFullYear() + '-' + now.getMonth() + '-' + now.getDate();
  const cardOpts = { positioned: false, weekdays: ctx.weekdays, t, now };
  const readOnlyOpts = { ...cardOpts, readOnly: true };
  const positionedOpts = { ...cardOpts, positioned: true };
  /**
   * A card in the flow, with the item its place had last time when that is for the same note
   * record.
   * @param {Note} n @param {boolean} ro @param {number} at  the note's place in its whole list
   */
  const flowCard = (n, ro, at) => {
    const kept = ro ? flowItems.archive : flowItems.strip;
    const opts = ro ? readOnlyOpts : cardOpts;
    let it = kept[at];
    if (it && it.note === n) {
      it.opts = opts;
    } else {
      it = { card: true, ext: guessCardExt(n, ro ? extents.archive : extents.strip), placed: null, note: n, ro, opts };
      kept[at] = it;
    }
    items.push(it);
  };

  /** @param {string} key @param {string} cls @param {string} text @param {string} [bucket] */
  const label = (key, cls, text, bucket) => {
    const seen = extents.label.get(key);
    items.push({ card: false, ext: seen ? seen.ext : GUESS_LABEL, placed: null, note: null, key, cls, text, bucket });
  };

  if (q) {
    const hits = searchNotes(ctx.notes, ctx.archive, ctx.query, ctx.sortMode);
    for (let k = 0; k < hits.strip.length; k++) flowCard(hits.strip[k], false, hits.stripAt[k]);
    if (hits.archive.length) {
      label('l:archive', 'search-divider', `${t('searchArchive')}（${hits.archive.length}）`);
      for (let k = 0; k < hits.archive.length; k++) flowCard(hits.archive[k], true, hits.archiveAt[k]);
    }
    if (!hits.strip.length && !hits.archive.length) {
      const raw = ctx.query.trim();
      const msg = ctx.lang === 'ja' ? `「${raw}」${t('noMatch')}` : `${t('noMatch')} “${raw}”`;
      label('l:nomatch', 'empty-hint no-match', msg);
    }
  } else if (!ctx.notes.length) {
    label('l:empty', 'empty-hint', t('emptyHint'));
  } else if (ctx.sortMode === 'schedule') {
    for (const group of scheduleBuckets(ctx.notes, effectiveDueDeadline, now)) {
      label('l:' + group.bucket, 'bucket-header', `${t(group.labelKey)}  (${group.notes.length})`, group.bucket);
      for (const n of group.notes) flowCard(n, false, items.length); // places in another order than a search's
    }
  } else {
    const free = ctx.sortMode === 'free';
    const bounds = { width: size.width, height: size.height, dockLeft: ctx.dockLeft };
    const sorted = sortedView(ctx.notes, ctx.sortMode);
    for (let i = 0; i < sorted.length; i++) {
      const n = sorted[i];
      if (n.isProject) continue; // project boxes live on the board only
      if (free && n.freePos) {
        const c = clampPos(n.freePos, bounds);
        if (c.x !== n.freePos.x || c.y !== n.freePos.y) {
          n.freePos = c;
          clamped = true;
        }
        const h = n.height || 60;
        maxBottom = Math.max(maxBottom, c.y + h + 10);
        items.push({ card: true, ext: 0, placed: { top: c.y, bottom: c.y + h }, note: n, ro: false, opts: positionedOpts });
      } else {
        flowCard(n, false, i);
      }
    }
  }
  last = { area, items, tops: new Float64Array(0), extra, flowX: last?.area === area ? last.flowX : NaN };
  drawWindow(area, size);
  const minHeight = maxBottom ? maxBottom + 'px' : '';
  if (area.style.minHeight !== minHeight) area.style.minHeight = minHeight;
  return { clamped };
}

/**
 * Draw again what the view now shows of the last render (after a scroll); nothing changes in
 * the list itself.
 * @param {HTMLElement} area
 * @param {ListSize} size
 */
export function redrawListWindow(area, size) {
  if (last && last.area === area) drawWindow(area, size);
}

/**
 * @typedef {object} ListSize
 * @property {number} width
 * @property {number} height
 * @property {{top: number, height: number, scroller: HTMLElement}} [view]  the visible part in the
 *   list's coordinates, and the element that scrolls; without it every card is drawn
 */

/** @param {HTMLElement} area @param {ListSize} size */
function drawWindow(area, size) {
  const L = /** @type {NonNullable<typeof last>} */ (last);
  const { items, extra } = L;
  const view = size.view;
  const range = view ? { top: view.top - MARGIN, bottom: view.top + view.height + MARGIN } : { top: -Infinity, bottom: Infinity };
  const plan = planWindow(items, range, pinnedItems(area, items));
  L.tops = plan.tops;

  // What stays where it is seen: the first card in the flow at or below the view's top, as it
  // is drawn now (read before anything changes), or else as the layout puts it.
  /** @type {{key: string, top: number} | null} */
  let keep = null;
  let anchor = -1;
  if (view && area.offsetParent) {
    for (const child of area.children) {
      const el = /** @type {HTMLElement} */ (child);
      if (!el.dataset.id || !el.classList.contains('note') || el.classList.contains('free-positioned')) continue;
      if (el.offsetTop >= view.top) {
        keep = { key: (el.classList.contains('is-readonly') ? 'a:' : 's:') + el.dataset.id, top: el.offsetTop };
        break;
      }
    }
  }
  if (view && !keep) {
    for (const e of plan.entries) {
      if (typeof e === 'number' && !items[e].placed && items[e].card && plan.tops[e] >= view.top) { anchor = e; break; }
    }
  }

  /** @type {Map<string, {sig: string, el: HTMLElement}>} */
  const nextCache = new Map();
  /** @type {HTMLElement[]} */
  const nodes = [];
  let spacerAt = 0;
  for (const e of plan.entries) {
    if (typeof e !== 'number') {
      let sp = spacers[spacerAt];
      if (!sp) {
        sp = document.createElement('div');
        sp.className = 'list-spacer';
        sp.setAttribute('aria-hidden', 'true');
        spacers[spacerAt] = sp;
      }
      spacerAt++;
      const h = e.gap + 'px';
      if (sp.style.height !== h) sp.style.height = h;
      nodes.push(sp);
      continue;
    }
    const it = items[e];
    if (it.card) {
      const key = keyOf(it);
      const sig = cardSig(it.note, it.opts, extra);
      const hit = cardCache.get(key);
      const el = hit && hit.sig === sig && !nextCache.has(key) ? hit.el : makeNoteElement(it.note, it.opts);
      nextCache.set(key, { sig, el });
      nodes.push(el);
    } else {
      const lab = /** @type {LabelItem} */ (it);
      const hit = cardCache.get(lab.key);
      const sig = lab.cls + '\u0001' + lab.text;
      let el = hit && hit.sig === sig ? hit.el : null;
      if (!el) {
        el = document.createElement('div');
        el.className = lab.cls;
        el.textContent = lab.text;
        if (lab.bucket) el.dataset.bucket = lab.bucket;
      }
      nextCache.set(lab.key, { sig, el });
      nodes.push(el);
    }
  }
  spacers.length = Math.max(spacerAt, 2);
  // Cards drawn lately but not now stay at hand, out of the page: deleting a character of the
  // search, or scrolling back, shows them again without building them anew.
  let undrawn = 0;
  for (const [key, hit] of cardCache) {
    if (undrawn >= KEEP_UNDRAWN) break;
    if (!nextCache.has(key)) {
      nextCache.set(key, hit);
      undrawn++;
    }
  }
  cardCache = nextCache;

  // Put the nodes in order with as few DOM moves as possible: nodes no longer wanted go first,
  // so one replaced card does not shift (and re-insert) every card after it.
  /** @type {Set<Node>} */
  const wanted = new Set(nodes);
  let cur = area.firstChild;
  for (const node of nodes) {
    while (cur && cur !== node && !wanted.has(cur)) {
      const next = cur.nextSibling;
      area.removeChild(cur);
      cur = next;
    }
    if (node === cur) cur = cur.nextSibling;
    else area.insertBefore(node, cur);
  }
  while (cur) {
    const next = cur.nextSibling;
    area.removeChild(cur);
    cur = next;
  }
  if (!view || !area.offsetParent) return; // not laid out (hidden): nothing to measure

  // What was drawn tells the real heights; the anchor card is kept where the view had it.
  const tops = nodes.map((n) => n.offsetTop);
  let changed = false;
  for (const [at, ext] of measuredExtents(plan.entries, items, (k) => tops[k])) {
    const it = items[/** @type {number} */ (plan.entries[at])];
    if (ext <= 0) continue;
    const el = nodes[at];
    const seen = it.card ? (it.ro ? extents.archive : extents.strip) : extents.label;
    const id = it.card ? it.note.id : /** @type {LabelItem} */ (it).key;
    if (it.note && !((it.note.height ?? 0) > 0) && !seen.has(id)) {
      cardGuess.sum += ext;
      cardGuess.count++;
    }
    seen.set(id, { ext, h: el.offsetHeight });
    if (it.ext !== ext) {
      it.ext = ext;
      changed = true;
    }
    if (Number.isNaN(L.flowX) && it.note) L.flowX = el.offsetLeft;
  }
  const kept = keep && cardCache.get(keep.key)?.el;
  let delta = 0;
  if (keep && kept && kept.parentElement === area) delta = kept.offsetTop - keep.top;
  else if (anchor >= 0) delta = tops[plan.entries.indexOf(anchor)] - plan.tops[anchor];
  if (Math.abs(delta) >= 1) view.scroller.scrollTop += delta;
  if (changed) L.tops = null; // worked out again when asked for: most renders never ask
}

/** The top of each item in the list as the last render laid them out. @param {NonNullable<typeof last>} L */
function topsOf(L) {
  if (!L.tops) L.tops = planWindow(L.items, { top: 0, bottom: 0 }, new Set()).tops;
  return L.tops;
}

/**
 * The boxes of the cards in the list's flow (not freely placed), drawn or not, in the list's
 * coordinates, as the last render laid them out.
 * @param {HTMLElement} area
 * @returns {{x: number, y: number, h: number}[]}
 */
export function flowCardBoxes(area) {
  if (!last || last.area !== area) return [];
  const out = [];
  const x = Number.isNaN(last.flowX) ? 14 : last.flowX;
  const tops = topsOf(last);
  for (let i = 0; i < last.items.length; i++) {
    const it = last.items[i];
    if (it.placed || !it.note) continue;
    const seen = seenOf(it);
    out.push({ x, y: tops[i], h: seen ? seen.h : it.ext - CARD_GAP });
  }
  return out;
}

/**
 * Where a strip note's card is in the list's coordinates (drawn or not), or null when the last
 * render did not list it.
 * @param {HTMLElement} area @param {string} id
 */
export function cardTop(area, id) {
  if (!last || last.area !== area) return null;
  const i = last.items.findIndex((it) => it.card && !it.ro && it.note.id === id);
  return i < 0 ? null : topsOf(last)[i];
}
