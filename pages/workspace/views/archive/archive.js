// The archive timeline: every archived note of both windows in month columns, oldest on the left,
// archived boxes above each month's notes, with restore buttons. The strip keeps the archive; a
// restore moves the files by the transfer protocol: onto the board the board moves them itself
// (then confirms, so the strip lets go of its copies), back to the strip the strip moves them.

import { app } from '../../app.js';
import { invokeRaw, hasBridge, listen } from '../../../lib/bridge.js';
import { EV } from '../../../lib/events.js';
import { el } from '../../../lib/dom.js';
import { colorClass } from '../../../lib/note/colors.js';
import { normalizeNote } from '../../../lib/note/record.js';
import { noteTextHTML, firstLine } from '../../../lib/note/text.js';
import { moveNotes, heardWithin, STRIP_ANSWER_MS } from '../../../lib/drag/transfer.js';
import { KEYS } from '../../../lib/storage-keys.js';
import { restorePos } from '../../drag/geometry.js';
import { groupArchive, monthKey, monthLabel, newestFirst, restorePlan } from './group.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

const BOX_ROWS = 4;
/** Cards a month column builds at first, and again each time it is scrolled near its end. */
const CARDS_AT_ONCE = 30;
/** How close to a column's end (px) the next cards are built. */
const MORE_BELOW_PX = 600;

/** @param {WsNote} n @param {number} index */
const tiltOf = (n, index) => (((index * 37 + (n.id ? n.id.charCodeAt(0) : 'x'.charCodeAt(0))) % 9) - 4) * 0.16;

/**
 * The archived notes, or null when they could not be read: a failed read is not an empty archive.
 * @returns {Promise<WsNote[] | null>}
 */
export async function loadArchive() {
  try {
    const list = await invokeRaw('notes_list', { scope: 'archive' });
    if (Array.isArray(list)) return list.map(normalizeNote);
    return hasBridge() ? null : [];
  } catch (err) {
    console.warn('archive load failed', err);
    return null;
  }
}

/** The board's live boxes, which a restored note may go back into. */
const liveBoxes = () => new Set(app.store.notes.filter((n) => n.isProject).map((n) => n.id));

function showBoard() {
  app.wsViewMode = 'free';
  app.kv.set(KEYS.viewMode, 'free');
  app.applyWsViewMode();
}

/**
 * Moves archived notes onto the board: the files first, then the board takes them in and tells the
 * strip, which drops its archive copies.
 * @param {WsNote[]} notes the first one leads (a box before its notes)
 */
export async function restoreToBoard(notes) {
  const store = app.store;
  if (!store.loaded || !notes.length) return false;
  const board = document.getElementById('wsNotes');
  const held = new Set(store.notes.map((n) => n.id));
  const incoming = notes.filter((n) => !held.has(n.id)).map((n) => ({
    ...n, freePos: restorePos(n.freePos, board?.clientWidth ?? 0, board?.clientHeight ?? 0),
  }));
  const out = await store.takeIn('archive', incoming);
  if (out.moved.length) {
    app.renderNotes();
    app.emit(EV.notesChanged, { source: 'workspace' });
    app.emit(EV.transferConfirmed, { id: out.moved[0].id, ids: out.moved.map((n) => n.id), target: 'workspace', from: 'archive' });
  }
  if (out.error) app.toast(app.t('moveFailed'));
  return out.moved.length > 0;
}

/**
 * Asks the strip to take a note back; if it does not answer (its page is not running), the file
 * is moved to the strip's folder here, where the strip reads it at its next start.
 * @param {WsNote} note
 */
export async function restoreToStrip(note) {
  const answered = heardWithin(listen, EV.archiveUpdated, (p) => p?.id === note.id && !!p.removed, STRIP_ANSWER_MS);
  app.emit(EV.restoreFromArchive, { id: note.id });
  if (await answered) return true;
  const out = await moveNotes(invokeRaw, 'archive', 'sticky', [{ ...note, done: false }]);
  if (out.error) app.toast(app.t('moveFailed'));
  return out.moved.length > 0;
}

/**
 * @param {() => HTMLElement | null} container
 * @returns {import('../registry.js').View & {drawTimeline: (notes: WsNote[]) => void}}
 */
