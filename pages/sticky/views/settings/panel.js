// The settings panel: opened and closed by the strip's gear button, rebuilt from the stored
// settings each time it opens, and gone when it closes. Every control writes its setting at
// once (apply.js); the mirror's sections have their places here and are filled by the mirror.
//
//   head (title, ✕)  week start · Enter · background · bar position · text size · swipe ·
//   more views · guide · [mirror switches] · always on top · start at login · [colour categories] ·
//   [mirror status] · due notifications · storage · language · [connection test] · user guide ·
//   [feedback] · updates

import { invoke } from '../../../lib/bridge.js';
import { el, byId } from '../../../lib/dom.js';
import { LANG, t, setLang } from '../../strip-i18n.js';
import { setDockEdge } from '../chrome.js';
import { settings, ui } from '../../page.js';
import {
  FONT_SIZES, fontSizeIsOn, alphaLabel, LANGUAGES, syncSlots, versionLine, LEAD_CHOICES, leadLabel, readClockInput,
} from './model.js';
import {
  currentLook, setFontScale, setTevraStyle, setTevraAlpha, setWeekStart, setEnterSaves, setSwipeSummon,
  swipeSummonOn, setMoreViews, moreViewsOn, setAlwaysFloating, setReminders, autostart, readAutostart, setAutostart,
} from './apply.js';
import { showOnboardCard } from './onboarding.js';
import { FEEDBACK_FORM_URL, WEBSITE_URL } from './links.js';
import { showGuide } from './guide.js';

/** @typedef {'switches' | 'categories' | 'status' | 'test'} SyncSlot */
/** @typedef {(ctx: {debug: boolean, close: () => void}) => HTMLElement} SectionBuilder */

const NOTES_DIR_SHOWN = '~/Documents/KOVA';
const COPIED_MS = 1200;

/** @type {Partial<Record<SyncSlot, SectionBuilder>>} */
const syncBuilders = {};

/** The mirror hands in its sections here; each shows only while its place is visible. @param {SyncSlot} slot @param {SectionBuilder} build */
export function registerSyncSection(slot, build) {
  syncBuilders[slot] = build;
}

/** @type {HTMLElement | null} */
let pop = null;

/** @type {(() => void)[]} the open panel's choice rows, redrawn when a choice changes elsewhere */
let rowMarks = [];

export const isSettingsOpen = () => pop !== null;

export function closeSettings() {
  // the keyboard goes back to the gear it opened from
  const hadFocus = !!pop && pop.contains(document.activeElement);
  pop?.remove();
  if (hadFocus) byId('settingsBtn').focus({ preventScroll: true });
  pop = null;
  rowMarks = [];
}

/** Shows the current choices in the open panel (the dock side may change without it). */
export function refreshSettings() {
  for (const mark of rowMarks) mark();
}

/**
 * @template T
 * @typedef {{label: string, value: T}} SegOption
 */

/**
 * A row of choices; the chosen one carries `is-on`. `pick` may answer with a promise of the value
 * that actually holds afterwards (the theme can be refused).
 * @template T
 * @param {SegOption<T>[]} options
 * @param {(v: T) => boolean} isOn
 * @param {(v: T) => unknown} pick
 */
function seg(options, isOn, pick) {
  const row = el('div', 'st-seg');
  const mark = () => {
    options.forEach((o, i) => {
      const on = isOn(o.value);
      row.children[i].classList.toggle('is-on', on);
      row.children[i].setAttribute('aria-pressed', String(on));
    });
  };
  for (const o of options) {
    const b = /** @type {HTMLButtonElement} */ (el('button', 'st-seg-btn', o.label));
    b.type = 'button';
    b.addEventListener('click', async () => {
      const done = pick(o.value);
      mark();
      await done;
      if (pop) mark();
    });
    row.append(b);
  }
  mark();
  rowMarks.push(mark);
  return row;
}

/** @param {string} label @param {...(Node | null)} children */
function section(label, ...children) {
  const s = el('div', 'st-section');
  s.append(el('div', 'st-label', label));
  for (const c of children) if (c) s.append(c);
  return s;
}

/** @param {string} text @param {string} [extra] */
const hint = (text, extra = '') => el('div', 'st-hint' + (extra ? ' ' + extra : ''), text);

/** @param {string} text @param {string} className @param {() => void} onClick */
function button(text, className, onClick) {
  const b = /** @type {HTMLButtonElement} */ (el('button', className, text));
  b.type = 'button';
  b.addEventListener('click', onClick);
  return b;
}

const onOff = () => [{ label: t('off'), value: false }, { label: t('on'), value: true }];

function head() {
  const h = el('div', 'st-head');
  h.append(el('div', 'st-title', t('settings')));
  const x = button('✕', 'st-close', closeSettings);
  x.title = t('close');
  x.setAttribute('aria-label', t('close'));
  h.append(x);
  return h;
}

