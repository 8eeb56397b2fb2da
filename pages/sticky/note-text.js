// Note text is untrusted. This is the only path by which it may enter markup.

/** @param {string} s */
export function escapeHtml(s) {
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/**
 * Escaped note text with every "==text==" run (no "=" or line break inside) as a highlight mark.
 * @param {string} text
 */
export function noteTextHTML(text) {
  return escapeHtml(text ?? '').replace(/==([^=\r\n]+)==/g, '<mark class="hl">$1</mark>');
}
