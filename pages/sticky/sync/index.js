// The mirror in the strip page: builds the driver over the page's notes, listens for the
// store's changes and fills the mirror's places in the settings panel (switches with the reset
// and the calendars folder, colour categories, status with a manual sync, connection test).
// Both mirrors start off; switched on, one says first where it writes and what.

import { invoke, invokeRaw, emit, listen } from '../../lib/bridge.js';
import { customConfirm, showToast } from '../../lib/dialogs.js';
import { el } from '../../lib/dom.js';
import { EV } from '../../lib/events.js';
import { COLORS, categoryOfColor } from '../../lib/note/colors.js';
import { newNoteId, nowIso } from '../../lib/note/record.js';
import { t } from '../strip-i18n.js';
import { installSyncDriver } from '../sync-hooks.js';
import { saver, saveSettings, saveState } from '../persistence.js';
import { renderNotes } from '../views/render.js';
import { registerSyncSection, rebuildSettings } from '../views/settings/panel.js';
import { settings, state } from '../page.js';
import { createSyncDriver, planColorChangeMigration } from './driver.js';
import { fill, relativeTime } from './format.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {'memo' | 'calendar' | 'task'} Category */

const STATUS_REDRAW_MS = 15000;

/** @type {HTMLElement | null} */ let toastEl = null;
/** @type {any} */ let toastTimer = null;

/** The progress toast: a dark pill at the bottom centre. @param {string} text @param {number} [autoHideMs] */
export function showSyncToast(text, autoHideMs) {
  if (!toastEl) {
    toastEl = el('div', 'sync-toast');
    toastEl.id = 'sync-toast';
    Object.assign(toastEl.style, {
      position: 'fixed', left: '50%', bottom: '14px', transform: 'translateX(-50%)', zIndex: '9999',
      background: 'rgba(20, 20, 20, 0.86)', color: '#fff', font: 'bold 11px system-ui, sans-serif',
      borderRadius: '20px', padding: '6px 14px', pointerEvents: 'none', transition: 'opacity 0.18s', opacity: '0',
    });
    document.body.append(toastEl);
  }
  clearTimeout(toastTimer);
  toastEl.textContent = text;
  toastEl.style.opacity = '1';
  if (autoHideMs) toastTimer = setTimeout(hideSyncToast, autoHideMs);
}

export function hideSyncToast() {
  clearTimeout(toastTimer);
  if (toastEl) toastEl.style.opacity = '0';
}

const driver = createSyncDriver({
  visible: true,
  settings,
  call: (command, args) => invokeRaw(command, args),
  lists: () => ({ sticky: state.notes, archive: state.archive }),
  saveNote: async (scope, note) => {
    if (await saver.saveNow(scope, note)) emit(EV.notesChanged, { source: 'sticky-sync' });
  },
  moveNote: (note, from, to) => {
    // The diff save writes it to its new folder before the old file goes.
    if (from === 'sticky') state.notes = state.notes.filter((n) => n !== note);
    else state.archive = state.archive.filter((n) => n !== note);
    if (to === 'sticky') state.notes = [...state.notes, note];
    else state.archive = [note, ...state.archive];
    saveState();
  },
  addNote: (note) => {
    state.notes = [...state.notes, note];
    saveState();
  },
  addArchived: (note) => {
    state.archive = [note, ...state.archive];
    saveState();
  },
  emit: (name, payload) => { emit(name, payload); },
  changed: () => {
    renderNotes();
    emit(EV.notesChanged, { source: 'sticky-sync' });
  },
  progress: ({ done, total, ok, finished }) => {
    if (finished) showSyncToast(fill(t('syncStatusToastPushedFmt'), { k: ok, n: total }), 2400);
    else showSyncToast(fill(t('syncStatusToastPushingFmt'), { k: done, n: total }));
  },
  newId: newNoteId,
});

/** Starts the mirror: hooks, the store's change events, the settings sections. */
export function startSync() {
  installSyncDriver(driver);
  listen(EV.externalChanged, () => driver.onExternalChanged());
  registerSections();
  // Changes made while KOVA was not running have no event of their own.
  if (driver.syncIsEnabled()) driver.requestPull('start');
}

// --- settings sections ---

