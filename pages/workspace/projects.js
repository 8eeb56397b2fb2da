// Project boxes on the free board: who is inside whom, what counts as dormant, what the current
// level shows, card clamps and the order of a box's list. Pure.

import { categoryOfColor } from '../lib/note/colors.js';

/** @typedef {import('../lib/note/record.js').Note} WsNote */
/** @typedef {import('../lib/note/colors.js').ColorCategories} ColorCategories */

/** Longest chain of `project` links followed; deeper (or broken, cyclic) chains stop here. */
export const MAX_DEPTH = 64;
export const NOTE_W = 236;
export const BOX_W = 176;
export const VISIBLE_MIN = 40;
export const DEFAULT_NOTE_POS = Object.freeze({ x: 20, y: 20 });
export const DEFAULT_BOX_POS = Object.freeze({ x: 40, y: 40 });

/** @param {WsNote[]} notes @returns {Map<string, WsNote>} */
export const indexById = (notes) => new Map(notes.map((n) => [n.id, n]));

/**
 * @param {WsNote[]|Map<string, WsNote>} notes
 * @param {string|null|undefined} id
 * @returns {WsNote|undefined} the project box with that id
 */
export function projectNoteById(notes, id) {
  if (!id) return undefined;
  const n = notes instanceof Map ? notes.get(id) : notes.find((x) => x.id === id);
  return n && n.isProject ? n : undefined;
}

/**
 * Whether `ancestorId` lies on the chain of boxes above `noteId`.
 * @param {WsNote[]|Map<string, WsNote>} notes
 * @param {string} noteId
 * @param {string} ancestorId
 */
export function isProjectDescendant(notes, noteId, ancestorId) {
  const byId = notes instanceof Map ? notes : indexById(notes);
  let cur = byId.get(noteId)?.project || '';
  for (let i = 0; i < MAX_DEPTH && cur; i++) {
    if (cur === ancestorId) return true;
    cur = byId.get(cur)?.project || '';
  }
  return false;
}

/**
 * Whether a note counts as dormant: it, or any box above it, is shelved.
 * @param {WsNote[]|Map<string, WsNote>} notes
 * @param {string} noteId
 */
export function isAncestorDormant(notes, noteId) {
  const byId = notes instanceof Map ? notes : indexById(notes);
  const seen = new Set();
  let cur = noteId;
  for (let i = 0; i <= MAX_DEPTH && cur && !seen.has(cur); i++) {
    seen.add(cur);
    const n = byId.get(cur);
    if (!n) return false;
    if (n.dormant) return true;
    cur = n.project;
  }
  return false;
}

/**
 * The notes the board shows at a level, in state order (later ones lie above).
 * @param {WsNote[]} notes
 * @param {string|null} currentProject
 * @returns {WsNote[]}
 */
export function notesAtLevel(notes, currentProject) {
  const byId = indexById(notes);
  const want = currentProject || '';
  return notes.filter((n) => (n.project || '') === want && !isAncestorDormant(byId, n.id));
}

/** @param {WsNote[]} notes @param {string} boxId @returns {WsNote[]} */
export const childrenOf = (notes, boxId) => notes.filter((n) => n.project === boxId);

/**
 * A box's list: open before done, dated before undated, dates ascending as text; ties keep order.
 * @param {WsNote[]} children
 * @returns {WsNote[]}
 */
export function sortBoxChildren(children) {
  return children
    .map((n, i) => ({ n, i }))
    .sort((a, b) => {
      if (a.n.done !== b.n.done) return a.n.done ? 1 : -1;
      const ad = !!a.n.due;
      const bd = !!b.n.due;
      if (ad !== bd) return ad ? -1 : 1;
      if (ad && a.n.due !== b.n.due) return a.n.due < b.n.due ? -1 : 1;
      return a.i - b.i;
    })
    .map((x) => x.n);
}

/**
 * A box card's position kept reachable: at least 40 px of the box stays on the board. For
 * drawing only; a box stored out of reach can thus still be dragged back.
 * @param {{x: number, y: number}} pos
 * @param {number} boardW
 * @param {number} boardH
 * @returns {{x: number, y: number}}
 */
export function clampBoxPos(pos, boardW, boardH) {
  const w = boardW > 0 ? boardW : 800;
  const h = boardH > 0 ? boardH : 600;
  return {
    x: Math.min(Math.max(pos.x, VISIBLE_MIN - BOX_W), w - VISIBLE_MIN),
    y: Math.min(Math.max(pos.y, 0), h - VISIBLE_MIN),
  };
}

/**
 * Where a box taken out of the drawer lands: wholly on the board where it fits (from the
 * top-left when the board is smaller than the box).
 * @param {{x: number, y: number}} pos  the drop point, board coordinates
 * @param {number} boardW
 * @param {number} boardH
 * @returns {{x: number, y: number}}
 */
export function wakeBoxPos(pos, boardW, boardH) {
  const w = boardW > 0 ? boardW : 800;
  const h = boardH > 0 ? boardH : 600;
  return {
    x: Math.round(Math.max(0, Math.min(pos.x, w - BOX_W))),
    y: Math.round(Math.max(0, Math.min(pos.y, h - BOX_W))),
  };
}

/**
 * A note card's position kept reachable: at least 40 px of the card stays on the board.
 * @param {{x: number, y: number}} pos
 * @param {number} boardW
 * @param {number} boardH
 * @returns {{x: number, y: number}}
 */
export function clampNotePos(pos, boardW, boardH) {
  const w = boardW > 0 ? boardW : 800;
  const h = boardH > 0 ? boardH : 600;
  const x = Math.min(Math.max(pos.x, VISIBLE_MIN - NOTE_W), w - VISIBLE_MIN);
  const y = Math.min(Math.max(pos.y, 0), h - 24);
  return { x, y };
}

/**
 * Done notes of the "task" category directly inside a box: what the sweep button archives.
 * @param {WsNote[]} notes
 * @param {string} boxId
 * @param {ColorCategories} cats
 */
export function sweepableNotes(notes, boxId, cats) {
  return notes.filter((n) => n.project === boxId && n.done && categoryOfColor(n.color, cats) === 'task');
}

/** @param {WsNote[]} notes @returns {WsNote[]} boxes put away in the drawer */
export const dormantBoxes = (notes) => notes.filter((n) => n.isProject && n.dormant);

/**
 * The level to show after leaving a box: its enclosing box when that exists, else the top.
 * @param {WsNote[]} notes
 * @param {string|null} currentProject
 * @returns {string|null}
 */
export function exitTarget(notes, currentProject) {
  const box = projectNoteById(notes, currentProject);
  const parent = box ? projectNoteById(notes, box.project) : undefined;
  return parent ? parent.id : null;
}

/**
 * Whether a box can be entered: it exists and neither it nor a box above it is dormant.
 * @param {WsNote[]} notes
 * @param {string} id
 */
export function canEnter(notes, id) {
  return !!projectNoteById(notes, id) && !isAncestorDormant(notes, id);
}
