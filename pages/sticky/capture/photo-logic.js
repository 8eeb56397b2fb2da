// Photo to notes, the parts without a DOM: grouping recognised lines into paper notes,
// matching a sampled paper colour to a note colour, finding a due date in the text, and the
// arithmetic of scaling and cropping. photo.js draws and wires them.

/**
 * One recognised line as the native side sends it: a box normalised to 0..1 with the origin
 * at the lower left.
 * @typedef {{text: string, x: number, y: number, w: number, h: number}} OcrObservation
 */
/** A box normalised to 0..1 with the origin at the upper left. @typedef {{l: number, t: number, r: number, b: number}} Box */
/** @typedef {Box & {text: string}} Cluster */
/** @typedef {{text: string, color: string, due: string, box: Box}} Candidate */

/** The note colours with a representative paper colour each; the order breaks ties and drives the colour cycle. */
export const KOVA_PALETTE = /** @type {const} */ ([
  { key: 'p-yellow', rgb: [255, 246, 168] },
  { key: 'ultra-yellow', rgb: [255, 230, 41] },
  { key: 'post-red', rgb: [255, 111, 97] },
  { key: 'post-green', rgb: [143, 211, 122] },
  { key: 'post-blue', rgb: [111, 182, 240] },
]);

/** The fallback paper colour when a region cannot be read. */
export const DEFAULT_PAPER = /** @type {const} */ ([255, 246, 168]);

/** The longest edge of the image the page sends. */
export const MAX_EDGE = 2200;

/**
 * The most base64 text a photo for recognition may take: half of the bridge's 16 MiB message
 * limit. Even pure noise at 2200 px and quality 0.85 comes to about 4.6 MB in Chromium; should
 * an encoder ever give more, the photo is sent smaller instead of being refused.
 */
export const MAX_PHOTO_B64 = 8 * 1024 * 1024;

/** The encodings tried in turn until one fits: scale of the canvas and JPEG quality. */
export const PHOTO_ENCODINGS = Object.freeze([
  { scale: 1, quality: 0.85 },
  { scale: 1, quality: 0.7 },
  { scale: 0.75, quality: 0.7 },
  { scale: 0.5, quality: 0.7 },
  { scale: 0.35, quality: 0.6 },
]);

/**
 * The photo's base64 text for recognition: the first of PHOTO_ENCODINGS whose text fits the
 * budget, or null when none does.
 * @param {(scale: number, quality: number) => string} encode  base64 text of that encoding
 * @param {number} [budget]
 * @returns {string | null}
 */
export function encodeWithinBudget(encode, budget = MAX_PHOTO_B64) {
  for (const { scale, quality } of PHOTO_ENCODINGS) {
    const b64 = encode(scale, quality);
    if (b64.length <= budget) return b64;
  }
  return null;
}

export const TEXTS = {
  changeColor: '色を変える',
  duePrefix: '期日 ',
  cancel: 'キャンセル',
  create: '作成',
  nothingToCreate: '作成する付箋がありません',
  /** @param {number} n */
  head: (n) => '写真から ' + n + ' 件検出（選んで作成）',
  /** @param {number} n */
  created: (n) => n + '枚の付箋を作成しました',
};

/**
 * The canvas size for an image scaled to fit `maxEdge`; never enlarged.
 * @param {number} width @param {number} height @param {number} maxEdge
 */
