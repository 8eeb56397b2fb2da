// The create/edit popup: every note of both windows is written here. It sits beside the point or
// card it was opened from, previews the note where it will appear, and on Done either answers
// the strip by event (strip notes) or changes the board's own store (board notes).
//
//   open ─► editing (previews follow each change) ─► Done ─► saved, closed
//                                                  └► Escape / another popup ─► reverted, closed

import { app } from '../app.js';
import { el, scrollSidewaysWithWheel } from '../../lib/dom.js';
import { EV } from '../../lib/events.js';
import { newNoteId, normalizeNote, nowIso } from '../../lib/note/record.js';
import { conflictCopyOf } from '../../lib/save/disk-merge.js';
import { COLORS, applyColorChange, safeColorKey, setColorClass } from '../../lib/note/colors.js';
import { appendNoteText } from '../../lib/note/text.js';
import { closeCalPicker, isCalPickerOpen, openCalPicker } from './cal-picker.js';
import { placeAnchored, anchorRect } from './anchor.js';
import { textToTokens, readEditorText } from './tokens.js';
import { dayChips, chipsToAppend, chipLines, dateBoxText, FIRST_LAST_OFFSET } from './chips.js';
import { editorKeyAction } from './keys.js';
import { clicks } from '../drag/clicks.js';
import {
  initialWorking, setWorkingDue, planDone, applyWorking, previewSnapshot, previewPayload, newBoardNoteFields, hasText,
} from './plan.js';

/** @typedef {import('./plan.js').OpenOptions} OpenOptions */
/** @typedef {import('./plan.js').Working} Working */
/** @typedef {import('../../lib/note/record.js').Note} WsNote */

const CLOSE_MS = 220;
const REFOCUS_MS = 70;
/** Chips built with the popup itself; more than the row shows. */
const FIRST_VISIBLE_OFFSET = 7;
const TIME_RE = /^([01]?\d|2[0-3]):[0-5]\d$/;

/**
 * @typedef {Object} Session
 * @property {OpenOptions} opts
 * @property {Working} w
 * @property {HTMLElement|null} backdrop
 * @property {HTMLElement|null} popup
 * @property {HTMLElement|null} editor
 * @property {HTMLElement|null} boardGhost
 * @property {HTMLElement|null} cellGhost
 * @property {ReturnType<typeof previewSnapshot>|null} snapshot the board note before the live edit
 * @property {any} [stored] the board note the edit started on
 * @property {boolean} stripGhost
 * @property {(e: KeyboardEvent) => void} onKey
 * @property {() => void} refresh redraws the parts that show the working values
 * @property {Element|null} returnTo where the keyboard was when the popup opened
 */

/** @type {Session|null} */
let current = null;
let popupCount = 0;

/** The popup and its arrow take the note's colour as "color-" + key. @param {HTMLElement} node @param {string} color */
function setPopupColor(node, color) {
  for (const c of [...node.classList]) if (c.startsWith('color-')) node.classList.remove(c);
  node.classList.add('color-' + safeColorKey(color));
}

/** @param {string} id */
const boardNote = (id) => app.store.notes.find((n) => n.id === id);

/** @param {string} id @returns {HTMLElement|null} */
const boardCard = (id) => document.querySelector(`#wsNotes .ws-note[data-id="${CSS.escape(id)}"]`);

export const isPopupOpen = () => current !== null;

/**
 * Opens the popup; any popup already open is cancelled first.
 * @param {OpenOptions} opts
 */
export function openCreateNotePopup(opts) {
  // A popup replacing another keeps the window's clicks: the two calls run on worker threads
  // and could arrive in either order, so no "off" is sent between them.
  clicks.hold('popup');
  closeCreateNotePopup({ replacing: true });
  /** @type {Session} */
  const s = {
    opts,
    w: /** @type {any} */ (null),
    backdrop: null,
    popup: null,
    editor: null,
    boardGhost: null,
    cellGhost: null,
    snapshot: null,
    stripGhost: false,
    onKey: () => {},
    refresh: () => {},
    returnTo: document.activeElement,
  };
  current = s;
  try {
    build(s);
  } catch (err) {
    // Whatever was built goes again: no ghost, no preview, no held clicks stay behind.
    console.error('openCreateNotePopup failed:', err);
    closeCreateNotePopup();
    s.popup?.remove();
  }
}

