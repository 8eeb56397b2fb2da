// Taking in a scope's notes as another program left them on disk, without losing what the
// page has not written yet.
//
// A note the page holds exactly as it last wrote it (its snapshot) follows the disk: changed
// there, it takes the new version; gone there, it goes. A note with changes the page has not
// written yet, changed on disk as well, is kept twice: the disk's version under its id and the
// page's as a new note (the next save pass writes it), since the listing has just made the disk
// version the one the store last read. Gone on disk, it stays as the page has it; its next save
// meets the missing file and the store puts it in the trash. A note new on disk joins the list,
// unless the page let go of it and its delete or trash move is still on the way.

import { snapshotOf, newNoteId } from '../note/record.js';

/** @typedef {import('../note/record.js').Note} Note */

/** The page's version of a note kept as a copy, by the note object it was made from. */
const copies = new WeakMap();

/**
 * The copy a reload made of this note object, if any: an edit that started on the object
 * continues on its copy.
 * @param {Note} note
 * @returns {Note | undefined}
 */
export const conflictCopyOf = (note) => copies.get(note);

/**
 * A snapshot text without the store's time stamps: the store stamps `updated` on every save
 * without telling the page, so the stamps alone never count as a change from outside.
 * @param {string} text
 */
function content(text) {
  const { created, updated, ...rest } = JSON.parse(text);
  return JSON.stringify(rest);
}

/**
 * @param {Note[]} current  what the page holds for the scope
 * @param {Note[]} loaded  the scope as listed now (normalised)
 * @param {(id: string) => string | undefined} snapshot  what the page last wrote for an id
 * @param {(id: string) => boolean} [leaving]  ids the page let go of whose move is pending
 * @param {() => string} [newId]
 * @returns {{notes: Note[], taken: Note[], dropped: string[], copies: Note[], changed: boolean}}
 *   `taken` are now as on disk (record them as written), `dropped` left the page (forget them),
 *   `copies` hold the page's unwritten versions of notes changed on disk too
 */
export function mergeFromDisk(current, loaded, snapshot, leaving = () => false, newId = newNoteId) {
  const onDisk = new Map(loaded.map((n) => [n.id, n]));
  /** @type {Note[]} */ const notes = [];
  /** @type {Note[]} */ const taken = [];
  /** @type {string[]} */ const dropped = [];
  /** @type {Note[]} */ const made = [];
  let changed = false;
  const held = new Set();
  for (const note of current) {
    held.add(note.id);
    const disk = onDisk.get(note.id);
    const written = snapshot(note.id);
    const unwritten = written === undefined || snapshotOf(note) !== written;
    if (disk) {
      const diskChanged = written !== undefined && content(snapshotOf(disk)) !== content(written);
      if (!diskChanged) {
        notes.push(note);
        continue;
      }
      notes.push(disk);
      taken.push(disk);
      if (unwritten) {
        const copy = { ...note, id: newId() };
        notes.push(copy);
        made.push(copy);
        copies.set(note, copy);
      }
      changed = true;
    } else if (unwritten) {
      notes.push(note);
    } else {
      dropped.push(note.id);
      changed = true;
    }
  }
  for (const disk of loaded) {
    if (held.has(disk.id) || leaving(disk.id) || snapshot(disk.id) !== undefined) continue;
    notes.push(disk);
    taken.push(disk);
    changed = true;
  }
  return { notes, taken, dropped, copies: made, changed };
}
