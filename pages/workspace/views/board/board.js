// The free board: note cards and project boxes of the current level, the make-a-project
// gesture, entering and leaving boxes, the project bar and tint, turning boxes back into notes,
// archiving boxes and sweeping done tasks.

import { app } from '../../app.js';
import { el } from '../../../lib/dom.js';
import { nowIso } from '../../../lib/note/record.js';
import { noteTextHTML, firstLine } from '../../../lib/note/text.js';
import { parseDue } from '../../../lib/dates.js';
import { colorClass, safeColorKey } from '../../../lib/note/colors.js';
import {
  notesAtLevel, projectNoteById, childrenOf, sortBoxChildren, clampNotePos, clampBoxPos, sweepableNotes,
  exitTarget, canEnter, DEFAULT_NOTE_POS, DEFAULT_BOX_POS,
} from '../../projects.js';
import { clicks } from '../../drag/clicks.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

const DRAG_HEADROOM = 240;
const ENLARGE_DELTA = 70;
const SQUARE_FROM = 200;
const FALLBACK_TINT = '#2F5D40';

/** @type {HTMLElement} */ let board;
/** @type {HTMLElement} */ let panel;
/** @type {HTMLElement|null} */ let projectBar = null;
/** @type {HTMLElement|null} */ let raisedCard = null;
/** @type {HTMLElement|null} */ let makeHint = null;

/** @param {string} id */
const noteById = (id) => app.store.notes.find((n) => n.id === id);

/** The name of a box: its first line without markers, or the default name. @param {WsNote} box */
export const boxName = (box) => firstLine(box.text).trim() || app.t('projectDefaultName');

export function initBoard() {
  board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  panel = /** @type {HTMLElement} */ (document.getElementById('wsContent'));
  const wash = el('div', 'ws-proj-wash');
  panel.insertBefore(wash, board);

  board.addEventListener('dblclick', onBoardDblClick);
  board.addEventListener('mousedown', onBoardMouseDown);
  board.addEventListener('click', onBoardClick);
  board.addEventListener('keydown', onBoardKey);
  document.addEventListener('mousedown', (e) => {
    const t = /** @type {HTMLElement} */ (e.target);
    if (raisedCard && !(t instanceof Element && t.closest('.ws-note'))) lowerRaised();
  });

  app.renderNotes = renderNotes;
  app.enterProject = enterProject;
  app.exitProject = exitProject;
  app.applyProjectTint = applyProjectTint;
}

function lowerRaised() {
  raisedCard?.classList.remove('actions-open');
  raisedCard = null;
}

/** Rebuilds the board of the current level, the project bar, the tint, the arrows and the drawer. */
export function renderNotes() {
  const t0 = performance.now();
  const notes = app.store.notes;
  if (app.store.loaded) app.hooks.pruneEdges?.();
  if (app.currentProject && !projectNoteById(notes, app.currentProject)) app.currentProject = null;
  updateProjectBar();
  app.hooks.updateMultiEjectBar?.();
  applyProjectTint();

  // Layout is read once, before any card is written.
  const bw = board.clientWidth;
  const bh = board.clientHeight;
  const frag = document.createDocumentFragment();
  const shown = notesAtLevel(notes, app.currentProject);
  const dow = app.tList('dow');
  for (const n of shown) frag.append(n.isProject ? buildProjectCard(n, { board: { w: bw, h: bh } }) : buildNoteCard(n, bw, bh, dow));
  board.replaceChildren(frag);
  raisedCard = null;
  if (shown.some((n) => n.isProject)) requestAnimationFrame(() => updateOverflowHints(board));

  app.hooks.renderArrows?.();
  app.renderDrawer();
  const ms = performance.now() - t0;
  if (app.perfLog && ms >= 5) console.log(`[kova-perf ws] renderNotes(${notes.length} notes): ${ms.toFixed(1)}ms`);
}

/**
 * @param {WsNote} n
 * @param {number} bw board width
 * @param {number} bh board height
 * @param {string[]} dow weekday names, Sunday first
 */
