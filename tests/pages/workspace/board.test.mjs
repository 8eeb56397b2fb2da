import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WidthModel, clampWidth } from '../../../pages/workspace/width.js';
import { reduceFlick, initialFlick } from '../../../pages/workspace/flick.js';
import {
  isAncestorDormant, isProjectDescendant, notesAtLevel, sortBoxChildren, clampNotePos,
  sweepableNotes, exitTarget, canEnter,
} from '../../../pages/workspace/projects.js';
import { loadDrawerPrefs, advanceDrawer, filterBoxes, sortBoxes, shelveCountLabel } from '../../../pages/workspace/drawer-model.js';
import { storedViewMode, clickedViewMode, readSettingsRecord, readMoreViews } from '../../../pages/workspace/prefs.js';
import { normalizeNote } from '../../../pages/lib/note/record.js';
import { DEFAULT_COLOR_CATEGORIES } from '../../../pages/lib/note/colors.js';

const N = (id, extra = {}) => normalizeNote({ id, text: id, ...extra });

test('setWidth clamps, rounds and reports the visible width', () => {
  const cases = [[10, 14], [5000, 1600], [480.6, 481], [NaN, 14], [18, 18]];
  for (const [req, want] of cases) assert.equal(clampWidth(req), want, `${req}`);
  const m = new WidthModel();
  assert.deepEqual(m.set(14), { width: 14, open: false, visibleWidth: 94, pairExpanded: false });
  assert.deepEqual(m.set(300), { width: 300, open: true, visibleWidth: 300, pairExpanded: true });
});

test('set_pair_expanded is sent only when the open state flips', () => {
  const m = new WidthModel();
  const sent = [10, 18, 19, 400, 900, 19, 18, 14, 600].map((w) => m.set(w).pairExpanded);
  assert.deepEqual(sent, [false, null, true, null, null, null, false, null, true]);
});

test('collapse then reopen restores the last open width, 480 when there was none', () => {
  const m = new WidthModel();
  m.set(14);
  assert.equal(m.openTarget, 480);
  m.set(730);
  m.set(14);
  assert.equal(m.openTarget, 730);
  assert.equal(WidthModel.dragWidth({ startX: 1000, startWidth: 300 }, 900, false), 400);
  assert.equal(WidthModel.dragWidth({ startX: 1000, startWidth: 300 }, 900, true), 200);
  assert.equal(WidthModel.fitToWindow(1600, 1000), 1000);
  assert.equal(WidthModel.fitToWindow(1100, 1000), null);
  assert.equal(WidthModel.fitToWindow(1600, 90), null);
});

/** Feeds samples {dx, dy, t} and returns the steps taken. */
function flick(samples) {
  let s = initialFlick();
  const steps = [];
  for (const ev of samples) {
    const r = reduceFlick(s, ev);
    s = r.state;
    if (r.step) steps.push(r.step);
  }
  return steps;
}

test('flick reducer: one flick, one step', () => {
  const down = (t0, n = 10) => Array.from({ length: n }, (_, i) => ({ dx: 0, dy: -30, t: t0 + i * 16 }));
  const cases = [
    { name: 'a long downward flick opens once', samples: down(0), want: [1] },
    { name: 'upward closes', samples: down(0).map((e) => ({ ...e, dy: 30 })), want: [-1] },
    { name: 'two flicks within 700 ms step once', samples: [...down(0), ...down(400)], want: [1] },
    { name: 'two flicks far apart step twice', samples: [...down(0), ...down(1000)], want: [1, 1] },
    { name: 'horizontal swipe never steps', samples: down(0).map((e) => ({ ...e, dx: -60 })), want: [] },
    { name: 'tiny deltas are ignored', samples: Array.from({ length: 40 }, (_, i) => ({ dx: 0, dy: -3, t: i * 10 })), want: [] },
    { name: 'a pause over 200 ms clears the sum', samples: [{ dx: 0, dy: -50, t: 0 }, { dx: 0, dy: -50, t: 250 }], want: [] },
  ];
  for (const c of cases) assert.deepEqual(flick(c.samples), c.want, c.name);
});

