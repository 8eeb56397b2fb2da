// The strip's drag and drop, and its side of every note changing scope.
//
//   idle ──pointerdown on a card──► pending ──moved > 5 px──► dragging ──pointerup──► drop
//     ▲            │ pointerup (a click)                        │  beyond the board-side edge:
//     └────────────┘                                            │  previews to the board
//   drop, by where the card is:
//     beyond the board-side edge  "transfer-to-workspace"; the note stays until confirmed
//     eject zone                  archived by a file move (an empty note is deleted, undoable)
//     free area                   a free position, clamped as the list draws it
//     elsewhere                   re-ordered before the drop indicator
//
// It also receives the board's previews and hand-overs, the confirmations, and the archive
// requests the board sends, since the strip keeps the archive for both windows. Every move of
// a note between scopes goes through the transfer protocol of pages/lib/drag/transfer.js.

import { emit, listen, invokeRaw } from '../../lib/bridge.js';
import { EV } from '../../lib/events.js';
import { showToast } from '../../lib/dialogs.js';
import { toSaveForm, snapshotOf } from '../../lib/note/record.js';
import { colorClass, setColorClass } from '../../lib/note/colors.js';
import { appendNoteText } from '../../lib/note/text.js';
import { el } from '../../lib/dom.js';
import { collectSubtree, planIncoming, incomingNote, moveInChain, confirmedIds } from '../../lib/drag/transfer.js';
import { offsetFromStickyLeft, boardPointInStrip, grabOf } from '../../lib/drag/cross-window.js';
import {
  pastThreshold, isBeyondBoardEdge, stripArea, copyPosition, dropBefore, reorderNotes, freeDropPos, incomingPos,
  ejectMotion, previewOf,
} from './geometry.js';
import { withoutNotes, ejectEmpty, withArrived, withArchived, withRestored } from './moves.js';
import * as actions from '../state/actions.js';
import { markDoneOnArchive } from '../sync-hooks.js';
import { t } from '../strip-i18n.js';
import { state, ui, els } from '../page.js';
import { saver, flushSaves } from '../persistence.js';
import { apply, actionCtx } from '../edits.js';
import { renderNotes, listSize, nextRestoreSlotNow } from '../views/render.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {import('../state/actions.js').StripState} StripState */
/** @typedef {import('../state/actions.js').Result} Result */
/** @typedef {import('./geometry.js').StripArea} StripArea */
/** @typedef {{x: number, y: number}} Point */
/** @typedef {{id: string, card: HTMLElement, pointerId: number, start: Point, grab: Point}} Pending */
/**
 * @typedef {{id: string, card: HTMLElement, clone: HTMLElement, pointerId: number, grab: Point,
 *   last: {left: number, top: number}, cursor: Point, preview: import('../../lib/events.js').DragPreview,
 *   outside: boolean, where: StripArea, before: string | null}} Drag
 */

const EJECT_MS = 350;
const EJECT_DONE_MS = 360;
const SETTLE_MS = 220;

/** Wraps the bridge so a failed move is seen. @type {(command: string, args: any) => Promise<any>} */
const call = (command, args) => invokeRaw(command, args);
const isDockLeft = () => ui.dockEdge === 'left';

/** How far into the board a note handed over from the keyboard lands, as if dropped there. */
const KEY_HANDOVER_INSET = 40;

/**
 * The keyboard's way to drag a card over to the board: the same hand-over a drop beside the
 * strip makes, at the card's height just inside the board. The note leaves the strip only when
 * the board confirms that it holds the file.
 * @param {string} id
 */
export function handOverToBoard(id) {
  const note = state.notes.find((n) => n.id === id);
  const card = els.area.querySelector(`.note[data-id="${CSS.escape(id)}"]`);
  if (!note || !card) return;
  const dockLeft = isDockLeft();
  const r = card.getBoundingClientRect();
  const x = dockLeft ? window.innerWidth + KEY_HANDOVER_INSET : -KEY_HANDOVER_INSET;
  const payload = {
    note: toSaveForm(note),
    subtree: collectSubtree(note, state.notes).map(toSaveForm),
    offsetFromStickyLeft: offsetFromStickyLeft(x, window.innerWidth, dockLeft),
    dockLeft, clientY: Math.round(r.top + 20), grabOffsetX: 20, grabOffsetY: 20,
  };
  flushSaves().catch(() => {}).then(() => emit(EV.transferToWorkspace, payload));
}

