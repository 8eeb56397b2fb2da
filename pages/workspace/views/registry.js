// The board's views by mode. Each view is an object {mount, render, unmount} made by a factory
// in views/<name>/; the page shows one mode at a time. Asking for a mode that has no view is an
// error, not a silent blank panel.
//
//   show(mode) ─► previous.unmount() ─► next.mount() ─► next.render()
//   render()   ─► current.render()
//
// Views measure their container as they draw. Until the panel has its size the registry is held:
// views are mounted but not drawn, and `release()` draws the shown one.

/**
 * @typedef {object} View
 * @property {() => void} mount    take over the view's container (build, bind)
 * @property {() => void} render   draw from the page state; never changes a note
 * @property {() => void} unmount  leave the container empty
 */

/** @template {string} M */
export class ViewRegistry {
  constructor() {
    /** @type {Map<M, View>} */
    this.views = new Map();
    /** @type {M | null} */
    this.mode = null;
    this.held = false;
  }

  /** @param {M} mode @param {View} view */
  register(mode, view) {
    if (this.views.has(mode)) throw new Error(`view "${mode}" registered twice`);
    this.views.set(mode, view);
    return this;
  }

  /** @param {M} mode */
  has(mode) {
    return this.views.has(mode);
  }

  /** The view of the shown mode. */
  get current() {
    return this.mode === null ? null : this.views.get(this.mode) ?? null;
  }

  /** Shows `mode`: the view shown before is unmounted first, the new one mounted and drawn. @param {M} mode */
  show(mode) {
    const next = this.views.get(mode);
    if (!next) throw new Error(`no view for mode "${mode}"`);
    if (this.mode !== mode) {
      const prev = this.current;
      prev?.unmount();
      this.mode = mode;
      next.mount();
    }
    if (!this.held) next.render();
  }

  /** Redraws the shown view. */
  render() {
    if (!this.held) this.current?.render();
  }

  /** No view draws until `release()`. */
  hold() {
    this.held = true;
  }

  /** Views draw again; the shown one draws now. */
  release() {
    if (!this.held) return;
    this.held = false;
    this.render();
  }
}