/**
 * Closes the popup. Unless the edit was committed, a board note gets its values back.
 * @param {{committed?: boolean, replacing?: boolean}} [how] replacing: another popup opens at once
 */
export function closeCreateNotePopup(how = {}) {
  const s = current;
  if (!s) return;
  current = null;
  const { backdrop, popup } = s;
  if (popup) {
    popup.classList.remove('is-shown');
    popup.classList.add('is-closing');
  }
  backdrop?.remove();
  setTimeout(() => popup?.remove(), CLOSE_MS);
  if (!how.replacing) clicks.release('popup');
  s.cellGhost?.remove();
  s.boardGhost?.remove();
  app.emit(EV.stickyGhostEnd, {});
  const n = s.opts.note;
  if (n && n.scope === 'sticky') app.emit(EV.editLivePreviewEnd, { id: n.id });
  if (n && n.scope === 'workspace' && s.snapshot && !how.committed) revertBoardNote(n.id, s.snapshot);
  window.removeEventListener('keydown', s.onKey, true);
  closeCalPicker();
  if (!how.replacing) returnFocus(s);
  // The strip's card still holds its page's focus; its window takes the keyboard back.
  if (!how.replacing && (s.opts.fromSticky || s.opts.note?.scope === 'sticky')) app.invoke('focus_sticky');
}

/**
 * The keyboard goes back where it was when the popup opened; a board card redrawn by the save
 * is found again by its id. Left alone when the person has put the focus somewhere else.
 * @param {Session} s
 */
function returnFocus(s) {
  const was = s.returnTo;
  if (!(was instanceof HTMLElement) || was === document.body) return;
  const id = was.dataset.id;
  setTimeout(() => {
    const a = document.activeElement;
    if (current || (a && a !== document.body && a.isConnected && !s.popup?.contains(a))) return;
    const again = was.isConnected ? was
      : id && was.matches('.ws-note, .ws-project') ? document.querySelector(`#wsNotes [data-id="${CSS.escape(id)}"]`) : null;
    /** @type {HTMLElement|null} */ (again)?.focus({ preventScroll: true });
  }, 0);
}

/** @param {string} id @param {ReturnType<typeof previewSnapshot>} snap */
function revertBoardNote(id, snap) {
  const note = boardNote(id);
  if (!note) return;
  Object.assign(note, snap);
  app.renderNotes();
  // A save pass that ran while the popup was open wrote the previewed values; this one writes
  // the note back as it was (and writes nothing when no pass ran).
  app.saveState();
}

/** Redraws the board and the date view shown, where the note may be a pill, a card or a bar. */
function redrawAfterCommit() {
  app.renderNotes();
  if (app.wsViewMode !== 'free') app.views.render();
}

// ---------------------------------------------------------------- building

