import test from 'node:test';
import assert from 'node:assert/strict';
import {
  clusterObservations, nearestKovaColor, nextPaletteColor, detectDue, fitSize, colorSampleRect, medianRgb,
  thumbSourceRect, coverCrop, makeCandidates, parseObservations, createFromRows, MAX_EDGE,
  encodeWithinBudget, MAX_PHOTO_B64,
} from '../../../pages/sticky/capture/photo-logic.js';

// A line in upper-left terms (l, t, w, h) turned into the native lower-left form.
const line = (text, l, t, w, h) => ({ text, x: l, y: 1 - (t + h), w, h });

test('clustering lines into paper notes', () => {
  const h = 0.04;
  const cases = [
    {
      name: 'two lines 0.5 × med apart, overlapping horizontally: one note, upper line first',
      obs: [line('second', 0.1, 0.1 + h + 0.5 * h, 0.2, h), line('first', 0.1, 0.1, 0.2, h)],
      want: ['first\nsecond'],
    },
    {
      name: 'two blocks side by side 3 × med apart stay two',
      obs: [line('left', 0.1, 0.1, 0.2, h), line('right', 0.3 + 3 * h, 0.1, 0.2, h)],
      want: ['left', 'right'],
    },
    { name: 'a single line; med is its own height', obs: [line('only', 0.5, 0.5, 0.1, h)], want: ['only'] },
    {
      name: 'same band, sorted by left within a row',
      obs: [line('B', 0.25, 0.1, 0.1, h), line('A', 0.1, 0.1, 0.1, h)],
      want: ['A\nB'],
    },
    {
      name: 'three notes in a row, each of two lines',
      obs: [
        line('a1', 0.05, 0.2, 0.2, h), line('a2', 0.05, 0.26, 0.2, h),
        line('b1', 0.4, 0.2, 0.2, h), line('b2', 0.4, 0.26, 0.2, h),
        line('c1', 0.75, 0.2, 0.2, h), line('c2', 0.75, 0.26, 0.2, h),
      ],
      want: ['a1\na2', 'b1\nb2', 'c1\nc2'],
    },
    { name: 'zero heights fall back to 0.03', obs: [line('x', 0.1, 0.1, 0.1, 0), line('y', 0.1, 0.12, 0.1, 0)], want: ['x\ny'] },
    { name: 'nothing', obs: [], want: [] },
  ];
  for (const c of cases) assert.deepEqual(clusterObservations(c.obs).map((k) => k.text), c.want, c.name);

  const [box] = clusterObservations([line('a', 0.1, 0.2, 0.3, h), line('b', 0.15, 0.25, 0.4, h)]);
  for (const [k, v] of Object.entries({ l: 0.1, t: 0.2, r: 0.55, b: 0.25 + h })) {
    assert.ok(Math.abs(box[k] - v) < 1e-12, `box ${k}`);
  }
});

test('paper colour to note colour', () => {
  const cases = [
    [[250, 240, 120], 'p-yellow'], [[120, 180, 235], 'post-blue'], [[255, 230, 41], 'ultra-yellow'],
    [[240, 100, 90], 'post-red'], [[140, 210, 120], 'post-green'], [[255, 255, 255], 'p-yellow'],
  ];
  for (const [rgb, key] of cases) assert.equal(nearestKovaColor(...rgb), key, String(rgb));
  // Halfway between p-yellow and ultra-yellow: the earlier entry wins.
  assert.equal(nearestKovaColor(255, 238, 104.5), 'p-yellow');
  assert.deepEqual(['p-yellow', 'post-blue'].map(nextPaletteColor), ['ultra-yellow', 'p-yellow']);
});

test('median colour ignores the text on the paper', () => {
  const w = 48;
  const hgt = 48;
  const data = new Uint8ClampedArray(w * hgt * 4);
  for (let i = 0; i < w * hgt; i++) {
    const ink = i % 5 === 0; // a fifth of the pixels are dark text
    data.set(ink ? [20, 20, 20, 255] : [111, 182, 240, 255], i * 4);
  }
  assert.deepEqual(medianRgb(data, w, hgt), [111, 182, 240]);
  // widened by a quarter on every side, clamped to the canvas
  assert.deepEqual(colorSampleRect({ l: 0.2, t: 0.2, r: 0.6, b: 0.4 }, 100, 100), { left: 10, top: 15, width: 60, height: 30 });
  assert.deepEqual(colorSampleRect({ l: 0.9, t: 0, r: 1, b: 0.1 }, 100, 100), { left: 87, top: 0, width: 13, height: 13 });
  assert.equal(colorSampleRect({ l: 0.5, t: 0.5, r: 0.5, b: 0.5 }, 100, 100), null);
});

