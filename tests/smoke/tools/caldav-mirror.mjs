// The KOVA side of the CalDAV smoke test (tests/smoke/caldav.sh starts the server and writes the
// sync tools' configurations): the strip page in Chromium against `kova --serve`, its task list
// mirror switched on over a calendars root that vdirsyncer carries to the server, and a second
// client (vdirsyncer and todoman in another folder) that edits, completes and deletes there.
//
//   node tests/smoke/tools/caldav-mirror.mjs    (environment: see `need` below)
//
// Prints one "ok - …" or "not ok - …" line per check, "home <path>" (kept for the caller's
// look for the password) and exits 1 when a check failed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startKova, waitFor, noteFile, bridgeCall } from '../../e2e/harness.mjs';

const need = (name) => {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set`);
  return v;
};
const CALS = need('CALDAV_CALS');               // KOVA's calendars root, vdirsyncer's local storage
const KOVA_CONF = need('CALDAV_KOVA_CONF');     // vdirsyncer: that root <-> the server
const PHONE_CONF = need('CALDAV_PHONE_CONF');   // vdirsyncer: the second client's folder <-> the server
const TODO_CONF = need('CALDAV_TODO_CONF');     // todoman over the second client's folder
const PHONE_DIR = need('CALDAV_PHONE_DIR');     // that folder
const SERVER_DIR = need('CALDAV_SERVER_DIR');   // the server's own store of the user's collections
const TOOL_HOME = need('CALDAV_TOOL_HOME');
const LOG = need('CALDAV_KOVA_LOG');

let failed = 0;
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'ok' : 'not ok'} - caldav: ${what}${ok || !detail ? '' : `: ${detail}`}`);
  if (!ok) failed++;
  return ok;
};
const tool = (cmd, args, input) =>
  execFileSync(cmd, args, { env: { ...process.env, HOME: TOOL_HOME }, input, encoding: 'utf8', timeout: 60_000, stdio: ['pipe', 'pipe', 'pipe'] });
// Discovery asks before it makes a collection on the other side: yes.
const vdir = (conf, ...args) => tool('vdirsyncer', ['-c', conf, ...args], 'y\ny\ny\ny\n');
const todo = (...args) => tool('todoman', ['--config', TODO_CONF, ...args]);
const read = (p) => (fs.existsSync(p) ? fs.readFileSync(p, 'utf8') : '');
/** The .ics texts under a folder, one level of collections down. */
function icsUnder(dir) {
  const out = [];
  if (!fs.existsSync(dir)) return out;
  for (const c of fs.readdirSync(dir)) {
    const sub = path.join(dir, c);
    if (!fs.statSync(sub).isDirectory()) continue;
    for (const f of fs.readdirSync(sub)) if (f.endsWith('.ics')) out.push({ collection: c, file: path.join(sub, f), text: read(path.join(sub, f)) });
  }
  return out;
}
const vtodos = (dir) => icsUnder(dir).filter((i) => i.text.includes('BEGIN:VTODO'));
const summaries = (list) => list.map((i) => /SUMMARY:(.*)\r?\n/.exec(i.text)?.[1]).sort();