/** @param {Session} s */
function build(s) {
  const { opts } = s;
  const edit = opts.note || null;
  const backdrop = el('div', 'ws-pop-backdrop');
  const popup = el('div', 'ws-pop');
  popup.setAttribute('role', 'dialog');
  popup.setAttribute('aria-modal', 'true');
  s.backdrop = backdrop;
  s.popup = popup;
  for (const type of ['mousedown', 'click', 'dblclick']) popup.addEventListener(type, (e) => e.stopPropagation());
  // Typing and scrolling in the popup are its own: no board shortcut or drawer flick sees them.
  // Ctrl+Enter saves wherever the focus is (a colour or chip just clicked); the editor and the
  // time fields have handled their own keys by the time the event gets here.
  popup.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.defaultPrevented || e.isComposing || e.key !== 'Enter' || !(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    done();
  });
  popup.addEventListener('wheel', (e) => e.stopPropagation(), { passive: true });
  backdrop.addEventListener('mousedown', (e) => {
    e.preventDefault();
    e.stopPropagation();
  });
  backdrop.addEventListener('click', (e) => {
    e.stopPropagation();
    done();
  });
  backdrop.addEventListener('dblclick', (e) => e.stopPropagation());

  const stored = edit && edit.scope === 'workspace' ? boardNote(edit.id) : undefined;
  s.w = initialWorking(opts, stored);
  const w = s.w;
  if (edit && edit.scope === 'workspace' && stored) {
    s.snapshot = previewSnapshot(stored);
    s.stored = stored;
  }

  const anchor = anchorRect(opts.anchor);
  const arrow = anchor ? el('div', 'ws-pop-arrow') : null;
  if (arrow) popup.append(arrow);

  // Previews of a new note where it will appear.
  if (!edit && opts.previewHost && opts.previewType === 'cell') {
    s.cellGhost = el('div', 'mc-pill is-ghost');
    (opts.previewHost.querySelector('.mc-notes') || opts.previewHost).append(s.cellGhost);
  }
  if (!edit && opts.wsFree && opts.wsFreePos) {
    const g = el('div', 'ws-note ws-create-ghost');
    g.style.left = `${opts.wsFreePos.x}px`;
    g.style.top = `${opts.wsFreePos.y}px`;
    g.append(el('div', 'ws-note-text'));
    document.getElementById('wsNotes')?.append(g);
    s.boardGhost = g;
  }
  if (!edit && opts.fromSticky) {
    s.stripGhost = true;
    app.emit(EV.stickyGhostStart, { ...previewPayload(w), text: '' });
  }

  // Head
  const head = el('div', 'ws-pop-head');
  const title = el('div', 'ws-pop-title', app.t(edit ? 'editNote' : 'newNote'));
  title.id = `wsPopTitle${++popupCount}`; // the one closing may still be fading out
  popup.setAttribute('aria-labelledby', title.id);
  head.append(title);
  const task = el('button', 'ws-pop-task');
  task.append(el('span', 'ws-pop-task-box'), el('span', 'ws-pop-task-label', app.t('task')));
  task.title = app.t('taskToggleTitle');
  task.addEventListener('click', () => {
    w.hasCheckbox = !w.hasCheckbox;
    changed();
  });
  head.append(task);

  // Body
  const bodySec = el('div', 'ws-pop-sec');
  const bodyLabel = el('div', 'ws-pop-label-row');
  const hl = el('button', 'ws-pop-hl');
  hl.append(el('span', 'ws-pop-hl-icon'), el('span', '', app.t('hlButton')));
  hl.title = app.t('hlTitle');
  hl.addEventListener('mousedown', (e) => e.preventDefault()); // keeps the selection
  hl.addEventListener('click', () => toggleHighlight(editor, onEdit));
  bodyLabel.append(el('span', 'ws-pop-label', app.t('body')), hl);
  const editor = el('div', 'ws-pop-editor');
  editor.contentEditable = 'true';
  editor.spellcheck = false;
  editor.setAttribute('role', 'textbox');
  editor.setAttribute('aria-multiline', 'true');
  editor.setAttribute('aria-label', app.t('body'));
  editor.dataset.placeholder = app.t('bodyPlaceholder');
  editor.append(tokensFragment(w.text));
  s.editor = editor;
  const onEdit = () => {
    w.text = readEditorText(editor);
    changed({ textOnly: true });
  };
  editor.addEventListener('input', onEdit);
  editor.addEventListener('paste', (e) => {
    e.preventDefault();
    const text = (e.clipboardData?.getData('text/plain') || '').replace(/\r\n?/g, '\n');
    insertPlainText(text);
  });
  editor.addEventListener('keydown', (e) => {
    const action = editorKeyAction(e, { enterSaves: app.enterSaves });
    if (!action) return;
    e.preventDefault();
    if (action === 'save') done();
    else if (action === 'highlight') toggleHighlight(editor, onEdit);
    else document.execCommand('insertLineBreak');
  });
  bodySec.append(bodyLabel, editor);

  // Date
  const dateSec = el('div', 'ws-pop-sec');
  const dateLabel = el('div', 'ws-pop-label-row');
  dateLabel.append(el('span', 'ws-pop-label', app.t('date')), el('span', 'ws-pop-aside', app.t('optional')));
  const dateBox = el('button', 'ws-pop-datebox');
  dateBox.title = app.t('pickDateTitle');
  /** @param {string|null} ymd */
  const pick = (ymd) => {
    setWorkingDue(w, ymd);
    changed();
  };
  const openPicker = () => openCalPicker(dateBox.getBoundingClientRect(), (ymd) => pick(ymd));
  dateBox.addEventListener('click', openPicker);
  const chips = el('div', 'ws-pop-chips');
  const calChip = el('button', 'ws-pop-chip ws-pop-chip-cal');
  calChip.append(el('span', 'ws-pop-cal-icon'));
  calChip.setAttribute('aria-label', app.t('calChipTitle'));
  calChip.title = app.t('calChipTitle');
  calChip.addEventListener('click', openPicker);
  chips.append(calChip);
  const today = new Date();
  const dow = app.tList('dow');
  let lastOffset = -1;
  /** @param {number} from @param {number} to */
  const addChips = (from, to) => {
    for (const c of dayChips(today, from, to)) {
      const [l1, l2] = chipLines(c, app.t, dow);
      const b = el('button', 'ws-pop-chip');
      b.dataset.ymd = c.ymd;
      if (c.dow === 0) b.classList.add('sun');
      if (c.dow === 6) b.classList.add('sat');
      if (c.offset === 0) b.classList.add('is-today');
      if (c.ymd === w.due) b.classList.add('is-selected');
      b.append(el('span', 'ws-pop-chip-l1', l1), el('span', 'ws-pop-chip-l2', l2));
      chips.append(b);
      lastOffset = c.offset;
    }
  };
  // The first week is in the opening frame; the rest of the first month follows once it is
  // painted, out of sight at the end of the row.
  addChips(0, FIRST_VISIBLE_OFFSET);
  chips.addEventListener('click', (e) => {
    const b = /** @type {HTMLElement|null} */ (/** @type {Element} */ (e.target).closest('.ws-pop-chip[data-ymd]'));
    if (b) pick(b.dataset.ymd || null);
  });
  chips.addEventListener('scroll', () => {
    const more = chipsToAppend(lastOffset, chips);
    if (more) addChips(more.from, more.to);
  }, { passive: true });
  scrollSidewaysWithWheel(chips);

  const timeRow = el('div', 'ws-pop-time-row');
  const startInput = /** @type {HTMLInputElement} */ (el('input', 'ws-pop-time'));
  startInput.type = 'text';
  startInput.inputMode = 'numeric';
  startInput.placeholder = '9:00';
  startInput.maxLength = 5;
  startInput.title = app.t('startTimeTitle');
  startInput.setAttribute('aria-label', app.t('startTimeTitle'));
  startInput.value = w.startTime || '';
  const durInput = /** @type {HTMLInputElement} */ (el('input', 'ws-pop-dur'));
  durInput.type = 'number';
  durInput.min = '0';
  durInput.max = '1440';
  durInput.step = '5';
  durInput.placeholder = '60';
  durInput.title = app.t('durationTitle');
  durInput.setAttribute('aria-label', app.t('durationTitle'));
  durInput.value = w.durationMin ? String(w.durationMin) : '';
  startInput.addEventListener('input', () => {
    const v = startInput.value.trim();
    const ok = v === '' || TIME_RE.test(v);
    startInput.classList.toggle('is-invalid', !ok);
    if (ok) w.startTime = v;
  });
  durInput.addEventListener('input', () => {
    const v = durInput.value.trim();
    const n = v === '' ? 0 : Number(v);
    const ok = Number.isFinite(n) && n >= 0 && n <= 1440;
    durInput.classList.toggle('is-invalid', !ok);
    if (ok) w.durationMin = Math.round(n);
  });
  for (const input of [startInput, durInput]) {
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.isComposing) {
        e.preventDefault();
        done();
      }
    });
  }
  timeRow.append(el('span', 'ws-pop-label', app.t('timeLabel')), startInput, durInput, el('span', 'ws-pop-aside', app.t('minutesShort')));
  dateSec.append(dateLabel, dateBox, chips, timeRow);

  // Colour
  const colorSec = el('div', 'ws-pop-sec');
  colorSec.append(el('div', 'ws-pop-label', app.t('color')));
  const swatches = el('div', 'ws-pop-swatches');
  for (const c of COLORS) {
    const b = el('button', `ws-pop-swatch c-${c.key}`);
    b.dataset.color = c.key;
    b.title = app.t(c.boardLabelKey);
    b.setAttribute('aria-label', app.t(c.boardLabelKey));
    b.addEventListener('click', () => {
      w.color = c.key;
      changed();
    });
    swatches.append(b);
  }
  colorSec.append(swatches);

  popup.append(head, bodySec, dateSec, colorSec);
  if (edit) popup.append(buildActions(edit, stored));
  const foot = el('div', 'ws-pop-foot');
  const doneBtn = el('button', 'ws-pop-done', app.t('done'));
  doneBtn.addEventListener('click', () => done());
  foot.append(doneBtn);
  popup.append(foot);

  s.refresh = () => {
    setPopupColor(popup, w.color);
    task.classList.toggle('is-on', w.hasCheckbox);
    task.setAttribute('aria-pressed', String(w.hasCheckbox));
    dateBox.textContent = dateBoxText(w.due, { pickDate: app.t('pickDate'), fmtFullDate: (d) => app.t('fmtFullDate', d, false) });
    dateBox.classList.toggle('is-empty', !w.due);
    for (const b of chips.querySelectorAll('.ws-pop-chip[data-ymd]')) {
      b.classList.toggle('is-selected', /** @type {HTMLElement} */ (b).dataset.ymd === w.due);
    }
    for (const b of swatches.children) {
      b.classList.toggle('is-current', /** @type {HTMLElement} */ (b).dataset.color === w.color);
    }
  };
  s.refresh();
  editor.classList.toggle('is-blank', !hasText(w));
  updatePreviews(s);

  s.onKey = (e) => {
    if (e.key !== 'Escape' || current !== s) return;
    // Escape in the calendar picker closes the picker only (it gives the focus back)
    if (document.activeElement?.closest('.ws-cal-picker')) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    closeCreateNotePopup();
  };
  window.addEventListener('keydown', s.onKey, true);

  document.body.append(backdrop, popup);
  // The row opens at its start: today's chip comes first (past days are never offered), so
  // scrolling to it less 56 px is no scroll at all, and no layout is forced for it.

  // Placed once its size is known, then shown and focused on the next frame.
  if (arrow) {
    const size = { width: popup.offsetWidth, height: popup.offsetHeight };
    const p = placeAnchored(anchor, size, { width: window.innerWidth, height: window.innerHeight });
    popup.style.left = `${p.left}px`;
    popup.style.top = `${p.top}px`;
    if (p.side) popup.classList.add(`side-${p.side}`);
    if (p.arrow) {
      arrow.style.left = `${p.arrow.left}px`;
      arrow.style.top = `${p.arrow.top}px`;
    }
  } else popup.classList.add('is-centred');
  requestAnimationFrame(() => {
    if (current !== s) return;
    popup.classList.add('is-shown');
    setTimeout(() => {
      if (current === s && lastOffset < FIRST_LAST_OFFSET) addChips(lastOffset + 1, FIRST_LAST_OFFSET);
    }, 0);
    app.invoke('focus_workspace');
    focusEditorEnd(editor);
    // The window may become key only after the first focus; try once more (unless the keyboard
    // has already gone on, into the popup or its calendar picker).
    setTimeout(() => {
      if (current === s && document.activeElement !== editor && !popup.contains(document.activeElement) && !isCalPickerOpen()) focusEditorEnd(editor);
    }, REFOCUS_MS);
  });

  /** @param {{textOnly?: boolean}} [what] */
  function changed(what = {}) {
    if (current !== s) return;
    if (!what.textOnly) s.refresh();
    editor.classList.toggle('is-blank', !hasText(w));
    updatePreviews(s, what);
  }
}

