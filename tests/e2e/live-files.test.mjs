// Note files changed by other programs while KOVA runs: the real store and its folder watch in
// the browser-hosted mode, the strip in Chromium, the files changed with plain file calls.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, bridgeCall, recordEvents, recordedEvents, waitFor } from './harness.mjs';

/** A note file as another editor might leave it. */
const noteFile = (id, text) => `---\nid: ${id}\ncolor: p-yellow\ncreated: 2026-01-01T00:00:00Z\nupdated: 2026-01-01T00:00:00Z\n---\n${text}\n`;

async function openStrip(notes) {
  const kova = await startKova({ notes });
  try {
    const page = await kova.newPage('strip');
    await page.setViewportSize({ width: 270, height: 800 });
    await waitFor(async () => (await cards(page)).length === Object.keys(notes).length, { message: 'cards' });
    await recordEvents(page, 'disk-notice');
    // Marks this load of the page: a reload would lose it.
    await page.evaluate(() => { /** @type {any} */ (window).__sameLoad = true; });
    return { kova, page };
  } catch (err) {
    await kova.stop();
    throw err;
  }
}

/** @param {any} page @returns {Promise<[string, string][]>} id and text of every card */
const cards = (page) => page.$$eval('#noteArea .note', (els) => els.map((e) => [e.dataset.id, e.querySelector('.note-text')?.textContent ?? '']));
const texts = async (page) => (await cards(page)).map(([, t]) => t).sort();
const sameLoad = (page) => page.evaluate(() => /** @type {any} */ (window).__sameLoad === true);

/** Every note file of a scope: id -> file text. */
function filesOf(dir) {
  return Object.fromEntries(fs.readdirSync(dir).filter((f) => f.endsWith('.md')).map((f) => [f, fs.readFileSync(path.join(dir, f), 'utf8')]));
}

test('a note edited or created in another editor shows on the strip without a reload', async () => {
  const { kova, page } = await openStrip({ 'sticky/n_a.md': noteFile('n_a', 'before') });
  const dir = path.join(kova.notesDir, 'sticky');
  try {
    // Written in place, as a plain editor does.
    fs.writeFileSync(path.join(dir, 'n_a.md'), noteFile('n_a', 'edited in another editor'));
    await waitFor(async () => (await texts(page)).includes('edited in another editor'), { message: 'new text' });
    // Written aside and renamed over, as a sync tool does; and a new note.
    fs.writeFileSync(path.join(dir, '.n_a.md.syncthing.tmp'), noteFile('n_a', 'synced'));
    fs.renameSync(path.join(dir, '.n_a.md.syncthing.tmp'), path.join(dir, 'n_a.md'));
    fs.writeFileSync(path.join(dir, 'n_new.md'), noteFile('n_new', 'from git pull'));
    await waitFor(async () => JSON.stringify(await texts(page)) === JSON.stringify(['from git pull', 'synced']), { message: 'both' });
    assert.ok(await sameLoad(page), 'the page was not reloaded');
    // Nothing was written back over the other programs' files.
    assert.match(fs.readFileSync(path.join(dir, 'n_a.md'), 'utf8'), /\nsynced\n$/);
    assert.deepEqual(await recordedEvents(page, 'disk-notice'), []);
  } finally {
    await kova.stop();
  }
});

test('a note edited in KOVA and in another editor at once keeps both versions', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_a.md': noteFile('n_a', 'original a'),
    'sticky/n_b.md': noteFile('n_b', 'original b'),
  });
  const dir = path.join(kova.notesDir, 'sticky');
  try {
    // a: KOVA saves before it has heard of the outside edit (the store keeps both).
    fs.writeFileSync(path.join(dir, 'n_a.md'), noteFile('n_a', 'outside a'));
    await bridgeCall(page, 'emit', 'update-sticky-note', { id: 'n_a', text: 'kova a', baseText: 'original a' });
    // b: the outside edit reaches the page while the popup is open (the page keeps both).
    fs.writeFileSync(path.join(dir, 'n_b.md'), noteFile('n_b', 'outside b'));
    await waitFor(async () => (await texts(page)).includes('outside b'), { message: 'outside b shown' });
    await bridgeCall(page, 'emit', 'update-sticky-note', { id: 'n_b', text: 'kova b', baseText: 'original b' });

    const want = ['kova a', 'kova b', 'outside a', 'outside b'];
    await waitFor(async () => JSON.stringify(await texts(page)) === JSON.stringify(want), { message: 'four cards' });
    await waitFor(() => Object.keys(filesOf(dir)).length === 4, { message: 'four files' });
    const files = filesOf(dir);
    assert.match(files['n_a.md'], /\noutside a\n$/);
    assert.match(files['n_b.md'], /\noutside b\n$/);
    const ids = Object.values(files).map((t) => /\nid: (\S+)\n/.exec(t)?.[1]);
    assert.equal(new Set(ids).size, 4, 'every version has its own id');
    assert.ok(Object.keys(files).every((f) => ids.includes(f.slice(0, -3))), 'each file is named by its id');
    await waitFor(async () => (await recordedEvents(page, 'disk-notice')).length === 2, { message: 'two notices' });
    assert.ok((await recordedEvents(page, 'disk-notice')).every((n) => n.kind === 'conflict'));
    await page.waitForTimeout(800);  // nothing more comes: no echo of KOVA's own saves
    assert.equal((await cards(page)).length, 4);
    assert.ok(await sameLoad(page));
  } finally {
    await kova.stop();
  }
});

