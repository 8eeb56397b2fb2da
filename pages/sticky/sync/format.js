// The mirror's texts carry {n}, {k}, {r}, {e} and {d} for the values filled in when shown.

/** Fills {n}, {k}, {r}, {e} and {d}. @param {string} text @param {Record<string, string | number>} values */
export function fill(text, values) {
  return text.replace(/\{(\w)\}/g, (m, k) => (k in values ? String(values[k]) : m));
}

/**
 * The relative time of the status line, each count floored.
 * @param {number} ms  since the last sync
 * @param {(key: string) => string} t  the page's text look-up
 */
export function relativeTime(ms, t) {
  const sec = Math.max(0, Math.floor(ms / 1000));
  if (sec < 5) return t('syncStatusJustNow');
  if (sec < 60) return fill(t('syncStatusSecFmt'), { n: sec });
  if (sec < 3600) return fill(t('syncStatusMinFmt'), { n: Math.floor(sec / 60) });
  if (sec < 86400) return fill(t('syncStatusHourFmt'), { n: Math.floor(sec / 3600) });
  return fill(t('syncStatusDayFmt'), { n: Math.floor(sec / 86400) });
}
