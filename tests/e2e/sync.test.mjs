// The calendar and task mirror end to end: the strip page in Chromium against the real native
// side and real collection folders in a temporary HOME, with both mirrors off (the default) and
// switched on in the settings panel.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, noteFile, spyOnCalls, bridgeCall } from './harness.mjs';

/** Local storage for every new tab, once per tab. */
function seedStorage(entries) {
  if (sessionStorage.getItem('seeded')) return;
  sessionStorage.setItem('seeded', '1');
  for (const [k, v] of entries) localStorage.setItem(k, v);
}

const calendarsRoot = (kova) => path.join(kova.home, '.local', 'share', 'KOVA', 'calendars');
/** The .ics files of a collection folder, with their text. */
function items(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir).filter((f) => f.endsWith('.ics')).map((f) => ({ file: path.join(dir, f), text: fs.readFileSync(path.join(dir, f), 'utf8') }));
}
const read = (p) => (fs.existsSync(p) ? fs.readFileSync(p, 'utf8') : '');
const syncCalls = (page) => page.evaluate(() => window.__kovaCalls.filter((c) => /^sync_|^add_to_reminders$/.test(c.command)).map((c) => c.command));

describe('with both mirrors off (the default)', () => {
  let kova;
  let strip;
  before(async () => {
    kova = await startKova({
      notes: {
        'sticky/n_t.md': noteFile('n_t', 'Buy milk', { color: 'post-blue', due: '2026-03-07', dueDeadline: true, checkbox: true }),
        'sticky/n_e.md': noteFile('n_e', 'Dentist', { color: 'ultra-yellow', due: '2026-03-08' }),
      },
    });
    await kova.context.addInitScript(spyOnCalls);
    await kova.context.addInitScript(seedStorage, [['kova-lang', 'en']]);
    strip = await kova.newPage('strip');
    await strip.setViewportSize({ width: 270, height: 800 });
    await strip.waitForSelector('.note[data-id="n_t"]');
  });
  after(async () => kova && (await kova.stop()));

  test('the panel offers both switches, off; nothing is mirrored, and shift shows only the connection test', async () => {
    await bridgeCall(strip, 'emit', 'update-sticky-note', { id: 'n_t', text: 'Buy oat milk' });
    await waitFor(() => read(path.join(kova.notesDir, 'sticky', 'n_t.md')).includes('Buy oat milk'));
    await bridgeCall(strip, 'emit', 'external-changed', null);
    await strip.click('#settingsBtn');
    await strip.waitForSelector('#settingsPop.is-open');
    for (const label of ['Task list mirror', 'Calendar mirror']) {
      const row = strip.locator('#settingsPop .st-section', { hasText: label }).first();
      assert.match(await row.locator('.st-seg-btn.is-on').textContent(), /^Off$/, label);
    }
    assert.equal(await strip.locator('#settingsPop', { hasText: 'Sync connection test' }).count(), 0);
    assert.equal(await strip.locator('#settingsPop', { hasText: 'Sync status' }).count(), 0);
    await strip.click('#settingsBtn');
    await strip.click('#settingsBtn', { modifiers: ['Shift'] });
    await strip.waitForSelector('#settingsPop.is-open');
    assert.equal(await strip.locator('#settingsPop', { hasText: 'Sync connection test' }).count(), 1);
    assert.equal(await strip.locator('#settingsPop', { hasText: 'Sync status' }).count(), 0);
    await strip.waitForTimeout(1500);
    // Only the calendars folder's path was asked for, to show it.
    assert.deepEqual((await syncCalls(strip)).filter((c) => c !== 'sync_calendars_root'), []);
    assert.equal(fs.existsSync(calendarsRoot(kova)), false);
  });

  test('turning a mirror on asks first, naming the folder; cancelled, nothing is written', async () => {
    if (!(await strip.$('#settingsPop'))) await strip.click('#settingsBtn');
    await strip.waitForSelector('#settingsPop.is-open');
    await strip.locator('#settingsPop .st-section', { hasText: 'Task list mirror' }).locator('.st-seg-btn', { hasText: 'On' }).first().click();
    await strip.waitForSelector('.tevra-modal-backdrop');
    const message = await strip.textContent('.tevra-modal-backdrop');
    assert.ok(message.includes(path.join(calendarsRoot(kova), 'kova-tasks')), message);
    await strip.locator('.tevra-modal-backdrop button', { hasText: 'Cancel' }).click();
    await strip.waitForSelector('.tevra-modal-backdrop', { state: 'detached' });
    const row = strip.locator('#settingsPop .st-section', { hasText: 'Task list mirror' }).first();
    assert.equal(await row.locator('.st-seg-btn.is-on').textContent(), 'Off');
    assert.equal(JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')) ?? '{}').syncRemindersEnabled ?? false, false);
    await strip.waitForTimeout(500);
    assert.equal(fs.existsSync(calendarsRoot(kova)), false);
  });
});

describe('with the mirrors switched on', () => {
  let kova;
  let strip;
  let root = '';
  const tasksDir = () => path.join(root || calendarsRoot(kova), 'kova-tasks');
  const eventsDir = () => path.join(root || calendarsRoot(kova), 'kova-events');
  const noteText = (scope, id) => read(path.join(kova.notesDir, scope, `${id}.md`));

  before(async () => {
    kova = await startKova({
      notes: {
        'sticky/n_t.md': noteFile('n_t', 'Buy milk', { color: 'post-blue', due: '2026-03-07', checkbox: true }),
        'sticky/n_u.md': noteFile('n_u', 'Call the bank', { color: 'post-blue', due: '2026-03-09', checkbox: true }),
        'sticky/n_e.md': noteFile('n_e', 'Dentist', { color: 'ultra-yellow', due: '2026-03-08' }),
        'sticky/n_m.md': noteFile('n_m', 'Just a memo', { due: '2026-03-10' }),
      },
    });
    await kova.context.addInitScript(spyOnCalls);
    await kova.context.addInitScript(seedStorage, [['kova-lang', 'en']]);
    strip = await kova.newPage('strip');
    await strip.setViewportSize({ width: 270, height: 900 });
    await strip.waitForSelector('.note[data-id="n_t"]');
    strip.on('dialog', (d) => d.accept());
  });
  after(async () => kova && (await kova.stop()));

  const openPanel = async () => {
    if (!(await strip.$('#settingsPop'))) await strip.click('#settingsBtn');
    await strip.waitForSelector('#settingsPop.is-open');
  };
  /** The off or on button of a mirror's switch. */
  const switchButton = (label, which) => strip.locator('#settingsPop .st-section', { hasText: label }).locator('.st-seg-btn', { hasText: which }).first();
  /** Switches a mirror on and agrees to what it says it will write. */
  const turnOn = async (label) => {
    await switchButton(label, 'On').click();
    await strip.locator('.tevra-modal-backdrop button', { hasText: 'Turn on' }).click();
  };

  test('turning the task list mirror on makes the collection and one item per dated task note', async () => {
    await openPanel();
    await turnOn('Task list mirror');
    const made = await waitFor(() => (items(tasksDir()).length === 2 ? items(tasksDir()) : null), { timeout: 15_000 });
    assert.equal(read(path.join(tasksDir(), 'displayname')), 'KOVA');
    const summaries = made.map((i) => /SUMMARY:(.*)\r\n/.exec(i.text)[1]).sort();
    assert.deepEqual(summaries, ['Buy milk', 'Call the bank']);
    assert.ok(made.every((i) => /DUE:2026030[79]T090000\r\n/.test(i.text)));
    // The links are saved in the notes.
    await waitFor(() => /reminderId: \S+/.test(noteText('sticky', 'n_t')) && /reminderId: \S+/.test(noteText('sticky', 'n_u')));
    assert.equal(fs.existsSync(eventsDir()), true, 'both containers are made');
    assert.equal(items(eventsDir()).length, 0, 'the calendar mirror is still off');
  });

  test('editing a note updates its item', async () => {
    await bridgeCall(strip, 'emit', 'update-sticky-note', { id: 'n_t', text: 'Buy oat milk\nfrom the shop' });
    await waitFor(() => items(tasksDir()).some((i) => i.text.includes('SUMMARY:Buy oat milk\r\n') && i.text.includes('DESCRIPTION:from the shop')), { timeout: 10_000 });
  });

  test("another program's edit of an item's summary reaches the note", async () => {
    const id = /reminderId: (\S+)/.exec(noteText('sticky', 'n_t'))[1];
    const item = items(tasksDir()).find((i) => i.text.includes(`UID:${id}`));
    fs.writeFileSync(item.file, item.text.replace('SUMMARY:Buy oat milk', 'SUMMARY:Buy soy milk'));
    await waitFor(() => noteText('sticky', 'n_t').includes('Buy soy milk\nfrom the shop'), { timeout: 10_000 });
    await strip.waitForSelector('.note[data-id="n_t"]:has-text("Buy soy milk")');
  });

  test('an item deleted elsewhere archives its note; a half-written item archives nothing', async () => {
    const idU = /reminderId: (\S+)/.exec(noteText('sticky', 'n_u'))[1];
    const idT = /reminderId: (\S+)/.exec(noteText('sticky', 'n_t'))[1];
    // A sync tool's half-written file beside the note's own: the list is not read whole.
    const t = items(tasksDir()).find((i) => i.text.includes(`UID:${idT}`));
    const u = items(tasksDir()).find((i) => i.text.includes(`UID:${idU}`));
    fs.writeFileSync(t.file, t.text.slice(0, 60));
    fs.unlinkSync(u.file);
    await kova.waitForStderr(/unreadable: .*\.ics/, 10_000);
    await strip.waitForTimeout(1500);
    assert.ok(fs.existsSync(path.join(kova.notesDir, 'sticky', 'n_u.md')), 'not archived on a partial read');
    assert.ok(fs.existsSync(path.join(kova.notesDir, 'sticky', 'n_t.md')));
    // The file is whole again: now n_u's item is confirmed gone.
    fs.writeFileSync(t.file, t.text);
    await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'archive', 'n_u.md')), { timeout: 10_000 });
    assert.doesNotMatch(noteText('archive', 'n_u'), /reminderId/);
    assert.ok(fs.existsSync(path.join(kova.notesDir, 'sticky', 'n_t.md')));
  });

  test('the calendar mirror writes all-day events for dated event notes only', async () => {
    await openPanel();
    await turnOn('Calendar mirror');
    const made = await waitFor(() => (items(eventsDir()).length === 1 ? items(eventsDir()) : null), { timeout: 15_000 });
    assert.match(made[0].text, /SUMMARY:Dentist\r\n/);
    assert.match(made[0].text, /DTSTART;VALUE=DATE:20260308\r\n/);
    assert.match(made[0].text, /DTEND;VALUE=DATE:20260309\r\n/);
  });

  test('another calendars folder gets the notes afresh and archives none', async () => {
    const old = eventsDir();
    root = path.join(kova.home, 'synced');
    await openPanel();
    await strip.fill('#settingsPop .st-path-input', root);
    await strip.locator('#settingsPop .st-root-row button', { hasText: 'Change' }).click();
    await waitFor(() => items(eventsDir()).some((i) => i.text.includes('SUMMARY:Dentist')) && items(tasksDir()).length === 1, { timeout: 15_000 });
    assert.equal(fs.readFileSync(path.join(kova.home, '.local', 'share', 'KOVA', 'calendars_root'), 'utf8'), root + '\n');
    assert.equal(items(old).length, 1, 'the old folder is left as it was');
    await strip.waitForTimeout(1000);
    assert.deepEqual(fs.readdirSync(path.join(kova.notesDir, 'sticky')).filter((f) => f.endsWith('.md')).sort(), ['n_e.md', 'n_m.md', 'n_t.md']);
    const uid = /UID:(\S+)\r\n/.exec(items(eventsDir())[0].text)[1];
    await waitFor(() => noteText('sticky', 'n_e').includes(`calendarEventId: ${uid}`));
  });

  test('a calendars folder over the notes folder is refused with a message, and nothing moves', async () => {
    const before = fs.readFileSync(path.join(kova.home, '.local', 'share', 'KOVA', 'calendars_root'), 'utf8');
    for (const bad of [path.join(kova.home, 'Documents'), kova.notesDir, path.join(kova.home, '.local', 'share', 'KOVA')]) {
      const r = await bridgeCall(strip, 'invokeRaw', 'sync_set_calendars_root', { root: bad });
      assert.equal(r.ok, false, bad);
      assert.match(r.error, /must lie outside the (notes|app data) folder/);
    }
    // Typed into the panel: the message shows, and the folder in use stays.
    await openPanel();
    await strip.fill('#settingsPop .st-path-input', path.join(kova.home, 'Documents'));
    await strip.locator('#settingsPop .st-root-row button', { hasText: 'Change' }).click();
    await strip.waitForSelector('text=/must lie outside the notes folder/');
    assert.equal(fs.readFileSync(path.join(kova.home, '.local', 'share', 'KOVA', 'calendars_root'), 'utf8'), before);
    assert.deepEqual(fs.readdirSync(path.join(kova.notesDir, 'sticky')).filter((f) => f.endsWith('.md')).sort(), ['n_e.md', 'n_m.md', 'n_t.md']);
  });

  test('switching the task list mirror off asks, deletes the collection and clears the links', async () => {
    await openPanel();
    await switchButton('Task list mirror', 'Off').click();
    await strip.waitForSelector('.tevra-modal-backdrop');
    await strip.locator('.tevra-modal-backdrop button', { hasText: 'Turn off' }).click();
    await waitFor(() => !fs.existsSync(tasksDir()), { timeout: 10_000 });
    await waitFor(() => !/reminderId/.test(noteText('sticky', 'n_t')));
    assert.equal(items(eventsDir()).length, 1, 'the calendar stays');
    const stored = JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')));
    assert.equal(stored.syncRemindersEnabled, false);
    assert.equal(stored.syncCalendarEnabled, true);
  });
});