test('a note deleted outside leaves the strip; a file that is no note is left alone and reported', async () => {
  const { kova, page } = await openStrip({
    'sticky/n_a.md': noteFile('n_a', 'stays'),
    'sticky/n_gone.md': noteFile('n_gone', 'deleted elsewhere'),
  });
  const dir = path.join(kova.notesDir, 'sticky');
  try {
    fs.rmSync(path.join(dir, 'n_gone.md'));
    const broken = '---\nid: n_broken\ncolor: p-yel';
    fs.writeFileSync(path.join(dir, 'n_broken.md'), broken);
    for (const scratch of ['.n_a.md.swp', 'n_a.md~', 'notes.txt']) fs.writeFileSync(path.join(dir, scratch), 'scratch');
    await waitFor(async () => JSON.stringify(await cards(page)) === JSON.stringify([['n_a', 'stays']]), { message: 'one card' });
    await waitFor(async () => (await recordedEvents(page, 'disk-notice')).some((n) => n.kind === 'unreadable'), { message: 'notice' });
    await page.waitForTimeout(800);
    assert.equal(fs.readFileSync(path.join(dir, 'n_broken.md'), 'utf8'), broken);
    assert.ok(!fs.existsSync(path.join(dir, 'n_gone.md')), 'not brought back');
    assert.ok(!fs.existsSync(path.join(kova.notesDir, 'trash', 'n_gone.md')), 'nothing to keep: it had no unsaved change');
    assert.equal((await recordedEvents(page, 'disk-notice')).length, 1);
    assert.ok(await sameLoad(page));
  } finally {
    await kova.stop();
  }
});

test('the board follows its folder too: changed, new and deleted notes, without a reload', async () => {
  const kova = await startKova({
    notes: {
      'workspace/n_w.md': noteFile('n_w', 'board before'),
      'workspace/n_x.md': noteFile('n_x', 'board leaves'),
    },
  });
  try {
    await kova.context.addInitScript(() => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kova-lang', 'en');
      localStorage.setItem('ws-width', '900');
    });
    const board = await kova.newPage('board');
    await board.setViewportSize({ width: 1000, height: 800 });
    await board.waitForSelector('.ws-note[data-id="n_w"]');
    await board.evaluate(() => { /** @type {any} */ (window).__sameLoad = true; });
    const dir = path.join(kova.notesDir, 'workspace');
    fs.writeFileSync(path.join(dir, 'n_w.md'), noteFile('n_w', 'board after'));
    fs.writeFileSync(path.join(dir, 'n_y.md'), noteFile('n_y', 'board new'));
    fs.rmSync(path.join(dir, 'n_x.md'));
    const shown = () => board.$$eval('.ws-note', (els) => els.map((e) => [e.dataset.id, e.querySelector('.ws-note-text')?.textContent ?? '']).sort());
    await waitFor(async () => JSON.stringify(await shown()) === JSON.stringify([['n_w', 'board after'], ['n_y', 'board new']]),
      { message: 'the board as on disk' });
    assert.ok(await sameLoad(board));
    await board.waitForTimeout(800);
    assert.ok(!fs.existsSync(path.join(dir, 'n_x.md')), 'the deleted note is not written back');
    assert.match(fs.readFileSync(path.join(dir, 'n_w.md'), 'utf8'), /\nboard after\n$/);
  } finally {
    await kova.stop();
  }
});