function backgroundSection() {
  const themes = seg(
    [{ label: t('tevraThemeBlack'), value: 'black' }, { label: t('tevraThemeWhite'), value: 'white' }],
    (v) => currentLook().theme === v,
    (v) => setTevraStyle(v),
  );
  const row = el('div', 'st-slider-row');
  const slider = /** @type {HTMLInputElement} */ (el('input', 'st-slider'));
  Object.assign(slider, { type: 'range', min: '0.3', max: '1', step: '0.05' });
  slider.setAttribute('aria-label', t('tevraAlpha'));
  slider.value = String(currentLook().alpha);
  const label = el('span', 'st-slider-value', alphaLabel(currentLook().alpha));
  slider.addEventListener('input', () => { label.textContent = alphaLabel(setTevraAlpha(slider.valueAsNumber)); });
  row.append(slider, label);
  return section(t('tevraTheme'), themes, row, hint(t('tevraThemeHint')));
}

/** Desktop notifications for due notes: the switch, the morning time, the lead time. */
function remindersSection() {
  const morning = /** @type {HTMLInputElement} */ (el('input', 'st-time'));
  Object.assign(morning, { type: 'time', value: settings.remindMorning });
  morning.setAttribute('aria-label', t('remindMorning'));
  morning.addEventListener('change', () => {
    const clock = readClockInput(morning.value);
    if (clock) setReminders({ remindMorning: clock });
    else morning.value = settings.remindMorning;
  });
  const morningRow = el('label', 'st-time-row');
  morningRow.append(el('span', 'st-text', t('remindMorning')), morning);
  const lead = seg(
    LEAD_CHOICES.map((n) => ({ label: leadLabel(n, t('remindLeadNone'), t('remindMinutes')), value: n })),
    (v) => settings.remindLeadMin === v, (v) => setReminders({ remindLeadMin: v }));
  lead.classList.add('st-seg-wrap');
  return section(t('remindTitle'),
    seg(onOff(), (v) => settings.remindersOn === v, (v) => setReminders({ remindersOn: v })),
    morningRow, el('div', 'st-text', t('remindLead')), lead, hint(t('remindHint')));
}

/** The path as a person would type it, then as the native side names it. */
async function notesDirPath() {
  const p = await invoke('tevra_dir_path');
  return typeof p === 'string' && p ? p : NOTES_DIR_SHOWN;
}

/** @param {string} text */
async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // the clipboard refused: copy from a selected text area instead
  }
  const area = /** @type {HTMLTextAreaElement} */ (el('textarea', 'st-copy-area'));
  area.value = text;
  document.body.append(area);
  area.select();
  try { document.execCommand('copy'); } finally { area.remove(); }
}

function storageSection() {
  const open = button(t('openDataFolder'), 'st-wide-btn', () => { invoke('open_notes_dir'); });
  const path = el('div', 'st-path', NOTES_DIR_SHOWN);
  notesDirPath().then((p) => { path.textContent = p; });
  const copy = button(t('copyPath'), 'st-btn', async () => {
    await copyText(await notesDirPath());
    copy.textContent = t('copied');
    setTimeout(() => { copy.textContent = t('copyPath'); }, COPIED_MS);
  });
  return section(t('storageLocation'), open, copy, path, hint(t('storageHint')), hint(t('pathForClaude')));
}

function languageSection() {
  const grid = el('div', 'st-langgrid');
  for (const lang of LANGUAGES) {
    const b = button(lang.name, 'st-langitem' + (lang.code === LANG ? ' is-on' : ''), () => {
      if (lang.code !== LANG) setLang(lang.code);
    });
    b.lang = lang.code;
    grid.append(b);
  }
  return section(t('language'), grid);
}

/** @param {string} url */
const opener = (url) => () => { invoke('open_url', { url }); };

/** Feedback and updates; a build without a form or a website shows no invitation to them. */
function aboutSections() {
  const guide = section(t('userGuide'), button(t('userGuideOpen'), 'st-wide-btn', () => { closeSettings(); showGuide(); }));
  const feedback = FEEDBACK_FORM_URL
    ? section(t('feedbackLabel'), el('div', 'st-text', t('feedbackText')), button(t('feedbackButton'), 'st-wide-btn', opener(FEEDBACK_FORM_URL)))
    : null;
  const version = el('div', 'st-text st-version', versionLine(null, t));
  invoke('app_version').then((v) => { if (typeof v === 'string' && v) version.textContent = versionLine(v, t); });
  const updates = section(t('updatesLabel'), version,
    WEBSITE_URL ? el('div', 'st-text', t('updatesText')) : null,
    WEBSITE_URL ? button(t('websiteButton'), 'st-wide-btn', opener(WEBSITE_URL)) : null);
  return [guide, feedback, updates];
}