function buildNoteCard(n, bw, bh, dow) {
  const card = el('div', `ws-note ${colorClass(n.color)}`);
  if (n.done) card.classList.add('done');
  if (app.hooks.isSelected?.(n.id)) card.classList.add('multi-selected');
  card.dataset.id = n.id;
  card.setAttribute('role', 'article');
  card.setAttribute('aria-label', firstLine(n.text).trim() || app.t('untitledNote'));
  card.tabIndex = 0; // Enter opens it for editing, as a double click does
  card.style.setProperty('--tilt', `${n.tilt || 0}deg`);
  /** @type {{x: number, y: number}} */
  let pos = DEFAULT_NOTE_POS;
  // Clamped for drawing only: the panel may be mid-animation or narrowed for a moment, and a
  // position is stored only when the user moves the note.
  if (n.freePos) pos = clampNotePos(n.freePos, bw, bh);
  card.style.left = `${pos.x}px`;
  card.style.top = `${pos.y}px`;
  if (n.height) {
    card.style.height = `${n.height}px`;
    if (n.height >= SQUARE_FROM) card.classList.add('is-square');
  }
  const d = parseDue(n.due);
  if (n.due) {
    const head = el('div', 'ws-note-date');
    if (d) {
      head.append(el('b', '', `${d.getMonth() + 1}/${d.getDate()}`), ` (${dow[d.getDay()] ?? ''})`);
      if (d.getDay() === 0) head.classList.add('sun');
      if (d.getDay() === 6) head.classList.add('sat');
    } else head.textContent = n.due;
    card.append(head);
  }
  const body = el('div', 'ws-note-text');
  body.innerHTML = noteTextHTML(n.text, 'note-hl');
  const grip = el('div', 'ws-note-grip');
  grip.title = app.t('resizeTitle');
  grip.append(el('span', 'ws-note-grip-bar'));
  card.append(body, grip, el('span', 'ws-link-knob knob-l'), el('span', 'ws-link-knob knob-r'));
  return card;
}

/**
 * The board container's rectangle in window coordinates, also while another view hides it:
 * then where it would be, from the panel and the board's insets.
 * @returns {{left: number, top: number, width: number, height: number}}
 */
export function boardFrame() {
  const r = board.getBoundingClientRect();
  if (r.width > 0 && r.height > 0) return { left: r.left, top: r.top, width: r.width, height: r.height };
  const p = panel.getBoundingClientRect();
  const cs = getComputedStyle(board);
  const px = (/** @type {string} */ v) => parseFloat(v) || 0;
  return {
    left: p.left + panel.clientLeft + px(cs.left),
    top: p.top + panel.clientTop + px(cs.top),
    width: Math.max(0, panel.clientWidth - px(cs.left) - px(cs.right)),
    height: Math.max(0, panel.clientHeight - px(cs.top) - px(cs.bottom)),
  };
}

/**
 * A project box card; also used in the drawer.
 * @param {WsNote} box
 * @param {{inDrawer?: boolean, board?: {w: number, h: number}}} [opts]  `board`: the board's
 *   size, to keep the box in reach
 */