/** @param {string} label @param {...(Node | null)} children */
function section(label, ...children) {
  const s = el('div', 'st-section');
  s.append(el('div', 'st-label', label));
  for (const c of children) if (c) s.append(c);
  return s;
}

/** @param {string} text @param {string} className @param {() => void} onClick */
function button(text, className, onClick) {
  const b = /** @type {HTMLButtonElement} */ (el('button', className, text));
  b.type = 'button';
  b.addEventListener('click', onClick);
  return b;
}

const hint = (/** @type {string} */ text) => el('div', 'st-hint', text);

/**
 * An off/on row whose UI flips at once and flips back when the handler answers false.
 * @param {() => boolean} isOn @param {(on: boolean) => Promise<boolean>} change
 */
function onOffRow(isOn, change) {
  const row = el('div', 'st-seg');
  /** @type {HTMLButtonElement[]} */ const btns = [];
  let shown = isOn();
  const mark = () => btns.forEach((b, i) => {
    const on = (i === 1) === shown;
    b.classList.toggle('is-on', on);
    b.setAttribute('aria-pressed', String(on));
  });
  [false, true].forEach((value) => {
    const b = button(value ? t('on') : t('off'), 'st-seg-btn', async () => {
      if (shown === value) return;
      shown = value;
      mark();
      const ok = await change(value);
      if (!ok) shown = !value;
      mark();
      // The status and the connection test show only while a mirror is on.
      if (ok) rebuildSettings();
    });
    btns.push(b);
    row.append(b);
  });
  mark();
  return row;
}

/** Where a mirror's collection lives, as the native side names the calendars folder. @param {'reminders' | 'calendar'} which */
async function collectionDir(which) {
  const r = await invoke('sync_calendars_root');
  const root = r && typeof r.root === 'string' && r.root ? r.root : '~/.local/share/KOVA/calendars';
  return root.replace(/\/+$/, '') + (which === 'reminders' ? '/kova-tasks' : '/kova-events');
}

/** @param {'reminders' | 'calendar'} which @param {boolean} on */
async function setMirror(which, on) {
  const key = which === 'reminders' ? 'syncRemindersEnabled' : 'syncCalendarEnabled';
  if (on) {
    // It writes outside the notes folder: say where and what before anything is written.
    const d = await collectionDir(which);
    const agreed = await customConfirm({
      title: which === 'reminders' ? t('syncOnTitleReminders') : t('syncOnTitleCalendar'),
      message: fill(which === 'reminders' ? t('syncOnMessageReminders') : t('syncOnMessageCalendar'), { d }),
      okLabel: t('syncOnOk'),
    });
    if (!agreed) return false;
    settings[key] = true;
    saveSettings();
    try {
      await invokeRaw('sync_ensure_containers');
    } catch (e) {
      // Left on (its pushes retry and the status line keeps the error), but said at once: a
      // refused folder is for the person to change.
      console.warn('[kova] sync_ensure_containers failed', e);
      showToast(t('syncOnFailed') + String(e), 'err');
    }
    driver.requestPull('switch-on');
    driver.queueAllForSync();
    return true;
  }
  const ok = await customConfirm({
    title: which === 'reminders' ? t('syncOffTitleReminders') : t('syncOffTitleCalendar'),
    message: which === 'reminders' ? t('syncOffMessageReminders') : t('syncOffMessageCalendar'),
    okLabel: t('syncOffOk'),
    danger: true,
  });
  if (!ok) return false;
  // The links go only once the collection is gone: a failed delete leaves the mirror as it was.
  try {
    await invokeRaw(which === 'reminders' ? 'sync_delete_reminders_container' : 'sync_delete_calendar_containers');
  } catch (e) {
    console.warn('[kova] deleting the collection failed', e);
    showToast(t('syncOffFailed') + String(e), 'err');
    return false;
  }
  settings[key] = false;
  saveSettings();
  const field = which === 'reminders' ? 'reminderId' : 'calendarEventId';
  for (const [scope, list] of /** @type {const} */ ([['sticky', state.notes], ['archive', state.archive]])) {
    for (const n of list) {
      if (!n[field]) continue;
      n[field] = '';
      n.lastSyncedAt = '';
      saver.saveNow(scope, n);
    }
  }
  driver.forgetPushed();
  emit(EV.notesChanged, { source: 'sticky-sync' });
  return true;
}

