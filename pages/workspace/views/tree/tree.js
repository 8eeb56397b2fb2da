// The outline of boxes and notes, in two places: the "sitemap" mode and the drawer's map tab.
// Both share the set of expanded boxes. In the view a click enters the box; in the drawer a
// click on a box toggles it and a double-click enters it.

import { app } from '../../app.js';
import { el } from '../../../lib/dom.js';
import { stripHl, firstLine } from '../../../lib/note/text.js';
import { colorClass, categoryOfColor } from '../../../lib/note/colors.js';
import { KEYS } from '../../../lib/storage-keys.js';
import { canEnter } from '../../projects.js';
import { buildTree, firstExpanded, clickTarget } from './tree-model.js';

/** @typedef {import('../../../lib/note/record.js').Note} WsNote */
/** @typedef {import('./tree-model.js').TreeNode} TreeNode */

/** Expanded boxes, in memory only, shared by the view and the drawer. */
export const sitemapOpen = new Set();
let expandedOnce = false;

function applyFirstExpand() {
  if (expandedOnce) return;
  expandedOnce = true;
  for (const id of firstExpanded(app.store.notes)) sitemapOpen.add(id);
}

/** @param {string} id */
function toggleBox(id) {
  if (sitemapOpen.has(id)) sitemapOpen.delete(id);
  else sitemapOpen.add(id);
}

/**
 * @param {TreeNode} node
 * @param {boolean} inDrawer
 */
function buildSitemapRow(node, inDrawer) {
  const n = node.note;
  const t = app.t;
  const row = el('div', 'ws-tree-row');
  const twirl = el(node.isBox ? 'button' : 'span', 'ws-tree-twirl', '▶');
  if (node.isBox) {
    twirl.setAttribute('aria-expanded', String(node.open));
    twirl.classList.toggle('is-open', node.open);
  } else twirl.classList.add('is-spacer');
  const chip = el('span', `ws-tree-chip ${colorClass(n.color)} ${node.isBox ? 'is-box' : 'is-note'}`);
  if (node.isBox) chip.append(el('span', 'ws-folder-icon'));
  const doneTask = !node.isBox && n.done && categoryOfColor(n.color, app.colorCategories) === 'task';
  if (doneTask) chip.classList.add('is-done');
  const name = firstLine(n.text).trim() || t(node.isBox ? 'projectDefaultName' : 'emptyProject');
  const label = el('span', 'ws-tree-name', name);
  label.title = stripHl(n.text || '');
  if (doneTask) label.classList.add('is-done');
  row.append(twirl, chip, label);
  if (node.isBox) row.append(el('span', 'ws-tree-count', String(node.count)));
  if (node.isBox && n.dormant && inDrawer) row.append(el('span', 'ws-tree-zzz', '💤'));
  return row;
}

/**
 * @param {TreeNode[]} nodes
 * @param {boolean} inDrawer
 * @param {number} depth
 */
function buildTreeUl(nodes, inDrawer, depth) {
  const ul = el('ul', depth === 0 ? 'ws-tree ws-tree-root' : 'ws-tree');
  for (const node of nodes) ul.append(buildTreeItem(node, inDrawer, depth));
  return ul;
}

/** @param {TreeNode} node @param {boolean} inDrawer @param {number} depth */
function buildTreeItem(node, inDrawer, depth) {
  const li = el('li', 'ws-tree-item');
  li.dataset.id = node.note.id;
  li.dataset.kind = node.isBox ? 'project' : 'note';
  if (node.isBox && node.note.dormant) li.classList.add('is-dormant');
  li.append(buildSitemapRow(node, inDrawer));
  if (node.children) li.append(buildTreeUl(node.children, inDrawer, depth + 1));
  return li;
}

/** Top-level items the view builds at first, and again each time it is scrolled near its end. */
const ROOTS_AT_ONCE = 150;
const MORE_BELOW_PX = 800;

/** @param {string} boxId */
function enterFromTree(boxId) {
  if (!canEnter(app.store.notes, boxId)) return;
  if (app.wsViewMode !== 'free') {
    app.wsViewMode = 'free';
    app.kv.set(KEYS.viewMode, 'free');
    app.applyWsViewMode();
  }
  app.enterProject(boxId);
}

