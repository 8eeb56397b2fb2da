
import { KEYS } from './storage-keys.js';
/**
 * Interface texts shared by the strip and the board pages.
 *
 * Each page owns its dictionary (a data module: `{ja: {...}, en: {...}, fr: {...}, ...}`) and
 * builds its text helpers from it:
 *
 *   import { createI18n } from '/lib/i18n.js';            // or a relative import
 *   import { DICT } from './i18n-dict.js';
 *   const { LANG, t, tList, applyStaticI18n, setLang } = createI18n(DICT, { emit });
 *
 * - `LANG`: the language of this page load, resolved once by `resolveLang` from local storage
 *   ("kova-lang", else the older "tevra-lang"), then the browser language, then "en".
 * - `t(key, ...args)` → string: the value for `LANG`, else the English value, else the key
 *   itself. An empty value (empty text, empty list) counts as missing. A value may be a
 *   function (date and count formatters); it is called with `args` and its result returned.
 * - `tList(key)` → string[]: the same look-up for list values such as `weekdays` / `dow`.
 * - `applyStaticI18n(root = document)`: fills `data-i18n` (text content), `data-i18n-title`
 *   (title), `data-i18n-ph` (placeholder) and `data-i18n-aria` (aria-label).
 * - `setLang(code)`: ignores codes outside `SUPPORTED_LANGS`; stores the code under "kova-lang",
 *   emits "lang-changed" {lang} through `options.emit` (when given) and reloads the page.
 * - `adoptLang(code)`: stores a supported code only, for the page that hears "lang-changed"
 *   before it reloads.
 *
 * Nothing here touches the DOM or storage at import time, so Node tests can import it and pass
 * their own `storage`, `language`, `reload` and `emit`.
 */

/** @typedef {string | string[] | ((...args: any[]) => string)} I18nValue */
/** @typedef {Record<string, I18nValue>} I18nTable */
/** @typedef {Record<string, I18nTable>} I18nDict */

/**
 * @typedef {object} I18nOptions
 * @property {Pick<Storage, 'getItem' | 'setItem'> | null} [storage] default: window.localStorage
 * @property {string | null} [language] browser language; default: navigator.language
 * @property {(name: string, payload: any) => (Promise<unknown> | void)} [emit] event emitter (setLang)
 * @property {() => void} [reload] default: location.reload()
 * @property {string} [lang] force a language instead of resolving it (tests)
 */

/**
 * @typedef {object} I18n
 * @property {string} LANG
 * @property {(key: string, ...args: any[]) => string} t
 * @property {(key: string) => string[]} tList
 * @property {(root?: ParentNode) => void} applyStaticI18n
 * @property {(code: string) => Promise<boolean>} setLang resolves false when the code was ignored
 * @property {(code: unknown) => boolean} adoptLang stores a language chosen on the other page
 */

export const SUPPORTED_LANGS = Object.freeze(['ja', 'en', 'fr', 'de', 'es', 'zh', 'ko', 'pt', 'id']);

/** Browser-language prefixes, in the order they are tried. English is the final default. */
const BROWSER_PREFIXES = ['ja', 'zh', 'ko', 'fr', 'de', 'es', 'pt', 'id'];

export const LANG_KEY = KEYS.lang;
export const LEGACY_LANG_KEY = KEYS.legacyLang;

/**
 * @param {unknown} code
 * @returns {boolean}
 */
export function isSupportedLang(code) {
  return typeof code === 'string' && SUPPORTED_LANGS.includes(code);
}

/**
 * @param {Pick<Storage, 'getItem'> | null | undefined} storage
 * @param {string} key
 * @returns {string | null}
 */