/** Every note forgets its items (they are in a folder no longer used). */
function unlinkAll() {
  for (const [scope, list] of /** @type {const} */ ([['sticky', state.notes], ['archive', state.archive]])) {
    for (const n of list) {
      if (!n.reminderId && !n.calendarEventId) continue;
      n.reminderId = '';
      n.calendarEventId = '';
      n.lastSyncedAt = '';
      saver.saveNow(scope, n);
    }
  }
  driver.forgetPushed();
}

function rootRow() {
  const input = /** @type {HTMLInputElement} */ (el('input', 'st-path-input'));
  input.type = 'text';
  input.spellcheck = false;
  input.setAttribute('aria-label', t('syncRoot'));
  const show = (/** @type {any} */ r) => { if (r && typeof r.root === 'string') input.value = r.root; };
  invoke('sync_calendars_root').then(show);
  const setRoot = async (/** @type {string} */ root) => {
    const before = await invoke('sync_calendars_root');
    try {
      await invokeRaw('sync_set_calendars_root', { root });
    } catch (e) {
      // A refused folder (inside the notes or the app data folder, say) leaves the old one.
      showToast(t('syncRootFailed') + String(e), 'err');
      show(before);
      return;
    }
    try {
      const after = await invoke('sync_calendars_root');
      show(after);
      if (!driver.syncIsEnabled() || before?.root === after?.root) return;
      // The links point into the old folder: read against the new one they would look like
      // deleted items and archive their notes. They go; the notes are pushed there afresh.
      await driver.withSyncLock(async () => { unlinkAll(); });
      await invokeRaw('sync_ensure_containers').catch((e) => console.warn('[kova] sync_ensure_containers failed', e));
      // Pushed first, so the pull finds them there and takes only what else the folder holds.
      if (driver.queueAllForSync()) driver.withSyncLock(() => driver.flushPushQueue());
      driver.requestPull('root-changed');
    } catch (e) {
      showToast(String(e), 'err');
    }
  };
  const row = el('div', 'st-root-row');
  row.append(input,
    button(t('syncRootApply'), 'st-btn', () => setRoot(input.value)),
    button(t('syncRootDefault'), 'st-btn', () => setRoot('')));
  return section(t('syncRoot'), row, hint(t('syncRootHint')));
}

function resetSection() {
  const btn = button(t('syncResetBtn'), 'st-wide-btn', async () => {
    const ok = await customConfirm({ title: t('syncResetConfirmTitle'), message: t('syncResetConfirmMessage'), okLabel: t('syncResetOk'), danger: true });
    if (!ok) return;
    btn.disabled = true;
    btn.textContent = t('syncResetDeleting');
    /** @type {string | null} */ let failure = null;
    let count = 0;
    await driver.withSyncLock(async () => {
      try {
        await invokeRaw('sync_wipe_external');
      } catch (e) {
        failure = String(e);
        throw e;
      }
      for (const n of state.notes) {
        if (!n.reminderId && !n.calendarEventId) continue;
        n.reminderId = '';
        n.calendarEventId = '';
        n.lastSyncedAt = '';
        saver.saveNow('sticky', n);
        count++;
      }
      driver.forgetPushed();
    });
    // A reset that left items behind keeps the links to them and says so.
    btn.textContent = failure === null ? fill(t('syncResetDoneFmt'), { n: count }) : fill(t('syncResetFailedFmt'), { e: failure });
    setTimeout(() => { btn.textContent = t('syncResetBtn'); btn.disabled = false; }, failure === null ? 2000 : 4000);
  });
  return section(t('syncResetTitle'), btn, hint(t('syncResetHint')));
}

function switchesSection() {
  const wrap = el('div', 'st-sync-switches');
  wrap.append(
    section(t('syncReminders'), onOffRow(() => settings.syncRemindersEnabled, (on) => setMirror('reminders', on)), hint(t('syncRemindersHint'))),
    section(t('syncCalendar'), onOffRow(() => settings.syncCalendarEnabled, (on) => setMirror('calendar', on)), hint(t('syncCalendarHint'))),
    resetSection(),
    rootRow(),
  );
  return wrap;
}

/** @param {Category} cat */
const catIcon = (cat) => (cat === 'task' ? '☑' : cat === 'calendar' ? '▦' : '');