/** @param {Event} e @returns {{li: HTMLElement, note: WsNote}|null} */
function rowOf(e) {
  const t = /** @type {Element} */ (e.target);
  if (!t.closest('.ws-tree-row')) return null;
  const li = /** @type {HTMLElement|null} */ (t.closest('.ws-tree-item'));
  const note = li && app.store.notes.find((n) => n.id === li.dataset.id);
  return li && note ? { li, note } : null;
}

/**
 * The drawer's map tab.
 * @param {HTMLElement} body
 */
export function renderDrawerTree(body) {
  applyFirstExpand();
  const wrap = el('div', 'ws-tree-wrap in-drawer');
  wrap.append(buildTreeUl(buildTree(app.store.notes, sitemapOpen), true, 0));
  wrap.addEventListener('click', (e) => {
    const hit = rowOf(e);
    if (!hit || !hit.note.isProject || e.detail > 1) return;
    toggleBox(hit.note.id);
    app.renderDrawer();
  });
  wrap.addEventListener('dblclick', (e) => {
    const hit = rowOf(e);
    if (!hit) return;
    // the drawer owns this double-click: the panel's own (create a note) must not see it once the
    // row it hit has been redrawn away
    e.stopPropagation();
    // the first click of the pair toggled the box: put it back as it was
    if (hit.note.isProject) toggleBox(hit.note.id);
    const target = clickTarget(app.store.notes, hit.note);
    if (target) enterFromTree(target);
    app.renderDrawer();
  });
  body.append(wrap);
}

/**
 * The "sitemap" mode.
 * @param {() => HTMLElement | null} container
 * @returns {import('../registry.js').View}
 */
export function createTreeView(container) {
  /** @param {MouseEvent} e */
  const onClick = (e) => {
    const hit = rowOf(e);
    if (!hit) return;
    if (/** @type {Element} */ (e.target).closest('.ws-tree-twirl') && hit.note.isProject) {
      toggleBox(hit.note.id);
      render();
      return;
    }
    const target = clickTarget(app.store.notes, hit.note);
    if (target) enterFromTree(target);
  };
  /**
   * The top level not built yet: thousands of loose notes, of which a screenful is in view, are
   * built as the view is scrolled towards them.
   * @type {{ul: HTMLElement | null, nodes: TreeNode[], next: number}}
   */
  let roots = { ul: null, nodes: [], next: 0 };

  /** @param {number} upTo */
  function buildRoots(upTo) {
    const { ul, nodes } = roots;
    if (!ul) return;
    const end = Math.min(nodes.length, upTo);
    const frag = document.createDocumentFragment();
    for (let k = roots.next; k < end; k++) frag.append(buildTreeItem(nodes[k], false, 0));
    ul.append(frag);
    roots.next = Math.max(roots.next, end);
  }

  const onScroll = () => {
    const box = container();
    if (!box || roots.next >= roots.nodes.length) return;
    if (box.scrollTop + box.clientHeight > box.scrollHeight - MORE_BELOW_PX) buildRoots(roots.next + ROOTS_AT_ONCE);
  };

  function render() {
    const box = container();
    if (!box) return;
    applyFirstExpand();
    if (!app.store.notes.length) {
      roots = { ul: null, nodes: [], next: 0 };
      box.replaceChildren(el('div', 'ws-tree-empty', app.t('sitemapEmpty')));
      return;
    }
    const wrap = el('div', 'ws-tree-wrap');
    const ul = el('ul', 'ws-tree ws-tree-root');
    wrap.append(ul);
    // drawn again (a box opened or closed): as many items as before, so the place scrolled to stays
    const built = roots.ul ? roots.next : 0;
    roots = { ul, nodes: buildTree(app.store.notes, sitemapOpen), next: 0 };
    buildRoots(Math.max(built, ROOTS_AT_ONCE));
    box.replaceChildren(wrap);
  }
  return {
    mount() {
      container()?.addEventListener('click', onClick);
      container()?.addEventListener('scroll', onScroll, { passive: true });
    },
    render,
    unmount() {
      const box = container();
      box?.removeEventListener('click', onClick);
      box?.removeEventListener('scroll', onScroll);
      box?.replaceChildren();
      roots = { ul: null, nodes: [], next: 0 };
    },
  };
}
