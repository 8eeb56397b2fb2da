// The strip's state changes of drag and drop and of notes changing scope, as pure functions
// from the state to the new state. The file moves themselves go through the transfer protocol
// (pages/lib/drag/transfer.js); these run once a move has succeeded, or need no move.

import { takeOut } from '../../lib/drag/transfer.js';

/** @typedef {import('../../lib/note/record.js').Note} Note */
/** @typedef {import('../state/actions.js').StripState} StripState */

/**
 * Notes now held by another scope leave the strip and its archive; an undo entry for one of
 * them goes too.
 * @param {StripState} s
 * @param {string[]} ids
 * @returns {{state: StripState, fromStrip: Note[], fromArchive: Note[]}}
 */
export function withoutNotes(s, ids) {
  const strip = takeOut(s.notes, ids);
  const archive = takeOut(s.archive, ids);
  const lastRemoved = s.lastRemoved && ids.includes(s.lastRemoved.id) ? null : s.lastRemoved;
  return {
    state: { notes: strip.kept, archive: archive.kept, lastRemoved },
    fromStrip: strip.taken,
    fromArchive: archive.taken,
  };
}

/**
 * An empty card dropped on the eject zone: it is kept nowhere (its file is deleted by the next
 * save pass) but can come back with undo.
 * @param {StripState} s @param {string} id
 * @returns {StripState}
 */
export function ejectEmpty(s, id) {
  const index = s.notes.findIndex((n) => n.id === id);
  if (index < 0) return s;
  const note = s.notes[index];
  return {
    ...s,
    notes: s.notes.filter((_, i) => i !== index),
    lastRemoved: { id, from: 'deleted', index, note: { ...note } },
  };
}

/**
 * Notes that arrived in the strip's scope join the end of its list (each once).
 * @param {StripState} s @param {Note[]} arrived
 * @returns {StripState}
 */
export function withArrived(s, arrived) {
  const held = new Set(s.notes.map((n) => n.id));
  return { ...s, notes: [...s.notes, ...arrived.filter((n) => !held.has(n.id))] };
}

/**
 * A note the board has already moved into the archive: appended to the archive and
 * remembered for undo.
 * @param {StripState} s @param {Note} note
 * @returns {StripState}
 */
export function withArchived(s, note) {
  if (s.archive.some((n) => n.id === note.id)) return s;
  return {
    ...s,
    archive: [...s.archive, note],
    lastRemoved: { id: note.id, from: 'archive', index: s.notes.length, note: null },
  };
}

/**
 * A note restored from the archive into the strip: out of the archive, at the end of the list;
 * an undo entry for it goes.
 * @param {StripState} s @param {Note} restored
 * @returns {StripState}
 */
export function withRestored(s, restored) {
  const out = withoutNotes(s, [restored.id]).state;
  return withArrived(out, [restored]);
}
