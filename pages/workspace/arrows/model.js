// Arrows between board notes: the stored records, their geometry and the rules that keep the
// list sound. No DOM here; the storage is injected.
//
// Arrows live in local storage ("ws-edges"), apart from the note files. Two rules keep a failed
// or early read of the notes from wiping them:
//   - nothing is pruned or saved before `load` ran, and `load` runs only after the notes loaded;
//   - an arrow pruned because an end left the board is kept for the rest of the session, and
//     comes back when both ends are on the board again (a note dragged to the strip and back).

/** @typedef {import('../../lib/note/record.js').Note} WsNote */
/**
 * @typedef {object} Edge
 * @property {string} id
 * @property {string} from  the tail (the parent)
 * @property {string} to    the head
 * @property {'L'} [fromSide]  the tail leaves the parent's left edge; absent: the right edge
 * @property {string} [toSide]
 * @property {boolean} [bidir]
 * @property {string} [label]
 */
/** @typedef {{x: number, y: number, w: number, h: number, cx: number, cy: number}} NomRect */
/** @typedef {{x: number, y: number}} Point */

export const EDGES_KEY = 'ws-edges';
export const NOTE_W = 236;
export const NOTE_H = 60;
export const BOX_SIZE = 176;
const DEFAULT_POS = Object.freeze({ x: 20, y: 20 });
const HEAD_GAP = 5;
const K_MIN = 40;
const K_MAX = 160;

/** A new arrow id: "e_" + a random UUID, or a short random form where no UUID source exists. */
export function newEdgeId() {
  const c = /** @type {any} */ (globalThis).crypto;
  if (c && typeof c.randomUUID === 'function') return 'e_' + c.randomUUID();
  return 'e_' + Math.random().toString(36).slice(2, 9).padEnd(7, '0') + Date.now().toString(36).slice(-3);
}

/**
 * One stored entry as an arrow, or null when it breaks the rules (missing or equal ends).
 * Fields the board does not draw are carried through unchanged.
 * @param {any} raw
 * @returns {Edge | null}
 */
export function normalizeEdge(raw) {
  if (!raw || typeof raw !== 'object') return null;
  const { from, to } = raw;
  if (typeof from !== 'string' || typeof to !== 'string' || !from || !to || from === to) return null;
  /** @type {Edge} */
  const e = { id: typeof raw.id === 'string' && raw.id ? raw.id : newEdgeId(), from, to };
  if (raw.fromSide === 'L') e.fromSide = 'L';
  if (raw.toSide !== undefined) e.toSide = raw.toSide;
  if (raw.bidir !== undefined) e.bidir = raw.bidir;
  if (raw.label !== undefined) e.label = raw.label;
  return e;
}

/**
 * The stored text as a list: {"version":1,"edges":[…]} or a bare array; anything unreadable is
 * an empty list. A second arrow between the same two notes in the same direction is dropped.
 * @param {string | null} text
 * @returns {Edge[]}
 */
export function parseEdges(text) {
  if (!text) return [];
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return [];
  }
  const list = Array.isArray(data) ? data : data && Array.isArray(data.edges) ? data.edges : [];
  /** @type {Edge[]} */
  const out = [];
  const seen = new Set();
  for (const raw of list) {
    const e = normalizeEdge(raw);
    if (!e || seen.has(pairKey(e.from, e.to))) continue;
    seen.add(pairKey(e.from, e.to));
    out.push(e);
  }
  return out;
}

/** @param {Edge[]} edges */
export const serializeEdges = (edges) => JSON.stringify({ version: 1, edges });

/** @param {string} from @param {string} to */
const pairKey = (from, to) => `${from}\u0000${to}`;

/** @param {Edge[]} edges @param {string} from @param {string} to */
export const hasEdge = (edges, from, to) => edges.some((e) => e.from === from && e.to === to);

/**
 * @typedef {object} EdgeStoreDeps
 * @property {(key: string) => string | null} get
 * @property {(key: string, value: string) => void} set  failures are the caller's to ignore
 */

/** The arrow list of the board with its load, save and prune rules. */
export class EdgeStore {
  /** @param {EdgeStoreDeps} deps */
  constructor(deps) {
    this.deps = deps;
    /** @type {Edge[]} */
    this.edges = [];
    /** Nothing is saved or pruned before the stored list was read. */
    this.loaded = false;
    /** @type {Map<string, Edge>} arrows pruned this session, by id */
    this.pruned = new Map();
  }

