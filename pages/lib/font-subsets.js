// The handwriting font's faces come in two style sheets. fonts/yomogi.css, which the pages
// link, holds the alphabetic faces (Latin, Latin Extended, Vietnamese, Cyrillic) and the few
// Japanese subsets that draw the symbols of the pages' own controls; fonts/yomogi-cjk.css holds
// the other hundred-odd Japanese subsets. A face fetches its file only when one of its glyphs is
// drawn, but the second sheet's rules alone, once parsed, cost the web process about 3 MiB per
// page: a page adds it the first time it shows or takes text that the first sheet does not draw.
// That first text is drawn in a fallback font for the moment its faces take to arrive, then
// swaps to the handwriting. The build splits the font package's sheet with `splitFaces`.

export const CJK_SHEET = 'fonts/yomogi-cjk.css';

/** The code points the alphabetic faces draw: their unicode-range lists, merged. */
export const ALPHABETIC_RANGES = /** @type {const} */ ([
  [0x0000, 0x02cc], [0x02ce, 0x02d7], [0x02da, 0x02da], [0x02dc, 0x0301], [0x0303, 0x0304],
  [0x0308, 0x0309], [0x0323, 0x0323], [0x0329, 0x0329], [0x0400, 0x045f], [0x0490, 0x0491],
  [0x04b0, 0x04b1], [0x1d00, 0x1dbf], [0x1e00, 0x1eff], [0x2000, 0x206f], [0x20a0, 0x20c0],
  [0x2113, 0x2113], [0x2116, 0x2116], [0x2122, 0x2122], [0x2191, 0x2191], [0x2193, 0x2193],
  [0x2212, 0x2212], [0x2215, 0x2215], [0x2c60, 0x2c7f], [0xa720, 0xa7ff], [0xfeff, 0xfeff],
  [0xfffd, 0xfffd],
]);

/** The symbols the pages' controls show in every language (in text and in CSS content). */
export const UI_SYMBOLS = '〜◀▶▲▼▾✓✕↶↩⤴↗→←➜☑▦（）＋⌘✨⏰';

/** Emoji and their joiners, which no face of the font draws: they never bring the sheet in. */
const PICTOGRAPHS = [
  [0xfe00, 0xfe0f], [0x20e3, 0x20e3], [0x1f000, 0x1f0ff], [0x1f1e6, 0x1f1ff], [0x1f300, 0x1faff], [0xe0000, 0xe007f],
];

const hex = (/** @type {number} */ n) => `\\u{${n.toString(16)}}`;
const OTHER = new RegExp(
  `[^${[...ALPHABETIC_RANGES, ...PICTOGRAPHS].map(([a, b]) => `${hex(a)}-${hex(b)}`).join('')}${UI_SYMBOLS}]`,
  'u',
);

/** Whether `text` has a character only the second sheet's faces may draw. @param {string} text */
export const needsCjkFaces = (text) => OTHER.test(text);

/**
 * Adds the second sheet to `doc` once its text needs it: at once when the page's text already
 * does, else at the first text that does, whether drawn (a node added or changed, a
 * placeholder) or typed into a field. Call it before the page draws its first texts.
 * @param {Document} doc
 */
export function addCjkFacesWhenNeeded(doc) {
  let added = false;
  /** @param {Event} e */
  const onInput = (e) => {
    const field = /** @type {{value?: unknown}} */ (e.target);
    if (typeof field?.value === 'string' && needsCjkFaces(field.value)) add();
  };
  const observer = new MutationObserver((records) => {
    if (records.some(recordNeedsFaces)) add();
  });
  function add() {
    if (added) return;
    added = true;
    observer.disconnect();
    doc.removeEventListener('input', onInput, true);
    const link = doc.createElement('link');
    link.rel = 'stylesheet';
    link.href = CJK_SHEET;
    doc.head.append(link);
  }
  const shown = doc.body?.textContent ?? '';
  const placeholders = [...doc.querySelectorAll('[placeholder]')].map((e) => e.getAttribute('placeholder'));
  if (needsCjkFaces(shown) || placeholders.some((p) => needsCjkFaces(p ?? ''))) {
    add();
  } else {
    observer.observe(doc.documentElement, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: ['placeholder', 'value'],
    });
    doc.addEventListener('input', onInput, true);
  }
}

/** @param {MutationRecord} r */
function recordNeedsFaces(r) {
  if (r.type === 'characterData') return needsCjkFaces(/** @type {CharacterData} */ (r.target).data);
  if (r.type === 'attributes') {
    return needsCjkFaces(/** @type {Element} */ (r.target).getAttribute(r.attributeName ?? '') ?? '');
  }
  return [...r.addedNodes].some((n) => needsCjkFaces(n.textContent ?? ''));
}

/**
 * The code point ranges of one @font-face rule's unicode-range.
 * @param {string} face
 * @returns {[number, number][]}
 */
export function faceRanges(face) {
  const list = /unicode-range:([^;]+);/.exec(face)?.[1] ?? '';
  return list.split(',').filter((r) => r.trim()).map((r) => {
    const [a, b] = r.trim().replace(/^U\+/i, '').split('-').map((h) => parseInt(h, 16));
    return [a, b ?? a];
  });
}

/**
 * Splits the font package's sheet (one commented @font-face rule per subset) into the two
 * sheets: the first keeps the alphabetic faces and every numbered subset that draws one of
 * UI_SYMBOLS, the second the other numbered subsets.
 * @param {string} css
 * @returns {{first: string[], second: string[]}} the @font-face rules of each, in order
 */
export function splitFaces(css) {
  const faces = css.split(/(?=\/\* yomogi-)/).filter((face) => face.includes('@font-face'));
  const symbols = [...UI_SYMBOLS].map((ch) => /** @type {number} */ (ch.codePointAt(0)));
  /** @type {string[]} */
  const first = [];
  /** @type {string[]} */
  const second = [];
  for (const face of faces) {
    const numbered = /^\/\* yomogi-\[\d+\]-/.test(face);
    const drawsSymbol = faceRanges(face).some(([a, b]) => symbols.some((c) => c >= a && c <= b));
    (numbered && !drawsSymbol ? second : first).push(face);
  }
  return { first, second };
}
