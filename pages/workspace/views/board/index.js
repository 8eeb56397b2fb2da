// The free board as a view of the registry. Its container and listeners are set up once at start
// (initBoard), since the drawer and the other views draw into it too; switching away leaves it
// hidden by the panel's mode class, with the drawer and the scroll position as they were.

import { renderNotes } from './board.js';

/** @returns {import('../registry.js').View} */
export function createBoardView() {
  return { mount() {}, render: renderNotes, unmount() {} };
}
