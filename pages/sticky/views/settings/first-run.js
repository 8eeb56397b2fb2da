// The first-run decisions: whether the language picker shows, whether the sample notes are
// made. Pure.

/**
 * @typedef {object} FirstRunFacts
 * @property {boolean} langPicked  "kova-lang-picked" is set
 * @property {boolean} onboarded  "kova-onboarded" is set
 * @property {boolean} hasNotes  a note exists in the strip or the archive
 */

/**
 * The picker shows only to someone who has never used KOVA; anyone else has it marked as handled
 * so it never appears later.
 * @param {FirstRunFacts} f
 * @returns {'skip' | 'mark' | 'show'}
 */
export function pickerStep(f) {
  if (f.langPicked) return 'skip';
  if (f.hasNotes || f.onboarded) return 'mark';
  return 'show';
}

/** @param {FirstRunFacts} f @returns {boolean} whether the sample notes and the card are due */
export function onboardingDue(f) {
  return !f.onboarded && !f.hasNotes;
}

/** The sample notes, top to bottom: the dictionary key of the text and the colour. */
export const SAMPLE_NOTES = Object.freeze([
  { key: 'obNote1', color: 'p-yellow' },
  { key: 'obNote2', color: 'post-blue' },
  { key: 'obNote3', color: 'post-green' },
]);
