// The settings panel and the first run end to end: both pages against the real store in a
// temporary HOME; every switch is checked on the page that did not make it.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, noteFile, spyOnCalls, sentCommands as calls, bridgeCall } from './harness.mjs';
import { STICKY_DICT } from '../../pages/sticky/i18n-dict.js';
import { DICT as BOARD_DICT } from '../../pages/workspace/i18n-dict.js';

const en = STICKY_DICT.en;

/** The .md files of one scope. @param {string} notesDir @param {string} scope */
function scopeFiles(notesDir, scope) {
  const dir = path.join(notesDir, scope);
  return fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => f.endsWith('.md')).map((f) => fs.readFileSync(path.join(dir, f), 'utf8')) : [];
}

/** Local storage for every new tab, once per tab (a reload keeps what the page changed). */
function seedStorage(entries) {
  if (sessionStorage.getItem('seeded')) return;
  sessionStorage.setItem('seeded', '1');
  for (const [k, v] of entries) localStorage.setItem(k, v);
}

/** @param {any} page @param {string} label  a button of the open panel, by its text */
const panelButton = (page, label) => page.locator('#settingsPop button', { hasText: label }).first();

/** @param {any} page */
async function openPanel(page) {
  if (!(await page.$('#settingsPop'))) await page.click('#settingsBtn');
  await page.waitForSelector('#settingsPop.is-open');
}

/** @param {any} page @param {string} selector */
const bodyHas = (page, cls) => page.evaluate((c) => document.body.classList.contains(c), cls);
/** @param {any} page @param {string} name */
const rootVar = (page, name) => page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);

