// The outline of the board: which notes start the tree, the order of a level, and the boxes that
// open by themselves the first time. Pure.
//
//   roots ─► level(null) ─► for each expanded box: level(box.id) … (notes on the path skipped)

import { stripHl } from '../../../lib/note/text.js';
import { indexById } from '../../projects.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */

/** Deepest level built; below it a level is empty. */
export const MAX_TREE_DEPTH = 64;
/** The first tree opens every box when there are at most this many. */
export const AUTO_EXPAND_MAX = 5;

/**
 * Boxes whose chain of parents comes back to themselves (a broken file can make two boxes name
 * each other). Such boxes have no root above them, so they are shown as roots.
 * @param {Map<string, WsNote>} byId
 * @returns {Set<string>}
 */
export function cycleMembers(byId) {
  /** @type {Set<string>} */
  const out = new Set();
  for (const n of byId.values()) {
    if (!n.isProject || !n.project) continue;
    /** @type {Set<string>} */
    const seen = new Set([n.id]);
    let cur = byId.get(n.project);
    while (cur && cur.isProject && !seen.has(cur.id)) {
      seen.add(cur.id);
      cur = cur.project ? byId.get(cur.project) : undefined;
    }
    if (cur && cur.id === n.id) out.add(n.id);
  }
  return out;
}

/**
 * A note starts the tree when it sits in no box, when its box does not exist (an orphan), or
 * when it is a box on a cycle of boxes.
 * @param {WsNote} note
 * @param {Map<string, WsNote>} byId
 * @param {Set<string>} cycles from `cycleMembers`
 */
export function isRootNote(note, byId, cycles) {
  if (!note.project) return true;
  const box = byId.get(note.project);
  if (!box || !box.isProject) return true;
  return cycles.has(note.id);
}

const collator = new Intl.Collator('ja');
/** @param {WsNote} n */
const nameKey = (n) => stripHl(n.text || '').trim();

/**
 * Boxes before notes, awake boxes before shelved ones, then by text and by creation time.
 * @param {WsNote} a @param {WsNote} b
 */
export function byProjectThenName(a, b) {
  return compareKeyed(keyOf(a), keyOf(b));
}

/** @typedef {{n: WsNote, rank: number, name: string, created: string}} Keyed */

/** What the order of a note depends on, worked out once per note. @param {WsNote} n @returns {Keyed} */
const keyOf = (n) => ({ n, rank: n.isProject ? (n.dormant ? 1 : 0) : 2, name: nameKey(n), created: n.created || '' });

/** @param {Keyed} a @param {Keyed} b */
function compareKeyed(a, b) {
  if (a.rank !== b.rank) return a.rank - b.rank;
  const c = collator.compare(a.name, b.name);
  if (c) return c;
  return a.created < b.created ? -1 : a.created > b.created ? 1 : 0;
}

/**
 * A level in the order of byProjectThenName, each note's name stripped once rather than at every
 * comparison (a level of thousands of notes).
 * @param {WsNote[]} level
 */
function sortLevel(level) {
  return level.map(keyOf).sort(compareKeyed).map((k) => k.n);
}

/**
 * The boxes to open when a tree is built for the first time: all of them when there are 1 to 5,
 * none otherwise.
 * @param {WsNote[]} notes
 * @returns {string[]}
 */
export function firstExpanded(notes) {
  const boxes = notes.filter((n) => n.isProject);
  return boxes.length >= 1 && boxes.length <= AUTO_EXPAND_MAX ? boxes.map((b) => b.id) : [];
}

/**
 * @typedef {Object} TreeNode
 * @property {WsNote} note
 * @property {boolean} isBox
 * @property {boolean} open expanded (only boxes)
 * @property {number} count notes directly inside (only boxes)
 * @property {TreeNode[]|null} children null when the box is closed or the item is a note
 */

/**
 * The tree over the board's notes, down the expanded boxes only. A note already on the path from
 * the root is left out, so cycles end.
 * @param {WsNote[]} notes
 * @param {Set<string>} open expanded box ids
 * @returns {TreeNode[]}
 */
export function buildTree(notes, open) {
  const byId = indexById(notes);
  const cycles = cycleMembers(byId);
  /** @type {Map<string, WsNote[]>} */
  const kids = new Map();
  for (const n of notes) {
    if (!n.project) continue;
    const list = kids.get(n.project);
    if (list) list.push(n);
    else kids.set(n.project, [n]);
  }
  const roots = notes.filter((n) => isRootNote(n, byId, cycles));

  /** @param {WsNote[]} level @param {Set<string>} path @param {number} depth @returns {TreeNode[]} */
  const build = (level, path, depth) => {
    if (depth > MAX_TREE_DEPTH) return [];
    /** @type {TreeNode[]} */
    const out = [];
    for (const n of sortLevel(level)) {
      if (path.has(n.id)) continue;
      const isBox = !!n.isProject;
      const inside = isBox ? kids.get(n.id) ?? [] : [];
      const isOpen = isBox && open.has(n.id);
      /** @type {TreeNode[]|null} */
      let children = null;
      if (isOpen) {
        path.add(n.id);
        children = build(inside, path, depth + 1);
        path.delete(n.id);
      }
      out.push({ note: n, isBox, open: isOpen, count: inside.length, children });
    }
    return out;
  };
  return build(roots, new Set(), 0);
}

/**
 * What a click on a tree row of the full view leads to: the box itself, or the box a note sits
 * in; nothing for a note at the root.
 * @param {WsNote[]} notes
 * @param {WsNote} note
 * @returns {string|null}
 */
export function clickTarget(notes, note) {
  if (note.isProject) return note.id;
  const box = notes.find((n) => n.id === note.project);
  return box && box.isProject ? box.id : null;
}
