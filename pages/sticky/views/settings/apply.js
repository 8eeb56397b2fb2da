// The strip's settings as they take effect. Each setter stores its value at once, applies it to
// this page, announces it to the board and, where the native side keeps its own copy, tells the
// native side. `applyAtStart` brings the page and the native side in line with what is stored.

import { invoke, invokeRaw, emit } from '../../../lib/bridge.js';
import { KEYS } from '../../../lib/storage-keys.js';
import { EV } from '../../../lib/events.js';
import { readLook, readTheme, clampAlpha, FONT_SCALE } from '../../../lib/look.js';
import { showToast } from '../../../lib/dialogs.js';
import { t } from '../../strip-i18n.js';
import { saveSettings } from '../../persistence.js';
import { applyDockClasses } from '../chrome.js';
import { kv, settings, ui } from '../../page.js';

/** @typedef {import('../../../lib/look.js').Theme} Theme */

const rootStyle = () => document.documentElement.style;

/** @param {number} scale */
function applyFontScale(scale) {
  rootStyle().setProperty('--font-scale', String(scale));
}

/** @param {Theme} theme @param {number} alpha */
function applyTheme(theme, alpha) {
  document.body.classList.toggle('theme-white', theme === 'white');
  rootStyle().setProperty('--tevra-alpha', String(alpha));
}

export const currentLook = () => readLook(kv);

/** @param {number} v */
export function setFontScale(v) {
  const scale = Number.isFinite(v) && v >= FONT_SCALE.min && v <= FONT_SCALE.max ? v : FONT_SCALE.dflt;
  kv.set(KEYS.fontScale, String(scale));
  applyFontScale(scale);
  emit(EV.settingsChanged, { fontScale: scale });
}

/** Stores, draws and announces a theme, without telling the native side. @param {Theme} theme */
function takeTheme(theme) {
  kv.set(KEYS.style, theme);
  const { alpha } = currentLook();
  applyTheme(theme, alpha);
  emit(EV.settingsChanged, { tevraStyle: theme, tevraAlpha: alpha });
}

let themeRequest = 0;

/**
 * Takes a theme and tells the native side. When the native side refuses it, the page goes back
 * to the theme it had and says so; a later choice made while the call was out wins.
 * @param {string} style
 * @returns {Promise<boolean>} whether the native side took it
 */
export async function setTevraStyle(style) {
  const theme = readTheme(style);
  const before = currentLook().theme;
  const request = ++themeRequest;
  takeTheme(theme);
  try {
    await invokeRaw('set_tevra_style', { style: theme });
    return true;
  } catch (err) {
    console.warn(`[kova] set_tevra_style failed: ${err}`);
    if (request !== themeRequest) return false;
    takeTheme(before);
    showToast(t('tevraThemeFailed'), 'err');
    // the native side stored the refused style before failing; give it the kept one back
    invoke('set_tevra_style', { style: before });
    return false;
  }
}

/** @param {unknown} v @returns {number} the opacity taken */
export function setTevraAlpha(v) {
  const alpha = clampAlpha(v);
  kv.set(KEYS.alpha, String(alpha));
  const { theme } = currentLook();
  applyTheme(theme, alpha);
  emit(EV.settingsChanged, { tevraStyle: theme, tevraAlpha: alpha });
  return alpha;
}

/** @param {0 | 1} day */
export function setWeekStart(day) {
  settings.weekStart = day === 1 ? 1 : 0;
  saveSettings();
  emit(EV.settingsChanged, { weekStart: settings.weekStart });
}

/** @param {boolean} on */
export function setEnterSaves(on) {
  settings.enterSaves = on === true;
  saveSettings();
  emit(EV.settingsChanged, { enterSaves: settings.enterSaves });
}

/** @param {boolean} on */
export function setSwipeSummon(on) {
  kv.set(KEYS.swipeSummon, on ? 'on' : 'off');
}

export const swipeSummonOn = () => kv.get(KEYS.swipeSummon) === 'on';

/** The board's further view tabs. @param {boolean} on */
export function setMoreViews(on) {
  kv.set(KEYS.moreViews, on ? 'on' : 'off');
  emit(EV.settingsChanged, { moreViews: on });
}

export const moreViewsOn = () => kv.get(KEYS.moreViews) === 'on';

/** @param {boolean} on */
export function setAlwaysFloating(on) {
  settings.alwaysFloating = on === true;
  saveSettings();
  invoke('set_always_floating', { floating: settings.alwaysFloating });
}

/** Start at login lives on disk (the desktop's autostart entry); null until the native side answers. */
export const autostart = { /** @type {boolean | null} */ on: null };

/** Reads whether KOVA starts at login; resolves to the answer (null when it is not known). */
export async function readAutostart() {
  const on = await invoke('autostart_enabled');
  autostart.on = typeof on === 'boolean' ? on : null;
  return autostart.on;
}

/**
 * Writes or removes the autostart entry; a refusal is shown and the row keeps the state that holds.
 * @param {boolean} on
 */
export async function setAutostart(on) {
  try {
    await invokeRaw('set_autostart', { enabled: on === true });
  } catch (e) {
    console.warn('[kova] set_autostart failed', e);
    showToast(t('startAtLoginFailed'), 'err');
  }
  await readAutostart();
}

/**
 * What the native side needs to remind of due notes: the switch, the two times and, in the
 * page's language, the texts of its notifications.
 */
export function reminderPrefs() {
  return {
    enabled: settings.remindersOn,
    morning: settings.remindMorning,
    leadMin: settings.remindLeadMin,
    texts: {
      open: t('remindOpen'), done: t('remindDone'), snooze: t('remindSnooze'), group: t('remindGroup'), empty: t('empty'),
    },
  };
}

/** @param {Partial<{remindersOn: boolean, remindMorning: string, remindLeadMin: number}>} change */
export function setReminders(change) {
  Object.assign(settings, change);
  saveSettings();
  invoke('set_reminder_prefs', reminderPrefs());
}

/**
 * The stored settings at page start, in this order: text size; theme, then the native side's
 * copy of it (repairing a lost one); dock side, then the native side; always on top only when
 * off; the lock-screen cloak, which is always on; the reminder preferences with their texts.
 */
export function applyAtStart() {
  const look = currentLook();
  applyFontScale(look.fontScale);
  applyTheme(look.theme, look.alpha);
  invoke('set_tevra_style', { style: look.theme });
  applyDockClasses();
  invoke('set_dock_edge', { left: ui.dockEdge === 'left' });
  if (settings.alwaysFloating === false) invoke('set_always_floating', { floating: false });
  invoke('set_cloak_pref', { enabled: true });
  invoke('set_reminder_prefs', reminderPrefs());
}
