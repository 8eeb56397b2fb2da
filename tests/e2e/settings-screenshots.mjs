// Screenshots of the settings panel, the first-run picker and the welcome card for a look by
// eye: Japanese and English, black and white. Not a test; run it after building:
//   node tests/e2e/settings-screenshots.mjs [out-dir]     (default /tmp/settings-shots)
import fs from 'node:fs';
import path from 'node:path';
import { startKova, noteFile } from './harness.mjs';

const out = path.resolve(process.argv[2] || '/tmp/settings-shots');
fs.mkdirSync(out, { recursive: true });

const kova = await startKova({
  notes: {
    'sticky/n_1.md': noteFile('n_1', '買い物 ==牛乳== と卵', { color: 'p-yellow' }),
    'sticky/n_2.md': noteFile('n_2', 'Dentist at 10', { color: 'post-blue' }),
  },
});
try {
  const page = await kova.newPage('strip');
  await page.setViewportSize({ width: 270, height: 820 });
  for (const lang of ['ja', 'en']) {
    for (const theme of ['black', 'white']) {
      await page.evaluate(([l, s]) => { localStorage.setItem('kova-lang', l); localStorage.setItem('kova-tevra-style', s); }, [lang, theme]);
      await page.reload();
      await page.waitForSelector('#noteArea .note');
      await page.click('#settingsBtn');
      await page.waitForSelector('#settingsPop.is-open');
      await page.waitForTimeout(250);
      await page.screenshot({ path: path.join(out, `panel-${lang}-${theme}-top.png`) });
      await page.$eval('#settingsPop', (p) => { p.scrollTop = p.scrollHeight; });
      await page.waitForTimeout(150);
      await page.screenshot({ path: path.join(out, `panel-${lang}-${theme}-bottom.png`) });
      await page.click('#settingsBtn');
    }
    await page.evaluate(async () => (await import('./sticky/views/settings/onboarding.js')).showOnboardCard());
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(out, `welcome-${lang}.png`) });
    await page.click('.ob-start');
  }
  // the first-run picker, as a fresh profile sees it
  await page.evaluate(() => { for (const k of ['kova-lang', 'kova-lang-picked', 'kova-onboarded']) localStorage.removeItem(k); });
  for (const f of fs.readdirSync(path.join(kova.notesDir, 'sticky'))) fs.rmSync(path.join(kova.notesDir, 'sticky', f));
  await page.reload();
  await page.waitForSelector('.lang-picker');
  await page.screenshot({ path: path.join(out, 'picker.png') });
  console.log(`screenshots in ${out}`);
} finally {
  await kova.stop();
}
