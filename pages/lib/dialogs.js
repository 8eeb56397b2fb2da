// The confirmation dialog and the toast of both pages. The web view's own confirm box does not
// work, so the pages draw their own. All texts are set as text, never as markup.
//
// Each page configures its look once (`configureDialogs`): the class prefix its style sheet
// knows, whether the dialog has a title, where the toast goes, and what to do while a dialog is
// up (the board keeps its whole window's clicks).

import { el } from './dom.js';

/**
 * @typedef {object} ConfirmOptions
 * @property {string} [title]
 * @property {string} [message]
 * @property {string} [okLabel]
 * @property {string} [cancelLabel]
 * @property {boolean} [danger]
 */

/**
 * @typedef {object} DialogPolicy
 * @property {(key: string) => string} t  the page's text lookup, for the default labels
 * @property {string} classPrefix  "tevra-modal" on the strip, "ws-confirm" on the board
 * @property {boolean} withTitle  whether the dialog shows a title line
 * @property {string} toastClass  "kova-toast" on the strip, "ws-toast" on the board
 * @property {string} toastShownClass
 * @property {number} toastMs  how long a toast stays after the last call
 * @property {() => HTMLElement} toastParent
 * @property {() => void} [onOpen]  a dialog appears
 * @property {() => void} [onClose]  it has gone
 */

/** @type {DialogPolicy} */
let policy = {
  t: (key) => key,
  classPrefix: 'tevra-modal',
  withTitle: true,
  toastClass: 'kova-toast',
  toastShownClass: 'is-shown',
  toastMs: 5000,
  toastParent: () => document.body,
};

/** @param {Partial<DialogPolicy>} p */
export function configureDialogs(p) {
  policy = { ...policy, ...p };
}

/**
 * A centred dialog with a cancel and an OK button. Escape, a click on the backdrop or cancel
 * answer false; Return or OK answer true. Its keys are caught before any other handler.
 * @param {ConfirmOptions} [opts]
 * @returns {Promise<boolean>}
 */
export function customConfirm(opts = {}) {
  const { t, classPrefix: c } = policy;
  return new Promise((resolve) => {
    const backdrop = el('div', `${c}-backdrop`);
    const box = el('div', c);
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    if (policy.withTitle) box.append(el('div', `${c}-title`, opts.title || t('confirm')));
    const row = el('div', `${c}-btns`);
    const cancel = /** @type {HTMLButtonElement} */ (el('button', `${c}-cancel`, opts.cancelLabel || t('cancel')));
    cancel.type = 'button';
    const ok = /** @type {HTMLButtonElement} */ (el('button', `${c}-ok ${opts.danger ? 'is-danger' : 'is-primary'}`, opts.okLabel || t('ok')));
    ok.type = 'button';
    row.append(cancel, ok);
    box.append(el('div', `${c}-msg`, opts.message || ''), row);
    backdrop.append(box);
    document.body.append(backdrop);
    policy.onOpen?.();
    requestAnimationFrame(() => backdrop.classList.add('is-open'));

    let done = false;
    /** @param {boolean} answer */
    const finish = (answer) => {
      if (done) return;
      done = true;
      window.removeEventListener('keydown', onKey, true);
      backdrop.classList.remove('is-open');
      backdrop.classList.add('is-closing');
      // the backdrop stops taking clicks at once and fades out
      backdrop.style.pointerEvents = 'none';
      setTimeout(() => backdrop.remove(), 160);
      policy.onClose?.();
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
 * One toast; each call replaces the text and kind and restarts its timer.
 * @param {string} message
 * @param {'' | 'ok' | 'err'} [kind]
 */
export function showToast(message, kind = '') {
  let t = document.getElementById('kovaToast');
  if (!t) {
    t = el('div');
    t.id = 'kovaToast';
    t.setAttribute('role', 'status');
    policy.toastParent().append(t);
  }
  t.className = policy.toastClass + (kind ? ' ' + kind : '');
  t.textContent = message;
  void t.offsetWidth; // restart the appearance
  t.classList.add(policy.toastShownClass);
  clearTimeout(toastTimer);
  const shown = t;
  toastTimer = setTimeout(() => shown.classList.remove(policy.toastShownClass), policy.toastMs);
}