export function fitSize(width, height, maxEdge) {
  const scale = Math.min(1, maxEdge / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/**
 * Groups lines that sit close together (one block of text, one paper note). Distances are
 * measured in multiples of the median line height, so the grouping does not depend on the
 * photo's size.
 * @param {OcrObservation[]} observations
 * @returns {Cluster[]} in ascending order of each group's root line
 */
export function clusterObservations(observations) {
  const boxes = observations.map((o) => ({
    text: o.text, l: o.x, r: o.x + o.w, t: 1 - (o.y + o.h), b: 1 - o.y, h: o.h,
  }));
  const n = boxes.length;
  if (n === 0) return [];
  const heights = boxes.map((b) => b.h).sort((a, b) => a - b);
  let med = heights[Math.floor(n / 2)];
  if (med === 0) med = 0.03;
  const vTh = 1.5 * med;
  const hTh = 2.2 * med;

  const parent = boxes.map((_, i) => i);
  /** @param {number} x */
  const find = (x) => {
    while (parent[x] !== x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  };
  for (let i = 0; i < n; i++) {
    for (let j = i + 1; j < n; j++) {
      const a = boxes[i];
      const b = boxes[j];
      const hgap = Math.max(0, Math.max(a.l, b.l) - Math.min(a.r, b.r));
      const vgap = Math.max(0, Math.max(a.t, b.t) - Math.min(a.b, b.b));
      if (hgap < hTh && vgap < vTh) parent[find(i)] = find(j);
    }
  }
  /** @type {Map<number, typeof boxes>} */
  const groups = new Map();
  for (let i = 0; i < n; i++) {
    const root = find(i);
    const g = groups.get(root);
    if (g) g.push(boxes[i]);
    else groups.set(root, [boxes[i]]);
  }
  return [...groups.keys()].sort((a, b) => a - b).map((root) => {
    const members = /** @type {typeof boxes} */ (groups.get(root)).slice().sort((a, b) => a.t - b.t || a.l - b.l);
    return {
      text: members.map((m) => m.text).join('\n'),
      l: Math.min(...members.map((m) => m.l)),
      t: Math.min(...members.map((m) => m.t)),
      r: Math.max(...members.map((m) => m.r)),
      b: Math.max(...members.map((m) => m.b)),
    };
  });
}

/**
 * The pixel region sampled for a note's paper colour: the box widened by a quarter of its size
 * on every side, clamped to the canvas; null when less than 2 pixels wide or high.
 * @param {Box} box @param {number} width @param {number} height
 */
export function colorSampleRect(box, width, height) {
  const bw = box.r - box.l;
  const bh = box.b - box.t;
  const clamp = (/** @type {number} */ v, /** @type {number} */ max) => Math.min(max, Math.max(0, v));
  const left = clamp(Math.floor((box.l - bw / 4) * width), width);
  const right = clamp(Math.ceil((box.r + bw / 4) * width), width);
  const top = clamp(Math.floor((box.t - bh / 4) * height), height);
  const bottom = clamp(Math.ceil((box.b + bh / 4) * height), height);
  if (right - left < 2 || bottom - top < 2) return null;
  return { left, top, width: right - left, height: bottom - top };
}

/**
 * The median of each channel over a grid of about 24 × 24 samples. Dark text covers a
 * minority of the paper, so the paper's colour wins.
 * @param {ArrayLike<number>} data  RGBA bytes, row by row
 * @param {number} width @param {number} height
 * @returns {[number, number, number]}
 */
export function medianRgb(data, width, height) {
  const sx = Math.max(1, Math.floor(width / 24));
  const sy = Math.max(1, Math.floor(height / 24));
  /** @type {number[][]} */
  const ch = [[], [], []];
  for (let y = 0; y < height; y += sy) {
    for (let x = 0; x < width; x += sx) {
      const i = (y * width + x) * 4;
      ch[0].push(data[i]);
      ch[1].push(data[i + 1]);
      ch[2].push(data[i + 2]);
    }
  }
  const median = (/** @type {number[]} */ v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return [median(ch[0]), median(ch[1]), median(ch[2])];
}

/** The palette entry nearest in RGB; the earlier entry wins a tie. @param {number} r @param {number} g @param {number} b */
export function nearestKovaColor(r, g, b) {
  let best = 'p-yellow';
  let bestD = Infinity;
  for (const p of KOVA_PALETTE) {
    const d = (r - p.rgb[0]) ** 2 + (g - p.rgb[1]) ** 2 + (b - p.rgb[2]) ** 2;
    if (d < bestD) {
      bestD = d;
      best = p.key;
    }
  }
  return best;
}

/** The next colour of the palette, wrapping around. @param {string} key */
export function nextPaletteColor(key) {
  const i = KOVA_PALETTE.findIndex((p) => p.key === key);
  return KOVA_PALETTE[(i + 1) % KOVA_PALETTE.length].key;
}

const pad2 = (/** @type {number} */ n) => String(n).padStart(2, '0');
/** @param {Date} d */
const ymd = (d) => `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;

const FULL_DATE = /(20\d{2})[/\-年.](\d{1,2})[/\-月.](\d{1,2})/;
const MONTH_DAY_KANJI = /(\d{1,2})\s*月\s*(\d{1,2})\s*日/;
const MONTH_DAY_SLASH = /(?:^|[^\d])(\d{1,2})\/(\d{1,2})(?![\d/])/;

/**
 * A due date written in the text: a full date as written (no check of the day against the
 * month), or a month and day on their next occurrence from today.
 * @param {string} text @param {Date} [now]
 * @returns {string} "YYYY-MM-DD" or ""
 */
export function detectDue(text, now = new Date()) {
  const full = FULL_DATE.exec(text);
  if (full) {
    const m = Number(full[2]);
    const d = Number(full[3]);
    if (m >= 1 && m <= 12 && d >= 1 && d <= 31) return `${full[1]}-${pad2(m)}-${pad2(d)}`;
  }
  const md = MONTH_DAY_KANJI.exec(text) ?? MONTH_DAY_SLASH.exec(text);
  if (!md) return '';
  const m = Number(md[1]);
  const d = Number(md[2]);
  if (m < 1 || m > 12 || d < 1 || d > 31) return '';
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  // An impossible day carries into the next month, as the page's date arithmetic does.
  let date = new Date(today.getFullYear(), m - 1, d);
  if (date < today) date = new Date(today.getFullYear() + 1, m - 1, d);
  return ymd(date);
}

/**
 * The candidates of one photo: one per cluster with text, coloured by its paper.
 * @param {Cluster[]} clusters
 * @param {(box: Box) => [number, number, number]} sample  the paper colour around a box
 * @param {Date} [now]
 * @returns {Candidate[]}
 */
export function makeCandidates(clusters, sample, now = new Date()) {
  return clusters.filter((c) => c.text.trim() !== '').map((c) => {
    const box = { l: c.l, t: c.t, r: c.r, b: c.b };
    const [r, g, b] = sample(box);
    return { text: c.text, color: nearestKovaColor(r, g, b), due: detectDue(c.text, now), box };
  });
}

/**
 * Parses the native answer: anything but a JSON array of observations counts as empty.
 * @param {unknown} answer
 * @returns {OcrObservation[]}
 */
export function parseObservations(answer) {
  if (typeof answer !== 'string') return [];
  let list;
  try {
    list = JSON.parse(answer);
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  return list.filter((o) => o && typeof o.text === 'string'
    && ['x', 'y', 'w', 'h'].every((k) => typeof o[k] === 'number' && Number.isFinite(o[k])));
}

/**
 * The source rectangle of a thumbnail: the box padded by 10% of its size, in canvas pixels;
 * null when narrower or lower than 2 pixels.
 * @param {Box} box @param {number} width @param {number} height
 */
export function thumbSourceRect(box, width, height) {
  const bw = box.r - box.l;
  const bh = box.b - box.t;
  const c = (/** @type {number} */ v) => Math.min(1, Math.max(0, v));
  const left = Math.floor(c(box.l - bw * 0.1) * width);
  const top = Math.floor(c(box.t - bh * 0.1) * height);
  const right = Math.ceil(c(box.r + bw * 0.1) * width);
  const bottom = Math.ceil(c(box.b + bh * 0.1) * height);
  if (right - left < 2 || bottom - top < 2) return null;
  return { left, top, width: right - left, height: bottom - top };
}

/**
 * The part of a source rectangle that covers a target of another shape, centred.
 * @param {{left: number, top: number, width: number, height: number}} src
 * @param {number} tw @param {number} th
 */
export function coverCrop(src, tw, th) {
  const scale = Math.max(tw / src.width, th / src.height);
  const w = tw / scale;
  const h = th / scale;
  return { sx: src.left + (src.width - w) / 2, sy: src.top + (src.height - h) / 2, sw: w, sh: h };
}

/**
 * Creates the notes of the ticked rows with non-blank text.
 * @param {{ticked: boolean, text: string, color: string, due: string}[]} rows
 * @param {(req: {text: string, color: string, due: string, dueDeadline: boolean}) => boolean} create
 * @returns {{message: string, kind: 'ok' | 'err', created: number}}
 */
export function createFromRows(rows, create) {
  let created = 0;
  for (const row of rows) {
    if (!row.ticked || row.text.trim() === '') continue;
    if (create({ text: row.text, color: row.color, due: row.due, dueDeadline: false })) created++;
  }
  return created > 0
    ? { message: TEXTS.created(created), kind: 'ok', created }
    : { message: TEXTS.nothingToCreate, kind: 'err', created };
}
