// Multi-selection on the board: the marquee's rectangle and what it catches, modifier clicks,
// and the positions of a group being dragged. No DOM here.

/** @typedef {{x: number, y: number}} Point */
/** @typedef {{left: number, top: number, right: number, bottom: number}} Box */

/** A marquee counts as drawn once its width or height exceeds this; less is a click. */
export const MARQUEE_MOVE = 4;
/** A group drag starts once the pointer has gone this far (straight line). */
export const GROUP_THRESHOLD = 4;

/** The rectangle spanned by two points. @param {Point} a @param {Point} b */
export function rectFromPoints(a, b) {
  const left = Math.min(a.x, b.x);
  const top = Math.min(a.y, b.y);
  const right = Math.max(a.x, b.x);
  const bottom = Math.max(a.y, b.y);
  return { left, top, right, bottom, width: right - left, height: bottom - top };
}

/** @param {{width: number, height: number}} r */
export const marqueeMoved = (r) => r.width > MARQUEE_MOVE || r.height > MARQUEE_MOVE;

/** Strict overlap: touching edges do not count. @param {Box} a @param {Box} b */
export function overlaps(a, b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

/**
 * The selection after a marquee: a plain one starts afresh, an additive one (Shift, ⌘, Ctrl)
 * adds; every card whose rectangle overlaps the marquee joins. A marquee that did not move is a
 * click: a plain one clears, an additive one changes nothing.
 * @param {Set<string>} selected
 * @param {{additive: boolean, rect: {left: number, top: number, right: number, bottom: number, width: number, height: number}}} m
 * @param {{id: string, rect: Box}[]} cards
 * @returns {Set<string>}
 */
export function marqueeSelection(selected, m, cards) {
  if (!marqueeMoved(m.rect)) return m.additive ? new Set(selected) : new Set();
  const out = m.additive ? new Set(selected) : new Set();
  for (const c of cards) if (overlaps(c.rect, m.rect)) out.add(c.id);
  return out;
}

/**
 * Adds or removes one id.
 * @param {Set<string>} selected @param {string} id
 * @returns {Set<string>}
 */
export function toggled(selected, id) {
  const out = new Set(selected);
  if (out.has(id)) out.delete(id);
  else out.add(id);
  return out;
}

/**
 * The live positions of a group: each card's start plus the pointer's offset.
 * @param {{id: string, start: Point}[]} members @param {Point} offset
 * @returns {Map<string, Point>}
 */
export function groupPositions(members, offset) {
  /** @type {Map<string, Point>} */
  const out = new Map();
  for (const m of members) out.set(m.id, { x: m.start.x + offset.x, y: m.start.y + offset.y });
  return out;
}

/**
 * The ids still worth keeping selected: those on the board at the current level.
 * @param {Set<string>} selected @param {Iterable<string>} shown
 */
export function keepShown(selected, shown) {
  const ids = new Set(shown);
  const out = new Set([...selected].filter((id) => ids.has(id)));
  return out.size === selected.size ? selected : out;
}