const kova = await startKova({
  notes: {
    'sticky/n_t.md': noteFile('n_t', 'Buy milk', { color: 'post-blue', due: '2026-03-07', checkbox: true }),
    'sticky/n_u.md': noteFile('n_u', 'Call the bank', { color: 'post-blue', due: '2026-03-09', checkbox: true }),
    'sticky/n_v.md': noteFile('n_v', 'Water the plants', { color: 'post-blue', due: '2026-03-10', checkbox: true }),
    'sticky/n_m.md': noteFile('n_m', 'Just a memo', { due: '2026-03-10' }),
  },
});
const noteText = (scope, id) => read(path.join(kova.notesDir, scope, `${id}.md`));
const syncBoth = () => {
  vdir(KOVA_CONF, 'sync');
  vdir(KOVA_CONF, 'metasync');
};
try {
  await kova.context.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('kova-lang', 'en');
  });
  const strip = await kova.newPage('strip');
  await strip.setViewportSize({ width: 270, height: 900 });
  await strip.waitForSelector('.note[data-id="n_t"]');
  strip.on('dialog', (d) => d.accept());

  // The collections root vdirsyncer carries, then the task list mirror on, as a person does.
  const set = await bridgeCall(strip, 'invokeRaw', 'sync_set_calendars_root', { root: CALS });
  check(set.ok, 'the calendars root is the folder vdirsyncer carries', set.error);
  await strip.click('#settingsBtn');
  await strip.waitForSelector('#settingsPop.is-open');
  await strip.locator('#settingsPop .st-section', { hasText: 'Task list mirror' }).locator('.st-seg-btn', { hasText: 'On' }).first().click();
  // KOVA first says where the list goes and what it writes there
  await strip.locator('.tevra-modal-backdrop button', { hasText: 'Turn on' }).click();
  const tasksDir = path.join(CALS, 'kova-tasks');
  await waitFor(() => fs.existsSync(tasksDir) && fs.readdirSync(tasksDir).filter((f) => f.endsWith('.ics')).length === 3, { timeout: 20_000, message: 'three task items' });
  await waitFor(() => ['n_t', 'n_u', 'n_v'].every((id) => /reminderId: \S+/.test(noteText('sticky', id))), { timeout: 10_000, message: 'the links in the notes' });

  // Up to the server.
  vdir(KOVA_CONF, 'discover');
  syncBoth();
  const onServer = vtodos(SERVER_DIR);
  check(JSON.stringify(summaries(onServer)) === JSON.stringify(['Buy milk', 'Call the bank', 'Water the plants']),
    'the dated task notes are VTODOs on the server', JSON.stringify(summaries(onServer)));
  check(onServer.every((i) => /DUE:202603(07|09|10)T090000\r?\n/.test(i.text)), 'with their due dates');
  // The metadata sync brings the server's title down; KOVA keeps knowing its list (below).
  const title = read(path.join(tasksDir, 'displayname')).trim();
  check(title !== 'KOVA' && title !== '', `vdirsyncer retitled the task list "${title}"`);

  // The second client: the server's copy into its own folder, where todoman works.
  vdir(PHONE_CONF, 'discover');
  vdir(PHONE_CONF, 'sync');
  const listed = JSON.parse(todo('--porcelain', 'list'));
  const byName = (s) => listed.find((t) => t.summary === s);
  check(listed.length === 3 && byName('Buy milk') && byName('Call the bank'), 'todoman on the second client lists the tasks', JSON.stringify(listed.map((t) => t.summary)));

  // Completed, moved to another day and renamed there (todoman has no option for the title: the
  // item is edited as any client writes it); carried back.
  todo('done', String(byName('Buy milk').id));
  todo('edit', String(byName('Call the bank').id), '--due', '2026-03-12');
  const bank = icsUnder(PHONE_DIR).find((i) => i.text.includes('SUMMARY:Call the bank'));
  fs.writeFileSync(bank.file, bank.text.replace('SUMMARY:Call the bank', 'SUMMARY:Call the bank about the loan'));
  vdir(PHONE_CONF, 'sync');
  syncBoth();
  await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'archive', 'n_t.md')), { timeout: 15_000, message: 'the completed task archived' })
    .then(() => check(/done: true/.test(noteText('archive', 'n_t')), 'a task completed on the server archives its note as done'),
      (e) => check(false, 'a task completed on the server archives its note as done', e.message));
  await waitFor(() => noteText('sticky', 'n_u').includes('Call the bank about the loan'), { timeout: 15_000, message: 'the renamed task' })
    .then(() => check(/due: 2026-03-12/.test(noteText('sticky', 'n_u')), 'a task renamed and moved on the server comes back to its note', noteText('sticky', 'n_u')),
      (e) => check(false, 'a task renamed on the server comes back to its note', e.message));

  // Deleted there: the note goes to the archive with its text, unlinked; nothing is deleted.
  const water = JSON.parse(todo('--porcelain', 'list')).find((t) => t.summary === 'Water the plants');
  todo('delete', '--yes', String(water.id));
  vdir(PHONE_CONF, 'sync');
  syncBoth();
  await waitFor(() => fs.existsSync(path.join(kova.notesDir, 'archive', 'n_v.md')), { timeout: 15_000, message: 'the deleted task archived' })
    .then(() => check(noteText('archive', 'n_v').includes('Water the plants') && !/reminderId/.test(noteText('archive', 'n_v')),
      'a task deleted on the server archives its note, unlinked, with its text', noteText('archive', 'n_v')),
      (e) => check(false, 'a task deleted on the server archives its note', e.message));
  const all = ['sticky', 'archive'].flatMap((s) => fs.readdirSync(path.join(kova.notesDir, s)).filter((f) => f.endsWith('.md')));
  check(all.sort().join() === 'n_m.md,n_t.md,n_u.md,n_v.md', 'no note was deleted or doubled', all.join());
  check(/reminderId: \S+/.test(noteText('sticky', 'n_u')), 'the note whose task is still there keeps its link');
  // The server side agrees: one task left open, one done.
  vdir(PHONE_CONF, 'sync');
  const left = JSON.parse(todo('--porcelain', 'list', '--status', 'ANY'));
  check(left.length === 2, 'the server keeps the two tasks that were not deleted', JSON.stringify(left.map((t) => t.summary)));
} catch (e) {
  check(false, 'the scenario ran to its end', e instanceof Error ? e.stack : String(e));
} finally {
  fs.writeFileSync(LOG, kova.stderr());
  console.log(`home ${kova.home}`);
  await kova.stop();
}
process.exit(failed ? 1 : 0);
