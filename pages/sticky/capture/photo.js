// Photo to notes in the strip: the photo button and its file input, shrinking the image,
// recognition on the native side, and the review sheet that creates the chosen notes. The
// grouping, colour and date rules are in photo-logic.js.

import { invokeRaw } from '../../lib/bridge.js';
import { showToast } from '../../lib/dialogs.js';
import { el } from '../../lib/dom.js';
import { t } from '../strip-i18n.js';
import { addStickyNoteWithText } from '../edits.js';
import {
  MAX_EDGE, TEXTS, encodeWithinBudget, DEFAULT_PAPER, fitSize, clusterObservations, colorSampleRect, medianRgb, makeCandidates,
  parseObservations, nextPaletteColor, thumbSourceRect, coverCrop, createFromRows,
} from './photo-logic.js';

/** @typedef {import('./photo-logic.js').Box} Box */
/** @typedef {import('./photo-logic.js').Candidate} Candidate */

const LOAD_TIMEOUT_MS = 8000;
const FLASH_MS = 800;
const THUMB_H = 36;
// The native side's limits; a file over them is refused before it is decoded here.
const MAX_PHOTO_BYTES = 32 * 1024 * 1024;
const MAX_PHOTO_PIXELS = 50_000_000;

/** A failure whose message is already the text to show. */
class PhotoError extends Error {}

/** The strip's toast. @param {string} message @param {'' | 'ok' | 'err'} [kind] */
export const showKovaToast = (message, kind = '') => showToast(message, kind);

/**
 * The image of a file on a canvas, scaled down to fit `maxEdge` (never enlarged).
 * @param {Blob} file @param {number} maxEdge
 * @returns {Promise<HTMLCanvasElement>}
 */
export function fileToCanvas(file, maxEdge) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const img = new Image();
    let settled = false;
    /** @param {() => void} f */
    const finish = (f) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      URL.revokeObjectURL(url);
      f();
    };
    const timer = setTimeout(() => finish(() => reject(new PhotoError(t('ocrUnreadable')))), LOAD_TIMEOUT_MS);
    img.onload = () => finish(() => {
      if (!img.naturalWidth || !img.naturalHeight) {
        reject(new PhotoError(t('ocrUnreadable')));
        return;
      }
      if (img.naturalWidth * img.naturalHeight > MAX_PHOTO_PIXELS) {
        reject(new PhotoError(t('ocrTooLarge')));
        return;
      }
      const size = fitSize(img.naturalWidth, img.naturalHeight, maxEdge);
      const canvas = document.createElement('canvas');
      canvas.width = size.width;
      canvas.height = size.height;
      const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
      ctx.drawImage(img, 0, 0, size.width, size.height);
      resolve(canvas);
    });
    img.onerror = () => finish(() => reject(new PhotoError(t('ocrUnreadable'))));
    img.src = url;
  });
}

/**
 * The median paper colour around a box, or the default paper when it cannot be read.
 * @param {CanvasRenderingContext2D} ctx @param {number} width @param {number} height @param {Box} box
 * @returns {[number, number, number]}
 */
export function sampleRegionColor(ctx, width, height, box) {
  const r = colorSampleRect(box, width, height);
  if (!r) return [...DEFAULT_PAPER];
  try {
    const img = ctx.getImageData(r.left, r.top, r.width, r.height);
    return medianRgb(img.data, r.width, r.height);
  } catch {
    return [...DEFAULT_PAPER];
  }
}

/**
 * Draws the part of the photo under a box into a thumbnail, covering it.
 * @param {HTMLCanvasElement} thumb @param {HTMLCanvasElement} source @param {Box} box
 */
