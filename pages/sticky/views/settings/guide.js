// The user guide that ships with the pages (pages/guide/guide.html), shown over the whole strip.

import { el } from '../../../lib/dom.js';
import { t } from '../../strip-i18n.js';

export const GUIDE_URL = 'guide/guide.html';

/** Opens the guide; ✕ or Escape closes it. */
export function showGuide() {
  document.querySelector('.guide-sheet')?.remove();
  const sheet = el('div', 'guide-sheet');
  sheet.setAttribute('role', 'dialog');
  sheet.setAttribute('aria-label', t('userGuide'));
  const head = el('div', 'guide-head', t('userGuide'));
  const x = /** @type {HTMLButtonElement} */ (el('button', 'st-close', '✕'));
  x.type = 'button';
  x.title = t('close');
  x.setAttribute('aria-label', t('close'));
  head.append(x);
  const frame = /** @type {HTMLIFrameElement} */ (el('iframe', 'guide-frame'));
  frame.src = GUIDE_URL;
  frame.title = t('userGuide');
  sheet.append(head, frame);
  /** @param {KeyboardEvent} e */
  const onKey = (e) => {
    if (e.key === 'Escape') close();
  };
  const close = () => {
    window.removeEventListener('keydown', onKey, true);
    sheet.remove();
  };
  x.addEventListener('click', close);
  window.addEventListener('keydown', onKey, true);
  document.body.append(sheet);
  x.focus();
}