test('due dates', () => {
  const may1 = new Date(2025, 4, 1);
  const mar1 = new Date(2025, 2, 1);
  const cases = [
    ['締切 3/14', may1, '2026-03-14'],
    ['締切 3/14', mar1, '2025-03-14'],
    ['2025年4月31日', may1, '2025-04-31'],
    ['4月31日', mar1, '2025-05-01'],
    ['12/345', mar1, ''],
    ['1/2/3', mar1, '2026-02-03'], // "1/2" is followed by "/", "2/3" stands alone
    ['2025-12-24 party', mar1, '2025-12-24'],
    ['2025.1.5', mar1, '2025-01-05'],
    ['3 月 9 日 会議', mar1, '2025-03-09'],
    ['13/40', mar1, ''],
    ['0/5', mar1, ''],
    ['today 3/1', mar1, '2025-03-01'],
    ['no date here', mar1, ''],
    ['v12/3', mar1, '2025-12-03'],
  ];
  for (const [text, now, want] of cases) assert.equal(detectDue(text, now), want, text);
});

test('scaling and thumbnails', () => {
  assert.deepEqual(fitSize(4400, 3300, MAX_EDGE), { width: 2200, height: 1650 });
  assert.deepEqual(fitSize(1000, 800, MAX_EDGE), { width: 1000, height: 800 });
  assert.deepEqual(fitSize(30000, 1, MAX_EDGE), { width: 2200, height: 1 });
  assert.deepEqual(thumbSourceRect({ l: 0.125, t: 0.125, r: 0.625, b: 0.25 }, 1000, 1000), { left: 75, top: 112, width: 600, height: 151 });
  assert.deepEqual(thumbSourceRect({ l: 0, t: 0, r: 1, b: 1 }, 10, 10), { left: 0, top: 0, width: 10, height: 10 });
  assert.equal(thumbSourceRect({ l: 0.5, t: 0.5, r: 0.5, b: 0.5 }, 100, 100), null);
  // a wide target from a square source: full width, centred band of the height
  assert.deepEqual(coverCrop({ left: 0, top: 0, width: 100, height: 100 }, 200, 50), { sx: 0, sy: 37.5, sw: 100, sh: 25 });
});

test('candidates, answers and creation', () => {
  const clusters = [
    { text: 'Call mom 3/14', l: 0, t: 0, r: 0.2, b: 0.1 },
    { text: '  ', l: 0.5, t: 0.5, r: 0.6, b: 0.6 },
  ];
  const got = makeCandidates(clusters, () => [120, 180, 235], new Date(2025, 2, 1));
  assert.deepEqual(got, [{ text: 'Call mom 3/14', color: 'post-blue', due: '2025-03-14', box: { l: 0, t: 0, r: 0.2, b: 0.1 } }]);

  const obs = '[{"text":"a","x":0.1,"y":0.2,"w":0.3,"h":0.04}]';
  assert.equal(parseObservations(obs).length, 1);
  for (const bad of [undefined, null, '', 'not json', '{}', '[{"text":1,"x":0,"y":0,"w":0,"h":0}]', '[{"text":"a"}]']) {
    assert.deepEqual(parseObservations(bad), [], String(bad));
  }

  const made = [];
  const create = (req) => { made.push(req); return true; };
  const rows = [
    { ticked: true, text: 'one', color: 'post-red', due: '2025-03-14' },
    { ticked: false, text: 'two', color: 'p-yellow', due: '' },
    { ticked: true, text: '   ', color: 'p-yellow', due: '' },
  ];
  assert.deepEqual(createFromRows(rows, create), { message: '1枚の付箋を作成しました', kind: 'ok', created: 1 });
  assert.deepEqual(made, [{ text: 'one', color: 'post-red', due: '2025-03-14', dueDeadline: false }]);
  assert.deepEqual(createFromRows(rows.map((r) => ({ ...r, ticked: false })), create),
    { message: '作成する付箋がありません', kind: 'err', created: 0 });
});

test('a photo for recognition always fits the bridge with room to spare', () => {
  // What each encoding would weigh for a busy 2200 px photo: about 2.6 bytes a pixel at full
  // size and quality, less with each step.
  const bytes = (scale, quality) => Math.round(2200 * 2200 * scale * scale * (quality >= 0.85 ? 2.6 : 1.6));
  const tried = [];
  const b64 = encodeWithinBudget((scale, quality) => {
    tried.push([scale, quality]);
    return 'A'.repeat(Math.ceil(bytes(scale, quality) / 3) * 4);
  });
  assert.ok(b64 !== null && b64.length <= MAX_PHOTO_B64);
  assert.deepEqual(tried, [[1, 0.85], [1, 0.7], [0.75, 0.7]]);
  // The whole bridge message of the largest photo the page sends stays far below the native
  // side's 16 MiB limit.
  const message = JSON.stringify({ kind: 'call', id: 2 ** 53 - 1, command: 'ocr_image_observations_b64', args: JSON.stringify({ b64: 'A'.repeat(MAX_PHOTO_B64) }) });
  assert.ok(message.length <= 0.6 * 16 * 1024 * 1024, String(message.length));
  // A plain photo goes as it is; nothing fits: null.
  assert.equal(encodeWithinBudget(() => 'QUJD'), 'QUJD');
  assert.equal(encodeWithinBudget(() => 'x'.repeat(10), 9), null);
});
