// The project drawer: the pin, the panel with its shelve and map tabs, stepping, and taking a
// shelved box out (wake) or putting one away (shelve) by dragging.

import { app } from './app.js';
import { el } from '../lib/dom.js';
import { nowIso } from '../lib/note/record.js';
import {
  loadDrawerPrefs, advanceDrawer, filterBoxes, sortBoxes, shelveCountLabel, KEY_STATE, KEY_MODE, KEY_SORT,
} from './drawer-model.js';
import { dormantBoxes, projectNoteById, wakeBoxPos } from './projects.js';
import { buildProjectCard, updateOverflowHints, boardFrame } from './views/board/board.js';
import { clicks } from './drag/clicks.js';

/** @typedef {import('./drawer-model.js').DrawerState} DrawerState */
/** @typedef {import('./drawer-model.js').DrawerMode} DrawerMode */
/** @typedef {import('./drawer-model.js').DrawerSort} DrawerSort */
/** @typedef {import('../lib/note/record.js').Note} WsNote */

export const drawer = {
  /** @type {DrawerState} */ state: 'closed',
  /** @type {'small'|'large'} */ lastOpen: 'small',
  /** @type {DrawerMode} */ mode: 'shelve',
  /** @type {DrawerSort} */ sort: 'updated',
  query: '',
};

/** @type {Record<string, HTMLElement>} */
const ui = {};

/** Restores the stored drawer (start-up step 6). */
export function restoreDrawer() {
  const p = loadDrawerPrefs(app.kv);
  drawer.state = p.state;
  if (p.state !== 'closed') drawer.lastOpen = p.state;
  drawer.mode = p.mode;
  drawer.sort = p.sort;
}

/** Builds the pin and the panel once. */
export function initDrawer() {
  const panel = /** @type {HTMLElement} */ (document.getElementById('wsContent'));
  const t = app.t;

  const pin = el('div', 'ws-drawer-pin');
  const up = el('button', 'ws-pin-up', '▲');
  up.title = t('drawerStepUp');
  up.setAttribute('aria-label', t('drawerStepUp'));
  const main = el('button', 'ws-pin-main');
  // named by what it shows (the box count); what it does is its tooltip
  main.title = t('drawerToggleOpenAria');
  const pinCount = el('span', 'ws-pin-count');
  main.append(el('span', 'ws-drawer-icon'), el('span', 'ws-pin-label', t('projectDefaultName')), pinCount);
  const down = el('button', 'ws-pin-down', '▼');
  down.title = t('drawerStepDown');
  down.setAttribute('aria-label', t('drawerStepDown'));
  pin.append(up, main, down);
  up.addEventListener('click', () => drawerStateAdvance(-1));
  down.addEventListener('click', () => drawerStateAdvance(1));
  main.addEventListener('click', () => setDrawerState(drawer.state === 'closed' ? 'small' : 'closed'));

  const box = el('div', 'ws-drawer');
  const head = el('div', 'ws-drawer-head');
  const title = el('span', 'ws-drawer-title', t('projectDefaultName'));
  const tabs = el('div', 'ws-drawer-tabs');
  for (const [mode, key] of [['shelve', 'drawerTabShelve'], ['map', 'drawerTabMap']]) {
    const b = el('button', 'ws-drawer-tab', t(key));
    b.dataset.tab = mode;
    b.addEventListener('click', () => {
      drawer.mode = /** @type {DrawerMode} */ (mode);
      app.kv.set(KEY_MODE, mode);
      renderDrawer();
    });
    tabs.append(b);
  }
  const count = el('span', 'ws-drawer-count');
  const search = /** @type {HTMLInputElement} */ (el('input', 'ws-drawer-search'));
  search.type = 'search';
  search.placeholder = t('filterByName');
  search.addEventListener('input', () => {
    drawer.query = search.value.trim();
    renderDrawer();
  });
  const sort = /** @type {HTMLSelectElement} */ (el('select', 'ws-drawer-sort'));
  sort.setAttribute('aria-label', t('drawerSortAria'));
  for (const [v, key] of [['updated', 'drawerSortUpdated'], ['name', 'drawerSortName'], ['count', 'drawerSortItemCount']]) {
    const o = /** @type {HTMLOptionElement} */ (el('option', '', t(key)));
    o.value = v;
    sort.append(o);
  }
  sort.addEventListener('change', () => {
    drawer.sort = /** @type {DrawerSort} */ (sort.value);
    app.kv.set(KEY_SORT, drawer.sort);
    renderDrawer();
  });
  const size = el('button', 'ws-drawer-size');
  size.setAttribute('aria-label', t('drawerSizeToggleAria'));
  size.addEventListener('click', () => setDrawerState(drawer.state === 'large' ? 'small' : 'large'));
  const close = el('button', 'ws-drawer-close', '×');
  close.title = t('drawerClose');
  close.setAttribute('aria-label', t('drawerClose'));
  close.addEventListener('click', () => setDrawerState('closed'));
  head.append(title, tabs, count, search, sort, size, close);
  head.addEventListener('mousedown', (e) => e.stopPropagation());
  const body = el('div', 'ws-drawer-body');
  box.append(head, body);
  panel.append(box, pin);
  Object.assign(ui, { pin, up, down, pinCount, box, count, search, sort, size, body, panel });

  body.addEventListener('mousedown', onDrawerCardMouseDown);
  const board = /** @type {HTMLElement} */ (document.getElementById('wsNotes'));
  board.addEventListener('mousedown', onBoardBoxMouseDown);
  app.renderDrawer = renderDrawer;
}

