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

let dialogCount = 0;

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
 * answer false; Return or OK answer true (Return on the focused cancel button answers false). Tab
 * moves between the two buttons; on closing, the focus goes back where it was. Its keys are
 * caught before any other handler.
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
    const id = `kovaConfirm${++dialogCount}`;
    const title = el('div', `${c}-title`, opts.title || t('confirm'));
    title.id = `${id}Title`;
    // without a shown title the question itself names the dialog
    box.setAttribute('aria-labelledby', policy.withTitle ? title.id : `${id}Msg`);
    if (policy.withTitle) box.append(title);
    const row = el('div', `${c}-btns`);
    const cancel = /** @type {HTMLButtonElement} */ (el('button', `${c}-cancel`, opts.cancelLabel || t('cancel')));
    cancel.type = 'button';
    const ok = /** @type {HTMLButtonElement} */ (el('button', `${c}-ok ${opts.danger ? 'is-danger' : 'is-primary'}`, opts.okLabel || t('ok')));
    ok.type = 'button';
    row.append(cancel, ok);
    const msg = el('div', `${c}-msg`, opts.message || '');
    msg.id = `${id}Msg`;
    if (policy.withTitle) box.setAttribute('aria-describedby', msg.id);
    box.append(msg, row);
    backdrop.append(box);
    const returnTo = document.activeElement;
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
      // the keyboard goes back where it was before anything the answer changes is drawn
      if (returnTo instanceof HTMLElement && returnTo.isConnected && box.contains(document.activeElement)) returnTo.focus({ preventScroll: true });
      policy.onClose?.();
      resolve(answer);
    };
    /** @param {KeyboardEvent} e */
    const onKey = (e) => {
      if (e.key === 'Escape' || e.key === 'Enter') {
        e.preventDefault();
        e.stopImmediatePropagation();
        // Return on a cancel button reached with Tab cancels: it never deletes against the focus
        finish(e.key === 'Enter' && e.target !== cancel);
      } else if (e.key === 'Tab') {
        // the keyboard stays in the dialog while it asks
        e.preventDefault();
        e.stopImmediatePropagation();
        (document.activeElement === ok ? cancel : ok).focus();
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