test('dormancy follows boxes upward, stops on cycles and deep chains', () => {
  const notes = [
    N('outer', { isProject: true, dormant: true }),
    N('inner', { isProject: true, project: 'outer' }),
    N('leaf', { project: 'inner' }),
    N('free'),
    N('cycA', { isProject: true, project: 'cycB' }),
    N('cycB', { isProject: true, project: 'cycA' }),
  ];
  const chain = Array.from({ length: 70 }, (_, i) => N(`c${i}`, { isProject: true, project: i ? `c${i - 1}` : '', dormant: i === 0 }));
  const all = [...notes, ...chain];
  const cases = [['outer', true], ['inner', true], ['leaf', true], ['free', false], ['cycA', false], ['c10', true], ['c69', false]];
  for (const [id, want] of cases) assert.equal(isAncestorDormant(all, id), want, id);
  assert.equal(canEnter(all, 'inner'), false);
  assert.equal(canEnter(all, 'outer'), false);
  assert.equal(canEnter(all, 'cycA'), true);
  assert.equal(isProjectDescendant(all, 'leaf', 'outer'), true);
  assert.equal(isProjectDescendant(all, 'outer', 'leaf'), false);
  assert.equal(isProjectDescendant(all, 'cycA', 'nowhere'), false);
});

test('the board shows the current level only, without orphans or dormant notes', () => {
  const notes = [
    N('a'), N('box', { isProject: true }), N('in', { project: 'box' }), N('orphan', { project: 'gone' }),
    N('shelf', { isProject: true, dormant: true }), N('sleeping', { project: 'shelf' }),
  ];
  assert.deepEqual(notesAtLevel(notes, null).map((n) => n.id), ['a', 'box']);
  assert.deepEqual(notesAtLevel(notes, 'box').map((n) => n.id), ['in']);
  assert.deepEqual(notesAtLevel(notes, 'shelf').map((n) => n.id), []);
  const nested = [N('b1', { isProject: true }), N('b2', { isProject: true, project: 'b1' })];
  assert.equal(exitTarget(nested, 'b2'), 'b1');
  assert.equal(exitTarget(nested, 'b1'), null);
});

test('box list order: open first, dated first, dates ascending, ties stable', () => {
  const kids = [
    N('done-dated', { done: true, due: '2025-01-01' }),
    N('undated1'), N('late', { due: '2025-05-01' }), N('early', { due: '2025-02-01' }),
    N('undated2'), N('done-undated', { done: true }),
  ];
  assert.deepEqual(sortBoxChildren(kids).map((n) => n.id), ['early', 'late', 'undated1', 'undated2', 'done-dated', 'done-undated']);
});

test('note cards keep 40 px on the board', () => {
  const cases = [
    [{ x: -500, y: 10 }, 1000, 700, { x: -196, y: 10 }],
    [{ x: 5000, y: -5 }, 1000, 700, { x: 960, y: 0 }],
    [{ x: 100, y: 9999 }, 0, 0, { x: 100, y: 576 }],
  ];
  for (const [pos, w, h, want] of cases) assert.deepEqual(clampNotePos(pos, w, h), want, JSON.stringify(pos));
});

test('sweep counts done tasks only', () => {
  const notes = [
    N('t1', { project: 'b', color: 'post-blue', done: true }),
    N('t2', { project: 'b', color: 'post-blue', done: false }),
    N('m1', { project: 'b', color: 'p-yellow', done: true }),
    N('t3', { project: 'x', color: 'post-blue', done: true }),
  ];
  assert.deepEqual(sweepableNotes(notes, 'b', DEFAULT_COLOR_CATEGORIES).map((n) => n.id), ['t1']);
});

