import test from 'node:test';
import assert from 'node:assert/strict';
import { planSwipe } from '../../../pages/sticky/swipe.js';

test('a swipe towards the dock side closes a board however it was opened, else collapses', () => {
  const cases = [
    // the board opened with its own buttons: only its stored width tells
    [{ dir: 'right', collapsed: false, dockEdge: 'right', boardWidth: '480' }, 'close-board'],
    [{ dir: 'right', collapsed: false, dockEdge: 'right', boardWidth: '14' }, 'collapse'],
    [{ dir: 'right', collapsed: false, dockEdge: 'right', boardWidth: '20' }, 'collapse'],
    [{ dir: 'right', collapsed: false, dockEdge: 'right', boardWidth: null }, 'collapse'],
    [{ dir: 'right', collapsed: false, dockEdge: 'right', boardWidth: 'wide' }, 'collapse'],
    [{ dir: 'left', collapsed: false, dockEdge: 'right', boardWidth: '480' }, 'open-board'],
    [{ dir: 'left', collapsed: false, dockEdge: 'left', boardWidth: '21' }, 'close-board'],
    [{ dir: 'left', collapsed: true, dockEdge: 'right', boardWidth: '480' }, 'summon'],
  ];
  for (const [input, want] of cases) assert.equal(planSwipe(/** @type {any} */ (input)), want, JSON.stringify(input));
});
