// The strip's look as kept in local storage: text size, background theme and its opacity.
// Pure apart from the storage object handed in; both pages read these keys.

import { KEYS, readNumber } from './storage-keys.js';

/** @typedef {'black' | 'white'} Theme */

export const FONT_SCALE = Object.freeze({ min: 0.7, max: 1.6, dflt: 1 });
export const ALPHA = Object.freeze({ min: 0.3, max: 1.0, dflt: 1.0 });

/**
 * The stored theme: "white", else "black". "glass" reads as black: the page draws no glass of
 * its own.
 * @param {string | null | undefined} raw
 * @returns {Theme}
 */
export function readTheme(raw) {
  return raw === 'white' ? 'white' : 'black';
}

/**
 * An opacity within 0.3–1.0: a value beyond the range takes the nearer end, one that is not a
 * number gives 1.0.
 * @param {unknown} v
 */
export function clampAlpha(v) {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  if (!Number.isFinite(n)) return ALPHA.dflt;
  return Math.min(ALPHA.max, Math.max(ALPHA.min, n));
}

/**
 * @param {import('./storage-keys.js').KV} kv
 * @returns {{fontScale: number, theme: Theme, alpha: number}}
 */
export function readLook(kv) {
  return {
    fontScale: readNumber(kv, KEYS.fontScale, FONT_SCALE.min, FONT_SCALE.max, FONT_SCALE.dflt),
    theme: readTheme(kv.get(KEYS.style)),
    alpha: readNumber(kv, KEYS.alpha, ALPHA.min, ALPHA.max, ALPHA.dflt),
  };
}