  /** Reads the stored list. Call only after the notes loaded successfully. */
  load() {
    let text = null;
    try {
      text = this.deps.get(EDGES_KEY);
    } catch {
      text = null;
    }
    // arrows drawn before the read (there should be none) are kept alongside
    const stored = parseEdges(text);
    for (const e of this.edges) if (!hasEdge(stored, e.from, e.to)) stored.push(e);
    this.edges = stored;
    this.loaded = true;
  }

  save() {
    if (!this.loaded) return;
    try {
      this.deps.set(EDGES_KEY, serializeEdges(this.edges));
    } catch {
      /* a full or refused storage keeps the old list; nothing to tell the user */
    }
  }

  /**
   * Adds the arrow unless one already goes from `from` to `to`.
   * @param {string} from @param {string} to @param {'L' | 'R' | string} [side]
   * @returns {Edge | null} the new arrow, or null when none was added
   */
  add(from, to, side) {
    if (!from || !to || from === to || hasEdge(this.edges, from, to)) return null;
    /** @type {Edge} */
    const e = { id: newEdgeId(), from, to };
    if (side === 'L') e.fromSide = 'L';
    this.edges.push(e);
    this.save();
    return e;
  }

  /** @param {string} id @returns {boolean} whether it was there */
  remove(id) {
    const before = this.edges.length;
    this.edges = this.edges.filter((e) => e.id !== id);
    if (this.edges.length === before) return false;
    this.pruned.delete(id);
    this.save();
    return true;
  }

  /**
   * Keeps the arrows whose two ends are among `ids` (the board's notes). Arrows whose ends
   * returned since they were pruned come back. Does nothing before `load`.
   * @param {Iterable<string>} ids
   * @returns {{removed: string[], restored: string[]}}  arrow ids
   */
  prune(ids) {
    if (!this.loaded) return { removed: [], restored: [] };
    const res = pruneEdges(this.edges, new Set(ids), this.pruned);
    if (!res.removed.length && !res.restored.length) return { removed: [], restored: [] };
    this.edges = res.edges;
    this.save();
    return { removed: res.removed.map((e) => e.id), restored: res.restored.map((e) => e.id) };
  }
}

/**
 * The pruning rule, pure: arrows with an end not in `ids` leave the list and go to `graveyard`;
 * arrows of the graveyard whose ends are both back return (unless the same pair is drawn again
 * meanwhile).
 * @param {Edge[]} edges
 * @param {Set<string>} ids
 * @param {Map<string, Edge>} graveyard  updated in place
 * @returns {{edges: Edge[], removed: Edge[], restored: Edge[]}}
 */
export function pruneEdges(edges, ids, graveyard) {
  /** @type {Edge[]} */ const kept = [];
  /** @type {Edge[]} */ const removed = [];
  for (const e of edges) {
    if (ids.has(e.from) && ids.has(e.to)) kept.push(e);
    else removed.push(e);
  }
  /** @type {Edge[]} */ const restored = [];
  for (const [id, e] of graveyard) {
    if (!ids.has(e.from) || !ids.has(e.to)) continue;
    graveyard.delete(id);
    if (hasEdge(kept, e.from, e.to)) continue;
    kept.push(e);
    restored.push(e);
  }
  for (const e of removed) graveyard.set(e.id, e);
  return { edges: kept, removed, restored };
}

// ---------------------------------------------------------------- geometry

/**
 * A card's nominal rectangle in board coordinates, from stored values only (tilts and drags
 * would distort a measured one).
 * @param {Pick<WsNote, 'freePos' | 'height' | 'isProject'>} n
 * @param {Point} [at]  a live position instead of the stored one
 * @returns {NomRect}
 */
export function nominalRect(n, at) {
  const p = at || n.freePos || DEFAULT_POS;
  const w = n.isProject ? BOX_SIZE : NOTE_W;
  const h = n.isProject ? BOX_SIZE : n.height || NOTE_H;
  return { x: p.x, y: p.y, w, h, cx: p.x + w / 2, cy: p.y + h / 2 };
}