export function initStripDrag() {
  const area = els.area;
  const pane = /** @type {HTMLElement} */ (area.closest('.pane') || area.parentElement);
  const shell = /** @type {HTMLElement} */ (pane.parentElement || pane);
  const ejectZone = el('div', 'eject-zone');
  shell.append(ejectZone);
  const indicator = el('div', 'drop-indicator');

  /** @param {string} id */
  const findNote = (id) => state.notes.find((n) => n.id === id) || null;
  /** @param {StripState} next */
  const commit = (next) => apply({ state: next, effects: [] });
  const failed = () => showToast(t('moveFailed'), 'err');

  // ------------------------------------------------------------ dragging a card

  /** @type {Pending | null} */
  let pending = null;
  /** @type {Drag | null} */
  let drag = null;
  /** @type {any} */ let queuedPreview = null;
  let previewFrame = 0;

  /** @param {any} payload */
  function queuePreview(payload) {
    queuedPreview = payload;
    if (previewFrame) return;
    previewFrame = requestAnimationFrame(() => {
      previewFrame = 0;
      if (queuedPreview) emit(EV.dragPreviewToWorkspace, queuedPreview);
      queuedPreview = null;
    });
  }

  function dropPreview() {
    if (previewFrame) cancelAnimationFrame(previewFrame);
    previewFrame = 0;
    queuedPreview = null;
  }

  area.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || drag) return;
    const target = /** @type {HTMLElement} */ (e.target);
    if (target.closest('button, .note-actions, .resize-handle')) return;
    const card = /** @type {HTMLElement | null} */ (target.closest('.note'));
    if (!card || !card.dataset.id || card.matches('.is-readonly, .is-ghost-preview')) return;
    const r = card.getBoundingClientRect();
    pending = {
      id: card.dataset.id, card, pointerId: e.pointerId,
      start: { x: e.clientX, y: e.clientY },
      grab: { x: e.clientX - r.left, y: e.clientY - r.top },
    };
  });

  /** @param {Pending} p */
  function begin(p) {
    const note = findNote(p.id);
    if (!note || !p.card.isConnected) return;
    if (typeof note.color !== 'string' || note.color === '') {
      const cls = [...p.card.classList].find((c) => c.startsWith('c-'));
      note.color = cls ? cls.slice(2) : 'p-yellow';
    }
    // the card's own box, unrotated, centred where the rotated card is drawn
    const r = p.card.getBoundingClientRect();
    const w = p.card.offsetWidth, h = p.card.offsetHeight;
    const left = r.left + (r.width - w) / 2, top = r.top + (r.height - h) / 2;
    const clone = /** @type {HTMLElement} */ (p.card.cloneNode(true));
    clone.querySelectorAll('.resize-handle, .note-actions').forEach((x) => x.remove());
    clone.classList.remove('free-positioned', 'is-focused', 'dragging-source');
    clone.classList.add('drag-clone');
    clone.removeAttribute('data-id');
    clone.style.left = left + 'px';
    clone.style.top = top + 'px';
    clone.style.width = w + 'px';
    clone.style.height = h + 'px';
    clone.style.transform = note.tilt ? `rotate(${note.tilt}deg)` : '';
    document.body.append(clone);
    p.card.classList.add('dragging-source');
    pane.classList.add('note-dragging');
    document.body.classList.add('is-grabbing');
    try { area.setPointerCapture(p.pointerId); } catch { /* a synthetic pointer has no capture */ }
    drag = {
      id: p.id, card: p.card, clone, pointerId: p.pointerId, grab: p.grab,
      last: { left, top }, cursor: p.start, preview: previewOf(note, p.card.classList.contains('is-square')),
      outside: false, where: 'list', before: null,
    };
  }

  /** @param {number} x @param {number} y */
  function track(x, y) {
    const d = /** @type {Drag} */ (drag);
    const note = findNote(d.id);
    if (note) {
      if (note.color && !d.clone.classList.contains(colorClass(note.color))) setColorClass(d.clone, note.color);
      d.preview.color = note.color;
      d.preview.text = note.text;
    }
    const pos = copyPosition({ x, y }, d.grab, window.innerHeight);
    d.clone.style.left = pos.left + 'px';
    d.clone.style.top = pos.top + 'px';
    d.last = pos;
    d.cursor = { x, y };
    const dockLeft = isDockLeft();
    if (isBeyondBoardEdge(x, window.innerWidth, dockLeft)) {
      queuePreview({
        note: { ...d.preview }, offsetFromStickyLeft: offsetFromStickyLeft(x, window.innerWidth, dockLeft), dockLeft,
        clientY: y, grabOffsetX: d.grab.x, grabOffsetY: d.grab.y,
      });
      d.outside = true;
      showArea(d, 'list', null);
      indicator.remove();
      return;
    }
    if (d.outside) {
      d.outside = false;
      dropPreview();
      emit(EV.dragPreviewClearWorkspace, {});
    }
    const inside = y >= 0 && y <= window.innerHeight;
    const card = { left: pos.left, width: d.clone.offsetWidth };
    showArea(d, inside ? stripArea(card, { left: 0, width: window.innerWidth }, dockLeft) : 'list', y);
  }

  /**
   * @param {Drag} d @param {StripArea} where
   * @param {number | null} y  the cursor, for the drop indicator; null shows none
   */
  function showArea(d, where, y) {
    d.where = where;
    const eject = where === 'eject';
    ejectZone.classList.toggle('over', eject);
    d.clone.classList.toggle('over-eject', eject);
    if (where !== 'list' || y === null) {
      indicator.remove();
      return;
    }
    const held = new Set(state.notes.map((n) => n.id));
    const cards = [];
    for (const c of area.querySelectorAll(':scope > .note:not(.free-positioned):not(.dragging-source)')) {
      const card = /** @type {HTMLElement} */ (c);
      if (!held.has(card.dataset.id || '')) continue;
      const r = card.getBoundingClientRect();
      cards.push({ id: card.dataset.id || '', mid: r.top + r.height / 2, top: r.top, bottom: r.bottom, left: r.left, width: r.width });
    }
    d.before = dropBefore(y, cards);
    const at = cards.find((c) => c.id === d.before);
    const last = cards[cards.length - 1];
    const ref = at || last;
    if (!ref) {
      indicator.remove();
      return;
    }
    indicator.style.left = ref.left + 'px';
    indicator.style.width = ref.width + 'px';
    indicator.style.top = (at ? at.top - 6 : ref.bottom + 4) + 'px';
    if (!indicator.isConnected) document.body.append(indicator);
  }

  /**
   * Ends a drag: classes, cursor, indicator and queued preview go; the board hears the cursor
   * has gone if it was over there.
   * @param {Drag} d
   * @param {{keepSource?: boolean}} [opts]
   */
  function finish(d, opts = {}) {
    drag = null;
    if (!opts.keepSource) d.card.classList.remove('dragging-source');
    pane.classList.remove('note-dragging');
    document.body.classList.remove('is-grabbing');
    ejectZone.classList.remove('over');
    indicator.remove();
    dropPreview();
    try { area.releasePointerCapture(d.pointerId); } catch { /* already released */ }
    if (d.outside) emit(EV.dragPreviewClearWorkspace, {});
  }

  window.addEventListener('pointermove', (e) => {
    if (pending && e.pointerId === pending.pointerId) {
      if (!pastThreshold(pending.start, { x: e.clientX, y: e.clientY })) return;
      const p = pending;
      pending = null;
      begin(p);
    }
    if (drag && e.pointerId === drag.pointerId) track(e.clientX, e.clientY);
  });

  window.addEventListener('pointerup', (e) => {
    if (pending && e.pointerId === pending.pointerId) pending = null;
    if (!drag || e.pointerId !== drag.pointerId) return;
    track(e.clientX, e.clientY);
    const d = drag;
    if (d.outside) handOver(d);
    else if (d.where === 'eject') eject(d);
    else if (d.where === 'free') placeFree(d);
    else dropBetween(d);
  });

  window.addEventListener('pointercancel', (e) => {
    if (pending && e.pointerId === pending.pointerId) pending = null;
    if (!drag || e.pointerId !== drag.pointerId) return;
    const d = drag;
    finish(d);
    d.clone.remove();
  });

  /** Beyond the board-side edge: the board takes the note; it leaves the strip on confirmation. */
  function handOver(/** @type {Drag} */ d) {
    const note = findNote(d.id);
    const dockLeft = isDockLeft();
    const payload = note && {
      note: toSaveForm(note),
      subtree: collectSubtree(note, state.notes).map(toSaveForm),
      offsetFromStickyLeft: offsetFromStickyLeft(d.cursor.x, window.innerWidth, dockLeft),
      dockLeft, clientY: d.cursor.y, grabOffsetX: d.grab.x, grabOffsetY: d.grab.y,
    };
    d.outside = false; // the clear follows the transfer
    finish(d);
    d.clone.remove();
    renderNotes();
    // What the strip still owes the disk is written first, so no late save of this note
    // lands in the strip's folder after the board has moved its file away.
    flushSaves().catch(() => {}).then(() => {
      if (payload) emit(EV.transferToWorkspace, payload);
      emit(EV.dragPreviewClearWorkspace, {});
    });
  }

  /** The eject zone: the card flies to the toolbar and leaves the strip. */
  function eject(/** @type {Drag} */ d) {
    const note = findNote(d.id);
    finish(d, { keepSource: true });
    if (!note) {
      d.clone.remove();
      d.card.classList.remove('dragging-source');
      return;
    }
    const m = ejectMotion(note.text, isDockLeft());
    const bar = /** @type {HTMLElement | null} */ (document.querySelector('.toolbar'));
    const to = bar ? bar.getBoundingClientRect() : { left: window.innerWidth / 2, top: 40, width: 0, height: 0 };
    const c = d.clone;
    c.classList.add('is-ejecting');
    c.getBoundingClientRect(); // the flight starts from where the copy is now
    c.style.transition = `left ${EJECT_MS}ms ease-in, top ${EJECT_MS}ms ease-in, transform ${EJECT_MS}ms ease-in, opacity ${EJECT_MS}ms ease-in`;
    c.style.left = to.left + to.width / 2 - c.offsetWidth / 2 + 'px';
    c.style.top = to.top + to.height / 2 - c.offsetHeight / 2 + 'px';
    c.style.transform = `rotate(${m.turn}deg) scale(${m.scale})`;
    c.style.opacity = '0';
    setTimeout(() => {
      c.remove();
      d.card.classList.remove('dragging-source');
      if (m.empty) commit(ejectEmpty(state, d.id));
      else archiveByMove(d.id);
    }, EJECT_DONE_MS);
  }

  /** The free area: the card keeps the place it was dropped at. */
  function placeFree(/** @type {Drag} */ d) {
    finish(d);
    d.clone.remove();
    const note = findNote(d.id);
    if (!note) return;
    const o = area.getBoundingClientRect();
    const freePos = freeDropPos(d.last, { x: o.left, y: o.top }, listSize(), isDockLeft());
    commit({ ...state, notes: state.notes.map((n) => (n.id === d.id ? { ...n, freePos } : n)) });
  }

  /** Between cards: re-ordered, out of free placement; the copy settles on the card's new place. */
  function dropBetween(/** @type {Drag} */ d) {
    finish(d);
    const next = reorderNotes(state.notes, d.id, d.before);
    if (!next) {
      d.clone.remove();
      return;
    }
    commit({ ...state, notes: next });
    const card = /** @type {HTMLElement | null} */ (area.querySelector(`.note[data-id="${CSS.escape(d.id)}"]`));
    if (!card) {
      d.clone.remove();
      return;
    }
    const r = card.getBoundingClientRect();
    card.style.visibility = 'hidden';
    const c = d.clone;
    c.getBoundingClientRect();
    c.style.transition = `left ${SETTLE_MS}ms ease-out, top ${SETTLE_MS}ms ease-out`;
    c.style.left = r.left + (r.width - c.offsetWidth) / 2 + 'px';
    c.style.top = r.top + (r.height - c.offsetHeight) / 2 + 'px';
    setTimeout(() => {
      c.remove();
      card.style.visibility = '';
    }, SETTLE_MS);
  }

  // ------------------------------------------------------------ moves between scopes

  /**
   * A strip note into the archive: its file moves first; the lists change once it is there.
   * @param {string} id
   */
  async function archiveByMove(id) {
    const first = actions.archiveNote(state, id, actionCtx());
    const archived = first.state.archive.find((n) => n.id === id);
    if (!archived) return;
    const out = await moveInChain(saver, call, 'sticky', 'archive', [archived], () => {
      apply(actions.archiveNote(state, id, actionCtx()));
    });
    if (out.error) {
      failed();
      renderNotes();
    }
  }

  // The board's dragged card, drawn over the strip while the cursor is here.
  /** @type {HTMLElement | null} */ let boardCopy = null;

  function clearBoardCopy() {
    boardCopy?.remove();
    boardCopy = null;
  }

  /** @param {any} p */
  function showBoardCopy(p) {
    const n = p?.note;
    if (!n || typeof n !== 'object') return;
    if (!boardCopy) {
      boardCopy = el('div', 'note drag-clone board-copy');
      boardCopy.append(el('div', 'note-text'));
      document.body.append(boardCopy);
    }
    const copy = boardCopy;
    copy.className = 'note drag-clone board-copy ' + colorClass(n.color) + (n.isSquare ? ' is-square' : '');
    copy.style.transform = Number(n.tilt) ? `rotate(${Number(n.tilt)}deg)` : '';
    copy.style.height = Number(n.height) > 0 ? Number(n.height) + 'px' : '';
    const text = /** @type {HTMLElement} */ (copy.firstElementChild);
    if (text.dataset.src !== String(n.text ?? '')) {
      text.dataset.src = String(n.text ?? '');
      text.replaceChildren();
      appendNoteText(text, String(n.text ?? ''));
    }
    const dockLeft = typeof p.dockLeft === 'boolean' ? p.dockLeft : isDockLeft();
    const cursor = boardPointInStrip(p, window.innerWidth, dockLeft);
    const grab = grabOf(p);
    copy.style.left = cursor.x - grab.x + 'px';
    copy.style.top = cursor.y - grab.y + 'px';
  }

  /** "transfer-to-sticky": the board hands a note over; the strip moves its file here. @param {any} p */
  async function takeFromBoard(p) {
    clearBoardCopy();
    const note = incomingNote(p?.note);
    if (!note || !ui.loaded || findNote(note.id)) return;
    const dockLeft = typeof p.dockLeft === 'boolean' ? p.dockLeft : isDockLeft();
    const cursor = boardPointInStrip(p, window.innerWidth, dockLeft);
    const o = area.getBoundingClientRect();
    note.freePos = incomingPos(cursor, grabOf(p), { x: o.left, y: o.top }, listSize(), note.height);
    note.project = '';
    const plan = planIncoming(note, p.subtree, new Set(state.notes.map((n) => n.id)));
    const out = await moveInChain(saver, call, 'workspace', 'sticky', plan, (moved) => {
      commit(withArrived(state, moved));
    });
    if (out.moved.length) {
      emit(EV.notesChanged, { source: 'sticky' });
      emit(EV.transferConfirmed, { id: note.id, ids: out.moved.map((n) => n.id), target: 'sticky' });
    }
    if (out.error) failed();
  }

  /** "transfer-confirmed": the other side holds these notes on disk now. @param {any} p */
  function onConfirmed(p) {
    if (p?.target === 'archive') {
      if (typeof p.id === 'string') archiveByMove(p.id);
      return;
    }
    if (p?.target !== 'workspace') return;
    const ids = confirmedIds(p);
    const out = withoutNotes(state, ids);
    if (!out.fromStrip.length && !out.fromArchive.length) return;
    // their files are gone from this page's scopes already: no delete may be written for them
    for (const n of [...out.fromStrip, ...out.fromArchive]) saver.forget(n.id);
    commit(out.state);
    for (const n of out.fromArchive) emit(EV.archiveUpdated, { id: n.id, removed: true });
  }

  /** "send-to-archive": the board has moved the file into the archive already. @param {any} p */
  function onSentToArchive(p) {
    const note = incomingNote(p?.note);
    if (!note || !ui.loaded || state.archive.some((n) => n.id === note.id)) return;
    saver.restoreSnapshot('archive', note.id, snapshotOf(note)); // as it is on disk
    const kept = { ...note };
    markDoneOnArchive(kept, actionCtx().now);
    if (commit(withArchived(state, kept))) emit(EV.archiveUpdated, { id: kept.id, addedNote: toSaveForm(kept) });
  }

  /** "restore-from-archive": back to the strip, not done, at a free slot. @param {any} p */
  async function restoreToStrip(p) {
    const found = state.archive.find((n) => n.id === p?.id);
    if (!found) return;
    const note = { ...found, freePos: nextRestoreSlotNow(), done: false };
    const out = await moveInChain(saver, call, 'archive', 'sticky', [note], (moved) => {
      commit(withRestored(state, moved[0]));
    });
    if (out.moved.length) emit(EV.archiveUpdated, { id: note.id, removed: true });
    if (out.error) failed();
  }

  /**
   * "restore-archive-to-workspace": the board moves the file out of the archive and confirms;
   * until then the note stays in the archive.
   * @param {any} p
   */
  function restoreToBoard(p) {
    const found = state.archive.find((n) => n.id === p?.id);
    if (!found) return;
    const x = Number(p.targetX), y = Number(p.targetY);
    const freePos = Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
    emit(EV.addToWorkspace, { note: toSaveForm({ ...found, freePos }), from: 'archive' });
  }

  listen(EV.dragPreviewToSticky, showBoardCopy);
  listen(EV.dragPreviewClearSticky, clearBoardCopy);
  listen(EV.transferToSticky, takeFromBoard);
  listen(EV.transferConfirmed, onConfirmed);
  listen(EV.sendToArchive, onSentToArchive);
  listen(EV.restoreFromArchive, restoreToStrip);
  listen(EV.restoreArchiveToWorkspace, restoreToBoard);
}
