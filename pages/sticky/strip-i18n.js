// The strip page's text helpers, built once from its dictionary.
import { createI18n } from '../lib/i18n.js';
import { emitDelivered } from '../lib/bridge.js';
import { STICKY_DICT } from './i18n-dict.js';

export const i18n = createI18n(STICKY_DICT, { emit: emitDelivered });
export const { LANG, t, tList, applyStaticI18n, setLang } = i18n;
