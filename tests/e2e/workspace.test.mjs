// The workspace page against the browser-hosted mode: real store, real files.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startKova, waitFor, bridgeCall } from './harness.mjs';

const SHOTS = process.env.KOVA_SHOTS ?? path.join(os.tmpdir(), 'kova-workspace-shots');

/** A note file as the store writes it. */
function noteFile(id, { text = id, color = 'p-yellow', x, y, project = '', isProject = false, dormant = false, done = false, checkbox = false } = {}) {
  const lines = ['---', `id: ${id}`, `color: ${color}`];
  if (x !== undefined) lines.push(`x: ${x}`, `y: ${y}`);
  lines.push('tilt: 0', `checkbox: ${checkbox}`, `done: ${done}`, 'created: 2026-01-01T00:00:00Z', 'updated: 2026-01-01T00:00:00Z');
  if (project) lines.push(`project: ${project}`);
  if (isProject) lines.push('isProject: true');
  if (dormant) lines.push('dormant: true');
  lines.push('---', text, '');
  return lines.join('\n');
}

/** Records every call the page sends over the bridge socket, before the page's scripts run. */
function spyOnBridge() {
  const w = /** @type {any} */ (window);
  w.__kovaSent = [];
  const send = WebSocket.prototype.send;
  WebSocket.prototype.send = function (data) {
    try {
      const m = JSON.parse(String(data));
      if (m.kind === 'call') w.__kovaSent.push({ command: m.command, args: m.args ? JSON.parse(m.args) : null });
    } catch { /* not ours */ }
    return send.call(this, data);
  };
}

/** @param {import('playwright-core').Page} page @param {string} command */
const sentCalls = (page, command) =>
  page.evaluate((c) => /** @type {any} */ (window).__kovaSent.filter((x) => x.command === c).map((x) => x.args), command);

/**
 * Opens the board page with the bridge spy and the given local storage.
 * @param {any} kova
 * @param {Record<string, string|null>} [storage] null removes a key
 */
async function openBoard(kova, storage = {}) {
  const page = await kova.context.newPage();
  page.kovaConsole = [];
  page.on('console', (m) => page.kovaConsole.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => page.kovaConsole.push({ type: 'pageerror', text: String(e.message) }));
  await page.addInitScript(spyOnBridge);
  await page.addInitScript((kv) => {
    if (sessionStorage.getItem('ws-test-seeded')) return;
    sessionStorage.setItem('ws-test-seeded', '1');
    for (const [k, v] of Object.entries(kv)) {
      if (v === null) localStorage.removeItem(k);
      else localStorage.setItem(k, v);
    }
  }, { 'kova-lang': 'en', ...storage });
  await page.goto(kova.urls.board, { waitUntil: 'load' });
  return page;
}

const dirFiles = (kova, scope) => {
  try {
    return fs.readdirSync(path.join(kova.notesDir, scope)).filter((f) => f.endsWith('.md')).sort();
  } catch {
    return [];
  }
};

/** Answers `confirm` with OK after checking its message. */
async function confirmWith(page, message) {
  await page.waitForSelector('.ws-confirm');
  assert.equal(await page.textContent('.ws-confirm-msg'), message);
  await page.click('.ws-confirm-ok');
}

/**
 * The element's box once it has stopped moving (the panel slides open after load).
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 */
async function stableBox(page, selector) {
  let last = null;
  for (let i = 0; i < 50; i++) {
    const box = await (await page.waitForSelector(selector)).boundingBox();
    if (last && box && box.x === last.x && box.y === last.y) return box;
    last = box;
    await page.waitForTimeout(100);
  }
  return last;
}

