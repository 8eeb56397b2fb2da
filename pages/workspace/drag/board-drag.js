// Dragging one card on the board: a floating clone follows the pointer; where it is released
// decides what happens (see plan.js): handed to the strip, shelved in the drawer, woken from
// it, put into a box, or placed. While the cursor is over the strip, the strip draws the card
// from previews. A note handed to the strip stays here until the strip confirms it holds the
// file (drag/receive.js lets go of it then).
//
//   press ─► pending ──moved > 5 px──► dragging ──release──► strip | shelve | into | place
//     │ (window keeps the clicks)            └──cancel──► nothing changes
//     └──release──► a click

import { app } from '../app.js';
import { EV } from '../../lib/events.js';
import { listen } from '../../lib/bridge.js';
import { confirmedIds, heardWithin, STRIP_ANSWER_MS } from '../../lib/drag/transfer.js';
import { nowIso, toSaveForm } from '../../lib/note/record.js';
import { colorClass, setColorClass } from '../../lib/note/colors.js';
import { drawer, setDrawerOpen } from '../drawer.js';
import { boardFrame } from '../views/board/board.js';
import { wakeBoxPos } from '../projects.js';
import { follow } from './gesture.js';
import { pressSelection } from '../selection/selection.js';
import {
  pastThreshold, isOutside, clonePosition, placePos, releasePlan, canDropInto, repairColor, previewOf,
} from './plan.js';

/** @typedef {import('../../lib/note/record.js').Note} WsNote */

/** @typedef {{x: number, y: number}} Point */
/**
 * @typedef {object} Drag
 * @property {string} id
 * @property {HTMLElement} card
 * @property {HTMLElement} clone
 * @property {Point} grab
 * @property {{left: number, top: number}} last
 * @property {Point} cursor
 * @property {Point} boardOrigin
 * @property {{width: number, height: number}} boardSize
 * @property {boolean} fromDrawer
 * @property {boolean} outside
 * @property {HTMLElement | null} boxEl
 * @property {string | null} boxId
 * @property {HTMLElement | null} drawerEl
 * @property {number} springTimer
 * @property {import('../../lib/events.js').DragPreview} preview
 */

const SPRING_MS = 400;

/** @type {HTMLElement} */ let board;
/** @type {any} */ let queuedPreview = null;
let previewFrame = 0;

/** @param {string} id */
const noteById = (id) => app.store.notes.find((n) => n.id === id);

export function initBoardDrag() {
  board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  app.hooks.onCardMouseDown = (e, note, card) => {
    if (pressSelection(e, note, card)) return;
    pressCard(e, note, card);
  };
}

/** @param {any} payload */
function queuePreview(payload) {
  queuedPreview = payload;
  if (previewFrame) return;
  previewFrame = requestAnimationFrame(() => {
    previewFrame = 0;
    if (queuedPreview) app.emit(EV.dragPreviewToSticky, queuedPreview);
    queuedPreview = null;
  });
}

function dropPreview() {
  if (previewFrame) cancelAnimationFrame(previewFrame);
  previewFrame = 0;
  queuedPreview = null;
}

/**
 * A press on a card (on the board or in the drawer): the window keeps the clicks from here; the
 * drag starts once the pointer has moved more than 5 px.
 * @param {MouseEvent} e @param {WsNote} note @param {HTMLElement} card
 */
export function pressCard(e, note, card) {
  e.preventDefault();
  const start = { x: e.clientX, y: e.clientY };
  // the card's own box, unrotated, centred where the rotated card is drawn
  const r = card.getBoundingClientRect();
  const w = card.offsetWidth;
  const h = card.offsetHeight;
  const left = r.left + (r.width - w) / 2;
  const top = r.top + (r.height - h) / 2;
  const grab = { x: e.clientX - left, y: e.clientY - top };
  /** @type {Drag | null} */
  let d = null;
  const g = follow('card', {
    move(ev) {
      if (!d) {
        if (!pastThreshold(start, { x: ev.clientX, y: ev.clientY })) return;
        d = begin(note.id, card, { left, top, w, h }, grab);
        if (!d) {
          g.cancel();
          return;
        }
        g.capture();
      }
      track(d, ev.clientX, ev.clientY);
    },
    up(ev) {
      if (d) release(d, ev.clientX, ev.clientY);
    },
    cancel() {
      if (d) abort(d);
    },
  });
}