function categoriesSection() {
  /** @type {Record<string, Category>} */
  const pending = { ...settings.colorCategories };
  const countOf = (/** @type {string} */ key) => state.notes.filter((n) => (n.color === 'claude' ? 'post-blue' : n.color) === key).length;
  const changedKeys = () => COLORS.map((x) => x.key).filter((k) => pending[k] !== settings.colorCategories[k]);
  const apply = /** @type {HTMLButtonElement} */ (button(t('syncCatApplyBtn'), 'st-wide-btn', () => applyCategories()));
  /** @type {(() => void)[]} */ const marks = [];
  const markApply = () => {
    const keys = changedKeys();
    apply.disabled = keys.length === 0;
    apply.textContent = keys.length ? fill(t('syncCatApplyBtnFmt'), { n: keys.reduce((a, k) => a + countOf(k), 0) }) : t('syncCatApplyBtn');
  };
  const rows = el('div', 'st-cat-rows');
  for (const color of COLORS) {
    const row = el('div', 'st-cat-row');
    const sw = el('span', 'st-cat-swatch');
    Object.assign(sw.style, { display: 'inline-block', width: '14px', height: '14px', borderRadius: '3px', background: color.hex });
    const name = el('span', 'st-cat-name', t(color.labelKey));
    const n = countOf(color.key);
    if (n) name.append(el('span', 'st-cat-count', ' ' + fill(t('syncCatCountFmt'), { n })));
    const icon = el('span', 'st-cat-icon');
    const seg = el('div', 'st-seg st-cat-seg');
    /** @type {[Category, string][]} */
    const choices = [['memo', t('syncCatMemo')], ['task', t('syncCatTask')], ['calendar', t('syncCatEvent')]];
    const btns = choices.map(([cat, label]) => button(label, 'st-seg-btn', () => {
      pending[color.key] = cat;
      for (const m of marks) m();
      markApply();
    }));
    const mark = () => {
      choices.forEach(([cat], i) => btns[i].classList.toggle('is-on', pending[color.key] === cat));
      icon.textContent = catIcon(pending[color.key]);
    };
    marks.push(mark);
    seg.append(...btns);
    row.append(sw, name, icon, seg);
    rows.append(row);
    mark();
  }
  markApply();

  async function applyCategories() {
    const keys = changedKeys();
    if (!keys.length) return;
    const label = (/** @type {Category} */ cat) => (cat === 'task' ? t('syncCatTask') : cat === 'calendar' ? t('syncCatEvent') : t('syncCatMemo'));
    const total = keys.reduce((a, k) => a + countOf(k), 0);
    const lines = keys.map((k) => {
      const col = COLORS.find((x) => x.key === k);
      return `  ${t(col ? col.labelKey : k)}: ${label(settings.colorCategories[k])} → ${label(pending[k])} (${countOf(k)})`;
    });
    const ok = await customConfirm({
      title: t('syncCatConfirmTitle'),
      message: [t('syncCatConfirmIntro'), ...lines, '', fill(t('syncCatConfirmTotalFmt'), { n: total }), t('syncCatConfirmFollow')].join('\n'),
    });
    if (!ok) return;
    let migrated = 0;
    for (const note of state.notes) {
      const key = note.color === 'claude' ? 'post-blue' : note.color;
      if (!keys.includes(key)) continue;
      const plan = planColorChangeMigration(categoryOfColor(note.color, settings.colorCategories), pending[key]);
      if (plan.dueDeadline !== undefined) note.dueDeadline = plan.dueDeadline;
      if (plan.clearReminder && note.reminderId) {
        driver.schedulePushDelete(note.reminderId, '');
        note.reminderId = '';
      }
      if (plan.clearEvent && note.calendarEventId) {
        driver.schedulePushDelete('', note.calendarEventId);
        note.calendarEventId = '';
      }
      note.updated = nowIso();
      migrated++;
    }
    settings.colorCategories = { ...settings.colorCategories, ...Object.fromEntries(keys.map((k) => [k, pending[k]])) };
    saveSettings();
    for (const note of state.notes) {
      const key = note.color === 'claude' ? 'post-blue' : note.color;
      if (!keys.includes(key)) continue;
      saver.saveNow('sticky', note);
      driver.schedulePushNote(note.id);
    }
    emit(EV.settingsChanged, { colorCategories: settings.colorCategories });
    renderNotes();
    markApply();
    apply.textContent = fill(t('syncCatDoneFmt'), { n: migrated });
    setTimeout(markApply, 2000);
  }

  const hints = el('div', 'st-hint');
  for (const [word, desc] of /** @type {const} */ ([[t('syncCatTask'), t('syncCatHintTaskDesc')], [t('syncCatEvent'), t('syncCatHintEventDesc')], [t('syncCatMemo'), t('syncCatHintMemoDesc')]])) {
    const line = el('div');
    line.append(el('b', '', word), ' ' + desc);
    hints.append(line);
  }
  return section(t('syncCatTitle'), rows, apply, hints);
}