/**
 * The archive, delete and project buttons of edit mode.
 * @param {import('./plan.js').EditTarget} edit
 * @param {WsNote|undefined} stored
 */
function buildActions(edit, stored) {
  const row = el('div', 'ws-pop-actions');
  const onBoard = edit.scope === 'workspace';
  if (onBoard && stored && stored.project) {
    const b = el('button', 'ws-pop-act', app.t('leaveProject'));
    b.title = app.t('leaveProjectTitle');
    b.addEventListener('click', () => {
      const note = boardNote(edit.id);
      closeCreateNotePopup();
      if (!note) return;
      note.project = '';
      note.updated = nowIso();
      app.saveState();
      app.renderNotes();
    });
    row.append(b);
  } else if (!(stored && stored.isProject)) {
    const b = el('button', 'ws-pop-act', app.t('makeProject'));
    b.title = app.t('makeProjectTitle');
    b.addEventListener('click', () => {
      closeCreateNotePopup();
      if (!onBoard) {
        app.emit(EV.updateStickyNote, { id: edit.id, isProject: true });
        return;
      }
      const note = boardNote(edit.id);
      if (!note) return;
      note.isProject = true;
      note.updated = nowIso();
      app.saveState();
      app.renderNotes();
    });
    row.append(b);
  }
  row.append(el('span', 'ws-pop-actions-gap'));
  const archive = el('button', 'ws-pop-act ws-pop-archive', app.t('archive'));
  archive.title = app.t('archiveNoteTitle');
  archive.addEventListener('click', () => {
    closeCreateNotePopup();
    archiveTarget(edit);
  });
  const del = el('button', 'ws-pop-act ws-pop-delete', app.t('delete'));
  del.title = app.t('deleteNoteTitle');
  del.addEventListener('click', () => {
    closeCreateNotePopup();
    if (!onBoard) {
      app.emit(EV.deleteStickyNote, { id: edit.id });
      return;
    }
    const note = boardNote(edit.id);
    if (!note) return;
    app.store.notes = app.store.notes.filter((n) => n.id !== note.id);
    redrawAfterCommit();
    // The store moves the file to the trash; a failed move brings the note back.
    app.store.moveNoteToTrash(note).then((ok) => {
      if (ok) app.saveState();
      else {
        app.toast(app.t('trashFailed'));
        redrawAfterCommit();
      }
    });
  });
  row.append(archive, del);
  return row;
}

