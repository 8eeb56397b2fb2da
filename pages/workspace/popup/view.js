// What the popup shows: it sits beside the point or card it was opened from, with the text, the
// date (chips, picker, time), the colour and, when editing, the actions; and it previews the note
// where it will appear (a ghost on the strip, the board or a calendar cell, or the edited card).

import { app } from '../app.js';
import { el, scrollSidewaysWithWheel } from '../../lib/dom.js';
import { EV } from '../../lib/events.js';
import { COLORS, safeColorKey, setColorClass } from '../../lib/note/colors.js';
import { appendNoteText } from '../../lib/note/text.js';
import { isCalPickerOpen, openCalPicker } from './cal-picker.js';
import { placeAnchored, anchorRect } from './anchor.js';
import { dayChips, chipsToAppend, chipLines, dateBoxText, FIRST_LAST_OFFSET } from './chips.js';
import { initialWorking, setWorkingDue, applyWorking, previewSnapshot, previewPayload, hasText } from './plan.js';
import { createEditor, focusEditorEnd } from './editor.js';
import { boardNote, closeCreateNotePopup, currentSession } from './session.js';
import { done, leaveProject, makeProject, deleteTarget, archiveFromActions } from './commit.js';

/** @typedef {import('./session.js').Session} Session */
/** @typedef {import('../../lib/note/record.js').Note} WsNote */

const REFOCUS_MS = 70;
/** Chips built with the popup itself; more than the row shows. */
const FIRST_VISIBLE_OFFSET = 7;
const TIME_RE = /^([01]?\d|2[0-3]):[0-5]\d$/;
let popupCount = 0;

/** The popup and its arrow take the note's colour as "color-" + key. @param {HTMLElement} node @param {string} color */
function setPopupColor(node, color) {
  for (const c of [...node.classList]) if (c.startsWith('color-')) node.classList.remove(c);
  node.classList.add('color-' + safeColorKey(color));
}


/** @param {string} id @returns {HTMLElement|null} */
const boardCard = (id) => document.querySelector(`#wsNotes .ws-note[data-id="${CSS.escape(id)}"]`);

/**
 * Builds the popup of a session, places it and gives it the keyboard.
 * @param {Session} s
 */
export function build(s) {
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
  hl.addEventListener('click', () => highlight());
  bodyLabel.append(el('span', 'ws-pop-label', app.t('body')), hl);
  const { editor, highlight } = createEditor(w.text, {
    label: app.t('body'),
    placeholder: app.t('bodyPlaceholder'),
    enterSaves: app.enterSaves,
    onInput: (text) => {
      w.text = text;
      changed({ textOnly: true });
    },
    onSave: () => done(),
  });
  s.editor = editor;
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
    if (e.key !== 'Escape' || currentSession() !== s) return;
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
    if (currentSession() !== s) return;
    popup.classList.add('is-shown');
    setTimeout(() => {
      if (currentSession() === s && lastOffset < FIRST_LAST_OFFSET) addChips(lastOffset + 1, FIRST_LAST_OFFSET);
    }, 0);
    app.invoke('focus_workspace');
    focusEditorEnd(editor);
    // The window may become key only after the first focus; try once more (unless the keyboard
    // has already gone on, into the popup or its calendar picker).
    setTimeout(() => {
      if (currentSession() === s && document.activeElement !== editor && !popup.contains(document.activeElement) && !isCalPickerOpen()) focusEditorEnd(editor);
    }, REFOCUS_MS);
  });

  /** @param {{textOnly?: boolean}} [what] */
  function changed(what = {}) {
    if (currentSession() !== s) return;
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
    b.addEventListener('click', () => leaveProject(edit));
    row.append(b);
  } else if (!(stored && stored.isProject)) {
    const b = el('button', 'ws-pop-act', app.t('makeProject'));
    b.title = app.t('makeProjectTitle');
    b.addEventListener('click', () => makeProject(edit));
    row.append(b);
  }
  row.append(el('span', 'ws-pop-actions-gap'));
  const archive = el('button', 'ws-pop-act ws-pop-archive', app.t('archive'));
  archive.title = app.t('archiveNoteTitle');
  archive.addEventListener('click', () => archiveFromActions(edit));
  const del = el('button', 'ws-pop-act ws-pop-delete', app.t('delete'));
  del.title = app.t('deleteNoteTitle');
  del.addEventListener('click', () => deleteTarget(edit));
  row.append(archive, del);
  return row;
}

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
