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

const HIGHLIGHT_RE = /==([^=\r\n]+)==/g;

/**
 * Escaped note text with every "==text==" run (no "=" or line break inside) as a highlight mark.
 * @param {string} text
 */
export function noteTextHTML(text) {
  return escapeHtml(text ?? '').replace(HIGHLIGHT_RE, '<mark class="hl">$1</mark>');
}

/**
 * The same text as nodes: plain runs as text nodes and each highlight as a mark element holding
 * a text node. Builds what noteTextHTML describes without going through the markup parser.
 * @param {Node} parent
 * @param {string} text
 */
export function appendNoteText(parent, text) {
  const doc = /** @type {Document} */ (parent.ownerDocument);
  const s = text ?? '';
  let last = 0;
  for (const m of s.matchAll(HIGHLIGHT_RE)) {
    const at = /** @type {number} */ (m.index);
    if (at > last) parent.appendChild(doc.createTextNode(s.slice(last, at)));
    const mark = doc.createElement('mark');
    mark.className = 'hl';
    mark.textContent = m[1];
    parent.appendChild(mark);
    last = at + m[0].length;
  }
  if (last < s.length) parent.appendChild(doc.createTextNode(s.slice(last)));
}
