import test from 'node:test';
import assert from 'node:assert/strict';
import { normalizeNote, toSaveForm, snapshotOf, setNoteDue, newNoteId } from '../../../pages/lib/note/record.js';
import { nextColor } from '../../../pages/lib/note/colors.js';
import { noteTextHTML, appendNoteText, escapeHtml } from '../../../pages/lib/note/text.js';
import { parseSettings, serializeSettings } from '../../../pages/lib/settings.js';
import { readDockEdge } from '../../../pages/lib/storage-keys.js';

test('normalizeNote fills defaults and reads legacy and loose values', () => {
  const n = normalizeNote({ x: '12', y: 30, tilt: '1.5', height: 0, hasCheckbox: 1, done: 'yes', dueDeadline: 'true', isProject: 1 });
  assert.match(n.id, /^n_[0-9a-f-]{36}$/);
  assert.equal(n.text, '');
  assert.equal(n.color, 'p-yellow');
  assert.deepEqual(n.freePos, { x: 12, y: 30 });
  assert.equal(n.tilt, 1.5);
  assert.equal(n.height, null);
  assert.equal(n.hasCheckbox, true);
  assert.equal(n.done, true);
  assert.equal(n.dueDeadline, false);
  assert.equal(n.isProject, false);

  const cases = [
    // [input startTime, durationMin] → [startTime, durationMin]
    [['9:05', 30], ['9:05', 30]],
    [['09:59', 1440.4], ['09:59', 1440]],
    [['23:00', 5000], ['23:00', 1440]],
    [['24:00', 0.5], ['', 0]],
    [['7:60', -3], ['', 0]],
    [['12:3', 'x'], ['', 0]],
    [[null, 89.6], ['', 90]],
  ];
  for (const [[startTime, durationMin], want] of cases) {
    const got = normalizeNote({ id: 'a', startTime, durationMin });
    assert.deepEqual([got.startTime, got.durationMin], want, JSON.stringify({ startTime, durationMin }));
  }
  assert.equal(normalizeNote({ id: 'a', tilt: 'abc' }).tilt, 0);
  assert.deepEqual(normalizeNote({ id: 'a', freePos: { x: 1, y: 2 }, x: 9, y: 9 }).freePos, { x: 1, y: 2 });
  assert.equal(normalizeNote({ id: 'a', x: 5 }).freePos, null);
});

test('the save form carries every store field, keeps the period fields and always has whole heights', () => {
  const stored = {
    id: 'n_1', text: 'a', color: 'post-red', freePos: { x: 4, y: 8 }, tilt: 0.5, height: 236, hasCheckbox: true,
    done: false, due: '2026-03-01', dueStart: '2026-03-01', dueEnd: '2026-03-04', dueDeadline: false,
    startTime: '9:00', durationMin: 30, created: 'c', updated: 'u', reminderId: 'r', calendarEventId: 'e',
    lastSyncedAt: 'l', project: 'p', isProject: false, dormant: false,
  };
  const form = toSaveForm(normalizeNote(stored));
  assert.deepEqual(Object.keys(form), [
    'id', 'text', 'color', 'freePos', 'tilt', 'height', 'hasCheckbox', 'done', 'due', 'dueStart', 'dueEnd',
    'dueDeadline', 'startTime', 'durationMin', 'created', 'updated', 'reminderId', 'calendarEventId',
    'lastSyncedAt', 'project', 'isProject', 'dormant']);
  assert.equal(form.dueEnd, '2026-03-04');
  assert.equal(form.dueStart, '2026-03-01');

  const bare = toSaveForm({ id: 'x', height: 61.6, tilt: NaN, durationMin: -1, freePos: { x: NaN, y: 1 } });
  assert.equal(bare.height, 62);
  assert.equal(bare.tilt, 0);
  assert.equal(bare.durationMin, 0);
  assert.equal(bare.freePos, null);
  assert.equal(bare.color, 'p-yellow');
  assert.equal(bare.due, '');
  // JSON round trip must not produce nulls where the store wants text or numbers
  for (const [k, v] of Object.entries(JSON.parse(JSON.stringify(bare)))) {
    if (k !== 'freePos' && k !== 'height') assert.notEqual(v, null, k);
  }
});

test('snapshots change only when a saved field changes', () => {
  const a = normalizeNote({ id: 'a', text: 'x' });
  const s = snapshotOf(a);
  assert.equal(snapshotOf({ ...a, extra: 1 }), s);
  assert.notEqual(snapshotOf({ ...a, dueEnd: '2026-01-02' }), s);
});

