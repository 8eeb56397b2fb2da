// Driver of tests/smoke/syncthing.sh: two KOVAs (`kova --serve`, each in its own HOME) whose
// notes folders two Syncthing instances share on 127.0.0.1. Reads every result from the files
// and from the store's listing (bridge commands from a page of each KOVA). Prints one
// "ok - ..." or "not ok - ..." line per check; exits 1 when any failed.
//
// Environment: KOVA_BIN (as for the end-to-end tests), SMOKE_WORK (a private folder for the
// Syncthing homes and logs; the process ids go to SMOKE_WORK/syncthing.pids).

import { spawn, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { startKova, bridgeCall, waitFor } from '../../e2e/harness.mjs';

const WORK = process.env.SMOKE_WORK ?? fs.mkdtempSync('/tmp/kova-syncthing-');
const FOLDER = 'kova-notes';
const QUIET_MS = 6000; // several times the watchers' delay: a folder that stays still is settled

let passed = 0;
let failed = 0;
const ok = (what) => { passed++; console.log(`ok - syncthing: ${what}`); };
const notOk = (what) => { failed++; console.log(`not ok - syncthing: ${what}`); };
const check = (cond, what, detail = '') => (cond ? ok(what) : notOk(detail ? `${what}: ${detail}` : what));

/** A port nobody listens on now, on 127.0.0.1. */
function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {net.AddressInfo} */ (srv.address());
      srv.close(() => resolve(port));
    });
  });
}

/** One Syncthing instance: its home, ports, key and device id. */
async function makeSyncthing(name) {
  const home = path.join(WORK, `st-${name}`);
  fs.mkdirSync(home, { recursive: true });
  const env = { ...process.env, HOME: home, STNOUPGRADE: '1' };
  execFileSync('syncthing', ['generate', `--home=${home}`, '--no-default-folder', '--skip-port-probing'], { env, stdio: 'ignore' });
  const id = execFileSync('syncthing', ['serve', `--home=${home}`, '--device-id'], { env }).toString().trim();
  return {
    name, home, env, id,
    gui: await freePort(),
    listen: await freePort(),
    key: crypto.randomBytes(24).toString('hex'),
    /** @type {import('node:child_process').ChildProcess | null} */
    proc: null,
  };
}

/** The whole configuration: this device, its one peer at a fixed loopback address, the notes folder. */
function writeConfig(st, peer, notesDir) {
  const device = (d, address) => `  <device id="${d.id}" name="${d.name}" compression="metadata" introducer="false">
    <address>${address}</address>
    <autoAcceptFolders>false</autoAcceptFolders>
  </device>`;
  const xml = `<configuration version="36">
  <folder id="${FOLDER}" label="KOVA" path="${notesDir}" type="sendreceive" rescanIntervalS="60" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
    <device id="${st.id}"></device>
    <device id="${peer.id}"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <versioning></versioning>
    <order>random</order>
    <maxConflicts>10</maxConflicts>
    <weakHashThresholdPct>25</weakHashThresholdPct>
    <markerName>.stfolder</markerName>
    <maxConcurrentWrites>2</maxConcurrentWrites>
    <blockPullOrder>standard</blockPullOrder>
    <copyRangeMethod>standard</copyRangeMethod>
  </folder>
${device(st, 'dynamic')}
${device(peer, `tcp://127.0.0.1:${peer.listen}`)}
  <gui enabled="true" tls="false" debugging="false">
    <address>127.0.0.1:${st.gui}</address>
    <apikey>${st.key}</apikey>
  </gui>
  <options>
    <listenAddress>tcp://127.0.0.1:${st.listen}</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <stunKeepaliveStartS>0</stunKeepaliveStartS>
    <startBrowser>false</startBrowser>
    <urAccepted>-1</urAccepted>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
    <setLowPriority>false</setLowPriority>
    <reconnectionIntervalS>1</reconnectionIntervalS>
  </options>
</configuration>
`;
  fs.writeFileSync(path.join(st.home, 'config.xml'), xml);
}

function startSyncthing(st) {
  const log = fs.openSync(path.join(WORK, `syncthing-${st.name}.log`), 'w');
  st.proc = spawn('syncthing', ['serve', `--home=${st.home}`, '--no-browser', '--no-restart', '--logflags=3'], {
    env: st.env, stdio: ['ignore', log, log],
  });
  fs.appendFileSync(path.join(WORK, 'syncthing.pids'), `${st.proc.pid}\n`);
}

async function rest(st, method, route) {
  const res = await fetch(`http://127.0.0.1:${st.gui}${route}`, { method, headers: { 'X-API-Key': st.key } });
  if (!res.ok) throw new Error(`${st.name} ${method} ${route}: ${res.status}`);
  const text = await res.text();
  return text ? JSON.parse(text) : null;
}

