// The calendar export button: writes KOVA.ics into the notes folder and says where.

import { invokeStrict } from '../../lib/bridge.js';
import { showToast } from '../../lib/dialogs.js';

/** @param {HTMLElement} button */
export function bindExportButton(button) {
  button.addEventListener('click', async () => {
    if (button.classList.contains('busy')) return;
    button.classList.add('busy');
    try {
      const path = await invokeStrict('export_ics');
      showToast(String(path), 'ok');
    } catch (e) {
      // The native side's own error text (a full disk, a read-only folder).
      showToast(String(e instanceof Error ? e.message : e), 'err');
    } finally {
      button.classList.remove('busy');
    }
  });
}