/** @param {DrawerState} s */
export function setDrawerState(s) {
  drawer.state = s;
  if (s !== 'closed') drawer.lastOpen = s;
  app.kv.set(KEY_STATE, s);
  renderDrawer();
}

/** @param {number} dir +1 opens one step, -1 closes one step */
export function drawerStateAdvance(dir) {
  setDrawerState(advanceDrawer(drawer.state, dir));
}

/** @param {boolean} open */
export function setDrawerOpen(open) {
  setDrawerState(open ? drawer.lastOpen : 'closed');
}

export function renderDrawer() {
  if (!ui.box) return;
  const t = app.t;
  const notes = app.store.notes;
  const dormant = dormantBoxes(notes);
  const s = drawer.state;
  ui.panel.dataset.drawerState = s;
  ui.panel.classList.toggle('drawer-open', s !== 'closed');
  ui.pinCount.textContent = String(dormant.length);
  ui.pin.classList.toggle('dim', dormant.length === 0);
  /** @type {HTMLButtonElement} */ (ui.up).disabled = s === 'closed';
  /** @type {HTMLButtonElement} */ (ui.down).disabled = s === 'large';
  ui.box.dataset.mode = drawer.mode;
  for (const tab of ui.box.querySelectorAll('.ws-drawer-tab')) {
    tab.classList.toggle('active', /** @type {HTMLElement} */ (tab).dataset.tab === drawer.mode);
  }
  /** @type {HTMLSelectElement} */ (ui.sort).value = drawer.sort;
  ui.size.textContent = s === 'large' ? '▲' : '▼';
  ui.size.title = s === 'large' ? t('shrinkDrawer') : t('expandDrawer');

  const body = ui.body;
  if (s === 'closed') {
    body.replaceChildren();
    return;
  }
  if (drawer.mode === 'map') {
    const boxes = notes.filter((n) => n.isProject);
    ui.count.textContent = `${boxes.length}${t('itemCountSuffix')}`;
    body.replaceChildren();
    if (!boxes.length) body.append(el('div', 'ws-drawer-empty', t('noProjectsYet')));
    else app.hooks.renderDrawerTree?.(body);
    return;
  }
  const shown = sortBoxes(filterBoxes(dormant, drawer.query), drawer.sort, notes);
  ui.count.textContent = shelveCountLabel(shown.length, dormant.length, !!drawer.query, t('itemCountSuffix'));
  const frag = document.createDocumentFragment();
  if (!dormant.length) frag.append(el('div', 'ws-drawer-empty', t('emptyDrawerHint')));
  else if (!shown.length) frag.append(el('div', 'ws-drawer-empty', t('noMatchProjects', drawer.query)));
  else {
    const grid = el('div', 'ws-drawer-cards');
    for (const b of shown) grid.append(buildProjectCard(b, { inDrawer: true }));
    frag.append(grid);
  }
  body.replaceChildren(frag);
  requestAnimationFrame(() => updateOverflowHints(body));
}

