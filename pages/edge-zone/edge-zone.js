// The edge-zone page: a press anywhere on the pill summons the strip to this screen. The
// native side moves the pair, hides this zone and tells the strip to expand.
import { hasBridge, invokeStrict, invoke, listen } from '../lib/bridge.js';
import { EV } from '../lib/events.js';
import { createI18n } from '../lib/i18n.js';
import { EDGE_DICT } from './i18n-dict.js';

const zone = /** @type {HTMLElement} */ (document.getElementById('zone'));

// The language the strip stored; a change on the strip reaches this page as an event.
const { LANG, applyStaticI18n, adoptLang } = createI18n(EDGE_DICT);
document.documentElement.lang = LANG;
applyStaticI18n();
listen(EV.langChanged, (p) => { if (adoptLang(p?.lang)) location.reload(); });

zone.addEventListener('mousedown', (ev) => {
  ev.preventDefault();
  if (!hasBridge()) return;
  invokeStrict('summon_to_cursor_monitor').catch((err) => {
    console.warn(`[kova] summon_to_cursor_monitor failed: ${err}`);
  });
});

// Nothing of the user's is kept here, so the zone lets the app quit at once.
listen(EV.appWillQuit, () => { invoke('quit_flush_done', { page: 'edge-zone' }); });