test('drawer prefs: stored values, fallbacks and the legacy keys', () => {
  const cases = [
    { kv: { 'ws-drawer-state': 'large', 'ws-drawer-mode': 'map', 'ws-drawer-sort': 'count' }, want: ['large', 'map', 'count'], written: undefined },
    { kv: { 'ws-drawer-state': 'huge', 'ws-drawer-mode': 'x', 'ws-drawer-sort': 'y' }, want: ['closed', 'shelve', 'updated'], written: 'closed' },
    { kv: { 'ws-drawer-open': 'true', 'ws-drawer-size': 'large' }, want: ['large', 'shelve', 'updated'], written: 'large' },
    { kv: { 'ws-drawer-open': 'true', 'ws-drawer-size': 'tiny' }, want: ['small', 'shelve', 'updated'], written: 'small' },
    { kv: { 'ws-drawer-open': 'false', 'ws-drawer-size': 'large' }, want: ['closed', 'shelve', 'updated'], written: 'closed' },
  ];
  for (const c of cases) {
    const store = new Map(Object.entries(c.kv));
    const p = loadDrawerPrefs({ get: (k) => store.get(k) ?? null, set: (k, v) => store.set(k, v) });
    assert.deepEqual([p.state, p.mode, p.sort], c.want, JSON.stringify(c.kv));
    if (c.written) assert.equal(store.get('ws-drawer-state'), c.written);
  }
  assert.deepEqual(['closed', 'small', 'large', 'large'].map((s, i) => advanceDrawer(s, i < 3 ? 1 : -1)), ['small', 'large', 'large', 'small']);
  assert.equal(advanceDrawer('closed', -1), 'closed');
});

test('drawer filter, sort and count', () => {
  const boxes = [
    N('b1', { isProject: true, dormant: true, text: 'Alpha ==Trip==\nab', updated: '2025-01-03' }),
    N('b2', { isProject: true, dormant: true, text: 'ABC plans', created: '2025-01-05' }),
    N('b3', { isProject: true, dormant: true, text: 'zeta', updated: '2025-01-01' }),
  ];
  const kids = [N('k1', { project: 'b3' }), N('k2', { project: 'b3' }), N('k3', { project: 'b1' })];
  const all = [...boxes, ...kids];
  assert.deepEqual(filterBoxes(boxes, 'ab').map((b) => b.id), ['b2'], 'only the first line is searched');
  assert.deepEqual(filterBoxes(boxes, '==trip').map((b) => b.id), ['b1'], 'the raw line, markers included');
  assert.equal(shelveCountLabel(1, 3, true, ' items'), '1 / 3 items');
  assert.equal(shelveCountLabel(3, 3, false, ' 件'), '3 件');
  assert.deepEqual(sortBoxes(boxes, 'updated', all).map((b) => b.id), ['b2', 'b1', 'b3']);
  assert.deepEqual(sortBoxes(boxes, 'count', all).map((b) => b.id), ['b3', 'b1', 'b2']);
  assert.deepEqual(sortBoxes(boxes, 'name', all).map((b) => b.id), ['b2', 'b1', 'b3']);
});

test('stored and clicked view modes', () => {
  const stored = [['timeline', 'free'], ['sitemap', 'free'], ['schedule', 'free'], ['gantt', 'gantt'], ['calendar', 'calendar'], ['archive', 'archive'], [null, 'free']];
  for (const [v, want] of stored) assert.equal(storedViewMode(v), want, String(v));
  // with "More views" on, every mode with a view opens as stored
  const more = [['timeline', 'timeline'], ['sitemap', 'sitemap'], ['gantt', 'gantt'], ['schedule', 'free'], ['bogus', 'free']];
  for (const [v, want] of more) assert.equal(storedViewMode(v, true), want, String(v));
  assert.deepEqual(['on', 'off', 'yes', null].map(readMoreViews), [true, false, false, false]);
  assert.equal(clickedViewMode('sitemap'), 'sitemap');
  assert.equal(clickedViewMode('bogus'), 'free');
});

test('settings record: only exact values count', () => {
  assert.deepEqual(readSettingsRecord('{"weekStart":"1","enterSaves":1}').weekStart, 0);
  const s = readSettingsRecord('{"weekStart":1,"enterSaves":true,"colorCategories":{"post-red":"task"}}');
  assert.equal(s.weekStart, 1);
  assert.equal(s.enterSaves, true);
  assert.equal(s.colorCategories['post-red'], 'task');
  assert.equal(readSettingsRecord('not json').enterSaves, false);
});
