// Bridge round-trip benchmark of the browser-hosted mode, in Debian's Chromium against a real
// `kova --serve` (one run; figures relative to a baseline measured in the same page):
//   baseline     — sequential fetch() of a small embedded file from the same server;
//   call         — sequential invokeRaw('app_version') over the WebSocket bridge;
//   pipelined    — the same number of calls issued at once, awaited together;
//   emit→listen  — sequential event round trips (emit, wait for the page's own listener);
//   notes_list   — sequential notes_list of 200 seeded notes (store read + JSON both ways).
//
//   node bench/bridge-roundtrip.mjs [--calls 500]      (KOVA_BIN as for the e2e tests)

import { startKova } from '../tests/e2e/harness.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const CALLS = arg('--calls', 500);

const notes = {};
for (let i = 0; i < 200; i++) {
  notes[`sticky/n_bench_${i}.md`] =
    `---\nid: n_bench_${i}\ncolor: p-yellow\ntilt: 0\ncheckbox: false\ndone: false\n` +
    `created: 2026-01-01T00:00:00Z\nupdated: 2026-01-01T00:00:00Z\n---\nNote ${i} ${'text '.repeat(20)}\n`;
}

const kova = await startKova({ notes });
try {
  const page = await kova.newPage('edge');
  const r = await page.evaluate(async (n) => {
    const bridge = await import('./lib/bridge.js');
    await bridge.invokeRaw('app_version');  // the socket is open from here on
    const time = async (fn) => {
      const t0 = performance.now();
      await fn();
      return performance.now() - t0;
    };
    const out = {};
    out.baseline = await time(async () => {
      for (let i = 0; i < n; i++) await (await fetch('/fonts/OFL.txt')).text();
    });
    out.call = await time(async () => {
      for (let i = 0; i < n; i++) await bridge.invokeRaw('app_version');
    });
    out.pipelined = await time(() =>
      Promise.all(Array.from({ length: n }, () => bridge.invokeRaw('app_version'))),
    );
    let resolveNext = () => {};
    await bridge.listen('bench-echo', () => resolveNext());
    out.emitListen = await time(async () => {
      for (let i = 0; i < n; i++) {
        const got = new Promise((r) => { resolveNext = r; });
        await bridge.emit('bench-echo', i);
        await got;
      }
    });
    let listed = 0;
    out.notesList = await time(async () => {
      for (let i = 0; i < n / 10; i++) listed = (await bridge.invokeRaw('notes_list', { scope: 'sticky' })).length;
    });
    out.listed = listed;
    return out;
  }, CALLS);

  const per = (ms, count) => `${((ms / count) * 1000).toFixed(0)} µs/op`;
  const base = r.baseline / CALLS;
  const line = (label, ms, count) =>
    console.log(`${label.padEnd(14)} ${per(ms, count).padStart(12)}   ${((ms / count) / base).toFixed(2)}× baseline`);
  console.log(`bridge round trips, ${CALLS} ops each (notes_list: ${CALLS / 10} ops over ${r.listed} notes)`);
  line('baseline fetch', r.baseline, CALLS);
  line('call', r.call, CALLS);
  line('pipelined', r.pipelined, CALLS);
  line('emit→listen', r.emitListen, CALLS);
  line('notes_list', r.notesList, CALLS / 10);
} finally {
  await kova.stop();
}
