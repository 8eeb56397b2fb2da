// The edge-zone page: a press anywhere on the pill summons the strip to this screen. The
// native side moves the pair, hides this zone and tells the strip to expand.
import { hasBridge, invokeStrict } from '../lib/bridge.js';

const zone = /** @type {HTMLElement} */ (document.getElementById('zone'));

zone.addEventListener('mousedown', (ev) => {
  ev.preventDefault();
  if (!hasBridge()) return;
  invokeStrict('summon_to_cursor_monitor').catch((err) => {
    console.warn(`[kova] summon_to_cursor_monitor failed: ${err}`);
  });
});
