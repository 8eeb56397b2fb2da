// The editor's content as tokens, between the stored text (plain text with ==…== runs) and the
// editable area (text nodes, `mark.note-hl` and line breaks). Pure: reading works on anything
// shaped like DOM nodes, so Node tests pass plain objects. The runs are the ones the cards show.

import { HIGHLIGHT_RE } from '../../lib/note/text.js';

/**
 * @typedef {{kind: 'text', text: string} | {kind: 'mark', text: string} | {kind: 'br'}} Token
 */

const TEXT_NODE = 3;
const ELEMENT_NODE = 1;
/** Elements an editable area makes for new lines; each starts a line of its own. */
const BLOCKS = new Set(['DIV', 'P', 'LI', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'BLOCKQUOTE', 'PRE']);

/**
 * @param {string} s
 * @param {Token[]} out
 */
function pushPlain(s, out) {
  const lines = s.split('\n');
  lines.forEach((line, i) => {
    if (i > 0) out.push({ kind: 'br' });
    if (line) out.push({ kind: 'text', text: line });
  });
}

/**
 * Stored text → tokens: each ==run== (no "=", carriage return or line break inside) a mark, each
 * newline a break.
 * @param {string} text
 * @returns {Token[]}
 */
export function textToTokens(text) {
  const s = String(text ?? '');
  /** @type {Token[]} */
  const out = [];
  let last = 0;
  for (const m of s.matchAll(HIGHLIGHT_RE)) {
    pushPlain(s.slice(last, m.index), out);
    out.push({ kind: 'mark', text: m[1] });
    last = /** @type {number} */ (m.index) + m[0].length;
  }
  pushPlain(s.slice(last), out);
  return out;
}

/**
 * Tokens → stored text. An empty mark vanishes; a mark that spans lines becomes one run per line,
 * so the line breaks survive. Leading and trailing newlines are dropped.
 * @param {Token[]} tokens
 * @returns {string}
 */
export function tokensToText(tokens) {
  let s = '';
  for (const t of tokens) {
    if (t.kind === 'br') s += '\n';
    else if (t.kind === 'text') s += t.text;
    else s += t.text.split('\n').map((line) => (line ? `==${line}==` : '')).join('\n');
  }
  return s.replace(/^\n+|\n+$/g, '');
}

/**
 * @typedef {Object} NodeLike
 * @property {number} nodeType
 * @property {string} nodeName
 * @property {string|null} [nodeValue]
 * @property {ArrayLike<NodeLike>} childNodes
 * @property {{contains?: (token: string) => boolean}} [classList]
 */

/**
 * The editable area's content as tokens. Marks inside marks are flattened; a newline goes
 * before every block element the area made for a new line (none before the first).
 * @param {NodeLike} root
 * @returns {Token[]}
 */
export function readTokens(root) {
  /** @type {Token[]} */
  const out = [];
  /** @param {NodeLike} node @param {boolean} inMark @param {boolean} inBlock */
  const walk = (node, inMark, inBlock) => {
    const kids = Array.from(node.childNodes);
    kids.forEach((child, i) => {
      if (child.nodeType === TEXT_NODE) {
        const text = (child.nodeValue || '').replace(/\u00a0/g, ' ');
        if (!text) return;
        if (inMark) {
          const last = out[out.length - 1];
          if (last && last.kind === 'mark' && /** @type {any} */ (last).open) last.text += text;
          else out.push(/** @type {Token} */ ({ kind: 'mark', text, open: true }));
        } else pushPlain(text, out);
        return;
      }
      if (child.nodeType !== ELEMENT_NODE) return;
      const name = child.nodeName.toUpperCase();
      if (name === 'BR') {
        // The last break of a block only keeps an empty line open; the block is the line.
        if (inBlock && i === kids.length - 1) return;
        if (inMark) {
          const last = out[out.length - 1];
          if (last && last.kind === 'mark' && /** @type {any} */ (last).open) last.text += '\n';
        } else out.push({ kind: 'br' });
        return;
      }
      const isBlock = BLOCKS.has(name);
      if (isBlock && out.length > 0) {
        closeMark(out);
        out.push({ kind: 'br' });
      }
      const isMark = name === 'MARK';
      if (isMark && !inMark) closeMark(out);
      walk(child, inMark || isMark, isBlock || (inBlock && i === kids.length - 1));
      if (isMark && !inMark) closeMark(out);
    });
  };
  walk(root, false, false);
  closeMark(out);
  return out.map((t) => (t.kind === 'mark' ? { kind: 'mark', text: t.text } : t));
}

/** @param {Token[]} out */
function closeMark(out) {
  const last = /** @type {any} */ (out[out.length - 1]);
  if (last && last.kind === 'mark') delete last.open;
}

/** @param {NodeLike} root @returns {string} the stored form of the editable area */
export const readEditorText = (root) => tokensToText(readTokens(root));