/** Whether a screen point lies on the pin or the open drawer. @param {number} x @param {number} y */
function overDrawer(x, y) {
  const hit = document.elementFromPoint(x, y);
  return !!hit && !!hit.closest('.ws-drawer-pin, .ws-content.drawer-open .ws-drawer');
}

/**
 * Follows a press on a box card until release, showing a floating copy once it moved 5 px.
 * @param {MouseEvent} e
 * @param {HTMLElement} card
 * @param {(x: number, y: number, grab: {x: number, y: number}) => void} onDrop
 */
function followDrag(e, card, onDrop) {
  const start = { x: e.clientX, y: e.clientY };
  const r = card.getBoundingClientRect();
  const grab = { x: e.clientX - r.left, y: e.clientY - r.top };
  /** @type {HTMLElement|null} */
  let ghost = null;
  /** @param {MouseEvent} ev */
  const onMove = (ev) => {
    if (!ghost) {
      if (Math.hypot(ev.clientX - start.x, ev.clientY - start.y) < 5) return;
      ghost = /** @type {HTMLElement} */ (card.cloneNode(true));
      ghost.classList.add('ws-drag-ghost');
      ghost.style.width = `${r.width}px`;
      ghost.style.height = `${r.height}px`;
      document.body.append(ghost);
      clicks.hold('drawer-card');
    }
    ghost.style.left = `${ev.clientX - grab.x}px`;
    ghost.style.top = `${ev.clientY - grab.y}px`;
  };
  /** @param {MouseEvent} ev */
  const onUp = (ev) => {
    window.removeEventListener('mousemove', onMove);
    window.removeEventListener('mouseup', onUp);
    if (!ghost) return;
    ghost.remove();
    clicks.release('drawer-card');
    onDrop(ev.clientX, ev.clientY, grab);
  };
  window.addEventListener('mousemove', onMove);
  window.addEventListener('mouseup', onUp);
}

/**
 * Dragging a drawer card out onto the board wakes the box at the drop point (the drag-and-drop
 * layer does it, when present).
 * @param {MouseEvent} e
 */
function onDrawerCardMouseDown(e) {
  const t = /** @type {Element} */ (e.target);
  const card = /** @type {HTMLElement|null} */ (t.closest('.ws-project.in-drawer'));
  if (!card || e.button !== 0 || t.closest('button')) return;
  e.stopPropagation();
  const note = app.hooks.onCardMouseDown && projectNoteById(app.store.notes, card.dataset.id);
  if (note) {
    app.hooks.onCardMouseDown?.(e, note, card);
    return;
  }
  e.preventDefault();
  followDrag(e, card, (x, y, grab) => {
    if (overDrawer(x, y)) return;
    const box = projectNoteById(app.store.notes, card.dataset.id);
    if (!box) return;
    const b = boardFrame();
    box.dormant = false;
    box.freePos = wakeBoxPos({ x: x - grab.x - b.left, y: y - grab.y - b.top }, b.width, b.height);
    box.updated = nowIso();
    app.saveState();
    app.renderNotes();
  });
}

/**
 * Dragging a box card from the board onto the pin or the open drawer shelves it. Other drags of
 * board cards belong to the drag-and-drop layer, when present.
 * @param {MouseEvent} e
 */
function onBoardBoxMouseDown(e) {
  const t = /** @type {Element} */ (e.target);
  const card = /** @type {HTMLElement|null} */ (t.closest('.ws-project'));
  if (!card || e.button !== 0 || t.closest('button') || app.hooks.onCardMouseDown) return;
  e.preventDefault();
  followDrag(e, card, (x, y, grab) => {
    const box = projectNoteById(app.store.notes, card.dataset.id);
    if (!box) return;
    if (overDrawer(x, y)) {
      box.dormant = true;
      if (app.currentProject === box.id) app.currentProject = null;
    } else {
      const b = /** @type {HTMLElement} */ (document.getElementById('wsNotes')).getBoundingClientRect();
      box.freePos = { x: Math.round(x - grab.x - b.left), y: Math.round(y - grab.y - b.top) };
    }
    box.updated = nowIso();
    app.saveState();
    app.renderNotes();
  });
}
