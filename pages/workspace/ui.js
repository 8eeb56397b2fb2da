// The panel notice; the confirm dialog and the toast are the shared ones of lib/dialogs.js.

import { el } from '../lib/dom.js';

/** A lasting notice on the panel, e.g. when the notes could not be read. @param {string} text */
export function showNotice(text) {
  let n = document.getElementById('wsNotice');
  if (!n) {
    n = el('div', 'ws-notice');
    n.id = 'wsNotice';
    n.setAttribute('role', 'alert');
    document.getElementById('wsContent')?.append(n);
  }
  n.textContent = text;
}