/**
 * @param {string} id @param {HTMLElement} card
 * @param {{left: number, top: number, w: number, h: number}} rect @param {Point} grab
 * @returns {Drag | null}
 */
function begin(id, card, rect, grab) {
  const note = noteById(id);
  if (!note || !card.isConnected) return null;
  const fixed = repairColor(note.color, card.classList);
  if (fixed.repaired) {
    console.warn('[tevra] note.color was invalid, fallback from DOM:', fixed.found, JSON.stringify(note));
    note.color = fixed.color;
  }
  const clone = /** @type {HTMLElement} */ (card.cloneNode(true));
  clone.removeAttribute('id');
  clone.removeAttribute('data-id');
  clone.querySelectorAll('.ws-note-grip, .ws-link-knob, .ws-edge-pop, .ws-proj-btn').forEach((x) => x.remove());
  clone.classList.remove('actions-open', 'multi-selected', 'in-drawer', 'drop-target');
  clone.classList.add('drag-clone', 'board-drag');
  setColorClass(clone, note.color);
  Object.assign(clone.style, {
    left: `${rect.left}px`, top: `${rect.top}px`, width: `${rect.w}px`, height: `${rect.h}px`,
  });
  clone.style.setProperty('--tilt', `${note.tilt || 0}deg`);
  document.body.append(clone);
  card.classList.add('dragging-source');
  document.body.classList.add('ws-grabbing');
  // measured also while another view hides the board (a box taken from the drawer there)
  const o = boardFrame();
  return {
    id, card, clone, grab,
    last: { left: rect.left, top: rect.top },
    cursor: { x: rect.left + grab.x, y: rect.top + grab.y },
    boardOrigin: { x: o.left, y: o.top },
    boardSize: { width: o.width, height: o.height },
    fromDrawer: card.classList.contains('in-drawer'),
    outside: false,
    boxEl: null, boxId: null, drawerEl: null, springTimer: 0,
    preview: previewOf(note, card.classList.contains('is-square')),
  };
}

/** @param {Drag} d @param {number} x @param {number} y */
function track(d, x, y) {
  const note = noteById(d.id);
  if (note) {
    if (typeof note.color === 'string' && note.color && !d.clone.classList.contains(colorClass(note.color))) {
      setColorClass(d.clone, note.color);
    }
    d.preview.color = note.color;
    d.preview.text = note.text;
  }
  const pos = clonePosition({ x, y }, d.grab, window.innerHeight);
  d.clone.style.left = `${pos.left}px`;
  d.clone.style.top = `${pos.top}px`;
  d.last = pos;
  d.cursor = { x, y };

  if (isOutside(x, window.innerWidth, app.dockLeft)) {
    setBoxTarget(d, null, null);
    d.outside = true;
    queuePreview({
      note: { ...d.preview }, clientX: x, clientY: y, wsInnerWidth: window.innerWidth, dockLeft: app.dockLeft,
      grabOffsetX: d.grab.x, grabOffsetY: d.grab.y,
    });
    return;
  }
  if (d.outside) {
    d.outside = false;
    dropPreview();
    app.emit(EV.dragPreviewClearSticky, {});
  }

  const hit = document.elementFromPoint(x, y);
  const isBox = !!note?.isProject;
  const drawerEl = /** @type {HTMLElement | null} */ (
    hit?.closest(isBox ? '.ws-drawer-pin, .ws-content.drawer-open .ws-drawer' : '.ws-drawer-pin') ?? null
  );
  setDrawerTarget(d, drawerEl);

  /** @type {HTMLElement | null} */
  let boxEl = null;
  if (!(isBox && drawerEl)) {
    const cand = /** @type {HTMLElement | null} */ (hit?.closest('.ws-project') ?? null);
    if (cand && !cand.classList.contains('drag-clone') && canDropInto(app.store.notes, d.id, cand.dataset.id)) boxEl = cand;
  }
  setBoxTarget(d, boxEl, boxEl ? boxEl.dataset.id || null : null);

  app.hooks.renderArrows?.({ id: d.id, x: pos.left - d.boardOrigin.x, y: pos.top - d.boardOrigin.y });
}

/** @param {Drag} d @param {HTMLElement | null} el @param {string | null} id */
function setBoxTarget(d, el, id) {
  if (d.boxEl === el) return;
  d.boxEl?.classList.remove('drop-target');
  el?.classList.add('drop-target');
  d.boxEl = el;
  d.boxId = id;
}

