// A mode whose view is not built yet: its tab may show, its container stays empty.

/**
 * @param {() => HTMLElement | null} container
 * @returns {import('./registry.js').View}
 */
export function createPendingView(container) {
  return {
    mount() {},
    render() {},
    unmount() {
      container()?.replaceChildren();
    },
  };
}