export function buildProjectCard(box, opts = {}) {
  const card = el('div', `ws-project ${colorClass(box.color)}`);
  card.dataset.id = box.id;
  card.setAttribute('role', 'group');
  card.setAttribute('aria-label', boxName(box));
  if (!opts.inDrawer) card.tabIndex = 0; // Enter opens the box, as a double click does
  if (opts.inDrawer) card.classList.add('in-drawer');
  else {
    let pos = box.freePos || DEFAULT_BOX_POS;
    if (box.freePos && opts.board) pos = clampBoxPos(box.freePos, opts.board.w, opts.board.h);
    card.style.left = `${pos.x}px`;
    card.style.top = `${pos.y}px`;
    card.style.setProperty('--tilt', `${box.tilt || 0}deg`);
  }
  const kids = sortBoxChildren(childrenOf(app.store.notes, box.id));
  const head = el('div', 'ws-project-head');
  head.append(el('span', 'ws-folder-icon'), el('span', 'ws-project-name', boxName(box)));
  if (kids.length > 0) head.append(el('span', 'ws-project-count', String(kids.length)));
  const list = el('div', 'ws-project-list');
  for (const k of kids) list.append(buildRow(k));
  if (kids.length === 0) list.append(el('div', 'ws-project-empty', app.t('doubleClickToOpen')));
  list.addEventListener('scroll', () => updateOverflowHint(card));
  list.addEventListener('wheel', (e) => {
    const before = list.scrollTop;
    list.scrollTop += e.deltaY;
    if (list.scrollTop !== before) {
      e.preventDefault();
      e.stopPropagation();
    }
  }, { passive: false });

  const turnBack = el('button', 'ws-proj-btn ws-proj-turnback', '↩');
  turnBack.title = app.t('turnBackTitle');
  turnBack.addEventListener('click', (e) => {
    e.stopPropagation();
    turnBackIntoNote(box.id);
  });
  const archive = el('button', 'ws-proj-btn ws-proj-archive', '🗂');
  archive.title = app.t('archiveBoxTitle');
  archive.addEventListener('click', (e) => {
    e.stopPropagation();
    archiveBox(box.id);
  });
  card.append(head, el('div', 'ws-project-divider'), list, el('div', 'ws-project-fade'), el('div', 'ws-project-more'), turnBack, archive);
  if (!opts.inDrawer) {
    card.addEventListener('dblclick', (e) => {
      if (/** @type {Element} */ (e.target).closest('button')) return;
      enterProject(box.id);
    });
  }
  return card;
}

/** @param {WsNote} k a note directly inside a box */
function buildRow(k) {
  const row = el('div', `ws-project-row ${colorClass(k.color)}`);
  row.dataset.id = k.id;
  if (k.done) row.classList.add('done');
  if (k.hasCheckbox) {
    const check = el('button', 'ws-row-check', k.done ? '✓' : '');
    check.title = k.done ? app.t('markNotDone') : app.t('markDone');
    check.addEventListener('click', (e) => {
      e.stopPropagation();
      k.done = !k.done;
      k.updated = nowIso();
      app.saveState();
      renderNotes();
    });
    row.append(check);
  }
  row.append(el('span', 'ws-row-title', firstLine(k.text).trim() || app.t('untitledNote')));
  if (k.due) {
    const d = parseDue(k.due);
    row.append(el('span', 'ws-row-date', d ? `${d.getMonth() + 1}/${d.getDate()}` : k.due));
  }
  const eject = el('button', 'ws-row-eject', '⤴');
  eject.title = app.t('leaveProject');
  eject.addEventListener('click', (e) => {
    e.stopPropagation();
    k.project = '';
    k.updated = nowIso();
    app.saveState();
    renderNotes();
  });
  row.append(eject);
  return row;
}

/** @param {ParentNode} root */
export function updateOverflowHints(root) {
  for (const card of root.querySelectorAll('.ws-project')) updateOverflowHint(/** @type {HTMLElement} */ (card));
}

/** The fade and the "+N" badge of one box list. @param {HTMLElement} card */
function updateOverflowHint(card) {
  const list = /** @type {HTMLElement|null} */ (card.querySelector('.ws-project-list'));
  const fade = /** @type {HTMLElement|null} */ (card.querySelector('.ws-project-fade'));
  const more = /** @type {HTMLElement|null} */ (card.querySelector('.ws-project-more'));
  if (!list || !fade || !more) return;
  const overflow = list.scrollHeight - list.clientHeight > 2;
  const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 2;
  fade.classList.toggle('show', overflow && !atEnd);
  const bottom = list.scrollTop + list.clientHeight;
  let hidden = 0;
  for (const row of list.querySelectorAll('.ws-project-row')) {
    const r = /** @type {HTMLElement} */ (row);
    if (r.offsetTop + r.offsetHeight / 2 > bottom) hidden++;
  }
  more.textContent = hidden > 0 ? `+${hidden}` : '';
  more.classList.toggle('show', hidden > 0);
}