/** @param {Drag} d @param {HTMLElement | null} el */
function setDrawerTarget(d, el) {
  if (d.drawerEl === el) return;
  d.drawerEl?.classList.remove('drop-target');
  el?.classList.add('drop-target');
  d.drawerEl = el;
  clearTimeout(d.springTimer);
  d.springTimer = 0;
  if (el && el.classList.contains('ws-drawer-pin') && drawer.state === 'closed') {
    // hovering the pin springs the drawer open at its last size
    d.springTimer = window.setTimeout(() => {
      d.springTimer = 0;
      if (d.drawerEl === el && drawer.state === 'closed') setDrawerOpen(true);
    }, SPRING_MS);
  }
}

/** Clone, classes, highlights and queued previews go. @param {Drag} d */
function cleanup(d) {
  d.clone.remove();
  d.card.classList.remove('dragging-source');
  document.body.classList.remove('ws-grabbing');
  setBoxTarget(d, null, null);
  setDrawerTarget(d, null);
  dropPreview();
}

/** Ended without a release seen here: nothing changes. @param {Drag} d */
function abort(d) {
  cleanup(d);
  if (d.outside) app.emit(EV.dragPreviewClearSticky, {});
  app.hooks.renderArrows?.();
}

/** @param {Drag} d @param {number} x @param {number} y */
function release(d, x, y) {
  track(d, x, y);
  const note = noteById(d.id);
  if (!note) {
    abort(d);
    return;
  }
  const plan = releasePlan({
    note, x, winW: window.innerWidth, dockLeft: app.dockLeft, overDrawer: !!d.drawerEl,
    fromDrawer: d.fromDrawer, boxTarget: d.boxId, notes: app.store.notes,
  });
  if (plan.kind === 'strip') {
    handOver(d, note, x, y);
    return;
  }
  if (d.outside) app.emit(EV.dragPreviewClearSticky, {});
  const now = nowIso();
  if (plan.kind === 'shelve') {
    note.dormant = true;
    if (app.currentProject === note.id) app.currentProject = null;
  } else {
    if (plan.wake) note.dormant = false;
    if (plan.kind === 'into') note.project = plan.boxId;
    else {
      note.freePos = placePos(d.last, d.cursor, d.grab, { width: window.innerWidth, height: window.innerHeight }, d.boardOrigin);
      // a box out of the drawer lands wholly on the board, whichever view is shown
      if (plan.wake) note.freePos = wakeBoxPos(note.freePos, d.boardSize.width, d.boardSize.height);
    }
  }
  note.updated = now;
  cleanup(d);
  app.saveState();
  app.renderNotes();
}

/**
 * Past the strip's edge: the strip moves the file into its scope and confirms; the note stays
 * here until then. What the board still owes the disk is written first, so no late save of
 * this note lands in the board's folder after the strip has moved its file away.
 * @param {Drag} d @param {WsNote} note @param {number} x @param {number} y
 */
function handOver(d, note, x, y) {
  const copy = toSaveForm(note);
  const payload = {
    note: copy, subtree: [copy], clientX: x, clientY: y, wsInnerWidth: window.innerWidth, dockLeft: app.dockLeft,
    grabOffsetX: d.grab.x, grabOffsetY: d.grab.y,
  };
  cleanup(d);
  app.emit(EV.dragPreviewClearSticky, {});
  app.renderNotes();
  const store = app.store;
  store.flushPending().then(() => store.idle()).catch(() => {}).then(() => {
    const answered = stripConfirms(note.id, STRIP_ANSWER_MS);
    app.emit(EV.transferToSticky, payload);
    return answered;
  }).then(async (answered) => {
    // No answer: the strip's page is not running. The board moves the file into the strip's
    // folder itself (the strip reads it at its next start) and lets go of the note once it moved.
    if (answered || !store.notes.some((n) => n.id === note.id)) return;
    const out = await store.handOut('sticky', [note]);
    if (out.moved.length) {
      app.renderNotes();
      app.emit(EV.notesChanged, { source: 'workspace' });
    }
    if (out.error) app.toast(app.t('moveFailed'));
  });
}

/**
 * Whether the strip confirms holding `id` within `ms`.
 * @param {string} id @param {number} ms
 */
const stripConfirms = (id, ms) => heardWithin(listen, EV.transferConfirmed,
  (p) => p?.target === 'sticky' && confirmedIds(p).includes(id), ms);
