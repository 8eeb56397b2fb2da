// Small pieces of page chrome: the confirm dialog, the toast and the panel notice.

import { app } from './app.js';

/**
 * @param {string} tag
 * @param {string} [className]
 * @param {string} [text]
 * @returns {HTMLElement}
 */
export function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

/**
 * A centred confirm box. While it is up the whole window keeps the clicks.
 * @param {string} message
 * @param {string} [okLabel]
 * @param {string} [cancelLabel]
 * @returns {Promise<boolean>}
 */
export function wsConfirm(message, okLabel, cancelLabel) {
  return new Promise((resolve) => {
    const backdrop = el('div', 'ws-confirm-backdrop');
    const box = el('div', 'ws-confirm');
    box.setAttribute('role', 'dialog');
    const msg = el('div', 'ws-confirm-msg', message);
    const btns = el('div', 'ws-confirm-btns');
    const cancel = /** @type {HTMLButtonElement} */ (el('button', 'ws-confirm-cancel', cancelLabel || app.t('cancel')));
    const ok = /** @type {HTMLButtonElement} */ (el('button', 'ws-confirm-ok', okLabel || 'OK'));
    btns.append(cancel, ok);
    box.append(msg, btns);
    backdrop.append(box);
    document.body.append(backdrop);
    app.invoke('set_workspace_drag_active', { active: true });
    ok.focus();

    let done = false;
    /** @param {boolean} v */
    const finish = (v) => {
      if (done) return;
      done = true;
      window.removeEventListener('keydown', onKey, true);
      backdrop.remove();
      app.invoke('set_workspace_drag_active', { active: false });
      resolve(v);
    };
    /** @param {KeyboardEvent} e */
    const onKey = (e) => {
      if (e.key === 'Escape' || e.key === 'Enter') {
        e.preventDefault();
        e.stopImmediatePropagation();
        finish(e.key === 'Enter');
      }
    };
    window.addEventListener('keydown', onKey, true);
    backdrop.addEventListener('mousedown', (e) => {
      if (e.target === backdrop) finish(false);
    });
    ok.addEventListener('click', () => finish(true));
    cancel.addEventListener('click', () => finish(false));
  });
}

/** @type {HTMLElement|null} */
let toastEl = null;
let toastTimer = 0;

/** A short message at the bottom of the panel. @param {string} text */
export function toast(text) {
  if (!toastEl) {
    toastEl = el('div', 'ws-toast');
    toastEl.setAttribute('role', 'status');
    document.getElementById('wsContent')?.append(toastEl);
  }
  toastEl.textContent = text;
  toastEl.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = window.setTimeout(() => toastEl?.classList.remove('show'), 4000);
}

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