export function drawOcrThumb(thumb, source, box) {
  const src = thumbSourceRect(box, source.width, source.height);
  if (!src) return;
  const dpr = window.devicePixelRatio || 1;
  const cssW = thumb.clientWidth || 240;
  thumb.width = Math.round(cssW * dpr);
  thumb.height = Math.round(THUMB_H * dpr);
  const ctx = thumb.getContext('2d');
  if (!ctx) return;
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  const c = coverCrop(src, thumb.width, thumb.height);
  ctx.drawImage(source, c.sx, c.sy, c.sw, c.sh, 0, 0, thumb.width, thumb.height);
}

/** @type {(() => void) | null} */
let closeOpenReview = null;

/**
 * Shows the review sheet: one row per candidate, ticked, with its thumbnail, colour, date and
 * editable text; "作成" creates the ticked rows as notes.
 * @param {Candidate[]} candidates @param {HTMLCanvasElement | null} canvas
 */
export function openOcrReview(candidates, canvas) {
  closeOpenReview?.();
  const backdrop = el('div', 'ocr-rv-backdrop');
  const sheet = el('div', 'ocr-rv');
  sheet.setAttribute('role', 'dialog');
  const head = el('div', 'ocr-rv-head');
  const selAll = /** @type {HTMLButtonElement} */ (el('button', 'ocr-rv-selall'));
  selAll.type = 'button';
  head.append(el('div', 'ocr-rv-title', TEXTS.head(candidates.length)), selAll);

  const list = el('div', 'ocr-rv-list');
  /** @type {{check: HTMLInputElement, area: HTMLTextAreaElement, color: string, due: string}[]} */
  const rows = [];
  /** @type {(() => void)[]} */
  const thumbs = [];
  for (const c of candidates) {
    const row = el('div', 'ocr-rv-row');
    const check = /** @type {HTMLInputElement} */ (el('input', 'ocr-rv-check'));
    check.type = 'checkbox';
    check.checked = true;
    const state = { check, area: /** @type {HTMLTextAreaElement} */ (el('textarea', 'ocr-rv-text')), color: c.color, due: c.due };
    const top = el('div', 'ocr-rv-rowhead');
    top.append(check);
    const sw = el('button', 'ocr-rv-sw c-' + c.color);
    sw.title = TEXTS.changeColor;
    sw.setAttribute('aria-label', TEXTS.changeColor);
    sw.addEventListener('click', () => {
      sw.classList.remove('c-' + state.color);
      state.color = nextPaletteColor(state.color);
      sw.classList.add('c-' + state.color);
      sw.dataset.color = state.color;
    });
    sw.dataset.color = c.color;
    top.append(sw);
    if (c.due) top.append(el('span', 'ocr-rv-due', TEXTS.duePrefix + c.due));
    row.append(top);
    if (c.box && canvas) {
      const thumb = /** @type {HTMLCanvasElement} */ (el('canvas', 'ocr-rv-thumb'));
      row.append(thumb);
      thumbs.push(() => drawOcrThumb(thumb, canvas, c.box));
    }
    state.area.value = c.text;
    state.area.rows = Math.min(5, c.text.split('\n').length);
    row.append(state.area);
    list.append(row);
    rows.push(state);
    check.addEventListener('change', () => markSelAll());
  }
  const allTicked = () => rows.every((r) => r.check.checked);
  const markSelAll = () => { selAll.textContent = t(allTicked() ? 'deselectAll' : 'selectAll'); };
  selAll.addEventListener('click', () => {
    const tick = !allTicked();
    for (const r of rows) r.check.checked = tick;
    markSelAll();
  });
  markSelAll();

  const foot = el('div', 'ocr-rv-foot');
  const cancel = /** @type {HTMLButtonElement} */ (el('button', 'ocr-rv-cancel', TEXTS.cancel));
  const create = /** @type {HTMLButtonElement} */ (el('button', 'ocr-rv-create', TEXTS.create));
  cancel.type = 'button';
  create.type = 'button';
  foot.append(cancel, create);
  sheet.append(head, list, foot);
  backdrop.append(sheet);

  /** @param {KeyboardEvent} e */
  const onKey = (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    close();
  };
  const close = () => {
    window.removeEventListener('keydown', onKey, true);
    backdrop.remove();
    if (closeOpenReview === close) closeOpenReview = null;
  };
  closeOpenReview = close;
  window.addEventListener('keydown', onKey, true);
  backdrop.addEventListener('pointerdown', (e) => { if (e.target === backdrop) close(); });
  cancel.addEventListener('click', close);
  create.addEventListener('click', () => {
    create.disabled = true;
    const result = createFromRows(
      rows.map((r) => ({ ticked: r.check.checked, text: r.area.value, color: r.color, due: r.due })),
      (req) => addStickyNoteWithText(req),
    );
    close();
    showKovaToast(result.message, result.kind);
  });

  document.body.append(backdrop);
  requestAnimationFrame(() => { for (const draw of thumbs) draw(); });
}