/**
 * Sends the edited note to the archive. A board note's file is moved first; the board drops it
 * only once the move succeeded, and keeps it (with a message) when it failed.
 * @param {import('./plan.js').EditTarget} edit
 */
async function archiveTarget(edit) {
  if (edit.scope === 'sticky') {
    app.emit(EV.transferConfirmed, { id: edit.id, target: 'archive' });
    return;
  }
  const note = boardNote(edit.id);
  if (!note) return;
  const { failed } = await app.store.archiveGroup([note]);
  app.saveState();
  redrawAfterCommit();
  if (failed.length) app.toast(app.t('popupArchiveFailed'));
}

// ---------------------------------------------------------------- Done

function done() {
  const s = current;
  if (!s) return;
  const { opts, w } = s;
  const plan = planDone(opts, w);
  switch (plan.kind) {
    case 'archive': {
      // The note goes as it was, not emptied.
      closeCreateNotePopup({ committed: false });
      archiveTarget(/** @type {import('./plan.js').EditTarget} */ (opts.note));
      return;
    }
    case 'update-sticky':
      // The update goes first, so the strip never redraws the old text in between.
      app.emit(EV.updateStickyNote, plan.payload);
      closeCreateNotePopup({ committed: true });
      return;
    case 'update-workspace': {
      let note = boardNote(plan.id);
      if (note && s.stored && note !== s.stored) {
        // Another program's version of the note came in while the popup was open: it stays, and
        // the edit becomes a note of its own (the one the reload made, or a new one).
        note = conflictCopyOf(s.stored) || s.stored;
        if (note === s.stored) {
          note = { ...s.stored, id: newNoteId() };
          app.store.notes.push(note);
        }
        app.emit(EV.diskNotice, { kind: 'conflict', scope: 'workspace', id: plan.id, copyId: note.id });
      } else if (note && s.snapshot) Object.assign(note, s.snapshot);
      closeCreateNotePopup({ committed: true });
      if (!note) return;
      applyWorking(note, w, { setColor: (n, c) => applyColorChange(n, c, app.colorCategories, nowIso), full: true });
      note.updated = nowIso();
      app.saveState();
      redrawAfterCommit();
      return;
    }
    case 'create-workspace': {
      const now = nowIso();
      const note = normalizeNote({
        id: newNoteId(), ...newBoardNoteFields(w, plan.pos, app.currentProject), created: now, updated: now,
      });
      closeCreateNotePopup({ committed: true });
      app.store.notes.push(note);
      // a note spawned by an arrow dropped on empty space is linked from its parent
      if (opts.linkFromId) app.hooks.linkSpawned?.(opts.linkFromId, note.id, opts.linkFromSide);
      app.saveState();
      redrawAfterCommit();
      return;
    }
    case 'create-sticky':
      if (plan.payload.due) app.hooks.onStickyCreateDate?.(plan.payload.due.slice(0, 10));
      app.emit(EV.createStickyNote, plan.payload);
      closeCreateNotePopup({ committed: true });
      return;
    default:
      closeCreateNotePopup();
  }
}

