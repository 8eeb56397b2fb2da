// The board's arrow layer: an SVG under the cards, sharing the board's coordinates, that draws
// the arrows of the current level from stored geometry; the knobs that draw new arrows (onto
// another note, or onto empty space to spawn a linked child note); selecting and deleting an
// arrow. The list and its rules are in model.js.
//
// The wide transparent paths that take an arrow's clicks live in a second SVG of their own
// (class `ws-edge-hits`): an SVG lays out all its children again when one of them changes, and
// during a drag only the visible lines change. Keeping the hit paths apart, and leaving them
// alone until the drag ends, keeps a frame of a group drag within budget. For the same reason
// the arrows touching the cards being dragged move into a third SVG for the drag's duration.

import { app } from '../app.js';
import { el } from '../../lib/dom.js';
import { isTextFieldFocused } from '../../lib/dom.js';
import { safeColorKey } from '../../lib/note/colors.js';
import { notesAtLevel, clampNotePos } from '../projects.js';
import { follow } from '../drag/gesture.js';
import { openCreateNotePopup } from '../popup/popup.js';
import {
  EdgeStore, drawableRects, arrowsToDraw, nominalRect, knobAnchor, ghostPath, spawnPos, edgePopPos,
} from './model.js';

/** @typedef {import('./model.js').Edge} Edge */
/** @typedef {{x: number, y: number}} Point */
/** @typedef {{id: string, x: number, y: number} | Map<string, Point>} Live */

const SVG = 'http://www.w3.org/2000/svg';
const MARKERS = /** @type {const} */ ([
  ['p-yellow', '#FFF6A8'], ['ultra-yellow', '#FFE629'], ['post-red', '#FF6F61'], ['post-green', '#8FD37A'],
  ['post-blue', '#6FB6F0'], ['claude', '#2F5D40'], ['default', '#d8d4cc'], ['sel', '#2F5D40'],
]);
const MARKER_KEYS = new Set(/** @type {string[]} */ (MARKERS.map(([k]) => k)));
/** Where the pointer may be released for an arrow to spawn a child note: not over these. */
const NO_SPAWN = '#wsModeToggle, .ws-toggle-btn, .ws-pop, .ws-pop-backdrop, .ws-schedule, .ws-archive, '
  + '.ws-sitemap, .ws-handle, .ws-project-bar, .ws-confirm-backdrop, button, .ws-drawer, .ws-drawer-pin';

/** @type {EdgeStore} */
export let edges;
/** @type {SVGSVGElement} */ let layer;
/** @type {SVGSVGElement} */ let hitLayer;
/** @type {SVGSVGElement} */ let liveLayer;
/** @type {SVGGElement} */ let lines;
/** @type {HTMLElement} */ let board;
/** The board's size as last read outside a drag: a card is drawn clamped into it. */
let boardSize = { w: 0, h: 0 };
/** @type {HTMLElement | null} */ let pop = null;
/** @type {string | null} */ let selectedEdgeId = null;
/** @type {Map<string, {g: SVGGElement, hit: SVGPathElement, line: SVGPathElement, d: string, hitD: string, color: string}>} */
const drawn = new Map();

/** @param {string} tag */
const svg = (tag) => document.createElementNS(SVG, tag);

export function initArrows() {
  board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  const panel = /** @type {HTMLElement} */ (document.getElementById('wsContent'));
  edges = new EdgeStore({ get: (k) => app.kv.get(k), set: (k, v) => app.kv.set(k, v) });

  layer = /** @type {SVGSVGElement} */ (svg('svg'));
  layer.classList.add('ws-edge-layer');
  const defs = svg('defs');
  for (const [name, fill] of MARKERS) {
    const m = svg('marker');
    m.id = `ws-ah-${name}`;
    for (const [k, v] of Object.entries({
      viewBox: '0 0 13 13', markerWidth: '13', markerHeight: '13', refX: '10', refY: '6',
      orient: 'auto-start-reverse', markerUnits: 'userSpaceOnUse',
    })) m.setAttribute(k, v);
    const tri = svg('path');
    tri.setAttribute('d', 'M0,0.5 L11,6 L0,11.5 Z');
    tri.setAttribute('fill', fill);
    m.append(tri);
    defs.append(m);
  }
  lines = /** @type {SVGGElement} */ (svg('g'));
  layer.append(defs, lines);
  hitLayer = /** @type {SVGSVGElement} */ (svg('svg'));
  hitLayer.classList.add('ws-edge-layer', 'ws-edge-hits');
  liveLayer = /** @type {SVGSVGElement} */ (svg('svg'));
  liveLayer.classList.add('ws-edge-layer', 'ws-edge-live');
  panel.insertBefore(layer, board);
  panel.insertBefore(liveLayer, board);
  panel.insertBefore(hitLayer, board);

  hitLayer.addEventListener('click', onLayerClick);
  hitLayer.addEventListener('mouseover', (e) => hover(e, true));
  hitLayer.addEventListener('mouseout', (e) => hover(e, false));
  board.addEventListener('mousedown', onKnobMouseDown);
  board.addEventListener('mouseover', onKnobHover);
  document.addEventListener('mousedown', (e) => {
    const t = /** @type {Element} */ (e.target);
    if (!selectedEdgeId || !(t instanceof Element)) return;
    if (t.closest('.ws-edge-hit, .ws-note, .ws-project, .ws-edge-pop')) return;
    selectEdge(null, null);
  }, true);
  window.addEventListener('keydown', onKey);

  app.hooks.loadEdges = () => {
    edges.load();
  };
  app.hooks.pruneEdges = () => {
    const { removed } = edges.prune(app.store.notes.map((n) => n.id));
    if (selectedEdgeId && removed.includes(selectedEdgeId)) selectEdge(null, null);
  };
  app.hooks.renderArrows = renderEdges;
  app.hooks.linkSpawned = (from, to, side) => {
    if (!app.store.notes.some((n) => n.id === from)) return;
    edges.add(from, to, side);
  };
}

