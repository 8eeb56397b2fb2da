// The strip's confirmation dialog and toast. The web view's own confirm box does not work, so
// the page draws its own. All texts are set as text, never as markup.

import { t } from './strip-i18n.js';

/**
 * @typedef {object} ConfirmOptions
 * @property {string} [title]
 * @property {string} [message]
 * @property {string} [okLabel]
 * @property {string} [cancelLabel]
 * @property {boolean} [danger]
 */

/**
 * @param {ConfirmOptions} [opts]
 * @returns {Promise<boolean>}
 */
export function customConfirm(opts = {}) {
  return new Promise((resolve) => {
    const backdrop = document.createElement('div');
    backdrop.className = 'tevra-modal-backdrop';
    const box = document.createElement('div');
    box.className = 'tevra-modal';
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    const title = document.createElement('div');
    title.className = 'tevra-modal-title';
    title.textContent = opts.title || t('confirm');
    const msg = document.createElement('div');
    msg.className = 'tevra-modal-msg';
    msg.textContent = opts.message || '';
    const row = document.createElement('div');
    row.className = 'tevra-modal-btns';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.className = 'tevra-modal-cancel';
    cancel.textContent = opts.cancelLabel || t('cancel');
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.className = 'tevra-modal-ok ' + (opts.danger ? 'is-danger' : 'is-primary');
    ok.textContent = opts.okLabel || t('ok');
    row.append(cancel, ok);
    box.append(title, msg, row);
    backdrop.append(box);
    document.body.append(backdrop);
    requestAnimationFrame(() => backdrop.classList.add('is-open'));

    let done = false;
    /** @param {boolean} answer */
    const finish = (answer) => {
      if (done) return;
      done = true;
      window.removeEventListener('keydown', onKey, true);
      backdrop.classList.remove('is-open');
      backdrop.classList.add('is-closing');
      setTimeout(() => backdrop.remove(), 160);
      resolve(answer);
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
    backdrop.addEventListener('mousedown', (e) => { if (e.target === backdrop) finish(false); });
    cancel.addEventListener('click', () => finish(false));
    ok.addEventListener('click', () => finish(true));
    setTimeout(() => { if (!done) ok.focus(); }, 50);
  });
}

/** @type {any} */
let toastTimer = null;

/**
 * One toast at the bottom centre; each call replaces the text and restarts the 5 s timer.
 * @param {string} message
 * @param {'' | 'ok' | 'err'} [kind]
 */
export function showKovaToast(message, kind = '') {
  let el = document.getElementById('kovaToast');
  if (!el) {
    el = document.createElement('div');
    el.id = 'kovaToast';
    el.setAttribute('role', 'status');
    document.body.append(el);
  }
  el.className = 'kova-toast' + (kind ? ' ' + kind : '');
  el.textContent = message;
  void el.offsetWidth; // restart the appearance
  el.classList.add('is-shown');
  clearTimeout(toastTimer);
  const shown = el;
  toastTimer = setTimeout(() => shown.classList.remove('is-shown'), 5000);
}