// ---------------------------------------------------------------- previews

/**
 * @param {Session} s
 * @param {{textOnly?: boolean}} [what]
 */
function updatePreviews(s, what = {}) {
  const { w, opts } = s;
  const shown = w.text.trim() ? w.text : '';
  if (s.cellGhost) {
    setColorClass(s.cellGhost, w.color);
    s.cellGhost.textContent = shown || app.t('newNotePlaceholder');
  }
  if (s.boardGhost) {
    setColorClass(s.boardGhost, w.color);
    const body = /** @type {HTMLElement} */ (s.boardGhost.firstChild);
    body.replaceChildren();
    if (shown) appendNoteText(body, shown, 'note-hl');
    else body.textContent = app.t('newNotePlaceholder');
  }
  if (s.stripGhost) app.emit(EV.stickyGhostUpdate, previewPayload(w));
  const n = opts.note;
  if (n && n.scope === 'sticky') app.emit(EV.editLivePreview, { id: n.id, ...previewPayload(w) });
  if (n && n.scope === 'workspace' && s.snapshot) {
    const note = boardNote(n.id);
    if (!note) return;
    applyWorking(note, w);
    // Typing redraws the one card; other changes redraw the board.
    const card = what.textOnly ? boardCard(n.id) : null;
    const text = card && /** @type {HTMLElement|null} */ (card.querySelector('.ws-note-text'));
    if (text) {
      text.replaceChildren();
      appendNoteText(text, note.text, 'note-hl');
    } else app.renderNotes();
  }
}