describe('workspace board', () => {
  /** @type {any} */ let kova;
  before(async () => {
    kova = await startKova({
      notes: {
        'workspace/n_a.md': noteFile('n_a', { text: 'Alpha', x: 40, y: 120 }),
        'workspace/n_b.md': noteFile('n_b', { text: 'Far left', x: -500, y: 200 }),
        'workspace/n_box.md': noteFile('n_box', { text: 'Trip', color: 'post-green', x: 400, y: 160, isProject: true }),
        'workspace/n_k1.md': noteFile('n_k1', { text: 'Hotel', project: 'n_box' }),
        'workspace/n_k2.md': noteFile('n_k2', { text: 'Tickets', project: 'n_box', color: 'post-blue', checkbox: true, done: true }),
        'workspace/n_shelf.md': noteFile('n_shelf', { text: 'Shelved', isProject: true, dormant: true }),
        'workspace/n_shelf2.md': noteFile('n_shelf2', { text: 'Kept for later', color: 'post-blue', isProject: true, dormant: true }),
        'workspace/n_proj.md': noteFile('n_proj', { text: 'Garden', color: 'post-red', x: 640, y: 360, isProject: true }),
        'workspace/n_p1.md': noteFile('n_p1', { text: 'Plant ==tulips==', x: 30, y: 140, project: 'n_proj' }),
        'workspace/n_p2.md': noteFile('n_p2', { text: 'Buy soil', color: 'post-green', x: 300, y: 200, project: 'n_proj' }),
        'sticky/n_s1.md': noteFile('n_s1', { text: 'On the strip' }),
      },
    });
  });
  after(async () => kova && (await kova.stop()));

  test('notes load at their positions; a note far off the board is drawn clamped and its file keeps its place', async () => {
    const strip = await kova.newPage('strip');
    const page = await openBoard(kova, { 'ws-width': '900' });
    await page.waitForSelector('.ws-note[data-id="n_a"]');
    const pos = (id) => page.$eval(`[data-id="${id}"]`, (e) => [e.style.left, e.style.top]);
    assert.deepEqual(await pos('n_a'), ['40px', '120px']);
    assert.deepEqual(await pos('n_b'), ['-196px', '200px']);
    assert.deepEqual(await pos('n_box'), ['400px', '160px']);
    assert.equal(await page.$('[data-id="n_k1"].ws-note'), null, 'notes inside a box stay off the top level');
    assert.equal(await page.$('#wsNotes [data-id="n_shelf"]'), null, 'a shelved box is not on the board');
    assert.deepEqual(await page.$$eval('[data-id="n_box"] .ws-row-title', (els) => els.map((e) => e.textContent)), ['Hotel', 'Tickets']);
    // A save pass writes only what changed: the clamp is for drawing, not for the file.
    await page.click('.ws-project-row[data-id="n_k2"] .ws-row-check');
    await page.waitForSelector('.ws-project-row[data-id="n_k2"]:not(.done)');
    await page.waitForTimeout(600); // not a double-click
    await page.click('.ws-project-row[data-id="n_k2"] .ws-row-check');
    await page.waitForSelector('.ws-project-row[data-id="n_k2"].done');
    await waitFor(() => fs.readFileSync(path.join(kova.notesDir, 'workspace/n_k2.md'), 'utf8').includes('done: true') &&
      !fs.readFileSync(path.join(kova.notesDir, 'workspace/n_k2.md'), 'utf8').includes('2026-01-01T00:00:00Z\nupdated: 2026-01-01'),
      { message: 'second toggle saved' });
    assert.match(fs.readFileSync(path.join(kova.notesDir, 'workspace/n_b.md'), 'utf8'), /\nx: -500\n/);
    assert.ok(!(await sentCalls(page, 'note_save')).some((a) => a?.note?.id === 'n_b'), 'n_b is never saved');
    assert.ok(!(await sentCalls(page, 'note_delete')).length);
    assert.deepEqual(page.kovaConsole.filter((m) => m.type === 'pageerror'), []);
    assert.ok(fs.existsSync(path.join(kova.notesDir, 'sticky/n_s1.md')), "the strip's notes are not the board's to touch");
    await page.close();
    await strip.close();
  });

  test('dragging the width handle reports the visible width and flips set_pair_expanded once', async () => {
    const page = await openBoard(kova, { 'ws-width': null });
    await page.waitForSelector('#wsHandle');
    const vw = page.viewportSize().width;
    const h = await page.$eval('#wsHandle', (e) => e.getBoundingClientRect().toJSON());
    const y = h.top + h.height / 2;
    await page.mouse.move(h.left + h.width / 2, y);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) {
      await page.mouse.move(h.left + h.width / 2 - i * 40, y);
      await page.waitForTimeout(20);
    }
    await page.mouse.up();
    const width = await page.$eval('#wsContent', (e) => e.getBoundingClientRect().width);
    assert.ok(Math.abs(width - 414) <= 1, `panel width ${width}`);
    assert.ok(vw - width >= 0);
    const widths = (await sentCalls(page, 'update_workspace_visible_width')).map((a) => a.width);
    assert.equal(widths[0], 94, 'closed at start: 14 + 80');
    assert.equal(widths.at(-1), 414);
    assert.ok(widths.every(Number.isInteger));
    assert.deepEqual((await sentCalls(page, 'set_pair_expanded')).map((a) => a.expanded), [false, true]);
    // the page turns the flag off as it starts (a reload may have cut a drag short), then one pair
    assert.deepEqual((await sentCalls(page, 'set_width_drag_active')).map((a) => a.active), [false, true, false]);
    assert.equal(await page.evaluate(() => localStorage.getItem('ws-width')), '414');
    // Collapse and reopen: back to the last open width.
    await page.click('#wsCollapseBtn');
    await page.click('#wsExpandBtn');
    assert.equal(await page.evaluate(() => localStorage.getItem('ws-width')), '414');
    assert.deepEqual((await sentCalls(page, 'set_pair_expanded')).map((a) => a.expanded), [false, true, false, true]);
    // The strip's swipe requests.
    await bridgeCall(page, 'emit', 'ws-collapse-request', {});
    await waitFor(() => page.evaluate(() => localStorage.getItem('ws-width') === '14'), { message: 'collapsed' });
    await bridgeCall(page, 'emit', 'ws-open-request', {});
    await waitFor(() => page.evaluate(() => localStorage.getItem('ws-width') === '414'), { message: 'reopened' });
    await page.close();
  });

  test('making a box, entering it and leaving it', async () => {
    const page = await openBoard(kova, { 'ws-width': '900' });
    const g = await stableBox(page, '.ws-note[data-id="n_a"] .ws-note-grip');
    // A short pull asks nothing and restores the size.
    await page.mouse.move(g.x + g.width / 2, g.y + g.height / 2);
    await page.mouse.down();
    await page.mouse.move(g.x + g.width / 2, g.y + 40, { steps: 4 });
    await page.mouse.up();
    assert.equal(await page.$('.ws-confirm'), null);
    // A long pull asks, and OK makes the note a box. The panel may still be sliding open, so
    // take the grip where it stands now.
    const g2 = await stableBox(page, '.ws-note[data-id="n_a"] .ws-note-grip');
    await page.mouse.move(g2.x + g2.width / 2, g2.y + g2.height / 2);
    await page.mouse.down();
    await page.mouse.move(g2.x + g2.width / 2, g2.y + 120, { steps: 6 });
    // The pull is drawn on the next animation frame: wait for it rather than race it.
    await page.waitForSelector('.ws-note[data-id="n_a"].projectizing', { timeout: 5000 });
    await page.mouse.up();
    await confirmWith(page, 'Turn this note into a project?');
    await page.waitForSelector('.ws-project[data-id="n_a"]');
    await waitFor(() => fs.readFileSync(path.join(kova.notesDir, 'workspace/n_a.md'), 'utf8').includes('isProject: true'), { message: 'box on disk' });
    assert.ok(!fs.readFileSync(path.join(kova.notesDir, 'workspace/n_a.md'), 'utf8').includes('height:'));

    await page.dblclick('.ws-project[data-id="n_box"] .ws-project-head');
    await page.waitForSelector('.ws-project-bar');
    assert.equal(await page.textContent('.ws-project-bar .ws-bar-name'), 'Trip');
    assert.ok(await page.$eval('#wsContent', (e) => e.classList.contains('in-project') && e.classList.contains('proj-post-green')));
    assert.deepEqual(await page.$$eval('#wsNotes > .ws-note', (els) => els.map((e) => e.dataset.id).sort()), ['n_k1', 'n_k2']);
    assert.equal(await page.textContent('.ws-bar-sweep'), 'Archive done · 1');
    await page.click('.ws-bar-sweep');
    await confirmWith(page, 'Archive 1 completed task(s)?');
    await waitFor(() => dirFiles(kova, 'archive').includes('n_k2.md') && !dirFiles(kova, 'workspace').includes('n_k2.md'), { message: 'swept task in archive' });
    await page.waitForSelector('.ws-bar-sweep', { state: 'detached' });
    assert.deepEqual(await page.$$eval('#wsNotes > .ws-note', (els) => els.map((e) => e.dataset.id)), ['n_k1']);
    await page.click('.ws-project-bar .ws-bar-name');
    await page.waitForSelector('.ws-project-bar', { state: 'detached' });
    assert.ok(await page.$('.ws-project[data-id="n_box"]'));
    assert.equal(await page.$eval('#wsContent', (e) => e.classList.contains('in-project')), false);
    await page.close();
  });

  test('archiving a box moves its files into the archive, with no strip page open', async () => {
    const page = await openBoard(kova, { 'ws-width': '900' });
    await page.waitForSelector('.ws-project[data-id="n_box"]');
    await page.hover('.ws-project[data-id="n_box"]');
    await page.click('.ws-project[data-id="n_box"] .ws-proj-archive');
    await confirmWith(page, 'Archive this whole project (box + 1 note(s))? You can restore it from the Archive.');
    await waitFor(() => ['n_box.md', 'n_k1.md'].every((f) => dirFiles(kova, 'archive').includes(f)), { message: 'files in archive' });
    await waitFor(() => !dirFiles(kova, 'workspace').some((f) => ['n_box.md', 'n_k1.md'].includes(f)), { message: 'files gone from workspace' });
    const k1 = fs.readFileSync(path.join(kova.notesDir, 'archive/n_k1.md'), 'utf8');
    assert.match(k1, /project: n_box/);
    assert.match(fs.readFileSync(path.join(kova.notesDir, 'archive/n_box.md'), 'utf8'), /isProject: true/);
    assert.equal(await page.$('[data-id="n_box"]'), null);
    await page.waitForTimeout(500);
    assert.equal((await sentCalls(page, 'note_delete')).length, 0, 'nothing deleted: the files were moved');
    await page.close();
  });

  test('the drawer lists shelved boxes, filters them, and a box dragged out wakes up', async () => {
    const page = await openBoard(kova, { 'ws-width': '900', 'ws-drawer-state': null, 'ws-drawer-open': 'true', 'ws-drawer-size': 'small' });
    await page.waitForSelector('.ws-drawer .ws-project.in-drawer[data-id="n_shelf"]');
    assert.equal(await page.evaluate(() => localStorage.getItem('ws-drawer-state')), 'small', 'legacy keys migrated');
    assert.equal(await page.textContent('.ws-pin-count'), '2');
    await page.fill('.ws-drawer-search', 'zz');
    assert.equal(await page.textContent('.ws-drawer-count'), '0 / 2 items');
    assert.equal(await page.textContent('.ws-drawer-empty'), 'No projects match “zz”.');
    await page.fill('.ws-drawer-search', 'SHE');
    const card = await page.waitForSelector('.ws-project.in-drawer[data-id="n_shelf"]');
    const c = await card.boundingBox();
    await page.mouse.move(c.x + 40, c.y + 40);
    await page.mouse.down();
    await page.mouse.move(c.x + 60, c.y + 400, { steps: 8 });
    await page.mouse.up();
    await page.waitForSelector('#wsNotes .ws-project[data-id="n_shelf"]');
    await waitFor(() => !fs.readFileSync(path.join(kova.notesDir, 'workspace/n_shelf.md'), 'utf8').includes('dormant: true'), { message: 'woken on disk' });
    await page.close();
  });

  test('mirrors for a strip docked on the left; screenshots of both sides', async () => {
    fs.mkdirSync(SHOTS, { recursive: true });
    const strip = await kova.newPage('strip');
    const page = await openBoard(kova, { 'ws-width': '900', 'ws-drawer-state': 'small' });
    await page.waitForSelector('.ws-note');
    const geometry = () => page.evaluate(() => {
      const r = (s) => document.querySelector(s).getBoundingClientRect();
      return { vw: innerWidth, panel: r('#wsContent'), handle: r('#wsHandle'), modes: r('#wsModeToggle'), drawer: r('.ws-drawer') };
    });
    let g = await geometry();
    assert.equal(Math.round(g.panel.right), g.vw, 'anchored on the right');
    assert.equal(Math.round(g.handle.left), Math.round(g.panel.left), 'handle on the far side');
    assert.equal(Math.round(g.modes.left - g.panel.left), 30);
    assert.equal(Math.round(g.drawer.left - g.panel.left), 14);
    assert.equal(Math.round(g.panel.right - g.drawer.right), 84);
    await page.screenshot({ path: path.join(SHOTS, 'board-right-drawer.png') });

    await bridgeCall(strip, 'emit', 'dock-edge-changed', { edge: 'left' });
    await page.waitForSelector('body.dock-left #wsContent.dock-left');
    g = await geometry();
    assert.equal(Math.round(g.panel.left), 0, 'anchored on the left');
    assert.equal(Math.round(g.handle.right), Math.round(g.panel.right), 'handle moves to the right edge');
    assert.equal(Math.round(g.panel.right - g.modes.right), 30);
    await page.screenshot({ path: path.join(SHOTS, 'board-left-drawer.png') });

    await page.click('.ws-drawer-close');
    await page.dblclick('.ws-project[data-id="n_proj"] .ws-project-head');
    await page.waitForSelector('.ws-project-bar');
    await page.waitForTimeout(400); // the bar slides in
    const bar = await page.$eval('.ws-project-bar', (e) => e.getBoundingClientRect().toJSON());
    const panel = await page.$eval('#wsContent', (e) => e.getBoundingClientRect().toJSON());
    assert.equal(Math.round(bar.top - panel.top), 76);
    assert.equal(Math.round(panel.right - bar.right), 30);
    await page.screenshot({ path: path.join(SHOTS, 'board-left-in-box.png') });
    await bridgeCall(strip, 'emit', 'dock-edge-changed', { edge: 'right' });
    await page.waitForSelector('body:not(.dock-left)');
    await page.screenshot({ path: path.join(SHOTS, 'board-right-in-box.png') });
    await page.close();
    await strip.close();
  });

  test('stored modes, and the look that follows the strip', async () => {
    for (const [stored, active, panelClass] of [['timeline', 'free', null], ['sitemap', 'free', null], ['gantt', 'gantt', 'mode-gantt'], ['calendar', 'calendar', 'mode-schedule']]) {
      const page = await openBoard(kova, { 'ws-width': '900', 'ws-view-mode': stored });
      await page.waitForSelector('#wsModeToggle .active', { state: 'attached' }); // the period tab is hidden
      assert.equal(await page.$eval('#wsModeToggle .active', (e) => e.dataset.mode), active, stored);
      const classes = await page.$eval('#wsContent', (e) => [...e.classList].filter((c) => c.startsWith('mode-')));
      assert.deepEqual(classes, panelClass ? [panelClass] : [], stored);
      await page.close();
    }
    // With "More views" on, their tabs show and a stored mode of theirs opens as it was left;
    // switched off while one shows, the board goes back to the free board.
    for (const stored of ['timeline', 'sitemap']) {
      const more = await openBoard(kova, { 'ws-width': '900', 'ws-view-mode': stored, 'kova-more-views': 'on' });
      await more.waitForSelector(`#wsModeToggle [data-mode="${stored}"].active`);
      for (const mode of ['timeline', 'gantt', 'sitemap']) assert.equal(await more.isVisible(`#wsModeToggle [data-mode="${mode}"]`), true, mode);
      await bridgeCall(more, 'emit', 'settings-changed', { moreViews: false });
      await more.waitForSelector('#wsModeToggle [data-mode="free"].active');
      for (const mode of ['timeline', 'gantt', 'sitemap']) assert.equal(await more.isVisible(`#wsModeToggle [data-mode="${mode}"]`), false, mode);
      assert.equal(await more.evaluate(() => localStorage.getItem('ws-view-mode')), 'free');
      await more.close();
    }
    const page = await openBoard(kova, { 'ws-width': '900', 'ws-view-mode': 'free', 'kova-more-views': null });
    await page.waitForSelector('.ws-note');
    assert.equal(await page.isVisible('#wsModeToggle [data-mode="timeline"]'), false, 'hidden while "More views" is off');
    await bridgeCall(page, 'emit', 'settings-changed', { moreViews: true });
    await page.waitForSelector('#wsModeToggle [data-mode="timeline"]', { state: 'visible' });
    await bridgeCall(page, 'emit', 'settings-changed', { moreViews: false });
    await bridgeCall(page, 'emit', 'settings-changed', { tevraStyle: 'white', tevraAlpha: 0.5, fontScale: 1.2 });
    await bridgeCall(page, 'emit', 'menu-area', true);
    await bridgeCall(page, 'emit', 'sticky-collapsed-changed', { collapsed: true });
    await page.waitForSelector('body.theme-white.menu-area-active.sticky-collapsed');
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--font-scale').trim()), '1.2');
    await bridgeCall(page, 'emit', 'settings-changed', { tevraStyle: 'glass' });
    await page.waitForSelector('body.theme-glass:not(.theme-white)');
    await page.close();
  });

  test('turning a box back into a note puts its notes on the board at their places', async () => {
    const page = await openBoard(kova, { 'ws-width': '900' });
    await page.hover('.ws-project[data-id="n_proj"]');
    await page.click('.ws-project[data-id="n_proj"] .ws-proj-turnback');
    await confirmWith(page, 'Turn this project back into a note? Its 2 note(s) will move out onto the canvas.');
    await page.waitForSelector('.ws-note[data-id="n_proj"]');
    assert.deepEqual(await page.$eval('[data-id="n_p1"]', (e) => [e.style.left, e.style.top]), ['30px', '140px']);
    assert.deepEqual(await page.$eval('[data-id="n_p2"]', (e) => [e.style.left, e.style.top]), ['300px', '200px']);
    await waitFor(() => {
      const box = fs.readFileSync(path.join(kova.notesDir, 'workspace/n_proj.md'), 'utf8');
      const p1 = fs.readFileSync(path.join(kova.notesDir, 'workspace/n_p1.md'), 'utf8');
      return !box.includes('isProject') && !p1.includes('project:');
    }, { message: 'turned back on disk' });
    await page.close();
  });
});

