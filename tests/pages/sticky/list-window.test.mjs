import test from 'node:test';
import assert from 'node:assert/strict';
import { planWindow, measuredExtents } from '../../../pages/sticky/views/list-window.js';

const flow = (n, ext = 100) => Array.from({ length: n }, (_, i) => ({ key: `k${i}`, ext, placed: null }));
/** entries as text: item indexes, spacers as "+gap" */
const show = (plan) => plan.entries.map((e) => (typeof e === 'number' ? String(e) : `+${e.gap}`)).join(' ');

test('the drawn part is what meets the range; the rest stands in spacers of its height', () => {
  const items = flow(10);
  const cases = [
    [{ top: 250, bottom: 450 }, new Set(), '+200 2 3 4 +500'],
    [{ top: -800, bottom: 150 }, new Set(), '0 1 +800'],
    [{ top: 900, bottom: 5000 }, new Set(), '+900 9'],
    [{ top: 250, bottom: 450 }, new Set([items[8]]), '+200 2 3 4 +300 8 +100'], // the focused card stays, in its place
    [{ top: -Infinity, bottom: Infinity }, new Set(), '0 1 2 3 4 5 6 7 8 9'],
  ];
  for (const [range, pinned, want] of cases) {
    const plan = planWindow(items, range, pinned);
    assert.equal(show(plan), want, JSON.stringify(range));
    assert.equal(plan.flowHeight, 1000);
  }
});

test('freely placed items take no room in the flow and are drawn by their own box, in list order', () => {
  const items = flow(6, 50);
  items.splice(1, 0, { key: 'p-near', ext: 0, placed: { top: 10, bottom: 70 } });
  items.splice(4, 0, { key: 'p-far', ext: 0, placed: { top: 2000, bottom: 2060 } });
  const plan = planWindow(items, { top: 0, bottom: 120 }, new Set());
  assert.equal(show(plan), '0 1 2 3 +150');
  assert.deepEqual([...plan.tops], [0, 10, 50, 100, 2000, 150, 200, 250]);
  assert.equal(plan.flowHeight, 300);
});

test('measured heights are the distances between the tops of neighbouring flow elements', () => {
  const items = flow(5);
  items.splice(2, 0, { key: 'p', ext: 0, placed: { top: 0, bottom: 60 } });
  // entries: 0 1 (placed 2) 3 +spacer ; tops of their elements in the page
  const entries = [0, 1, 2, 3, { gap: 200 }];
  const tops = [0, 64, 500, 150, 230];
  const got = measuredExtents(entries, items, (e) => tops[e]);
  assert.deepEqual([...got], [[0, 64], [1, 86], [3, 80]]); // the placed card is skipped, the spacer measures the last
});
