// The create/edit popup: every note of both windows is written here. It sits beside the point or
// card it was opened from, previews the note where it will appear, and on Done either answers
// the strip by event (strip notes) or changes the board's own store (board notes).
//
//   session.js  the one popup open: opening, closing, the held clicks, where the keyboard goes back
//   view.js     what it shows: the fields, the actions, the previews of the note as it will be
//   editor.js   the text area: the stored text in and out, highlights, paste
//   commit.js   Done and the actions: what changes on the strip or in the board's store

import { startSession, closeCreateNotePopup, isPopupOpen } from './session.js';
import { build } from './view.js';

export { closeCreateNotePopup, isPopupOpen };

/**
 * Opens the popup; any popup already open is cancelled first.
 * @param {import('./plan.js').OpenOptions} opts
 */
export function openCreateNotePopup(opts) {
  const s = startSession(opts);
  try {
    build(s);
  } catch (err) {
    // Whatever was built goes again: no ghost, no preview, no held clicks stay behind.
    console.error('openCreateNotePopup failed:', err);
    closeCreateNotePopup();
    s.popup?.remove();
  }
}
