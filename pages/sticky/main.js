// The strip page: starts the page and wires its modules together.
//
//   page.js         state, settings, stored values, elements
//   persistence.js  loading, the diff save, the index rebuild
//   state/          note actions as pure functions
//   edits.js        runs the actions: effects, save, render
//   views/          the list, the placeholder, the resize handle, collapse and dock side,
//                   settings/ (the settings panel, the look, the first run)
//   wiring.js       pointer, keys and events to the modules above
//   drag/           drag and drop, and the strip's side of notes changing scope
//   capture/        photo to notes and the calendar export
//   sync/           the calendar and task mirror

import { emit, startStep } from '../lib/bridge.js';
import { addCjkFacesWhenNeeded } from '../lib/font-subsets.js';
import { LANG, applyStaticI18n } from './strip-i18n.js';
import { EV } from '../lib/events.js';
import { effectiveDueDeadline } from './sync-hooks.js';
import { saver, scheduleIndexRebuild, initNotesFromDisk, pruneTrash } from './persistence.js';
import { renderNotes, setSortMode } from './views/render.js';
import { resetRenderCache } from './views/list.js';
import { setCollapsed, setDockEdge } from './views/chrome.js';
import { applyAtStart } from './views/settings/apply.js';
import { bindSettingsPanel } from './views/settings/panel.js';
import { runFirstRun } from './views/settings/onboarding.js';
import { undo } from './edits.js';
import { bindEvents } from './wiring.js';
import { initStripDrag } from './drag/strip-drag.js';
import { state, ui } from './page.js';

const MOTION_MS = 450;

async function start() {
  // Asked for first: the lists are read natively while the page binds its controls below.
  const loaded = initNotesFromDisk();
  addCjkFacesWhenNeeded(document);
  document.documentElement.lang = LANG;
  applyStaticI18n();
  applyAtStart();
  scheduleIndexRebuild();
  bindEvents();
  initStripDrag();
  bindSettingsPanel();
  // The capture buttons and the mirror (a quarter of the page's code) load beside the notes, so
  // the strip does not wait for them to draw.
  import('./capture/index.js').then((m) => m.bindCapture(), (err) => console.warn('capture', err));
  const sync = import('./sync/index.js');
  setTimeout(() => emit(EV.stickyCollapsedChanged, { collapsed: ui.collapsed }), 400);
  // Drawn once the lists are here (or failed to come): an empty strip drawn before them would
  // flash the no-notes placeholder at someone who has notes.
  const ok = await loaded;
  renderNotes();
  if (ok) {
    // The mirror starts once the notes it merges into are here.
    (await sync).startSync();
    // After the frame that draws them: the moment the user stops waiting, and the board's
    // page may start loading.
    requestAnimationFrame(() => setTimeout(() => startStep('notes-rendered'), 0));
    // the picker waits for the user; the trash is pruned meanwhile
    runFirstRun();
    await pruneTrash();
  }
}

// Exposed for the end-to-end tests and the console; the page itself never reads it.
/** @type {any} */ (window).__kovaSticky = { state, saver, renderNotes, resetRenderCache, setCollapsed, setDockEdge, undo, setSortMode, effectiveDueDeadline, MOTION_MS };

start();