function readStorage(storage, key) {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

/**
 * The language of a page load.
 * @param {Pick<Storage, 'getItem'> | null | undefined} storage
 * @param {string | null | undefined} browserLanguage
 * @returns {string}
 */
export function resolveLang(storage, browserLanguage) {
  const current = readStorage(storage, LANG_KEY);
  const stored = current !== null ? current : readStorage(storage, LEGACY_LANG_KEY);
  if (isSupportedLang(stored)) return /** @type {string} */ (stored);
  const nav = String(browserLanguage || 'en').toLowerCase();
  for (const prefix of BROWSER_PREFIXES) {
    if (nav.startsWith(prefix)) return prefix;
  }
  return 'en';
}

/**
 * @param {unknown} v
 * @returns {boolean}
 */
function isMissing(v) {
  return v === undefined || v === null || v === '' || (Array.isArray(v) && v.length === 0);
}

/**
 * The raw value of `key`: the language's value, else English, else undefined.
 * @param {I18nDict} dict
 * @param {string} lang
 * @param {string} key
 * @returns {I18nValue | undefined}
 */
export function lookup(dict, lang, key) {
  const own = dict[lang] && Object.prototype.hasOwnProperty.call(dict[lang], key) ? dict[lang][key] : undefined;
  if (!isMissing(own)) return own;
  const en = dict.en && Object.prototype.hasOwnProperty.call(dict.en, key) ? dict.en[key] : undefined;
  if (!isMissing(en)) return en;
  return undefined;
}

/**
 * @param {I18nDict} dict
 * @param {string} lang
 * @param {string} key
 * @param {any[]} args
 * @returns {string}
 */
export function translate(dict, lang, key, args = []) {
  const v = lookup(dict, lang, key);
  if (v === undefined) return key;
  if (typeof v === 'function') {
    const out = v(...args);
    return isMissing(out) ? key : String(out);
  }
  if (Array.isArray(v)) return v.join(' ');
  return v;
}

/**
 * @param {I18nDict} dict
 * @param {I18nOptions} [options]
 * @returns {I18n}
 */
export function createI18n(dict, options = {}) {
  const g = /** @type {any} */ (globalThis);
  const storage = options.storage !== undefined ? options.storage : safeLocalStorage();
  const language = options.language !== undefined ? options.language : g.navigator?.language;
  const LANG = isSupportedLang(options.lang) ? /** @type {string} */ (options.lang) : resolveLang(storage, language);

  /** @type {(key: string, ...args: any[]) => string} */
  const t = (key, ...args) => translate(dict, LANG, key, args);

  /** @param {string} key */
  const tList = (key) => {
    const v = lookup(dict, LANG, key);
    if (Array.isArray(v)) return v.slice();
    if (typeof v === 'string') return v.split(/\s+/).filter(Boolean);
    return [];
  };

  /** @param {ParentNode} [root] */
  const applyStaticI18n = (root) => {
    const scope = root || g.document;
    if (!scope) return;
    for (const el of scope.querySelectorAll('[data-i18n]')) {
      el.textContent = t(el.getAttribute('data-i18n') || '');
    }
    for (const el of scope.querySelectorAll('[data-i18n-title]')) {
      el.setAttribute('title', t(el.getAttribute('data-i18n-title') || ''));
    }
    for (const el of scope.querySelectorAll('[data-i18n-ph]')) {
      el.setAttribute('placeholder', t(el.getAttribute('data-i18n-ph') || ''));
    }
    for (const el of scope.querySelectorAll('[data-i18n-aria]')) {
      el.setAttribute('aria-label', t(el.getAttribute('data-i18n-aria') || ''));
    }
  };

  /** @param {unknown} code */
  const store = (code) => {
    if (!isSupportedLang(code)) return false;
    try {
      storage?.setItem(LANG_KEY, /** @type {string} */ (code));
    } catch {
      // storage refused: the reload resolves from the browser language again
    }
    return true;
  };

  /** @param {string} code */
  const setLang = async (code) => {
    if (!store(code)) return false;
    if (options.emit) {
      try {
        await options.emit('lang-changed', { lang: code });
      } catch (e) {
        console.warn('[kova] lang-changed emit failed', e);
      }
    }
    const reload = options.reload || (() => g.location?.reload());
    reload();
    return true;
  };

  // The page that announced a change wrote it to storage, but that write may not have reached
  // this page's process yet when it reloads; storing it here as well makes the reload see it.
  const adoptLang = store;

  return { LANG, t, tList, applyStaticI18n, setLang, adoptLang };
}

/** @returns {Storage | null} */
function safeLocalStorage() {
  try {
    return /** @type {any} */ (globalThis).localStorage || null;
  } catch {
    return null;
  }
}
