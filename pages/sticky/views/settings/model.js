// What the settings panel shows, decided without the DOM. Pure.

/** Text sizes offered, as keys of the dictionary and the scale they set. */
export const FONT_SIZES = Object.freeze([
  { key: 'fsSmall', scale: 0.85 },
  { key: 'fsMedium', scale: 1.0 },
  { key: 'fsLarge', scale: 1.2 },
]);

/** A size button is on when the stored scale is within 0.001 of its own. @param {number} stored @param {number} scale */
export function fontSizeIsOn(stored, scale) {
  return Math.abs(stored - scale) < 0.001;
}

/** The label beside the opacity slider. @param {number} alpha */
export function alphaLabel(alpha) {
  return `${Math.round(alpha * 100)}%`;
}

/** Lead times before a start time offered for reminders, in minutes. */
export const LEAD_CHOICES = Object.freeze([0, 5, 10, 15, 30, 60]);

/**
 * A lead-time button's label: the "on time" text for 0, else the minutes text with {n} filled in.
 * @param {number} minutes @param {string} onTime @param {string} minutesText
 */
export function leadLabel(minutes, onTime, minutesText) {
  return minutes === 0 ? onTime : minutesText.replace('{n}', String(minutes));
}

/** A time input's value as "HH:MM", or null when it is not one. @param {string} value */
export function readClockInput(value) {
  const m = /^([01]\d|2[0-3]):([0-5]\d)(:\d\d(\.\d+)?)?$/.exec(value);
  return m ? `${m[1]}:${m[2]}` : null;
}

/**
 * The languages in the order both lists show them: `name` in the settings panel, `pickerName`
 * in the first-run picker.
 */
export const LANGUAGES = Object.freeze([
  { code: 'ja', name: '日本語', pickerName: '日本語' },
  { code: 'en', name: 'English', pickerName: 'English' },
  { code: 'fr', name: 'Français', pickerName: 'Français' },
  { code: 'de', name: 'Deutsch', pickerName: 'Deutsch' },
  { code: 'es', name: 'Español', pickerName: 'Español' },
  { code: 'zh', name: '简体中文', pickerName: '中文' },
  { code: 'ko', name: '한국어', pickerName: '한국어' },
  { code: 'pt', name: 'Português', pickerName: 'Português' },
  { code: 'id', name: 'Bahasa Indonesia', pickerName: 'Bahasa Indonesia' },
]);

/**
 * Which of the mirror's sections have a place in the panel: its switches and reset and the
 * colour categories always, the status while a switch is on, and the connection test also when
 * the panel was opened with Alt or Shift held.
 * @param {{remindersOn: boolean, calendarOn: boolean, debug: boolean}} s
 */
export function syncSlots({ remindersOn, calendarOn, debug }) {
  const anyOn = remindersOn || calendarOn;
  return {
    switches: true,
    categories: true,
    status: anyOn,
    test: anyOn || debug,
  };
}

/**
 * The version line of the updates section, "loading" in it while the answer is on its way.
 * @param {string | null} version
 * @param {(key: string) => string} t
 */
export function versionLine(version, t) {
  return t('currentVersionFmt').replace('{v}', version === null ? t('versionLoading') : 'v' + version);
}
