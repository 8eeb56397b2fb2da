// The strip's hooks into the reminder/calendar mirror. The mirror is switched off in this
// release (SYNC_UI_VISIBLE), so every colour is a memo, the deadline flag shows as false and
// the push and removal queues accept nothing; the call sites stay so the mirror can be switched
// on without touching the list code.

/** @typedef {import('../lib/note/record.js').Note} Note */

export const SYNC_UI_VISIBLE = false;

/** @param {Note} note @returns {boolean} the deadline flag as shown */
export function effectiveDueDeadline(note) {
  return SYNC_UI_VISIBLE && note?.dueDeadline === true;
}

/** @param {Note} _note @returns {'memo' | 'calendar' | 'task'} */
export function noteCategory(_note) {
  return 'memo';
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

/** @param {string} _id */
export function schedulePushNote(_id) {}

/** @param {string} _reminderId @param {string} _calendarEventId */
export function schedulePushDelete(_reminderId, _calendarEventId) {}

/**
 * Changes a note's colour; with the mirror off there is nothing to clean up.
 * @param {Note} note @param {string} color @param {() => string} now
 * @returns {boolean} whether anything changed
 */
export function applyColorChange(note, color, now) {
  if (note.color === color) return false;
  note.color = color;
  note.updated = now();
  return true;
}

/**
 * With the mirror off no note may carry a deadline flag: returns the notes it cleared.
 * @param {Note[]} notes
 */
export function startupDeadlineRewrite(notes) {
  if (SYNC_UI_VISIBLE) return [];
  const changed = notes.filter((n) => n.dueDeadline === true);
  for (const n of changed) n.dueDeadline = false;
  return changed;
}
