// DOM of the strip's note list: one card per note, the schedule buckets, the search view.
// Reads of the list's size happen once, before any DOM write of a render.

import { appendNoteText, firstLine } from '../../lib/note/text.js';
import { dueBucket, dueHead } from '../../lib/dates.js';
import { applySortOrderToNotes, clampPos, scheduleBuckets, searchNotes, normalizeQuery } from '../list-logic.js';
import { colorClass } from '../../lib/note/colors.js';
import { effectiveDueDeadline } from '../sync-hooks.js';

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

/**
 * Rebuild the list. Cards whose content is unchanged are reused and only moved where the order
 * changed, so a re-render after one edit touches one card. Positions outside the list are
 * clamped on the notes themselves (saved with the next change); returns whether any note was
 * corrected.
 * @param {HTMLElement} area  the positioned container inside the scrolling list
 * @param {{width: number, height: number}} size  the list's size, read before this call
 * @param {RenderContext} ctx
 */
export function renderNoteList(area, size, ctx) {
  const { t } = ctx;
  /** @type {Node[]} */
  const nodes = [];
  const q = normalizeQuery(ctx.query);
  let clamped = false;
  let maxBottom = 0;
  const now = ctx.now || new Date();
  const extra = ctx.lang + '|' + now.getFullYear() + '-' + now.getMonth() + '-' + now.getDate();
  const cardOpts = { positioned: false, weekdays: ctx.weekdays, t, now };
  /** @type {Map<string, {sig: string, el: HTMLElement}>} */
  const nextCache = new Map();

  /** @param {Note} n @param {typeof cardOpts & {readOnly?: boolean}} o */
  const card = (n, o) => {
    const key = (o.readOnly ? 'a:' : 's:') + n.id;
    const sig = cardSig(n, o, extra);
    const hit = cardCache.get(key);
    const el = hit && hit.sig === sig && !nextCache.has(key) ? hit.el : makeNoteElement(n, o);
    nextCache.set(key, { sig, el });
    nodes.push(el);
  };
  /** @param {string} cls @param {string} text */
  const label = (cls, text) => {
    const el = document.createElement('div');
    el.className = cls;
    el.textContent = text;
    nodes.push(el);
    return el;
  };

  if (q) {
    const hits = searchNotes(ctx.notes, ctx.archive, ctx.query, ctx.sortMode);
    for (const n of hits.strip) card(n, cardOpts);
    if (hits.archive.length) {
      label('search-divider', `${t('searchArchive')}（${hits.archive.length}）`);
      for (const n of hits.archive) card(n, { ...cardOpts, readOnly: true });
    }
    if (!hits.strip.length && !hits.archive.length) {
      const raw = ctx.query.trim();
      const msg = ctx.lang === 'ja' ? `「${raw}」${t('noMatch')}` : `${t('noMatch')} “${raw}”`;
      label('empty-hint no-match', msg);
    }
  } else if (!ctx.notes.length) {
    label('empty-hint', t('emptyHint'));
  } else if (ctx.sortMode === 'schedule') {
    for (const group of scheduleBuckets(ctx.notes, effectiveDueDeadline, now)) {
      label('bucket-header', `${t(group.labelKey)}  (${group.notes.length})`).dataset.bucket = group.bucket;
      for (const n of group.notes) card(n, cardOpts);
    }
  } else {
    const free = ctx.sortMode === 'free';
    const positionedOpts = { ...cardOpts, positioned: true };
    for (const n of applySortOrderToNotes(ctx.notes, ctx.sortMode)) {
      if (n.isProject) continue; // project boxes live on the board only
      const positioned = free && !!n.freePos;
      if (positioned && n.freePos) {
        const c = clampPos(n.freePos, { width: size.width, height: size.height, dockLeft: ctx.dockLeft });
        if (c.x !== n.freePos.x || c.y !== n.freePos.y) {
          n.freePos = c;
          clamped = true;
        }
        maxBottom = Math.max(maxBottom, c.y + (n.height || 60) + 10);
      }
      card(n, positioned ? positionedOpts : cardOpts);
    }
  }
  cardCache = nextCache;

  // Put the nodes in order with as few DOM moves as possible: nodes no longer wanted go first,
  // so one replaced card does not shift (and re-insert) every card after it.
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
  const minHeight = maxBottom ? maxBottom + 'px' : '';
  if (area.style.minHeight !== minHeight) area.style.minHeight = minHeight;
  return { clamped };
}
