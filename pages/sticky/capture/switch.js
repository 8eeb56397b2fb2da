// Whether the photo and export buttons show. In this release they stay hidden with the
// mirror's release switch; the native side reveals them when started with KOVA_CAPTURE_UI=1,
// by opening the strip with "?capture=1".

import { SYNC_UI_VISIBLE } from '../sync-hooks.js';

/** @param {string} [search]  the page URL's query */
export function captureUiVisible(search = globalThis.location?.search ?? '') {
  return SYNC_UI_VISIBLE || new URLSearchParams(search).get('capture') === '1';
}
