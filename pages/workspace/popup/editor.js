// The popup's text area: the stored text shown as text nodes, highlight marks and line breaks,
// read back on every input; pasted text arrives as plain text; Ctrl+Shift+H highlights.

import { textToTokens, readEditorText } from './tokens.js';
import { editorKeyAction } from './keys.js';

/**
 * The editable area holding `text`.
 * @param {string} text
 * @param {{label: string, placeholder: string, enterSaves: boolean, onInput: (text: string) => void, onSave: () => void}} o
 * @returns {{editor: HTMLElement, highlight: () => void}}
 */
export function createEditor(text, o) {
  const editor = document.createElement('div');
  editor.className = 'ws-pop-editor';
  editor.contentEditable = 'true';
  editor.spellcheck = false;
  editor.setAttribute('role', 'textbox');
  editor.setAttribute('aria-multiline', 'true');
  editor.setAttribute('aria-label', o.label);
  editor.dataset.placeholder = o.placeholder;
  editor.append(tokensFragment(text));
  const onEdit = () => o.onInput(readEditorText(editor));
  const highlight = () => toggleHighlight(editor, onEdit);
  editor.addEventListener('input', onEdit);
  editor.addEventListener('paste', (e) => {
    e.preventDefault();
    const pasted = (e.clipboardData?.getData('text/plain') || '').replace(/\r\n?/g, '\n');
    insertPlainText(pasted);
  });
  editor.addEventListener('keydown', (e) => {
    const action = editorKeyAction(e, { enterSaves: o.enterSaves });
    if (!action) return;
    e.preventDefault();
    if (action === 'save') o.onSave();
    else if (action === 'highlight') highlight();
    else document.execCommand('insertLineBreak');
  });
  return { editor, highlight };
}

/** @param {string} text @returns {DocumentFragment} the stored text as editor nodes, text nodes only */
function tokensFragment(text) {
  const frag = document.createDocumentFragment();
  for (const t of textToTokens(text)) {
    if (t.kind === 'br') frag.append(document.createElement('br'));
    else if (t.kind === 'text') frag.append(document.createTextNode(t.text));
    else {
      const m = document.createElement('mark');
      m.className = 'note-hl';
      m.append(document.createTextNode(t.text));
      frag.append(m);
    }
  }
  // A trailing break needs a second one to show the empty last line.
  if (frag.lastChild && frag.lastChild.nodeName === 'BR') frag.append(document.createElement('br'));
  return frag;
}

/** @param {HTMLElement} editor */
export function focusEditorEnd(editor) {
  editor.focus();
  const sel = window.getSelection();
  if (!sel) return;
  const r = document.createRange();
  r.selectNodeContents(editor);
  r.collapse(false);
  sel.removeAllRanges();
  sel.addRange(r);
}

/** Pasted text arrives as characters and line breaks only. @param {string} text */
function insertPlainText(text) {
  text.split('\n').forEach((line, i) => {
    if (i > 0) document.execCommand('insertLineBreak');
    if (line) document.execCommand('insertText', false, line);
  });
}

/** @param {Node} node @param {HTMLElement} editor @returns {HTMLElement|null} */
function markAround(node, editor) {
  const start = node.nodeType === Node.ELEMENT_NODE ? /** @type {Element} */ (node) : node.parentElement;
  const m = start ? start.closest('mark') : null;
  return m && editor.contains(m) ? /** @type {HTMLElement} */ (m) : null;
}

/** @param {Element} m */
function unwrap(m) {
  m.replaceWith(...m.childNodes);
}

/**
 * Highlights the selection, or removes the highlight the selection lies in.
 * @param {HTMLElement} editor
 * @param {() => void} onChange
 */
function toggleHighlight(editor, onChange) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return;
  const r = sel.getRangeAt(0);
  if (r.collapsed || !editor.contains(r.commonAncestorContainer)) return;
  const a = markAround(r.startContainer, editor);
  const b = markAround(r.endContainer, editor);
  if (a && a === b) {
    const first = a.firstChild;
    const last = a.lastChild;
    unwrap(a);
    if (first && last) {
      const nr = document.createRange();
      nr.setStartBefore(first);
      nr.setEndAfter(last);
      sel.removeAllRanges();
      sel.addRange(nr);
    }
  } else {
    const frag = r.extractContents();
    for (const m of frag.querySelectorAll('mark')) unwrap(m);
    const mark = document.createElement('mark');
    mark.className = 'note-hl';
    mark.append(frag);
    r.insertNode(mark);
    const nr = document.createRange();
    nr.selectNodeContents(mark);
    sel.removeAllRanges();
    sel.addRange(nr);
  }
  editor.normalize();
  onChange();
}
