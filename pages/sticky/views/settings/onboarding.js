// First run: the language picker, then the sample notes and the welcome card. The card can be
// shown again from the settings panel.

import { el } from '../../../lib/dom.js';
import { KEYS } from '../../../lib/storage-keys.js';
import { LANG, t, setLang } from '../../strip-i18n.js';
import { addStickyNoteWithText } from '../../edits.js';
import { kv, state } from '../../page.js';
import { LANGUAGES } from './model.js';
import { pickerStep, onboardingDue, SAMPLE_NOTES } from './first-run.js';

/** @returns {import('./first-run.js').FirstRunFacts} */
function facts() {
  return {
    langPicked: kv.get(KEYS.langPicked) !== null,
    onboarded: kv.get(KEYS.onboarded) !== null,
    hasNotes: state.notes.length > 0 || state.archive.length > 0,
  };
}

/**
 * Asks for the language on a first run. Resolves once the current language was kept; choosing
 * another reloads the page, and the picker is not shown again.
 * @returns {Promise<void>}
 */
export function maybeShowLanguagePicker() {
  const step = pickerStep(facts());
  if (step === 'mark') kv.set(KEYS.langPicked, '1');
  if (step !== 'show') return Promise.resolve();
  return new Promise((resolve) => {
    const modal = el('div', 'lang-picker');
    modal.setAttribute('role', 'dialog');
    modal.setAttribute('aria-modal', 'true');
    const card = el('div', 'lang-picker-card');
    card.append(el('div', 'lang-picker-title', 'Language / 言語'), el('div', 'lang-picker-sub', 'Choose your language'));
    for (const lang of LANGUAGES) {
      const b = /** @type {HTMLButtonElement} */ (el('button', 'lang-picker-item' + (lang.code === LANG ? ' is-current' : ''), lang.pickerName));
      b.type = 'button';
      b.lang = lang.code;
      b.addEventListener('click', () => {
        kv.set(KEYS.langPicked, '1');
        if (lang.code !== LANG) {
          setLang(lang.code);
          return;
        }
        modal.remove();
        resolve();
      });
      card.append(b);
    }
    modal.append(card);
    document.body.append(modal);
  });
}

/** The sample notes and the welcome card, once, for someone who has no notes yet. */
export function maybeRunOnboarding() {
  if (!onboardingDue(facts())) return;
  // marked first, so that a failure below does not bring the samples back next time
  kv.set(KEYS.onboarded, '1');
  for (const { key, color } of SAMPLE_NOTES) {
    try {
      addStickyNoteWithText({ text: t(key), color });
    } catch (err) {
      console.warn('[kova] sample note failed', err);
    }
  }
  showOnboardCard();
}

/** Runs the first-run steps in order; call once the notes are loaded and drawn. */
export async function runFirstRun() {
  await maybeShowLanguagePicker();
  maybeRunOnboarding();
}

/** The welcome card: a sheet at the bottom of the strip, gone on its button or a press beside it. */
export function showOnboardCard() {
  document.querySelector('.ob-backdrop')?.remove();
  const backdrop = el('div', 'ob-backdrop');
  const card = el('div', 'ob-card');
  card.setAttribute('role', 'dialog');
  card.append(el('div', 'ob-title', t('obWelcome')), el('div', 'ob-sub', t('obSub')));
  ['obStep1', 'obStep2', 'obStep3'].forEach((key, i) => {
    const step = el('div', 'ob-step');
    step.append(el('span', 'ob-num', String(i + 1)), el('span', 'ob-step-text', t(key)));
    card.append(step);
  });
  const close = () => backdrop.remove();
  const start = /** @type {HTMLButtonElement} */ (el('button', 'ob-start', t('obStart')));
  start.type = 'button';
  start.addEventListener('click', close);
  card.append(start);
  backdrop.addEventListener('pointerdown', (e) => { if (e.target === backdrop) close(); });
  backdrop.append(card);
  document.body.append(backdrop);
  requestAnimationFrame(() => backdrop.classList.add('is-open'));
}