/**
 * Redraws every arrow of the current level. Geometry comes from stored numbers only (no layout
 * reads), so it runs on every pointer move of a drag; paths are updated in place.
 * @param {Live} [live]  positions of cards being dragged
 */
export function renderEdges(live) {
  if (!layer) return;
  if (app.wsViewMode !== 'free') {
    for (const x of drawn.values()) {
      x.g.remove();
      x.hit.remove();
    }
    drawn.clear();
    hidePop();
    return;
  }
  const notes = app.store.notes;
  /** @type {Map<string, Point> | null} */
  let liveMap = null;
  if (live instanceof Map) liveMap = live;
  else if (live) liveMap = new Map([[live.id, { x: live.x, y: live.y }]]);
  const shown = notesAtLevel(notes, app.currentProject);
  // One layout read per full redraw, none while a drag moves.
  if (!live) boardSize = { w: board.clientWidth, h: board.clientHeight };
  const rects = drawableRects(shown, liveMap,
    (n) => (n.isProject || !n.freePos ? undefined : clampNotePos(n.freePos, boardSize.w, boardSize.h)));
  /** @type {Map<string, string>} */
  const colorOf = new Map();
  for (const n of shown) colorOf.set(n.id, n.color);
  const keep = new Set();
  for (const { edge, d } of arrowsToDraw(edges.edges, rects)) {
    keep.add(edge.id);
    let x = drawn.get(edge.id);
    if (!x) {
      const g = /** @type {SVGGElement} */ (svg('g'));
      g.setAttribute('data-edge', edge.id);
      const hit = /** @type {SVGPathElement} */ (svg('path'));
      hit.setAttribute('class', 'ws-edge-hit');
      hit.setAttribute('data-edge-hit', edge.id);
      const line = /** @type {SVGPathElement} */ (svg('path'));
      line.setAttribute('class', 'ws-edge-line');
      g.append(line);
      lines.append(g);
      hitLayer.append(hit);
      x = { g, hit, line, d: '', hitD: '', color: '' };
      drawn.set(edge.id, x);
    }
    const home = liveMap && (liveMap.has(edge.from) || liveMap.has(edge.to)) ? liveLayer : lines;
    if (x.g.parentNode !== home) home.append(x.g);
    if (x.d !== d) {
      x.line.setAttribute('d', d);
      x.d = d;
    }
    // nothing can be clicked while a card moves: the hit paths follow once it has been let go
    if (!live && x.hitD !== d) {
      x.hit.setAttribute('d', d);
      x.hitD = d;
    }
    const raw = colorOf.get(edge.from);
    const key = raw ? safeColorKey(raw) : 'default';
    const marker = MARKER_KEYS.has(key) ? key : 'default';
    const sel = edge.id === selectedEdgeId;
    const color = `${key}|${sel}`;
    if (x.color !== color) {
      x.color = color;
      x.g.classList.toggle('is-selected', sel);
      x.line.style.setProperty('--edge-color', key === 'default' ? '#d8d4cc' : `var(--c-${key})`);
      x.line.setAttribute('marker-end', `url(#ws-ah-${sel ? 'sel' : marker})`);
    }
  }
  for (const [id, x] of drawn) {
    if (keep.has(id)) continue;
    x.g.remove();
    x.hit.remove();
    drawn.delete(id);
  }
  if (selectedEdgeId && !keep.has(selectedEdgeId)) hidePop();
}

// ---------------------------------------------------------------- selecting and deleting

/** The line under a hit path shows the hover. @param {MouseEvent} e @param {boolean} on */
function hover(e, on) {
  const id = /** @type {Element} */ (e.target).getAttribute?.('data-edge-hit');
  if (id) drawn.get(id)?.g.classList.toggle('is-hover', on);
}

/** @param {MouseEvent} e */
function onLayerClick(e) {
  const id = /** @type {Element} */ (e.target).getAttribute?.('data-edge-hit');
  if (!id) return;
  e.stopPropagation();
  if (id === selectedEdgeId) selectEdge(null, null);
  else selectEdge(id, { x: e.clientX, y: e.clientY });
}

/** @param {string | null} id @param {Point | null} at */
function selectEdge(id, at) {
  selectedEdgeId = id;
  if (id && at) showPop(at);
  else hidePop();
  for (const x of drawn.values()) x.color = ''; // colours and markers are set again
  renderEdges();
}

