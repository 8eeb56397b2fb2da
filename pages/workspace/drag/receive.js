// The board's side of the strip's drags and of notes restored from the archive: the floating
// copy of a card being dragged on the strip, notes handed over by the strip, notes the strip
// sends back from the archive, and the strip's confirmation that it took a board note.
// Files move through the transfer protocol (pages/lib/drag/transfer.js): the board moves them
// into its scope first, then confirms; the strip forgets its copy on that confirmation.

import { app } from '../app.js';
import { listen } from '../../lib/bridge.js';
import { EV } from '../../lib/events.js';
import { showToast } from '../../lib/dialogs.js';
import { el } from '../../lib/dom.js';
import { noteTextHTML } from '../../lib/note/text.js';
import { colorClass } from '../../lib/note/colors.js';
import { planIncoming, incomingNote, confirmedIds } from '../../lib/drag/transfer.js';
import { stripPointInBoard, grabOf } from '../../lib/drag/cross-window.js';
import { isLatePreview, landingPos, restorePos } from './geometry.js';
import { isScheduleMode } from '../prefs.js';
import { findScheduleDropTarget, setScheduleDropHover, clearScheduleDropHover } from '../views/schedule/drop.js';
import { updateScheduleNoteDue } from '../views/schedule/moves.js';

/** @typedef {import('../../lib/note/record.js').Note} WsNote */

const FLASH_DELAY_MS = 50;
const FLASH_MS = 1200;

export function initBoardReceive() {
  const board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  /** @type {HTMLElement | null} */ let copy = null;
  let lastEnd = -Infinity;

  /** @param {any} p */
  const dockLeftOf = (p) => (typeof p?.dockLeft === 'boolean' ? p.dockLeft : app.dockLeft);
  const held = () => new Set(app.store.notes.map((n) => n.id));
  const failed = () => showToast(app.t('moveFailed'), 'err');

  function removeCopy() {
    copy?.remove();
    copy = null;
  }

  function stripDragEnded() {
    lastEnd = performance.now();
    removeCopy();
    clearScheduleDropHover();
  }

  /** "drag-preview-to-workspace": the strip's card under the cursor. @param {any} p */
  function showCopy(p) {
    const n = p?.note;
    if (!n || typeof n !== 'object' || isLatePreview(performance.now(), lastEnd)) return;
    if (!copy) {
      copy = el('div', 'ws-note drag-clone strip-copy');
      copy.append(el('div', 'ws-note-text'));
      document.body.append(copy);
    }
    copy.className = `ws-note drag-clone strip-copy ${colorClass(n.color)}${n.isSquare ? ' is-square' : ''}`;
    copy.style.setProperty('--tilt', `${Number(n.tilt) || 0}deg`);
    copy.style.height = Number(n.height) > 0 ? `${Number(n.height)}px` : '';
    const text = /** @type {HTMLElement} */ (copy.firstElementChild);
    const src = String(n.text ?? '');
    if (text.dataset.src !== src) {
      text.dataset.src = src;
      text.innerHTML = noteTextHTML(src, 'note-hl'); // escaped: only marks are markup
    }
    const pointer = stripPointInBoard(p, window.innerWidth, dockLeftOf(p));
    const grab = grabOf(p);
    copy.style.left = `${pointer.x - grab.x}px`;
    copy.style.top = `${pointer.y - grab.y}px`;
    // The date views light the day, the tray or the card a drop would date by (the copy takes
    // no pointer, so it is not what is found).
    if (isScheduleMode(app.wsViewMode)) setScheduleDropHover(findScheduleDropTarget(pointer.x, pointer.y)?.hoverEl);
  }

  /** "transfer-to-workspace": take the note (and a box's contents) by moving their files here. @param {any} p */
  async function takeFromStrip(p) {
    stripDragEnded();
    const note = incomingNote(p?.note);
    if (!note) return;
    const mode = app.wsViewMode;
    if (note.isProject && mode !== 'free') return;
    if (mode === 'archive') {
      // the strip keeps the archive: it moves the note there itself
      app.emit(EV.transferConfirmed, { id: note.id, target: 'archive' });
      return;
    }
    // The date views give the note the date under the pointer (none over the tray); it stays
    // on the strip.
    if (isScheduleMode(mode)) {
      const pointer = stripPointInBoard(p, window.innerWidth, dockLeftOf(p));
      const target = findScheduleDropTarget(pointer.x, pointer.y);
      if (!target || target.due === undefined) return;
      const deadline = target.kind === 'card' ? target.inheritDeadline === true : note.dueDeadline === true;
      if ((target.due || '') !== (note.due || '').slice(0, 10) || target.kind === 'card') {
        updateScheduleNoteDue({ ...note, _scope: 'sticky' }, target.due, deadline);
      }
      return;
    }
    if (mode !== 'free') return;
    const store = app.store;
    if (!store.loaded || held().has(note.id)) return;
    const o = board.getBoundingClientRect();
    // Wholly inside the board: a card let go of beside the panel (or over a closed board) would
    // otherwise land where at most its edge shows.
    note.freePos = restorePos(
      landingPos(stripPointInBoard(p, window.innerWidth, dockLeftOf(p)), grabOf(p), { x: o.left, y: o.top }),
      board.clientWidth, board.clientHeight);
    note.project = ''; // top level: its box, if any, stays behind
    const out = await store.takeIn('sticky', planIncoming(note, p.subtree, held()));
    if (out.moved.length) {
      app.renderNotes();
      app.emit(EV.notesChanged, { source: 'workspace' });
      app.emit(EV.transferConfirmed, { id: note.id, ids: out.moved.map((n) => n.id), target: 'workspace' });
    }
    if (out.error) failed();
  }

  /** "add-to-workspace": a note restored from the archive; its file moves here, then the strip lets go. @param {any} p */
  async function takeFromArchive(p) {
    const note = incomingNote(p?.note);
    if (!note || (p.from !== undefined && p.from !== 'archive')) return;
    const store = app.store;
    if (!store.loaded || held().has(note.id)) return;
    note.freePos = restorePos(note.freePos, board.clientWidth, board.clientHeight);
    const out = await store.takeIn('archive', [note]);
    if (out.error) failed();
    if (!out.moved.length) return;
    app.renderNotes();
    app.emit(EV.notesChanged, { source: 'workspace' });
    app.emit(EV.transferConfirmed, { id: note.id, ids: [note.id], target: 'workspace', from: 'archive' });
    setTimeout(() => {
      const card = board.querySelector(`[data-id="${CSS.escape(note.id)}"]`);
      card?.classList.add('ws-flash');
      setTimeout(() => card?.classList.remove('ws-flash'), FLASH_MS);
    }, FLASH_DELAY_MS);
  }

  /** "transfer-confirmed" from the strip: it holds these notes on disk now. @param {any} p */
  function onConfirmed(p) {
    if (p?.target !== 'sticky') return;
    // an open box among them closes as the board redraws
    if (app.store.release(confirmedIds(p)).length) app.renderNotes();
  }

  listen(EV.dragPreviewToWorkspace, showCopy);
  listen(EV.dragPreviewClearWorkspace, stripDragEnded);
  listen(EV.transferToWorkspace, takeFromStrip);
  listen(EV.addToWorkspace, takeFromArchive);
  listen(EV.transferConfirmed, onConfirmed);
}
