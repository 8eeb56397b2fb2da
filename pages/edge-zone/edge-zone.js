// The edge-zone page: a press anywhere on the pill summons the strip to this screen. The
// native side moves the pair, hides this zone and tells the strip to expand.
import { hasBridge, invokeStrict, invoke, listen } from '../lib/bridge.js';
import { EV } from '../lib/events.js';

const zone = /** @type {HTMLElement} */ (document.getElementById('zone'));

zone.addEventListener('mousedown', (ev) => {
  ev.preventDefault();
  if (!hasBridge()) return;
  invokeStrict('summon_to_cursor_monitor').catch((err) => {
    console.warn(`[kova] summon_to_cursor_monitor failed: ${err}`);
  });
});

// Nothing of the user's is kept here, so the zone lets the app quit at once.
listen(EV.appWillQuit, () => { invoke('quit_flush_done', { page: 'edge-zone' }); });