/** Start at login: the row shows the entry on disk once the native side has answered. */
function autostartSection() {
  const s = section(t('startAtLogin'), seg(onOff(), (v) => autostart.on === v, setAutostart),
    hint(t('startAtLoginHint'), 'st-hint-small'));
  s.classList.add('st-autostart');
  readAutostart().then(() => { if (pop) refreshSettings(); });
  return s;
}

/** @param {boolean} debug */
function buildPanel(debug) {
  const slots = syncSlots({
    remindersOn: settings.syncRemindersEnabled,
    calendarOn: settings.syncCalendarEnabled,
    debug,
  });
  /** @param {SyncSlot} slot */
  const mirror = (slot) => {
    const build = syncBuilders[slot];
    return slots[slot] && build ? build({ debug, close: closeSettings }) : null;
  };
  const body = el('div', 'st-body');
  const parts = [
    section(t('weekStart'), seg(
      [{ label: t('weekStartSun'), value: /** @type {0 | 1} */ (0) }, { label: t('weekStartMon'), value: /** @type {0 | 1} */ (1) }],
      (v) => settings.weekStart === v, setWeekStart)),
    section(t('enterSaves'), seg(
      [{ label: t('enterSavesOn'), value: true }, { label: t('enterSavesOff'), value: false }],
      (v) => settings.enterSaves === v, setEnterSaves), hint(t('enterSavesHint'))),
    backgroundSection(),
    section(t('dockEdge'), seg(
      [{ label: t('dockLeft'), value: /** @type {'left' | 'right'} */ ('left') }, { label: t('dockRight'), value: /** @type {'left' | 'right'} */ ('right') }],
      (v) => ui.dockEdge === v, setDockEdge)),
    section(t('fontSize'), seg(
      FONT_SIZES.map((f) => ({ label: t(f.key), value: f.scale })),
      (v) => fontSizeIsOn(currentLook().fontScale, v), setFontScale)),
    section(t('swipeSummon'), seg(onOff(), (v) => swipeSummonOn() === v, setSwipeSummon),
      hint(t('swipeSummonHint'), 'st-hint-small')),
    section(t('moreViews'), seg(onOff(), (v) => moreViewsOn() === v, setMoreViews), hint(t('moreViewsHint'))),
    section(t('howToGuide'), button(t('howToGuideAgain'), 'st-wide-btn', () => { closeSettings(); showOnboardCard(); })),
    mirror('switches'),
    section(t('alwaysFloatingTitle'), seg(onOff(), (v) => settings.alwaysFloating === v, setAlwaysFloating),
      hint(t('alwaysFloatingHint'))),
    autostartSection(),
    mirror('categories'),
    mirror('status'),
    remindersSection(),
    storageSection(),
    languageSection(),
    mirror('test'),
    ...aboutSections(),
  ];
  for (const p of parts) if (p) body.append(p);
  const panel = el('div', 'settings-pop');
  panel.id = 'settingsPop';
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', t('settings'));
  panel.tabIndex = -1;
  panel.append(head(), body);
  return panel;
}

let openedWithDebug = false;

/** Builds the open panel again where it is (a mirror switch changes which sections it has). */
export function rebuildSettings() {
  if (!pop) return;
  const top = pop.scrollTop;
  const old = pop;
  rowMarks = [];
  const hadFocus = old.contains(document.activeElement);
  pop = buildPanel(openedWithDebug);
  pop.classList.add('is-open');
  old.replaceWith(pop);
  pop.scrollTop = top;
  if (hadFocus) pop.focus({ preventScroll: true });
}

/** @param {{debug?: boolean}} [opts] */
export function openSettings(opts = {}) {
  closeSettings();
  openedWithDebug = opts.debug === true;
  pop = buildPanel(openedWithDebug);
  // inside the pane, so it goes with it when the strip collapses
  byId('pane').append(pop);
  const shown = pop;
  requestAnimationFrame(() => shown.classList.add('is-open'));
  // a screen reader starts at the panel's name; Tab goes on to its first control
  shown.focus({ preventScroll: true });
}

/** The gear opens and closes the panel; Escape or a press anywhere else but a confirm dialog closes it. */
export function bindSettingsPanel() {
  const gear = byId('settingsBtn');
  gear.addEventListener('click', (e) => {
    e.stopPropagation();
    if (pop) closeSettings();
    else openSettings({ debug: e.altKey || e.shiftKey });
  });
  document.addEventListener('pointerdown', (e) => {
    if (!pop) return;
    const target = /** @type {Element} */ (e.target);
    if (pop.contains(target) || gear.contains(target) || target.closest?.('.tevra-modal-backdrop')) return;
    closeSettings();
  }, true);
  window.addEventListener('keydown', (e) => {
    if (pop && e.key === 'Escape' && !document.querySelector('.tevra-modal-backdrop:not(.is-closing)')) closeSettings();
  });
}
