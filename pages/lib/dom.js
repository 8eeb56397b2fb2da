// The few DOM helpers both pages use.

/**
 * @param {string} tag
 * @param {string} [className]
 * @param {string} [text]  set as text, never as markup
 * @returns {HTMLElement}
 */
export function el(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

/** @param {string} id */
export const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));

/** Whether the focused element takes typing (editable content, an input or a text area). */
export function isTextFieldFocused() {
  const a = document.activeElement;
  if (!a) return false;
  if (/** @type {HTMLElement} */ (a).isContentEditable) return true;
  const tag = a.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA';
}

/**
 * A vertical wheel over a row that scrolls sideways scrolls it sideways; a row that does not
 * overflow leaves the wheel to what lies under it.
 * @param {HTMLElement} row
 */
export function scrollSidewaysWithWheel(row) {
  row.addEventListener('wheel', (e) => {
    if (row.scrollWidth <= row.clientWidth || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    row.scrollLeft += e.deltaY;
    e.preventDefault();
  }, { passive: false });
}

/**
 * How a scroll the page starts itself moves: smoothly, or at once for a person who asked the
 * desktop for less motion.
 * @returns {ScrollBehavior}
 */
export function scrollMotion() {
  return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ? 'auto' : 'smooth';
}
