// Which part of a long note list is in the page. Only the items that meet the visible part of
// the list, widened by a margin, become elements; the runs of flow items between them are
// replaced by empty blocks of their height, so the list keeps its length, its scroll position
// and the place of everything drawn. Items placed freely (absolutely) take no room in the flow
// and are drawn when their own box meets the range. No DOM here.
//
//   flow:   ┌ spacer (sum of the heights above) ┐
//           │ item k … item m  (meet the range) │  ← range = view ± margin
//           └ spacer (sum of the heights below) ┘

/**
 * @typedef {object} WindowItem
 * @property {number} ext  flow items: the height the item takes, the gap below it included
 * @property {{top: number, bottom: number} | null} placed  a freely placed item's box, else null
 */

/**
 * @typedef {object} WindowPlan
 * @property {(number | {gap: number})[]} entries  in list order: the index of an item to draw, or
 *   a spacer standing for flow items left out
 * @property {Float64Array} tops  each flow item's top in the list (placed items: their own top)
 * @property {number} flowHeight  the height of the whole flow
 */

/**
 * @template {WindowItem} T
 * @param {T[]} items  in list order
 * @param {{top: number, bottom: number}} range  the part of the list to draw, list coordinates
 * @param {Set<T>} pinned  items drawn wherever they are (the focused or dragged card)
 * @returns {WindowPlan}
 */
export function planWindow(items, range, pinned) {
  /** @type {(number | {gap: number})[]} */
  const entries = [];
  const tops = new Float64Array(items.length);
  let y = 0;
  let gap = 0;
  for (let i = 0; i < items.length; i++) {
    const it = items[i];
    if (it.placed) {
      tops[i] = it.placed.top;
      if ((it.placed.bottom > range.top && it.placed.top < range.bottom) || (pinned.size > 0 && pinned.has(it))) entries.push(i);
      continue;
    }
    tops[i] = y;
    const shown = (y + it.ext > range.top && y < range.bottom) || (pinned.size > 0 && pinned.has(it));
    y += it.ext;
    if (!shown) {
      gap += it.ext;
      continue;
    }
    if (gap > 0) entries.push({ gap });
    gap = 0;
    entries.push(i);
  }
  if (gap > 0) entries.push({ gap });
  return { entries, tops, flowHeight: y };
}

/**
 * The flow heights measured from drawn items: the distance from each drawn flow item's top to
 * the top of the next flow element (item or spacer) that follows it directly. An item followed
 * by nothing is not measured here.
 * @param {(number | {gap: number})[]} entries  a plan's entries
 * @param {WindowItem[]} items
 * @param {(entryIndex: number) => number} topOf  the measured top of the element of an entry
 * @returns {Map<number, number>}  entry index → height
 */
export function measuredExtents(entries, items, topOf) {
  /** @type {Map<number, number>} */
  const out = new Map();
  let prev = -1; // entry index of the last flow item met
  for (let e = 0; e < entries.length; e++) {
    const entry = entries[e];
    if (typeof entry === 'number' && items[entry].placed) continue;
    if (prev >= 0) out.set(prev, topOf(e) - topOf(prev));
    prev = typeof entry === 'number' ? e : -1;
  }
  return out;
}