/** Every file below the notes folder that the two machines share (what .stignore leaves in). */
function sharedFiles(dir) {
  const out = {};
  const walk = (rel) => {
    for (const e of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
      const r = rel ? `${rel}/${e.name}` : e.name;
      if (e.isDirectory()) {
        if (!e.name.startsWith('.st')) walk(r);
      } else if (!/\.md\.(bak|tmp)$/.test(e.name) && r !== 'INDEX.md' && !e.name.startsWith('.st')
        && !e.name.startsWith('.syncthing.')) {
        out[r] = fs.readFileSync(path.join(dir, r), 'utf8');
      }
    }
  };
  walk('');
  return out;
}

const read = (file) => { try { return fs.readFileSync(file, 'utf8'); } catch { return null; } };

const note = (id, text) => ({ id, text, color: 'p-yellow', tilt: 0, hasCheckbox: false, done: false, due: '', dueDeadline: false, created: '', updated: '' });

/** @type {any[]} */
const kovas = [];
/** @type {any[]} */
const sts = [];
async function cleanup() {
  for (const st of sts) st.proc?.kill('SIGTERM');
  await Promise.all(sts.map((st) => st.proc && st.proc.exitCode === null
    ? new Promise((r) => { const t = setTimeout(() => { st.proc.kill('SIGKILL'); r(); }, 5000); st.proc.once('exit', () => { clearTimeout(t); r(); }); })
    : null));
  for (const k of kovas) await k.stop().catch(() => {});
}
process.on('SIGTERM', () => { cleanup().finally(() => process.exit(124)); });