// ---------------------------------------------------------------- editor

/** @param {string} text @returns {DocumentFragment} the stored text as editor nodes, text nodes only */
function tokensFragment(text) {
  const frag = document.createDocumentFragment();
  for (const t of textToTokens(text)) {
    if (t.kind === 'br') frag.append(document.createElement('br'));
    else if (t.kind === 'text') frag.append(document.createTextNode(t.text));
    else {
      const m = document.createElement('mark');
      m.className = 'note-hl';
      m.append(document.createTextNode(t.text));
      frag.append(m);
    }
  }
  // A trailing break needs a second one to show the empty last line.
  if (frag.lastChild && frag.lastChild.nodeName === 'BR') frag.append(document.createElement('br'));
  return frag;
}

/** @param {HTMLElement} editor */
function focusEditorEnd(editor) {
  editor.focus();
  const sel = window.getSelection();
  if (!sel) return;
  const r = document.createRange();
  r.selectNodeContents(editor);
  r.collapse(false);
  sel.removeAllRanges();
  sel.addRange(r);
}

/** Pasted text arrives as characters and line breaks only. @param {string} text */
function insertPlainText(text) {
  text.split('\n').forEach((line, i) => {
    if (i > 0) document.execCommand('insertLineBreak');
    if (line) document.execCommand('insertText', false, line);
  });
}

/** @param {Node} node @param {HTMLElement} editor @returns {HTMLElement|null} */
function markAround(node, editor) {
  const start = node.nodeType === Node.ELEMENT_NODE ? /** @type {Element} */ (node) : node.parentElement;
  const m = start ? start.closest('mark') : null;
  return m && editor.contains(m) ? /** @type {HTMLElement} */ (m) : null;
}

/** @param {Element} m */
function unwrap(m) {
  m.replaceWith(...m.childNodes);
}

/**
 * Highlights the selection, or removes the highlight the selection lies in.
 * @param {HTMLElement} editor
 * @param {() => void} onChange
 */
function toggleHighlight(editor, onChange) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return;
  const r = sel.getRangeAt(0);
  if (r.collapsed || !editor.contains(r.commonAncestorContainer)) return;
  const a = markAround(r.startContainer, editor);
  const b = markAround(r.endContainer, editor);
  if (a && a === b) {
    const first = a.firstChild;
    const last = a.lastChild;
    unwrap(a);
    if (first && last) {
      const nr = document.createRange();
      nr.setStartBefore(first);
      nr.setEndAfter(last);
      sel.removeAllRanges();
      sel.addRange(nr);
    }
  } else {
    const frag = r.extractContents();
    for (const m of frag.querySelectorAll('mark')) unwrap(m);
    const mark = document.createElement('mark');
    mark.className = 'note-hl';
    mark.append(frag);
    r.insertNode(mark);
    const nr = document.createRange();
    nr.selectNodeContents(mark);
    sel.removeAllRanges();
    sel.addRange(nr);
  }
  editor.normalize();
  onChange();
}