/** @param {number} d */
const bend = (d) => Math.max(K_MIN, Math.min(K_MAX, d / 2));
/** @param {number} v */
const r1 = (v) => Math.round(v * 10) / 10;

/**
 * The curve of an arrow: it leaves the tail's side (right unless "L"), enters the facing side
 * of the head 5 px out, with control points along both sides' normals.
 * @param {NomRect} from @param {NomRect} to @param {string} [fromSide]
 * @returns {string}  SVG path data
 */
export function edgePath(from, to, fromSide) {
  const left = fromSide === 'L';
  const tn = left ? -1 : 1;
  const tail = { x: left ? from.x : from.x + from.w, y: from.cy };
  const hn = -tn; // the head enters the facing side
  const headSide = left ? to.x + to.w : to.x;
  const head = { x: headSide + hn * HEAD_GAP, y: to.cy };
  const k = bend(Math.hypot(head.x - tail.x, head.y - tail.y));
  return `M${r1(tail.x)},${r1(tail.y)} C${r1(tail.x + tn * k)},${r1(tail.y)} ${r1(head.x + hn * k)},${r1(head.y)} ${r1(head.x)},${r1(head.y)}`;
}

/**
 * The dashed line while an arrow is drawn: from the knob's anchor, leaving along its side,
 * to the pointer.
 * @param {Point} anchor @param {1 | -1} dir @param {Point} b
 */
export function ghostPath(anchor, dir, b) {
  const k = bend(Math.hypot(b.x - anchor.x, b.y - anchor.y));
  return `M${r1(anchor.x)},${r1(anchor.y)} C${r1(anchor.x + dir * k)},${r1(anchor.y)} ${r1(b.x)},${r1(b.y)} ${r1(b.x)},${r1(b.y)}`;
}

/**
 * The knob's anchor on the parent: the midpoint of that side of its nominal rectangle.
 * @param {NomRect} r @param {'L' | 'R'} side
 */
export const knobAnchor = (r, side) => ({ x: side === 'L' ? r.x : r.x + r.w, y: r.cy });

/**
 * The rectangles of the cards drawn at a level, with live positions for cards being dragged.
 * @param {WsNote[]} shown  the notes the board shows at the current level
 * @param {Map<string, Point> | null} [live]
 * @param {(n: WsNote) => Point | undefined} [placed]  where the board draws a card that is not
 *   being dragged, when that is not its stored position (a card kept inside a narrow board)
 * @returns {Map<string, NomRect>}
 */
export function drawableRects(shown, live, placed) {
  /** @type {Map<string, NomRect>} */
  const out = new Map();
  for (const n of shown) out.set(n.id, nominalRect(n, live?.get(n.id) ?? placed?.(n)));
  return out;
}

/**
 * The arrows to draw: both ends drawable.
 * @param {Edge[]} edges @param {Map<string, NomRect>} rects
 * @returns {{edge: Edge, d: string}[]}
 */
export function arrowsToDraw(edges, rects) {
  /** @type {{edge: Edge, d: string}[]} */
  const out = [];
  for (const e of edges) {
    const a = rects.get(e.from);
    const b = rects.get(e.to);
    if (a && b) out.push({ edge: e, d: edgePath(a, b, e.fromSide) });
  }
  return out;
}

/**
 * Where a child note spawned by an arrow dropped on empty space goes: the pointer's board
 * position less 12 px, kept on the board, whole pixels.
 * @param {Point} b  the pointer in board coordinates
 * @param {number} boardW
 */
export function spawnPos(b, boardW) {
  const x = Math.max(0, Math.min(b.x - 12, boardW - NOTE_W));
  return { x: Math.round(Math.max(0, x)), y: Math.round(Math.max(0, b.y - 12)) };
}

/**
 * Where the delete popup of an arrow goes: centred over the click with its bottom 12 px above
 * it, or 16 px below it when it would come within 6 px of the top; then kept 6 px inside.
 * @param {Point} click @param {{w: number, h: number}} pop @param {{w: number, h: number}} win
 */
export function edgePopPos(click, pop, win) {
  let left = click.x - pop.w / 2;
  let top = click.y - 12 - pop.h;
  if (top < 6) top = click.y + 16;
  left = Math.max(6, Math.min(left, win.w - pop.w - 6));
  top = Math.max(6, Math.min(top, win.h - pop.h - 6));
  return { left, top };
}