function statusSection() {
  const dot = el('span', 'st-sync-dot');
  Object.assign(dot.style, { display: 'inline-block', width: '8px', height: '8px', borderRadius: '50%', marginRight: '6px' });
  const text = el('span', 'st-sync-text');
  const line = el('div', 'st-text st-sync-status');
  line.append(dot, text);
  const draw = () => {
    const st = driver.status;
    if (st.busy) { dot.style.background = '#f0a020'; text.textContent = t('syncStatusSyncing'); }
    else if (st.lastError) { dot.style.background = '#e35a5a'; text.textContent = t('syncStatusErrPrefix') + st.lastError.slice(0, 60); }
    else if (st.lastSyncedAt) { dot.style.background = '#7bcf7b'; text.textContent = fill(t('syncStatusLastSyncedFmt'), { r: relativeTime(Date.now() - st.lastSyncedAt, t) }); }
    else { dot.style.background = '#888'; text.textContent = t('syncStatusWaiting'); }
  };
  draw();
  const off = driver.onSyncStatus(draw);
  const timer = setInterval(() => {
    if (!line.isConnected) { clearInterval(timer); off(); return; }
    draw();
  }, STATUS_REDRAW_MS);
  const btn = button(t('syncStatusPullBtn'), 'st-wide-btn', async () => {
    btn.disabled = true;
    btn.textContent = t('syncStatusSyncing');
    const queued = driver.queueAllForSync();
    /** @type {{ok: number, failed: number, total: number} | undefined} */ let pushed;
    if (queued) {
      showSyncToast(fill(t('syncStatusToastSyncingFmt'), { n: queued }));
      pushed = await driver.withSyncLock(() => driver.flushPushQueue());
    }
    const pushError = queued && !pushed ? driver.status.lastError : '';
    await driver.withSyncLock(async () => { await driver.pullExternalChanges('manual'); });
    // Whatever failed is said as a failure, with its text.
    const error = pushError || driver.status.lastError;
    if (error) showSyncToast(fill(t('syncStatusToastFailedFmt'), { e: error }), 4000);
    else showSyncToast(queued ? fill(t('syncStatusToastSyncedFmt'), { n: pushed?.ok ?? 0 }) : t('syncStatusToastPulled'), 2400);
    btn.textContent = t('syncStatusDone');
    setTimeout(() => { btn.textContent = t('syncStatusPullBtn'); btn.disabled = false; }, 1500);
  });
  return section(t('syncStatusTitle'), line, el('div', 'st-text', t('syncStatusPullLabel')), btn, hint(t('syncStatusHint')));
}

function testSection() {
  const out = el('pre', 'st-sync-report');
  Object.assign(out.style, { maxHeight: '260px', overflow: 'auto', fontFamily: 'monospace', fontSize: '10px', whiteSpace: 'pre-wrap', display: 'none' });
  const btn = button(t('syncTestBtn'), 'st-wide-btn', async () => {
    btn.disabled = true;
    btn.textContent = t('syncTestTesting');
    out.style.display = '';
    out.textContent = t('syncTestRunning');
    const report = await invoke('sync_diagnose_reminders');
    out.textContent = typeof report === 'string' && report ? report : t('syncTestEmpty');
    btn.textContent = t('syncTestRetry');
    btn.disabled = false;
  });
  return section(t('syncTestTitle'), btn, out, hint(t('syncTestHint')));
}

function registerSections() {
  registerSyncSection('switches', switchesSection);
  registerSyncSection('categories', categoriesSection);
  registerSyncSection('status', statusSection);
  registerSyncSection('test', testSection);
  // a panel opened while the notes were on their way gets them now
  rebuildSettings();
}