export function createArchiveView(container) {
  let renderSeq = 0;
  let count = 0;
  /** @type {HTMLElement|null} */ let headCount = null;

  /**
   * @param {WsNote} note @param {number} index @param {{hideRestore?: boolean}} [opts]
   */
  function createArchiveCard(note, index, opts = {}) {
    const card = el('div', `ar-item ${colorClass(note.color)}`);
    if ((note.height ?? 0) >= 200) card.classList.add('is-square');
    if (note.height) card.style.height = `${note.height}px`;
    card.dataset.id = note.id;
    card.style.setProperty('--tilt', `${tiltOf(note, index).toFixed(2)}deg`);
    const text = el('div', 'ar-text');
    if (note.text) text.innerHTML = noteTextHTML(note.text, 'note-hl'); // escaped: only marks are markup
    else text.textContent = app.t('empty');
    card.append(text);
    if (!opts.hideRestore) {
      const btn = /** @type {HTMLButtonElement} */ (el('button', 'ar-restore', app.t('restore')));
      btn.title = app.t('restoreTitle');
      btn.addEventListener('click', async () => {
        btn.disabled = true;
        card.classList.add('ar-leaving');
        const plan = restorePlan(note, [], liveBoxes());
        if (plan.to === 'workspace') {
          if (await restoreToBoard(plan.notes)) showBoard();
          else render();
          return;
        }
        await restoreToStrip(note);
        setTimeout(render, 280);
      });
      card.append(btn);
    }
    return card;
  }

  /** @param {WsNote} box @param {WsNote[]} kids */
  function buildArchiveProjectCard(box, kids) {
    const card = el('div', `ar-box ${colorClass(box.color)}`);
    card.dataset.id = box.id;
    const head = el('div', 'ar-box-head');
    head.append(el('span', 'ar-box-icon', '📁'), el('span', 'ar-box-name', firstLine(box.text) || app.t('projectDefaultName')));
    if (kids.length) head.append(el('span', 'ar-box-count', String(kids.length)));
    card.append(head, el('div', 'ar-box-divider'));
    const rows = newestFirst(kids);
    for (const k of rows.slice(0, BOX_ROWS)) {
      const row = el('div', `ar-box-row ${colorClass(k.color)}`, firstLine(k.text) || app.t('empty'));
      if (k.done) row.classList.add('done');
      card.append(row);
    }
    if (!kids.length) card.append(el('div', 'ar-box-empty', app.t('emptyProject')));
    if (kids.length > BOX_ROWS) card.append(el('div', 'ar-box-more', `+${kids.length - BOX_ROWS}`));
    const btn = /** @type {HTMLButtonElement} */ (el('button', 'ar-box-restore', '↶'));
    btn.title = app.t('restoreProjectLabel');
    btn.addEventListener('click', async () => {
      btn.disabled = true;
      card.classList.add('ar-leaving');
      const plan = restorePlan(box, kids, liveBoxes());
      if (await restoreToBoard(plan.notes)) showBoard();
      else setTimeout(render, 300);
    });
    card.append(btn);
    return card;
  }

  /** @param {string} key */
  function buildColumn(key) {
    const col = el('div', 'tl-month');
    col.dataset.key = key;
    col.append(el('div', 'tl-month-label', monthLabel(key, (y, m) => app.t('archiveMonth', y, m))));
    return col;
  }

  /**
   * The cards of each month column not built yet: a column holds hundreds of cards after a few
   * years, of which a handful are in view. Built as the column is scrolled towards them.
   * @type {Map<HTMLElement, {notes: WsNote[], next: number, start: number}>}
   */
  let unbuilt = new Map();

  /** Builds the next cards of a column's grid. @param {HTMLElement} grid */
  function buildMore(grid) {
    const rest = unbuilt.get(grid);
    if (!rest) return;
    const end = Math.min(rest.notes.length, rest.next + CARDS_AT_ONCE);
    const frag = document.createDocumentFragment();
    for (let k = rest.next; k < end; k++) frag.append(createArchiveCard(rest.notes[k], rest.start + k));
    grid.append(frag);
    rest.next = end;
    if (end >= rest.notes.length) unbuilt.delete(grid);
  }

  /**
   * A column's standalone notes: the first cards now, the rest as the column scrolls.
   * @param {HTMLElement} grid @param {WsNote[]} notes @param {number} start  the first card's place in the timeline
   */
  function fillGrid(grid, notes, start) {
    unbuilt.set(grid, { notes, next: 0, start });
    buildMore(grid);
    if (!unbuilt.has(grid)) return;
    grid.addEventListener('scroll', () => {
      if (unbuilt.has(grid) && grid.scrollTop + grid.clientHeight > grid.scrollHeight - MORE_BELOW_PX) buildMore(grid);
    }, { passive: true });
  }

  /** @param {HTMLElement} col */
  function gridOf(col) {
    let grid = /** @type {HTMLElement|null} */ (col.querySelector('.tl-notes'));
    if (!grid) {
      grid = el('div', 'tl-notes');
      col.append(grid);
    }
    return grid;
  }

  async function render() {
    const box = container();
    if (!box) return;
    const seq = ++renderSeq;
    const notes = await loadArchive();
    if (seq !== renderSeq || app.wsViewMode !== 'archive') return;
    draw(box, notes);
  }

  /** @param {HTMLElement} box @param {WsNote[] | null} notes  null: the archive could not be read */
  function draw(box, notes) {
    // Drawn again while shown (a restore, a change on disk): the months the user went back to
    // stay in view; the first draw, or a view left at the newest month, shows the newest.
    const old = /** @type {HTMLElement | null} */ (box.querySelector('.tl-track'));
    const keptLeft = old?.dataset.placed && old.scrollLeft + old.clientWidth < old.scrollWidth - 2 ? old.scrollLeft : null;
    box.replaceChildren();
    unbuilt = new Map();
    count = notes ? notes.length : 0;
    const header = el('div', 'ar-header', app.t('archiveHeader'));
    headCount = el('span', 'ar-count', notes ? ` (${count})` : '');
    header.append(headCount);
    box.append(header);
    if (!notes) {
      const notice = el('div', 'ar-failed', app.t('archiveLoadFailed'));
      notice.setAttribute('role', 'alert');
      box.append(notice);
      return;
    }
    if (!notes.length) {
      box.append(el('div', 'ar-empty', app.t('archiveEmpty')));
      return;
    }
    box.append(el('div', 'ar-hint', app.t('timelineNavHint')));
    const track = el('div', 'tl-track');
    let index = 0;
    for (const c of groupArchive(notes)) {
      const col = buildColumn(c.key);
      if (c.boxes.length) {
        const lane = el('div', 'tl-boxes');
        for (const b of c.boxes) lane.append(buildArchiveProjectCard(b.box, b.kids));
        col.append(lane);
      }
      if (c.notes.length) {
        fillGrid(gridOf(col), c.notes, index);
        index += c.notes.length;
      }
      track.append(col);
    }
    box.append(track);
    if (keptLeft !== null) {
      track.scrollLeft = keptLeft;
      track.dataset.placed = '1';
    } else {
      requestAnimationFrame(() => {
        track.scrollLeft = track.scrollWidth;
        track.dataset.placed = '1';
      });
    }
  }

  /** A note archived while the view is shown appears at once, first in its month. @param {WsNote} note */
  function prependArchiveCard(note) {
    const box = container();
    if (!box || !headCount) return;
    box.querySelectorAll(`.ar-item[data-id="${CSS.escape(note.id)}"]`).forEach((c) => c.remove());
    for (const rest of unbuilt.values()) {
      const at = rest.notes.findIndex((n, k) => k >= rest.next && n.id === note.id);
      if (at >= 0) rest.notes = rest.notes.filter((_, k) => k !== at);
    }
    let track = /** @type {HTMLElement|null} */ (box.querySelector('.tl-track'));
    if (!track) {
      box.querySelector('.ar-empty')?.remove();
      box.append(el('div', 'ar-hint', app.t('timelineNavHint')));
      track = el('div', 'tl-track');
      box.append(track);
    }
    const key = monthKey(note);
    let col = /** @type {HTMLElement|null} */ (track.querySelector(`.tl-month[data-key="${key}"]`));
    if (!col) {
      col = buildColumn(key);
      const after = [...track.children].find((c) => String(/** @type {HTMLElement} */ (c).dataset.key) > key);
      track.insertBefore(col, after ?? null);
    }
    const card = createArchiveCard(note, 0);
    card.classList.add('ar-arrived');
    setTimeout(() => card.classList.remove('ar-arrived'), 800);
    gridOf(col).prepend(card);
    count += 1;
    headCount.textContent = ` (${count})`;
  }

  listen(EV.archiveUpdated, (p) => {
    if (app.wsViewMode !== 'archive' || !p) return;
    if (p.addedNote && typeof p.addedNote === 'object') prependArchiveCard(normalizeNote(p.addedNote));
    else render();
  });

  return {
    mount() {},
    render() {
      render().catch((err) => console.warn('archive render', err));
    },
    /** The timeline of the notes given, read elsewhere (the benchmarks time the drawing alone). @param {WsNote[]} notes */
    drawTimeline(notes) {
      const box = container();
      if (box) draw(box, notes);
    },
    unmount() {
      renderSeq++;
      headCount = null;
      unbuilt = new Map();
      container()?.replaceChildren();
    },
  };
}
