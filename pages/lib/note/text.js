// Note text is untrusted. These helpers are the only paths by which it may enter the page: as
// escaped markup or as text nodes. The highlight notation is "==text==" with no "=" or line
// break inside.

/** @param {string} s */
export function escapeHtml(s) {
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

/** A highlight run; the popup's editor reads the same runs. Global: use it with matchAll or replace. */
export const HIGHLIGHT_RE = /==([^=\r\n]+)==/g;

/**
 * Escaped note text with every highlight run as a mark element of class `markClass`.
 * @param {string} text
 * @param {string} [markClass]  "hl" on the strip, "note-hl" on the board
 */
export function noteTextHTML(text, markClass = 'hl') {
  return escapeHtml(text ?? '').replace(HIGHLIGHT_RE, `<mark class="${markClass}">$1</mark>`);
}

/**
 * The same text as nodes: plain runs as text nodes and each highlight as a mark element holding
 * a text node. Builds what noteTextHTML describes without going through the markup parser.
 * @param {Node} parent
 * @param {string} text
 * @param {string} [markClass]
 */
export function appendNoteText(parent, text, markClass = 'hl') {
  const doc = /** @type {Document} */ (parent.ownerDocument);
  const s = text ?? '';
  let last = 0;
  for (const m of s.matchAll(HIGHLIGHT_RE)) {
    const at = /** @type {number} */ (m.index);
    if (at > last) parent.appendChild(doc.createTextNode(s.slice(last, at)));
    const mark = doc.createElement('mark');
    mark.className = markClass;
    mark.textContent = m[1];
    parent.appendChild(mark);
    last = at + m[0].length;
  }
  if (last < s.length) parent.appendChild(doc.createTextNode(s.slice(last)));
}

/** @param {string} raw @returns {string} the text with highlight markers removed */
export function stripHl(raw) {
  return String(raw ?? '').replace(HIGHLIGHT_RE, '$1');
}

/** @param {string} raw @returns {string} first line, without markers */
export function firstLine(raw) {
  return stripHl(String(raw ?? '').split('\n')[0]);
}
