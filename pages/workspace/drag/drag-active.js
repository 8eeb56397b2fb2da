// The native click-through: while something is dragged, a dialog is up or the popup is open,
// the whole window must keep the clicks (`set_workspace_drag_active`). Each of them holds the
// flag under its own name; the flag goes on with the first holder and off when the last one lets
// go, so one that ends never takes the clicks from another still under way (a drag that opens
// the popup, a confirmation asked from the popup). Every way a gesture can end lets go: the
// release, a release outside both windows (seen as a move without buttons), a lost pointer
// capture, the window losing focus, the page going away; and a page that starts (a reload in the
// middle of a drag) turns both flags off first.

/** @typedef {(command: string, args?: object) => any} Invoke */

/** @param {Invoke} invoke */
export function createDragActive(invoke) {
  /** @type {Set<string>} */
  const holders = new Set();
  return {
    /** @param {string} who */
    hold(who) {
      const was = holders.size;
      holders.add(who);
      if (was === 0) invoke('set_workspace_drag_active', { active: true });
    },
    /** @param {string} who */
    release(who) {
      if (!holders.delete(who)) return;
      if (holders.size === 0) invoke('set_workspace_drag_active', { active: false });
    },
    /** @param {string} who */
    holds: (who) => holders.has(who),
    get active() {
      return holders.size > 0;
    },
    /** Every holder lets go (the page goes away). */
    releaseAll() {
      if (holders.size === 0) return;
      holders.clear();
      invoke('set_workspace_drag_active', { active: false });
    },
    /** A page that starts: whatever an earlier load of it held is let go. */
    reset() {
      holders.clear();
      invoke('set_workspace_drag_active', { active: false });
    },
  };
}

/** @typedef {ReturnType<typeof createDragActive>} DragActive */

/**
 * Whether a move event says the button is no longer down: the release happened where this
 * window did not see it (outside both windows, or over the other one).
 * @param {{buttons: number}} e
 */
export const releasedUnseen = (e) => (e.buttons & 1) === 0;
