// What a key press in the popup's editor does. Ctrl stands where the other platform has Command;
// Meta is accepted too. Pure.

/** @typedef {'save'|'newline'|'highlight'|null} KeyAction */

/**
 * @param {{key: string, shiftKey?: boolean, ctrlKey?: boolean, metaKey?: boolean, altKey?: boolean,
 *   isComposing?: boolean, keyCode?: number}} e
 * @param {{enterSaves: boolean}} prefs
 * @returns {KeyAction} null: leave the key to the editor
 */
export function editorKeyAction(e, prefs) {
  // An input method that is composing owns Enter (it confirms the conversion).
  if (e.isComposing || e.keyCode === 229) return null;
  const mod = !!(e.ctrlKey || e.metaKey);
  if (mod && e.shiftKey && !e.altKey && (e.key === 'h' || e.key === 'H')) return 'highlight';
  if (e.key !== 'Enter' || e.altKey) return null;
  if (prefs.enterSaves) return e.shiftKey || mod ? 'newline' : 'save';
  return mod ? 'save' : 'newline';
}