describe('workspace load failure', () => {
  /** @type {any} */ let kova;
  const files = {
    'workspace/n_1.md': noteFile('n_1', { text: 'Keep me', x: 10, y: 10 }),
    'workspace/n_2.md': noteFile('n_2', { text: 'Me too', x: 300, y: 10 }),
  };
  before(async () => { kova = await startKova({ notes: files }); });
  after(async () => kova && (await kova.stop()));

  test('a failed load shows a notice and writes nothing', async () => {
    const page = await kova.context.newPage();
    await page.addInitScript(spyOnBridge);
    await page.addInitScript(() => localStorage.setItem('ws-width', '900'));
    // The first notes_list fails; everything else goes to the real native side.
    await page.routeWebSocket(/\/bridge/, (ws) => {
      const server = ws.connectToServer();
      let failed = false;
      ws.onMessage((text) => {
        const m = JSON.parse(String(text));
        if (!failed && m.kind === 'call' && m.command === 'notes_list') {
          failed = true;
          ws.send(JSON.stringify({ kind: 'result', id: m.id, ok: false, error: 'Permission denied' }));
          return;
        }
        server.send(text);
      });
    });
    await page.goto(kova.urls.board, { waitUntil: 'load' });
    await page.waitForSelector('#wsNotice');
    assert.match(await page.textContent('#wsNotice'), /Couldn't load the workspace notes/);
    const before = Object.fromEntries(Object.keys(files).map((f) => [f, fs.statSync(path.join(kova.notesDir, f)).mtimeMs]));
    // Things that would otherwise change or save the board.
    await bridgeCall(page, 'emit', 'settings-changed', { colorCategories: { 'p-yellow': 'task' } });
    await page.click('#wsCollapseBtn');
    await page.waitForTimeout(800);
    for (const [f, content] of Object.entries(files)) {
      assert.equal(fs.readFileSync(path.join(kova.notesDir, f), 'utf8'), content, f);
      assert.equal(fs.statSync(path.join(kova.notesDir, f)).mtimeMs, before[f], f);
    }
    const writes = await page.evaluate(() => /** @type {any} */ (window).__kovaSent.filter((c) => /^note_(save|delete|move)$/.test(c.command)));
    assert.deepEqual(writes, []);
    await page.close();
  });
});

describe('hand-edited colours', () => {
  /** @type {any} */ let kova;
  const files = {
    // a colour with a space, as a person may type it into a file
    'workspace/n_odd.md': noteFile('n_odd', { text: 'Odd box', color: 'post blue', x: 40, y: 60, isProject: true }),
    'workspace/n_in.md': noteFile('n_in', { text: 'Inside', color: 'post blue', project: 'n_odd' }),
  };
  before(async () => { kova = await startKova({ notes: files }); });
  after(async () => kova && (await kova.stop()));

  test('a colour no style knows draws in the default colour, and entering its box keeps the board working', async () => {
    const page = await openBoard(kova, { 'ws-width': '900' });
    await page.waitForSelector('.ws-project[data-id="n_odd"]');
    await page.dblclick('.ws-project[data-id="n_odd"] .ws-project-head');
    await page.waitForSelector('.ws-project-bar');
    await page.waitForSelector('#wsNotes > .ws-note[data-id="n_in"]');
    assert.ok(await page.$eval('#wsContent', (e) => e.classList.contains('proj-p-yellow')));
    assert.ok(await page.$eval('#wsNotes > .ws-note[data-id="n_in"]', (e) => e.classList.contains('c-p-yellow')));
    await page.click('.ws-project-bar .ws-bar-name');
    await page.waitForSelector('.ws-project-bar', { state: 'detached' });
    await page.waitForSelector('.ws-project[data-id="n_odd"]');
    assert.deepEqual(page.kovaConsole.filter((m) => m.type === 'pageerror'), []);
    await page.close();
  });
});