/** @param {Point} at */
function showPop(at) {
  hidePop();
  const p = el('div', 'ws-edge-pop');
  const b = el('button', 'ws-edge-del');
  b.append(el('span', 'ws-edge-bin', '🗑'), el('span', '', app.t('delete')));
  b.addEventListener('click', (e) => {
    e.stopPropagation();
    deleteSelectedEdge();
  });
  p.append(b);
  p.addEventListener('mousedown', (e) => e.stopPropagation());
  document.body.append(p);
  const pos = edgePopPos(at, { w: p.offsetWidth, h: p.offsetHeight }, { w: window.innerWidth, h: window.innerHeight });
  p.style.left = `${pos.left}px`;
  p.style.top = `${pos.top}px`;
  requestAnimationFrame(() => p.classList.add('show'));
  pop = p;
}

function hidePop() {
  pop?.remove();
  pop = null;
}

export function deleteSelectedEdge() {
  const id = selectedEdgeId;
  selectedEdgeId = null;
  hidePop();
  if (id) edges.remove(id);
  renderEdges();
}

/** @param {KeyboardEvent} e */
function onKey(e) {
  if (isTextFieldFocused() || e.defaultPrevented) return;
  if ((e.key === 'Delete' || e.key === 'Backspace') && selectedEdgeId) {
    e.preventDefault();
    deleteSelectedEdge();
  } else if (e.key === 'Escape') {
    if (selectedEdgeId) selectEdge(null, null);
    app.hooks.clearSelection?.();
  }
}

// ---------------------------------------------------------------- drawing a new arrow

/** @param {MouseEvent} e */
function onKnobHover(e) {
  const k = /** @type {Element} */ (e.target).closest?.('.ws-link-knob');
  if (k && !k.getAttribute('title')) k.setAttribute('title', app.t('knobTitle'));
}

/** @param {MouseEvent} e */
function onKnobMouseDown(e) {
  const knob = /** @type {Element} */ (e.target).closest?.('.ws-link-knob');
  if (!knob || e.button !== 0) return;
  const card = /** @type {HTMLElement | null} */ (knob.closest('.ws-note'));
  if (!card?.dataset.id) return;
  startEdgeDraw(card.dataset.id, e, knob.classList.contains('knob-l') ? 'L' : 'R');
}

/**
 * Draws an arrow from the parent's knob: onto another note of this level it links them; onto
 * empty board it opens the popup for a child note that will be linked once saved.
 * @param {string} parentId @param {MouseEvent} e @param {'L' | 'R'} side
 */
export function startEdgeDraw(parentId, e, side) {
  const parent = app.store.notes.find((n) => n.id === parentId);
  if (!parent) return;
  e.preventDefault();
  e.stopPropagation();
  const origin = board.getBoundingClientRect();
  const anchor = knobAnchor(nominalRect(parent), side);
  const dir = side === 'L' ? -1 : 1;
  const ghost = /** @type {SVGPathElement} */ (svg('path'));
  ghost.setAttribute('class', 'ws-edge-ghost');
  ghost.setAttribute('marker-end', 'url(#ws-ah-sel)');
  lines.append(ghost);
  /** @type {HTMLElement | null} */
  let lit = null;
  /** @param {number} x @param {number} y */
  const cardAt = (x, y) => {
    const hit = document.elementFromPoint(x, y);
    const c = /** @type {HTMLElement | null} */ (hit?.closest('.ws-note, .ws-project') ?? null);
    return { hit, card: c && c.parentElement === board && c.dataset.id !== parentId ? c : null, any: c };
  };
  /** @param {HTMLElement | null} c */
  const light = (c) => {
    if (lit === c) return;
    lit?.classList.remove('edge-drop-target');
    c?.classList.add('edge-drop-target');
    lit = c;
  };
  follow('arrow', {
    move(ev) {
      const b = { x: ev.clientX - origin.left, y: ev.clientY - origin.top };
      ghost.setAttribute('d', ghostPath(anchor, dir, b));
      light(cardAt(ev.clientX, ev.clientY).card);
    },
    up(ev) {
      ghost.remove();
      light(null);
      const { hit, card, any } = cardAt(ev.clientX, ev.clientY);
      if (card) {
        const id = card.dataset.id || '';
        const level = notesAtLevel(app.store.notes, app.currentProject);
        if (level.some((n) => n.id === id)) {
          edges.add(parentId, id, side);
          renderEdges();
        }
        return;
      }
      if (any || app.wsViewMode !== 'free' || (hit && hit.closest(NO_SPAWN))) return;
      const b = { x: ev.clientX - origin.left, y: ev.clientY - origin.top };
      // the popup holds the window's clicks before this gesture lets go of them
      openCreateNotePopup({
        wsFree: true, wsFreePos: spawnPos(b, board.clientWidth), anchor: { x: ev.clientX, y: ev.clientY },
        color: parent.color, linkFromId: parentId, linkFromSide: side,
      });
    },
    cancel() {
      ghost.remove();
      light(null);
    },
  });
}