/**
 * A smaller copy of a canvas (the boxes recognition answers are relative, so they fit both).
 * @param {HTMLCanvasElement} canvas @param {number} scale
 */
function scaledCopy(canvas, scale) {
  const copy = document.createElement('canvas');
  copy.width = Math.max(1, Math.round(canvas.width * scale));
  copy.height = Math.max(1, Math.round(canvas.height * scale));
  const ctx = /** @type {CanvasRenderingContext2D} */ (copy.getContext('2d'));
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(canvas, 0, 0, copy.width, copy.height);
  return copy;
}

/** @param {HTMLElement} button @param {'ok-flash' | 'err-flash'} cls */
function flash(button, cls) {
  button.classList.add(cls);
  setTimeout(() => button.classList.remove(cls), FLASH_MS);
}

/**
 * One run of the flow for a chosen file.
 * @param {HTMLElement} button @param {Blob} file
 */
export async function runPhotoFlow(button, file) {
  button.classList.add('busy');
  const fail = (/** @type {string} */ message) => {
    showKovaToast(message, 'err');
    flash(button, 'err-flash');
  };
  try {
    if (file.size > MAX_PHOTO_BYTES) {
      fail(t('ocrTooLarge'));
      return;
    }
    const canvas = await fileToCanvas(file, MAX_EDGE);
    const b64 = encodeWithinBudget((scale, quality) => {
      const url = (scale === 1 ? canvas : scaledCopy(canvas, scale)).toDataURL('image/jpeg', quality);
      return url.slice(url.indexOf(',') + 1);
    });
    if (b64 === null) {
      fail(t('ocrTooLarge'));
      return;
    }
    /** @type {any} */ let answer;
    try {
      answer = await invokeRaw('ocr_image_observations_b64', { b64 });
    } catch (e) {
      // The recogniser failed: that is not a photo without text.
      fail(t('ocrFailed') + ' ' + String(e));
      return;
    }
    const observations = parseObservations(answer);
    if (observations.length === 0) {
      fail(t('ocrNoText'));
      return;
    }
    const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d', { willReadFrequently: true }));
    const candidates = makeCandidates(clusterObservations(observations),
      (box) => sampleRegionColor(ctx, canvas.width, canvas.height, box));
    if (candidates.length === 0) {
      fail(t('ocrNoText'));
      return;
    }
    flash(button, 'ok-flash');
    openOcrReview(candidates, canvas);
  } catch (e) {
    fail(e instanceof PhotoError ? e.message : t('ocrFailed') + ' ' + (e instanceof Error ? e.message : String(e)));
  } finally {
    button.classList.remove('busy');
  }
}

/**
 * Wires the photo button to its file input; does nothing unless both exist.
 * @param {HTMLElement | null} button @param {HTMLInputElement | null} input
 */
export function bindPhotoFlow(button, input) {
  if (!button || !input) return;
  button.addEventListener('click', () => {
    if (button.classList.contains('busy')) return;
    input.value = ''; // the same photo may be chosen twice in a row
    input.click();
  });
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    if (file) runPhotoFlow(button, file);
  });
}
