// Window commands in the browser-hosted mode: the pages reach the placement layer over the
// bridge, with two simulated screens from --screens. What a page can observe: results and
// error texts, the "expand-here" event, and the preference files in the app data folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bridgeCall, recordEvents, recordedEvents, startKova, waitFor } from './harness.mjs';

/** @type {Awaited<ReturnType<typeof startKova>>} */
let kova;
/** @type {import('playwright-core').Page & { kovaConsole: any[] }} */
let edge;

before(async () => {
  kova = await startKova({ args: ['--screens', '0,0,1440,900,0,0,1440,875;1440,0,1920,1080'] });
  // Only the edge page: the strip page sets the side and style itself at start-up.
  edge = await kova.newPage('edge');
});

after(async () => {
  if (kova) assert.equal(await kova.stop(), 0);
});

/** @param {string} command @param {unknown} [args] */
const call = (command, args) => bridgeCall(edge, 'invokeRaw', command, args);
/** @param {string} name */
const prefFile = (name) => path.join(kova.home, '.local', 'share', 'KOVA', name);

describe('window commands over the bridge', () => {
  test('set_dock_edge and set_tevra_style persist their canonical values', async () => {
    assert.deepEqual(await call('set_dock_edge', { left: true }), { ok: true, value: null });
    assert.equal(fs.readFileSync(prefFile('dock_edge'), 'utf8'), 'left');
    assert.deepEqual(await call('set_tevra_style', { style: '  glass\n' }), { ok: true, value: null });
    assert.equal(fs.readFileSync(prefFile('tevra_style'), 'utf8'), 'glass');
    assert.deepEqual(await call('set_tevra_style', { style: 'Glass' }), { ok: true, value: null });
    assert.equal(fs.readFileSync(prefFile('tevra_style'), 'utf8'), 'black');
  });

  test('summon with no argument keeps the side and tells every page to expand', async () => {
    await call('set_dock_edge', { left: false });
    await recordEvents(edge, 'expand-here');
    assert.deepEqual(await call('summon_to_cursor_monitor'), { ok: true, value: null });
    const seen = await waitFor(async () => {
      const got = await recordedEvents(edge, 'expand-here');
      return got.length ? got : null;
    });
    assert.deepEqual(seen, [{ left: false }]);
  });

  test('worker commands run and report their results', async () => {
    assert.deepEqual(await call('move_to_active_monitor'), { ok: true, value: null });
    assert.deepEqual(await call('show_workspace'), { ok: true, value: null });
    assert.deepEqual(await call('set_workspace_drag_active', { active: false }), { ok: true, value: null });
  });

  test('malformed arguments are refused with the shell message', async () => {
    const r = await call('update_workspace_visible_width', { width: 1.5 });
    assert.equal(r.ok, false);
    assert.match(String(r.error), /^invalid args `width` for command `update_workspace_visible_width`: /);
    const s = await call('set_pair_expanded', {});
    assert.equal(s.ok, false);
    assert.match(String(s.error), /^invalid args `expanded` for command `set_pair_expanded`: missing field/);
  });
});
