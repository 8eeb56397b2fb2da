// The strip's hooks into the task list and calendar mirror. Until its driver is installed (once
// the notes are read) every colour is a memo and the push and removal queues accept nothing;
// with both mirror switches off the driver calls no sync command either. The call sites stay
// the same either way.

/** @typedef {import('../lib/note/record.js').Note} Note */
/** @typedef {import('./sync/driver.js').SyncDriver} SyncDriver */

/** @type {SyncDriver | null} */
let driver = null;

/** The mirror is on in this page: its driver takes the hooks. @param {SyncDriver} d */
export function installSyncDriver(d) {
  driver = d;
}

export const syncDriver = () => driver;

/** @param {Note} note @returns {boolean} the deadline flag as shown */
export function effectiveDueDeadline(note) {
  return note?.dueDeadline === true;
}

/** @param {Note} note @returns {'memo' | 'calendar' | 'task'} */
export function noteCategory(note) {
  return driver ? driver.noteCategory(note) : 'memo';
}

/** @param {Note} note */
export function isCompletableTask(note) {
  return noteCategory(note) === 'task';
}

/** Marks a task done as it is archived. @param {Note} note @param {() => string} now */
export function markDoneOnArchive(note, now) {
  if (isCompletableTask(note) && !note.done) {
    note.done = true;
    note.updated = now();
  }
}

/** @param {string} id */
export function schedulePushNote(id) {
  driver?.schedulePushNote(id);
}

/** @param {string} reminderId @param {string} calendarEventId */
export function schedulePushDelete(reminderId, calendarEventId) {
  driver?.schedulePushDelete(reminderId, calendarEventId);
}

/** The save pass wrote a note. @param {'sticky' | 'archive'} scope @param {Note} note */
export function syncNoteSaved(scope, note) {
  driver?.noteSaved(scope, note);
}

/**
 * Notes deleted for good (gone from both scopes): their items go too.
 * @param {string[]} ids @param {Map<string, string>} lastWritten  the save form each had, as JSON
 */
export function syncNotesVanished(ids, lastWritten) {
  if (!driver) return;
  /** @type {{reminderId?: string, calendarEventId?: string}[]} */
  const gone = [];
  for (const id of ids) {
    try {
      const n = JSON.parse(lastWritten.get(id) || '{}');
      gone.push({ reminderId: n.reminderId, calendarEventId: n.calendarEventId });
    } catch {
      // nothing known of its links
    }
  }
  driver.notesVanished(gone);
}

/**
 * Changes a note's colour; with the mirror on, the links its new category does not use go.
 * @param {Note} note @param {string} color @param {() => string} now
 * @returns {boolean} whether anything changed
 */
export function applyColorChange(note, color, now) {
  if (driver) return driver.applyColorChange(note, color, now);
  if (note.color === color) return false;
  note.color = color;
  note.updated = now();
  return true;
}

