// The strip's capture buttons: photo to notes and the calendar export. Shown and wired only
// while the capture switch is on (switch.js).

import { byId } from '../../lib/dom.js';
import { captureUiVisible } from './switch.js';
import { bindPhotoFlow } from './photo.js';
import { bindExportButton } from './export.js';

export function bindCapture() {
  if (!captureUiVisible()) return;
  const photo = document.getElementById('photoNoteBtn');
  const input = /** @type {HTMLInputElement | null} */ (document.getElementById('photoInput'));
  const exportBtn = document.getElementById('exportIcsBtn');
  if (photo && input) {
    photo.hidden = false;
    bindPhotoFlow(photo, input);
  }
  if (exportBtn) {
    exportBtn.hidden = false;
    bindExportButton(byId('exportIcsBtn'));
  }
}