test('changing due moves dueStart with it and keeps the period end when still after it', () => {
  const cases = [
    // [dueStart, dueEnd, new due] → [due, dueStart, dueEnd]
    [['2026-03-01', '2026-03-04', '2026-03-02'], ['2026-03-02', '2026-03-02', '2026-03-04']],
    [['2026-03-01', '2026-03-04', '2026-03-09'], ['2026-03-09', '2026-03-09', '']],
    [['2026-03-01', '2026-03-04', null], ['', '', '']],
    [['', '', '2026-05-05T10:00'], ['2026-05-05T10:00', '2026-05-05T10:00', '']],
  ];
  for (const [[dueStart, dueEnd, due], want] of cases) {
    const n = normalizeNote({ id: 'a', due: dueStart, dueStart, dueEnd });
    setNoteDue(n, due);
    assert.deepEqual([n.due, n.dueStart, n.dueEnd], want, JSON.stringify({ dueStart, dueEnd, due }));
  }
});

test('noteTextHTML escapes markup and marks ==highlights==', () => {
  const cases = [
    ['<img src=x onerror=alert(1)>', '&lt;img src=x onerror=alert(1)&gt;'],
    ['a & b "q" \'s\'', 'a &amp; b &quot;q&quot; &#39;s&#39;'],
    ['==hot== and ==<b>==', '<mark class="hl">hot</mark> and <mark class="hl">&lt;b&gt;</mark>'],
    ['==a=b==', '==a=b=='],
    ['==multi\nline==', '==multi\nline=='],
    ['==a== ==b==', '<mark class="hl">a</mark> <mark class="hl">b</mark>'],
    ['====', '===='],
  ];
  for (const [input, want] of cases) assert.equal(noteTextHTML(input), want, input);

  // the DOM builder the cards use gives the same structure, with text only in text nodes
  const doc = {
    createTextNode: (text) => ({ html: () => escapeHtml(text) }),
    createElement: (tag) => {
      const el = { className: '', textContent: '', html: () => `<${tag} class="${el.className}">${escapeHtml(el.textContent)}</${tag}>` };
      return el;
    },
  };
  for (const [input] of cases) {
    const kids = [];
    appendNoteText({ ownerDocument: doc, appendChild: (n) => kids.push(n) }, input);
    assert.equal(kids.map((k) => k.html()).join(''), noteTextHTML(input), input);
  }
});

test('colour cycling wraps and ids have the store-safe form', () => {
  assert.equal(nextColor('p-yellow'), 'ultra-yellow');
  assert.equal(nextColor('post-blue'), 'p-yellow');
  assert.equal(nextColor('claude'), 'p-yellow');
  assert.match(newNoteId(), /^n_[A-Za-z0-9_-]{1,62}$/);
});

test('settings record: defaults, legacy values and the stored flags read strictly', () => {
  const d = parseSettings('not json');
  assert.equal(d.activeColor, 'p-yellow');
  assert.equal(d.sortMode, 'free');
  assert.equal(d.weekStart, 0);
  assert.equal(d.enterSaves, false);
  assert.equal(d.alwaysFloating, true);
  assert.equal(d.workspaceWidth, 560);
  const s = parseSettings(JSON.stringify({
    activeColor: 'claude', sortMode: 'due', weekStart: '1', enterSaves: 'true', alwaysFloating: false,
    syncRemindersEnabled: true, colorCategories: { 'post-red': 'task' }, workspaceWidth: 700,
    lastRemoved: { id: 'a', from: 'archive', index: 2 },
  }));
  assert.equal(s.activeColor, 'post-blue');
  assert.equal(s.sortMode, 'schedule');
  assert.equal(s.weekStart, 0);
  assert.equal(s.enterSaves, false);
  assert.equal(s.alwaysFloating, false);
  assert.equal(s.syncRemindersEnabled, true);
  assert.equal(s.syncCalendarEnabled, false);
  // the stored map is kept over the shared defaults, so writing the record back changes nothing
  assert.equal(s.colorCategories['post-red'], 'task');
  assert.equal(s.colorCategories['post-blue'], 'task');
  assert.deepEqual(s.lastRemoved, { id: 'a', from: 'archive', index: 2, note: null });
  const back = JSON.parse(serializeSettings(s));
  assert.equal(back.edge, 'right');
  assert.equal(back.workspaceWidth, 700);
  assert.equal('collapsed' in back, false);
  assert.deepEqual([readDockEdge('left'), readDockEdge('LEFT'), readDockEdge(null)], ['left', 'right', 'right']);
});
