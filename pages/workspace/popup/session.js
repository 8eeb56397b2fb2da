// The popup's session: at most one popup is open, holding the window's clicks while it is; closing
// it takes away what it showed (the ghosts, the live preview), puts back a board note the edit
// was not committed to, and gives the keyboard back where it was.
//
//   open ─► editing (previews follow each change) ─► Done ─► saved, closed
//                                                  └► Escape / another popup ─► reverted, closed

import { app } from '../app.js';
import { EV } from '../../lib/events.js';
import { closeCalPicker } from './cal-picker.js';
import { clicks } from '../drag/clicks.js';

/** @typedef {import('./plan.js').OpenOptions} OpenOptions */
/** @typedef {import('./plan.js').Working} Working */

const CLOSE_MS = 220;

/**
 * @typedef {Object} Session
 * @property {OpenOptions} opts
 * @property {Working} w
 * @property {HTMLElement|null} backdrop
 * @property {HTMLElement|null} popup
 * @property {HTMLElement|null} editor
 * @property {HTMLElement|null} boardGhost
 * @property {HTMLElement|null} cellGhost
 * @property {ReturnType<typeof import('./plan.js').previewSnapshot>|null} snapshot the board note before the live edit
 * @property {any} [stored] the board note the edit started on
 * @property {boolean} stripGhost
 * @property {(e: KeyboardEvent) => void} onKey
 * @property {() => void} refresh redraws the parts that show the working values
 * @property {Element|null} returnTo where the keyboard was when the popup opened
 */

/** @type {Session|null} */
let current = null;

/** The popup open now, or null. */
export const currentSession = () => current;

/** @param {string} id */
export const boardNote = (id) => app.store.notes.find((n) => n.id === id);

export const isPopupOpen = () => current !== null;

/**
 * Starts the session of a new popup; any popup already open is cancelled first.
 * @param {OpenOptions} opts
 * @returns {Session}
 */
export function startSession(opts) {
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
  return s;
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

/** @param {string} id @param {ReturnType<typeof import('./plan.js').previewSnapshot>} snap */
function revertBoardNote(id, snap) {
  const note = boardNote(id);
  if (!note) return;
  Object.assign(note, snap);
  app.renderNotes();
  // A save pass that ran while the popup was open wrote the previewed values; this one writes
  // the note back as it was (and writes nothing when no pass ran).
  app.saveState();
}
