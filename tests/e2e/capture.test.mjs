// The capture buttons end to end against the real native side: the calendar export writes
// KOVA.ics, and a generated photo of three paper notes becomes three strip notes through the
// review sheet; a photo that cannot be used says why.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startKova, waitFor, noteFile } from './harness.mjs';
import { STICKY_DICT } from '../../pages/sticky/i18n-dict.js';

const en = STICKY_DICT.en;

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/** @param {string} notesDir @param {string} scope */
const scopeNotes = (notesDir, scope) => fs.readdirSync(path.join(notesDir, scope))
  .filter((f) => f.endsWith('.md'))
  .map((f) => fs.readFileSync(path.join(notesDir, scope, f), 'utf8'));

describe('capture buttons', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let strip;
  let photoDir = '';

  before(async () => {
    photoDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kova-photo-'));
    execFileSync(path.join(repoRoot, 'tests/ocr/make-photo.sh'), [path.join(photoDir, 'three.png'), 'three']);
    kova = await startKova({
      notes: {
        'sticky/n_dated.md': noteFile('n_dated', 'Dentist, 10:00; bring card', { due: '2026-05-05' }),
        'workspace/n_board.md': noteFile('n_board', '会議\nsecond line', { due: '2026-06-01T09:30' }),
        'archive/n_old.md': noteFile('n_old', 'Archived', { due: '2026-01-01' }),
      },
    });
    strip = await kova.newPage('strip');
  });

  after(async () => {
    await kova?.stop();
    fs.rmSync(photoDir, { recursive: true, force: true });
  });

  test('both buttons show in a plain start', async () => {
    assert.doesNotMatch(kova.urls.strip, /\?/);
    // once the capture code, loaded beside the notes, has run
    await strip.waitForSelector('#photoNoteBtn', { state: 'visible', timeout: 5000 });
    await strip.waitForSelector('#exportIcsBtn', { state: 'visible', timeout: 5000 });
  });

  test('export writes KOVA.ics and names it in the toast', async () => {
    await strip.click('#exportIcsBtn');
    const file = path.join(kova.notesDir, 'KOVA.ics');
    await strip.waitForSelector('#kovaToast.ok.is-shown');
    assert.equal(await strip.textContent('#kovaToast'), file);
    const ics = fs.readFileSync(file, 'utf8');
    assert.match(ics, /\r\nUID:n_dated@kova\r\nDTSTAMP:\d{8}T\d{6}Z\r\nDTSTART;VALUE=DATE:20260505\r\nSUMMARY:Dentist\\, 10:00\\; bring card\r\n/);
    assert.match(ics, /\r\nUID:n_board@kova\r\n.*\r\nDTSTART;VALUE=DATE:20260601\r\nSUMMARY:会議\r\n/s);
    assert.doesNotMatch(ics, /n_old/);
  });

  test('a photo of three paper notes becomes three notes after review', { timeout: 240_000 }, async () => {
    await strip.setInputFiles('#photoInput', path.join(photoDir, 'three.png'));
    await strip.waitForSelector('.ocr-rv', { timeout: 200_000 });
    assert.equal(await strip.textContent('.ocr-rv-title'), '写真から 3 件検出（選んで作成）');
    const rows = await strip.$$eval('.ocr-rv-row', (els) => els.map((r) => ({
      text: /** @type {HTMLTextAreaElement} */ (r.querySelector('textarea')).value,
      color: /** @type {HTMLElement} */ (r.querySelector('.ocr-rv-sw')).dataset.color,
      due: r.querySelector('.ocr-rv-due')?.textContent ?? '',
      thumb: !!r.querySelector('canvas.ocr-rv-thumb'),
    })));
    const byColor = Object.fromEntries(rows.map((r) => [r.color, r]));
    assert.deepEqual(Object.keys(byColor).sort(), ['p-yellow', 'post-blue', 'post-red'], JSON.stringify(rows));
    assert.match(byColor['p-yellow'].text, /^牛乳を買う\n締切 ?2026\/3\/14$/);
    assert.equal(byColor['p-yellow'].due, '期日 2026-03-14');
    assert.equal(byColor['post-blue'].text, 'Call the dentist\nbefore Friday');
    assert.equal(byColor['post-blue'].due, '');
    assert.equal(byColor['post-red'].due, '期日 2026-12-24');
    assert.ok(rows.every((r) => r.thumb));

    await strip.click('.ocr-rv-create');
    await strip.waitForSelector('.ocr-rv', { state: 'detached' });
    assert.equal(await strip.textContent('#kovaToast'), '3枚の付箋を作成しました');
    const files = await waitFor(() => {
      const all = scopeNotes(kova.notesDir, 'sticky');
      return all.length === 4 ? all : null;
    }, { message: 'three new note files' });
    const made = files.filter((f) => !f.includes('id: n_dated'));
    assert.ok(made.some((f) => /color: post-blue\n/.test(f) && f.includes('Call the dentist\nbefore Friday')));
    assert.ok(made.some((f) => /color: p-yellow\n/.test(f) && /due: 2026-03-14\n/.test(f)));
    assert.ok(made.some((f) => /color: post-red\n/.test(f) && /due: 2026-12-24\n/.test(f)));
  });

  test('a file that is no image, one too large and a photo without text each say why, and open no sheet', { timeout: 120_000 }, async () => {
    const bad = path.join(photoDir, 'not-an-image.png');
    fs.writeFileSync(bad, 'definitely not a picture');
    const big = path.join(photoDir, 'big.png');
    fs.writeFileSync(big, '');
    fs.truncateSync(big, 33 * 1024 * 1024);
    const blank = path.join(photoDir, 'blank.png');
    execFileSync('convert', ['-size', '800x600', 'xc:#fff6a8', blank]);
    const cases = [
      [bad, en.ocrUnreadable],
      [big, en.ocrTooLarge],
      [blank, en.ocrNoText],
    ];
    const before = scopeNotes(kova.notesDir, 'sticky').length;
    for (const [file, want] of cases) {
      await strip.evaluate(() => { document.getElementById('kovaToast')?.replaceChildren(); });
      await strip.setInputFiles('#photoInput', file);
      await waitFor(async () => (await strip.textContent('#kovaToast')) === want, { timeout: 60_000, message: `${path.basename(file)}: ${want}` });
      assert.match(await strip.getAttribute('#kovaToast', 'class'), /\berr\b/);
      assert.equal(await strip.$('.ocr-rv'), null);
    }
    assert.equal(scopeNotes(kova.notesDir, 'sticky').length, before);
  });
});