try {
  // Two machines: a KOVA each, with a page to call the store from.
  for (const name of ['a', 'b']) {
    const kova = await startKova({ notes: { 'sticky/.keep': '' } });
    fs.rmSync(path.join(kova.notesDir, 'sticky', '.keep'));
    kova.page = await kova.newPage('edge');
    kova.call = async (cmd, args) => {
      const r = await bridgeCall(kova.page, 'invokeRaw', cmd, args);
      if (!r.ok) throw new Error(`${name} ${cmd}: ${r.error}`);
      return r.value;
    };
    kova.list = (scope) => kova.call('notes_list', { scope });
    kova.name = name;
    kovas.push(kova);
  }
  const [A, B] = kovas;
  for (const k of kovas) await k.list('sticky');

  sts.push(await makeSyncthing('a'), await makeSyncthing('b'));
  writeConfig(sts[0], sts[1], A.notesDir);
  writeConfig(sts[1], sts[0], B.notesDir);
  for (const st of sts) startSyncthing(st);
  await waitFor(async () => {
    const [ca, cb] = await Promise.all([rest(sts[0], 'GET', '/rest/system/connections'), rest(sts[1], 'GET', '/rest/system/connections')]);
    return ca.connections[sts[1].id]?.connected && cb.connections[sts[0].id]?.connected;
  }, { timeout: 60_000, interval: 250, message: 'the two Syncthing instances to connect' });
  ok('the two Syncthing instances connect on 127.0.0.1 only');
  const cfg = await rest(sts[0], 'GET', '/rest/config');
  check(!cfg.options.globalAnnounceEnabled && !cfg.options.localAnnounceEnabled && !cfg.options.relaysEnabled && !cfg.options.natEnabled
    && cfg.gui.address.startsWith('127.0.0.1:'), 'no discovery, relays or NAT; the GUI on 127.0.0.1');

  // Once Syncthing marks the folder, each KOVA keeps its own files out of it.
  await waitFor(() => fs.existsSync(path.join(A.notesDir, '.stfolder')) && fs.existsSync(path.join(B.notesDir, '.stfolder')),
    { timeout: 20_000, message: 'Syncthing to mark both folders' });
  for (const k of kovas) await k.list('sticky');
  const ignoresA = read(path.join(A.notesDir, '.stignore')) ?? '';
  check(ignoresA.includes('(?d)*.md.bak') && ignoresA.includes('(?d)/INDEX.md') && ignoresA === read(path.join(B.notesDir, '.stignore')),
    'each KOVA writes the same .stignore, keeping backups, saves in progress and INDEX.md out', ignoresA);

  const waitIdle = (message) => waitFor(async () => {
    for (const st of sts) {
      const s = await rest(st, 'GET', `/rest/db/status?folder=${FOLDER}`);
      if (s.state !== 'idle' || s.needTotalItems !== 0) return false;
    }
    return true;
  }, { timeout: 60_000, interval: 250, message });

  // A note written on A appears in B's folder and B lists it.
  const id = `n_${crypto.randomUUID()}`;
  await A.call('note_save', { scope: 'sticky', note: note(id, 'Written on A') });
  const onA = (scope) => read(path.join(A.notesDir, scope, `${id}.md`));
  const onB = (scope) => read(path.join(B.notesDir, scope, `${id}.md`));
  const listedBy = async (k, scope, text) => (await k.list(scope)).some((n) => n.id === id && n.text === text);
  try {
    await waitFor(() => onB('sticky') !== null && onB('sticky') === onA('sticky'), { timeout: 30_000, message: 'the note on B' });
    check(await listedBy(B, 'sticky', 'Written on A'), 'a note written on A is in B\'s folder, byte for byte, and B lists it');
  } catch (err) { notOk(`a note written on A reaches B: ${err.message.split('\n')[0]}`); }

  // An edit follows (A lists first, as its page would have).
  await A.list('sticky');
  await A.call('note_save', { scope: 'sticky', note: note(id, 'Edited on A') });
  try {
    await waitFor(async () => onB('sticky') === onA('sticky') && listedBy(B, 'sticky', 'Edited on A'), { timeout: 30_000, message: 'the edit on B' });
    ok('an edit on A follows to B');
  } catch (err) { notOk(`an edit follows: ${err.message.split('\n')[0]}`); }

  // A move between scopes, then archive and trash, each made on B and followed on A.
  let from = 'sticky';
  await B.list('sticky');
  for (const to of ['workspace', 'archive', 'trash']) {
    await B.call('note_move', { from, to, note: note(id, 'Edited on A') });
    try {
      await waitFor(async () => onA(from) === null && onA(to) !== null && onA(to) === onB(to) && listedBy(A, to, 'Edited on A'),
        { timeout: 30_000, message: `the move to ${to} on A` });
      ok(`a move from ${from} to ${to} on B follows to A (gone from ${from} there)`);
    } catch (err) { notOk(`a move to ${to} follows: ${err.message.split('\n')[0]}`); }
    from = to;
  }

  // The same note edited on both at once: both versions stay as notes on both machines.
  const both = `n_${crypto.randomUUID()}`;
  await A.call('note_save', { scope: 'sticky', note: note(both, 'Before') });
  await waitFor(() => read(path.join(B.notesDir, 'sticky', `${both}.md`)) !== null, { timeout: 30_000, message: 'the shared note on B' });
  await waitIdle('both folders to be idle');
  for (const k of kovas) await k.list('sticky');
  // Each side edits while it cannot see the other, as two machines offline do.
  await rest(sts[0], 'POST', `/rest/system/pause?device=${sts[1].id}`);
  await rest(sts[1], 'POST', `/rest/system/pause?device=${sts[0].id}`);
  await Promise.all([
    A.call('note_save', { scope: 'sticky', note: note(both, 'Edited on A at once') }),
    B.call('note_save', { scope: 'sticky', note: note(both, 'Edited on B at once') }),
  ]);
  for (const st of sts) await rest(st, 'POST', `/rest/db/scan?folder=${FOLDER}`);
  await rest(sts[0], 'POST', `/rest/system/resume?device=${sts[1].id}`);
  await rest(sts[1], 'POST', `/rest/system/resume?device=${sts[0].id}`);
  // Both machines hold the engine's conflict file; each lists it at its own moment, apart.
  const hasConflictFile = (k) => fs.readdirSync(path.join(k.notesDir, 'sticky')).some((n) => n.includes('.sync-conflict-'));
  try {
    await waitFor(() => hasConflictFile(A) && hasConflictFile(B), { timeout: 30_000, message: 'the engine\'s conflict file on both machines' });
    ok('Syncthing keeps the losing version as its conflict file, on both machines');
  } catch (err) { notOk(`an engine conflict file: ${err.message.split('\n')[0]}`); }
  await rest(sts[0], 'POST', `/rest/system/pause?device=${sts[1].id}`);
  await rest(sts[1], 'POST', `/rest/system/pause?device=${sts[0].id}`);
  await A.list('sticky');
  const second = new Date().getUTCSeconds();
  await waitFor(() => new Date().getUTCSeconds() !== second, { timeout: 3000, message: 'the next second' });
  await B.list('sticky');
  await rest(sts[0], 'POST', `/rest/system/resume?device=${sts[1].id}`);
  await rest(sts[1], 'POST', `/rest/system/resume?device=${sts[0].id}`);
  const texts = async (k) => (await k.list('sticky')).filter((n) => n.id.startsWith(both.slice(0, 20))).map((n) => n.text).sort();
  const want = ['Edited on A at once', 'Edited on B at once'];
  try {
    // The pages list again whenever files change under them; so does this loop.
    await waitFor(async () => {
      const [ta, tb] = [await texts(A), await texts(B)];
      return JSON.stringify(ta) === JSON.stringify(want) && JSON.stringify(tb) === JSON.stringify(want);
    }, { timeout: 60_000, interval: 500, message: 'both versions listed on both machines' });
    ok('the same note edited on both at once: both versions are notes on both machines');
  } catch (err) { notOk(`a conflict keeps both versions: ${err.message.split('\n')[0]}`); }

  // The folder settles: no further changes in a quiet period, the same files on both sides.
  const settled = async () => {
    await waitIdle('both folders to be idle');
    for (const k of kovas) {
      for (const scope of ['sticky', 'workspace', 'archive', 'trash']) await k.list(scope);
      await k.call('rebuild_index', {});
    }
    const seq = async () => Promise.all(sts.map(async (st) => (await rest(st, 'GET', `/rest/db/status?folder=${FOLDER}`)).sequence));
    const before = JSON.stringify(await seq());
    const deadline = Date.now() + QUIET_MS;
    while (Date.now() < deadline) {
      for (const k of kovas) await k.list('sticky');
      await new Promise((r) => setTimeout(r, 500));
    }
    await waitIdle('both folders to be idle');
    return before === JSON.stringify(await seq());
  };
  try {
    // The last exchanges of the conflict may still be under way in the first period.
    let quiet = false;
    let periods = 0;
    while (!quiet && periods < 6) { periods++; quiet = await settled(); }
    check(quiet, `the folder settles: listings and index rebuilds on both sides change nothing more (quiet in period ${periods})`);
  } catch (err) { notOk(`the folder settles: ${err.message.split('\n')[0]}`); }
  const fa = sharedFiles(A.notesDir);
  const fb = sharedFiles(B.notesDir);
  const names = Object.keys(fa).sort();
  check(JSON.stringify(names) === JSON.stringify(Object.keys(fb).sort()) && names.every((n) => fa[n] === fb[n]),
    'both machines hold the same files, byte for byte', `A: ${names.join(' ')} / B: ${Object.keys(fb).sort().join(' ')}`);
  check(!names.some((n) => n.includes('.sync-conflict-')), 'no engine conflict file is left beside the notes', names.join(' '));
  const copies = names.filter((n) => n.startsWith(`sticky/${both.slice(0, 20)}`));
  check(copies.length === 2 && copies.some((n) => n.includes('-conflict-')),
    'the losing version is one conflict note, named alike by machines that listed it at different moments', copies.join(' '));
  // What the engine carries: no backup, save in progress or index.
  const global = await rest(sts[0], 'GET', `/rest/db/browse?folder=${FOLDER}&levels=3`);
  const carried = JSON.stringify(global);
  check(!/\.md\.bak|\.md\.tmp|INDEX\.md/.test(carried), 'backups, saves in progress and INDEX.md stay on their own machine');
} catch (err) {
  notOk(String(err?.stack ?? err));
} finally {
  await cleanup();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