describe('the settings panel with both pages', () => {
  /** @type {any} */ let kova;
  /** @type {any} */ let strip;
  /** @type {any} */ let board;

  before(async () => {
    kova = await startKova({
      notes: {
        'sticky/n_s.md': noteFile('n_s', 'On the strip'),
        'workspace/n_box.md': noteFile('n_box', 'Errands', { color: 'post-green', x: 300, y: 160, isProject: true }),
        'workspace/n_t.md': noteFile('n_t', 'Posted the letter', { color: 'post-blue', project: 'n_box', checkbox: true, done: true }),
      },
      env: { XDG_CONFIG_HOME: '' }, // the autostart entry goes under the temporary HOME
    });
    await kova.context.addInitScript(spyOnCalls);
    await kova.context.addInitScript(seedStorage, [['kova-lang', 'en'], ['ws-width', '900']]);
    // The board first, before the strip has ever written its settings record.
    board = await kova.newPage('board');
    await board.setViewportSize({ width: 1000, height: 800 });
    await board.waitForSelector('.ws-project[data-id="n_box"]');
  });
  after(async () => kova && (await kova.stop()));

  async function sweepShown() {
    await board.waitForSelector('.ws-project[data-id="n_box"]');
    await board.dblclick('.ws-project[data-id="n_box"] .ws-project-head');
    await board.waitForSelector('.ws-project-bar');
    const shown = (await board.$('.ws-bar-sweep')) !== null;
    await board.click('.ws-project-bar .ws-bar-name');
    await board.waitForSelector('.ws-project-bar', { state: 'detached' });
    return shown;
  }

  test('a strip that saves its settings leaves the board\'s sweep of done tasks as it was', async () => {
    assert.equal(await board.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')), null);
    assert.equal(await sweepShown(), true, 'a blue task is a task on a first run');
    strip = await kova.newPage('strip');
    await strip.setViewportSize({ width: 270, height: 800 });
    await strip.waitForSelector('.note[data-id="n_s"]');
    await openPanel(strip);
    await panelButton(strip, en.weekStartMon).click();
    const record = JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')));
    assert.equal(record.weekStart, 1);
    await board.reload({ waitUntil: 'load' });
    assert.equal(await sweepShown(), true, 'still a task once the strip has saved');
    await panelButton(strip, en.weekStartSun).click();
  });

  test('the gear opens the panel with its sections in order; the gear, ✕, a press outside and Escape close it', async () => {
    await strip.bringToFront();
    await openPanel(strip);
    // the mirror's sections come with the mirror, once the notes are read
    await strip.waitForSelector('#settingsPop .st-sync-switches');
    const labels = await strip.$$eval('#settingsPop .st-label', (els) => els.map((e) => e.textContent));
    assert.deepEqual(labels, [
      en.weekStart, en.enterSaves, en.tevraTheme, en.dockEdge, en.fontSize, en.swipeSummon, en.moreViews, en.howToGuide,
      'Task list mirror', 'Calendar mirror', 'Reset sync data', 'Calendars folder',
      en.alwaysFloatingTitle, en.startAtLogin, 'Color behavior', en.remindTitle, en.storageLocation, en.language,
      en.userGuide, '🔄 Updates',
    ]);
    // no form and no website in this build: nothing invites to them
    assert.equal(await strip.locator('#settingsPop', { hasText: 'Send Feedback' }).count(), 0);
    assert.equal(await strip.locator('#settingsPop', { hasText: 'website' }).count(), 0);
    await waitFor(async () => (await strip.textContent('.st-version')) === 'Current version: v1.1.0', { message: 'version line' });
    await waitFor(async () => (await strip.textContent('.st-path')) === path.join(kova.home, 'Documents', 'KOVA'), { message: 'notes folder path' });
    await panelButton(strip, en.copyPath).click();
    await waitFor(async () => (await strip.locator('#settingsPop .st-btn', { hasText: en.copied }).count()) === 1, { message: 'copied' });
    await strip.click('#settingsBtn');
    await strip.waitForSelector('#settingsPop', { state: 'detached' });
    await openPanel(strip);
    await strip.click('#settingsPop .st-close');
    await strip.waitForSelector('#settingsPop', { state: 'detached' });
    await openPanel(strip);
    await strip.mouse.click(130, 20); // above the panel
    await strip.waitForSelector('#settingsPop', { state: 'detached' });
    await openPanel(strip);
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('#settingsPop', { state: 'detached' });

    await openPanel(strip);
    await panelButton(strip, en.howToGuideAgain).click();
    await strip.waitForSelector('#settingsPop', { state: 'detached' });
    assert.equal(await strip.textContent('.ob-card .ob-title'), en.obWelcome);
    await strip.click('.ob-start');
    await strip.waitForSelector('.ob-backdrop', { state: 'detached' });
    assert.equal(scopeFiles(kova.notesDir, 'sticky').length, 1, 'the guide again makes no sample notes');
  });

  test('"More views" shows the board\'s further tabs and hides them again; the user guide opens from the panel', async () => {
    await openPanel(strip);
    const row = strip.locator('#settingsPop .st-section', { hasText: en.moreViews });
    assert.equal(await row.locator('.st-seg-btn.is-on').textContent(), en.off);
    await row.locator('.st-seg-btn', { hasText: en.on }).click();
    await board.waitForSelector('#wsModeToggle [data-mode="timeline"]', { state: 'visible' });
    assert.equal(await board.isVisible('#wsModeToggle [data-mode="gantt"]'), true);
    assert.equal(await board.isVisible('#wsModeToggle [data-mode="sitemap"]'), true);
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-more-views')), 'on');
    await row.locator('.st-seg-btn', { hasText: en.off }).click();
    await board.waitForSelector('#wsModeToggle [data-mode="timeline"]', { state: 'hidden' });

    await panelButton(strip, en.userGuideOpen).click();
    await strip.waitForSelector('.guide-sheet iframe');
    const guide = strip.frameLocator('.guide-sheet iframe');
    assert.equal(await guide.locator('h1').textContent(), 'KOVA user guide');
    await strip.keyboard.press('Escape');
    await strip.waitForSelector('.guide-sheet', { state: 'detached' });
  });

  test('theme, opacity and text size change both pages and tell the native side', async () => {
    await openPanel(strip);
    await panelButton(strip, en.tevraThemeWhite).click();
    await waitFor(() => bodyHas(board, 'theme-white'), { message: 'board in white' });
    assert.equal(await bodyHas(strip, 'theme-white'), true);
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-tevra-style')), 'white');
    assert.deepEqual((await calls(strip, 'set_tevra_style')).at(-1), { style: 'white' });
    assert.match(await strip.getAttribute(`#settingsPop button:text-is("${en.tevraThemeWhite}")`, 'class'), /\bis-on\b/);

    await strip.$eval('#settingsPop .st-slider', (s) => { s.value = '0.55'; s.dispatchEvent(new Event('input', { bubbles: true })); });
    assert.equal(await strip.textContent('.st-slider-value'), '55%');
    await waitFor(async () => (await rootVar(board, '--tevra-alpha')) === '0.55', { message: 'board opacity' });
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-tevra-alpha')), '0.55');

    await panelButton(strip, en.tevraThemeBlack).click();
    await waitFor(async () => !(await bodyHas(board, 'theme-white')), { message: 'board in black' });

    await panelButton(strip, en.fsLarge).click();
    await waitFor(async () => (await rootVar(board, '--font-scale')) === '1.2', { message: 'board text size' });
    assert.equal(await rootVar(strip, '--font-scale'), '1.2');
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-font-scale')), '1.2');
  });

  test('week start and the Enter key change the board\'s popup', async () => {
    await openPanel(strip);
    await panelButton(strip, en.weekStartMon).click();
    await panelButton(strip, en.enterSavesOn).click();
    await strip.click('#settingsBtn');
    await strip.click('#newNoteBtn');
    await board.waitForSelector('.ws-pop.is-shown');
    await board.bringToFront();
    await board.click('.ws-pop-chip-cal');
    await board.waitForSelector('.ws-cal-picker');
    assert.equal(await board.textContent('.ws-cal-dowcell'), BOARD_DICT.en.dow[1]);
    await board.click('.ws-cal-cancel');
    await board.focus('.ws-pop-editor');
    await board.keyboard.type('Saved by Enter');
    await board.keyboard.press('Enter');
    await waitFor(() => scopeFiles(kova.notesDir, 'sticky').some((f) => f.endsWith('---\nSaved by Enter\n')), { message: 'note saved by Enter' });
    await board.waitForSelector('.ws-pop.is-shown', { state: 'detached' });
    const record = JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')));
    assert.equal(record.enterSaves, true);
    assert.equal(record.weekStart, 1);
  });

  test('dock edge, swipe and always on top: both pages mirror the side, the native side hears every choice', async () => {
    await strip.bringToFront();
    await openPanel(strip);
    await panelButton(strip, en.dockLeft).click();
    await waitFor(() => bodyHas(board, 'dock-left'), { message: 'board docked left' });
    assert.equal(await bodyHas(strip, 'dock-left'), true);
    assert.equal(await strip.getAttribute('#shell', 'class').then((c) => /\bon-left\b/.test(c)), true);
    assert.deepEqual((await calls(strip, 'set_dock_edge')).at(-1), { left: true });
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-dock-edge')), 'left');
    await panelButton(strip, en.dockRight).click();
    await waitFor(async () => !(await bodyHas(board, 'dock-left')), { message: 'board docked right' });
    const before = (await calls(strip, 'set_dock_edge')).length;
    await panelButton(strip, en.dockRight).click(); // already right: still placed and announced
    await waitFor(async () => (await calls(strip, 'set_dock_edge')).length === before + 1, { message: 'set_dock_edge again' });
    // The native side moving the strip (a summon) shows in the open panel at once.
    await bridgeCall(strip, 'emit', 'expand-here', { left: true });
    await waitFor(async () => /\bis-on\b/.test(await panelButton(strip, en.dockLeft).getAttribute('class') ?? ''), { message: 'panel shows the left side' });
    assert.doesNotMatch(await panelButton(strip, en.dockRight).getAttribute('class') ?? '', /\bis-on\b/);
    await panelButton(strip, en.dockRight).click();
    await waitFor(async () => !(await bodyHas(board, 'dock-left')), { message: 'board docked right again' });

    const swipe = strip.locator('#settingsPop .st-section', { hasText: en.swipeSummon });
    await swipe.locator('button', { hasText: en.on }).click();
    assert.equal(await strip.evaluate(() => localStorage.getItem('kova-swipe-summon')), 'on');
    const floating = strip.locator('#settingsPop .st-section', { hasText: en.alwaysFloatingTitle });
    await floating.locator('button', { hasText: en.off }).click();
    await waitFor(async () => (await calls(strip, 'set_always_floating')).length === 1, { message: 'set_always_floating' });
    assert.deepEqual(await calls(strip, 'set_always_floating'), [{ floating: false }]);
    assert.equal(JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1'))).alwaysFloating, false);
  });

  test('due notifications: the switch, the morning time and the lead time are kept and reach the native side with the texts', async () => {
    await strip.bringToFront();
    const kept = () => JSON.parse(fs.readFileSync(path.join(kova.home, '.local', 'share', 'KOVA', 'reminders.json'), 'utf8'));
    // At page start the stored preferences went out once, with the notification texts.
    assert.deepEqual((await calls(strip, 'set_reminder_prefs')).at(-1), {
      enabled: true, morning: '09:00', leadMin: 0,
      texts: { open: 'Open', done: 'Done', snooze: 'Snooze 10 min', group: '{n} notes are due', empty: '(empty)' },
    });
    await openPanel(strip);
    const section = strip.locator('#settingsPop .st-section', { hasText: en.remindTitle });
    await section.locator('button', { hasText: '15 min' }).click();
    await section.locator('input.st-time').fill('07:30');
    await section.locator('input.st-time').dispatchEvent('change');
    await section.locator('button', { hasText: new RegExp(`^${en.off}$`) }).click();
    await waitFor(async () => (await calls(strip, 'set_reminder_prefs')).at(-1)?.enabled === false, { message: 'switched off' });
    assert.deepEqual({ ...(await calls(strip, 'set_reminder_prefs')).at(-1), texts: undefined },
      { enabled: false, morning: '07:30', leadMin: 15, texts: undefined });
    await waitFor(() => kept().enabled === false, { message: 'reminders.json' });
    assert.deepEqual([kept().morning, kept().leadMin], ['07:30', 15]);
    const record = JSON.parse(await strip.evaluate(() => localStorage.getItem('monitor-sticky-settings-v1')));
    assert.deepEqual([record.remindersOn, record.remindMorning, record.remindLeadMin], [false, '07:30', 15]);
    // A half-typed time is not taken: the field shows the kept one again.
    await section.locator('input.st-time').fill('');
    await section.locator('input.st-time').dispatchEvent('change');
    assert.equal(await section.locator('input.st-time').inputValue(), '07:30');
    await section.locator('button', { hasText: new RegExp(`^${en.on}$`) }).click();
    await waitFor(() => kept().enabled === true, { message: 'switched on again' });
  });

  test('start at login writes the autostart entry and takes it away again', async () => {
    await strip.bringToFront();
    await openPanel(strip);
    const entry = path.join(kova.home, '.config', 'autostart', 'kova.desktop');
    const row = strip.locator('#settingsPop .st-section', { hasText: en.startAtLogin });
    const isOn = async (label) => /\bis-on\b/.test(await row.locator('button', { hasText: label }).getAttribute('class') ?? '');
    await waitFor(() => isOn(en.off), { message: 'off at first' });
    await row.locator('button', { hasText: en.on }).click();
    await waitFor(() => fs.existsSync(entry), { message: 'the entry' });
    assert.match(fs.readFileSync(entry, 'utf8'), /^\[Desktop Entry\]\nType=Application\n(.*\n)*Exec=\S+\n/);
    await strip.keyboard.press('Escape');
    await openPanel(strip);
    await waitFor(() => isOn(en.on), { message: 'on when opened again' });
    await row.locator('button', { hasText: en.off }).click();
    await waitFor(() => !fs.existsSync(entry), { message: 'the entry removed' });
    await waitFor(() => isOn(en.off), { message: 'shown off' });
  });

  test('a theme the native side refuses is taken back, and the user is told', async () => {
    const page = await kova.context.newPage();
    await page.setViewportSize({ width: 270, height: 800 });
    /** @type {string[]} */
    const styles = [];
    await page.routeWebSocket(/\/bridge/, (ws) => {
      const server = ws.connectToServer();
      ws.onMessage((text) => {
        const m = JSON.parse(String(text));
        if (m.kind === 'call' && m.command === 'set_tevra_style') styles.push(JSON.parse(m.args).style);
        if (m.kind === 'call' && m.command === 'set_tevra_style' && JSON.parse(m.args).style === 'white') {
          ws.send(JSON.stringify({ kind: 'result', id: m.id, ok: false, error: 'no sticky window' }));
          return;
        }
        server.send(text);
      });
    });
    await page.goto(kova.urls.strip, { waitUntil: 'load' });
    await page.waitForSelector('.note[data-id="n_s"]');
    await openPanel(page);
    await panelButton(page, en.tevraThemeWhite).click();
    await page.waitForSelector('#kovaToast.is-shown.err');
    assert.equal(await page.textContent('#kovaToast'), en.tevraThemeFailed);
    assert.equal(await bodyHas(page, 'theme-white'), false);
    assert.equal(await page.evaluate(() => localStorage.getItem('kova-tevra-style')), 'black');
    await waitFor(async () => !(await bodyHas(board, 'theme-white')), { message: 'board back in black' });
    assert.match(await page.getAttribute(`#settingsPop button:text-is("${en.tevraThemeBlack}")`, 'class'), /\bis-on\b/);
    // the native side stored the refused style before failing: it is given the kept one again
    await waitFor(() => styles.length === 3, { message: 'the kept style sent again' });
    assert.deepEqual(styles, ['black', 'white', 'black']);
    await page.close();
  });

  test('choosing a language reloads both pages in it', async () => {
    await strip.bringToFront();
    await openPanel(strip);
    assert.match(await strip.getAttribute('.st-langitem[lang="en"]', 'class'), /\bis-on\b/);
    await strip.evaluate(() => { window.__before = 1; });
    await board.evaluate(() => { window.__before = 1; });
    await strip.click('.st-langitem[lang="ja"]');
    for (const page of [strip, board]) {
      await waitFor(() => page.evaluate(() => document.readyState === 'complete' && window.__before === undefined).catch(() => false), { message: 'reload' });
    }
    await waitFor(() => strip.evaluate(() => document.documentElement.lang === 'ja'), { message: 'strip in Japanese' });
    await waitFor(async () => (await board.textContent('[data-i18n="modeFree"]')) === BOARD_DICT.ja.modeFree, { message: 'board in Japanese' });
    await openPanel(strip);
    assert.equal(await strip.textContent('#settingsPop .st-title'), STICKY_DICT.ja.settings);
    assert.equal(await strip.$('.lang-picker'), null);
  });
});

describe('first run', () => {
  /** @param {any} kova */
  async function openFresh(kova) {
    await kova.context.addInitScript(spyOnCalls);
    const page = await kova.newPage('strip');
    await page.setViewportSize({ width: 270, height: 800 });
    return page;
  }

  test('a fresh profile: the picker, then the sample notes as files and the card; a second run shows neither', async () => {
    const kova = await startKova();
    try {
      const page = await openFresh(kova);
      await page.waitForSelector('.lang-picker');
      assert.equal(await page.textContent('.lang-picker-title'), 'Language / 言語');
      assert.deepEqual(await page.$$eval('.lang-picker-item.is-current', (els) => els.map((e) => e.textContent)), ['English']);
      assert.deepEqual(scopeFiles(kova.notesDir, 'sticky'), [], 'no samples while the picker is up');
      await page.click('.lang-picker-item[lang="en"]'); // the language in use: the picker just closes
      await page.waitForSelector('.lang-picker', { state: 'detached' });
      await page.waitForSelector('.ob-card');
      assert.equal(await page.textContent('.ob-card .ob-title'), en.obWelcome);
      assert.deepEqual(await page.$$eval('.ob-step-text', (els) => els.map((e) => e.textContent)), [en.obStep1, en.obStep2, en.obStep3]);
      await waitFor(() => scopeFiles(kova.notesDir, 'sticky').length === 3, { message: 'three sample files' });
      const files = scopeFiles(kova.notesDir, 'sticky');
      for (const [key, color] of [['obNote1', 'p-yellow'], ['obNote2', 'post-blue'], ['obNote3', 'post-green']]) {
        const file = files.find((f) => f.endsWith(`---\n${en[key]}\n`));
        assert.ok(file, key);
        assert.match(file, new RegExp(`\\ncolor: ${color}\\n`), key);
      }
      // stacked top to bottom in that order
      const tops = await page.$$eval('#noteArea .note', (els) => els.map((e) => [e.textContent, e.getBoundingClientRect().top]));
      const order = [...tops].sort((a, b) => a[1] - b[1]).map(([text]) => text);
      assert.ok(order[0].startsWith('Welcome to KOVA') && order[2].startsWith('Drag to arrange'), order.join(' | '));
      await page.mouse.click(130, 60); // beside the card
      await page.waitForSelector('.ob-backdrop', { state: 'detached' });

      await page.reload({ waitUntil: 'load' });
      await waitFor(async () => (await page.$$('#noteArea .note')).length === 3, { message: 'samples listed' });
      await page.waitForTimeout(300);
      assert.equal(await page.$('.lang-picker'), null);
      assert.equal(await page.$('.ob-card'), null);
      assert.equal(scopeFiles(kova.notesDir, 'sticky').length, 3);
    } finally {
      await kova.stop();
    }
  });

  test('picking another language reloads once; the samples and the card come in that language', async () => {
    const kova = await startKova();
    try {
      const page = await openFresh(kova);
      await page.waitForSelector('.lang-picker');
      await page.click('.lang-picker-item[lang="ja"]');
      await waitFor(() => page.evaluate(() => document.documentElement.lang === 'ja').catch(() => false), { message: 'reloaded in Japanese' });
      await page.waitForSelector('.ob-card');
      assert.equal(await page.textContent('.ob-card .ob-title'), STICKY_DICT.ja.obWelcome);
      assert.equal(await page.$('.lang-picker'), null);
      await waitFor(() => scopeFiles(kova.notesDir, 'sticky').length === 3, { message: 'three sample files' });
      assert.ok(scopeFiles(kova.notesDir, 'sticky').some((f) => f.endsWith(`---\n${STICKY_DICT.ja.obNote2}\n`)));
      assert.equal(await page.evaluate(() => localStorage.getItem('kova-lang-picked')), '1');
    } finally {
      await kova.stop();
    }
  });

  test('a first start with notes already there shows neither and marks the picker as handled', async () => {
    const kova = await startKova({ notes: { 'archive/n_old.md': noteFile('n_old', 'From before') } });
    try {
      const page = await openFresh(kova);
      await waitFor(() => page.evaluate(() => localStorage.getItem('kova-lang-picked') === '1'), { message: 'picker marked' });
      assert.equal(await page.$('.lang-picker'), null);
      assert.equal(await page.$('.ob-card'), null);
      assert.deepEqual(scopeFiles(kova.notesDir, 'sticky'), []);
    } finally {
      await kova.stop();
    }
  });
});