/** @param {MouseEvent} e */
function onBoardDblClick(e) {
  // two quick Shift, Ctrl or ⌘ clicks toggle a card in and out of the selection: no editor
  if (e.shiftKey || e.ctrlKey || e.metaKey) return;
  const t = /** @type {Element} */ (e.target);
  if (t.closest('.ws-note-grip, .ws-link-knob, button')) return;
  const card = /** @type {HTMLElement|null} */ (t.closest('.ws-note'));
  const note = card && noteById(card.dataset.id || '');
  if (!card || !note) return;
  app.hooks.openEditPopup?.(note, card.getBoundingClientRect());
}

/** A focused card opens for editing with Enter, a focused box opens with Enter. @param {KeyboardEvent} e */
function onBoardKey(e) {
  if (e.key !== 'Enter' || e.repeat || e.isComposing || e.shiftKey || e.ctrlKey || e.metaKey || e.altKey) return;
  const t = /** @type {HTMLElement} */ (e.target);
  const note = t.matches('.ws-note, .ws-project') ? noteById(t.dataset.id || '') : null;
  if (!note) return;
  e.preventDefault();
  if (t.classList.contains('ws-project')) enterProject(note.id);
  else app.hooks.openEditPopup?.(note, t.getBoundingClientRect());
}

/** @param {MouseEvent} e */
function onBoardMouseDown(e) {
  const t = /** @type {Element} */ (e.target);
  const grip = t.closest('.ws-note-grip');
  const card = /** @type {HTMLElement|null} */ (t.closest('.ws-note, .ws-project'));
  const note = card && noteById(card.dataset.id || '');
  if (!card || !note || e.button !== 0) return;
  if (grip) {
    startMakeProject(e, card, note);
    return;
  }
  if (t.closest('button, .ws-link-knob')) return;
  app.hooks.onCardMouseDown?.(e, note, card);
}

/** @param {MouseEvent} e */
function onBoardClick(e) {
  if (e.shiftKey || e.metaKey || e.ctrlKey) return;
  const t = /** @type {Element} */ (e.target);
  const card = /** @type {HTMLElement|null} */ (t.closest('.ws-note'));
  if (!card || t.closest('button, .ws-note-grip, .ws-link-knob')) return;
  if (raisedCard && raisedCard !== card) raisedCard.classList.remove('actions-open');
  card.classList.add('actions-open');
  raisedCard = card;
}

/**
 * Pulling the grip down far enough offers to turn the note into a box.
 * @param {MouseEvent} e
 * @param {HTMLElement} card
 * @param {WsNote} note
 */
function startMakeProject(e, card, note) {
  e.preventDefault();
  e.stopPropagation();
  const startY = e.clientY;
  const startH = card.offsetHeight;
  if (!makeHint) {
    makeHint = el('div', 'ws-make-project-hint', app.t('makeProjectHint'));
    document.body.append(makeHint);
  }
  const hint = makeHint;
  let grow = 0;
  clicks.hold('make-project');
  /** @param {MouseEvent} ev */
  const onMove = (ev) => {
    grow = Math.min(DRAG_HEADROOM, Math.max(0, ev.clientY - startY));
    card.style.height = `${Math.max(44, startH + grow)}px`;
    const armed = grow >= ENLARGE_DELTA;
    card.classList.toggle('projectizing', armed);
    hint.classList.toggle('show', armed);
    if (armed) {
      const r = card.getBoundingClientRect();
      hint.style.left = `${r.left + r.width / 2}px`;
      hint.style.top = `${r.bottom + 8}px`;
    }
  };
  const onUp = async () => {
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseup', onUp);
    clicks.release('make-project');
    hint.classList.remove('show');
    const ok = grow >= ENLARGE_DELTA && (await app.wsConfirm(app.t('makeProjectAsk'), app.t('makeProject'), app.t('cancel')));
    card.classList.remove('projectizing');
    delete note.height;
    if (ok) {
      note.isProject = true;
      note.updated = nowIso();
      app.saveState();
      renderNotes();
    } else {
      card.style.height = '';
      card.classList.remove('is-square');
      app.saveState();
      app.hooks.renderArrows?.();
    }
  };
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', onUp);
}

