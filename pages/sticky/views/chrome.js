// The strip's frame: collapsing to the edge tab and back, the dock side and the edge collapse
// button.

import { invoke, emit } from '../../lib/bridge.js';
import { KEYS } from '../../lib/storage-keys.js';
import { EV } from '../../lib/events.js';
import { byId } from '../../lib/dom.js';
import { renderNotes } from './render.js';
import { kv, ui, els } from '../page.js';

/** @param {boolean} value */
export function setCollapsed(value) {
  const collapsed = !!value;
  ui.collapsed = collapsed;
  els.shell.classList.toggle('is-collapsed', collapsed);
  document.body.classList.toggle('collapsed', collapsed);
  invoke('set_sticky_collapsed', { collapsed });
  emit(EV.stickyCollapsedChanged, { collapsed });
  // Tab reaches only what is shown: the tab while collapsed, the pane while open; the focus
  // follows to the control that brings the other state back.
  const pane = byId('pane');
  const hadFocus = pane.contains(document.activeElement) || els.collapsedTab.contains(document.activeElement);
  pane.inert = collapsed;
  els.collapsedTab.inert = !collapsed;
  if (hadFocus) (collapsed ? els.collapsedTab : byId('collapseBtn')).focus({ preventScroll: true });
  if (collapsed) {
    invoke('hide_workspace');
    els.edgeBtn.hidden = true;
  } else {
    invoke('show_workspace');
    checkEdgeButton();
    setTimeout(checkEdgeButton, 60);
    setTimeout(checkEdgeButton, 220);
  }
}

export function applyDockClasses() {
  const left = ui.dockEdge === 'left';
  els.shell.classList.toggle('on-left', left);
  els.shell.classList.toggle('on-right', !left);
  document.body.classList.toggle('dock-left', left);
  els.edgeBtn.textContent = left ? '◀' : '▶';
}

/** Takes a dock side: stored, drawn, and told to the native side and the board. @param {'left' | 'right'} edge */
export async function setDockEdge(edge) {
  adoptDockEdge(edge);
  await invoke('set_dock_edge', { left: ui.dockEdge === 'left' });
  emit(EV.dockEdgeChanged, { edge: ui.dockEdge });
}

/** The dock side chosen elsewhere (the native side placed the strip): stored and drawn. @param {string} edge */
export function adoptDockEdge(edge) {
  ui.dockEdge = edge === 'left' ? 'left' : 'right';
  kv.set(KEYS.dockEdge, ui.dockEdge);
  applyDockClasses();
  renderNotes();
}

/** The edge collapse button shows while the pointer is within 48 px of the dock edge. */
export function checkEdgeButton() {
  const p = ui.lastPointer;
  const btn = els.edgeBtn;
  if (ui.collapsed || !p) { btn.hidden = true; return; }
  const w = window.innerWidth, h = window.innerHeight;
  const dist = ui.dockEdge === 'left' ? p.x : w - p.x;
  if (dist > 48 || dist < 0) { btn.hidden = true; return; }
  btn.hidden = false;
  const top = Math.max(24, Math.min(h - 24 - 38, p.y - 19));
  btn.style.top = top + 'px';
}
