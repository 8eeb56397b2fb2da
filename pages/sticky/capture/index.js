// The strip's capture buttons: photo to notes and the calendar export, shown and wired once
// this code has loaded.

import { byId } from '../../lib/dom.js';
import { bindPhotoFlow } from './photo.js';
import { bindExportButton } from './export.js';

export function bindCapture() {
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