/** @param {string} id */
export function enterProject(id) {
  if (!canEnter(app.store.notes, id)) return;
  app.currentProject = id;
  app.hooks.clearSelection?.();
  renderNotes();
}

export function exitProject() {
  app.currentProject = exitTarget(app.store.notes, app.currentProject);
  app.hooks.clearSelection?.();
  renderNotes();
}

/** @param {string} boxId */
async function turnBackIntoNote(boxId) {
  const box = projectNoteById(app.store.notes, boxId);
  if (!box) return;
  const kids = childrenOf(app.store.notes, boxId);
  if (!(await app.wsConfirm(app.t('turnBackAsk', kids.length), app.t('turnBackOk')))) return;
  const now = nowIso();
  for (const k of kids) {
    k.project = '';
    k.updated = now;
  }
  box.isProject = false;
  delete box.height;
  box.updated = now;
  if (app.currentProject === boxId) app.currentProject = null;
  app.saveState();
  renderNotes();
}

/**
 * Sends notes to the archive. Their files move first; a note whose move fails stays here.
 * @param {WsNote[]} group
 */
async function archiveNotes(group) {
  const { failed } = await app.store.archiveGroup(group, () => {});
  app.saveState();
  renderNotes();
  if (failed.length) app.toast(app.t('archiveFailed', failed.length));
}

/** Archives a box with the notes directly inside it. @param {string} boxId */
export async function archiveBox(boxId) {
  const box = projectNoteById(app.store.notes, boxId);
  if (!box) return;
  const kids = childrenOf(app.store.notes, boxId);
  if (!(await app.wsConfirm(app.t('archiveBoxAsk', kids.length), app.t('archive')))) return;
  if (app.currentProject === boxId) app.currentProject = null;
  const pending = archiveNotes([box, ...kids]);
  renderNotes();
  await pending;
}

async function sweepDone() {
  const boxId = app.currentProject;
  if (!boxId) return;
  const done = sweepableNotes(app.store.notes, boxId, app.colorCategories);
  if (!done.length) return;
  if (!(await app.wsConfirm(app.t('sweepAsk', done.length), app.t('archive')))) return;
  const pending = archiveNotes(done);
  renderNotes();
  await pending;
}

/** The bar over an open box: its name, the way back, and the sweep button. */
function updateProjectBar() {
  const box = projectNoteById(app.store.notes, app.currentProject);
  if (!box) {
    projectBar?.remove();
    return;
  }
  if (!projectBar) {
    projectBar = el('div', 'ws-project-bar');
    projectBar.addEventListener('click', () => exitProject());
  }
  const sweep = sweepableNotes(app.store.notes, box.id, app.colorCategories);
  const parts = [el('span', 'ws-bar-back', '‹'), el('span', 'ws-bar-dot'), el('span', 'ws-bar-name', boxName(box))];
  if (sweep.length) {
    const b = el('button', 'ws-bar-sweep', app.t('sweepLabel', sweep.length));
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      sweepDone();
    });
    parts.push(b);
  }
  const slot = projectBar.querySelector('.ws-bar-eject-slot') || el('span', 'ws-bar-eject-slot');
  projectBar.replaceChildren(...parts, slot);
  if (!projectBar.isConnected) panel.insertBefore(projectBar, board);
}

/** Lights the panel in the open box's colour, in mode "free" only. */
export function applyProjectTint() {
  const box = app.wsViewMode === 'free' ? projectNoteById(app.store.notes, app.currentProject) : undefined;
  for (const c of [...panel.classList]) if (c.startsWith('proj-')) panel.classList.remove(c);
  if (!box) {
    panel.classList.remove('in-project');
    panel.style.removeProperty('--proj-tint');
    return;
  }
  const key = !box.color || box.color === 'claude' ? 'post-blue' : safeColorKey(box.color);
  const value = getComputedStyle(document.documentElement).getPropertyValue(`--c-${key}`).trim();
  panel.classList.add('in-project', `proj-${key}`);
  panel.style.setProperty('--proj-tint', value || FALLBACK_TINT);
}
