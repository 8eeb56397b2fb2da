import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const BOARD = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../../pages/workspace');

/** @param {string} dir @returns {string[]} */
const modules = (dir) => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
  const p = path.join(dir, e.name);
  return e.isDirectory() ? modules(p) : e.name.endsWith('.js') ? [p] : [];
});

// A caller that sent the flag itself could turn it off under another holder still under way
// (a dialog that closes while a drag or the popup holds the clicks).
test('only the holder sends the window-keeps-the-clicks flag', () => {
  const senders = modules(BOARD)
    .filter((f) => /invoke\(\s*['"]set_workspace_drag_active/.test(fs.readFileSync(f, 'utf8')))
    .map((f) => path.relative(BOARD, f));
  assert.deepEqual(senders, ['drag/drag-active.js']);
});
