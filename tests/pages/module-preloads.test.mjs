// The pages' modulepreload lists: what counts as a static import, the graph they are read
// from, and that the lists in the pages match their modules as they are now.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { PAGES_DIR, PAGE_FILES, moduleGraph, staticSpecifiers, withPreloads } from '../../scripts/module-preloads.mjs';

test('every page lists exactly the modules its entry imports statically', () => {
  for (const page of PAGE_FILES) {
    const html = fs.readFileSync(path.join(PAGES_DIR, page), 'utf8');
    assert.equal(withPreloads(html, PAGES_DIR), html, `${page} is stale: run node scripts/module-preloads.mjs`);
    assert.match(html, /<link rel="modulepreload" href="lib\/bridge\.js">/, `${page} preloads the bridge`);
  }
});

test('static imports are found in every form; import(), comments and strings are not', () => {
  const source = [
    "import { a } from './a.js';",
    'import {',
    '  b,',
    '  c,',
    "} from '../lib/b.js';",
    'import d from "./d.js";',
    "import './side-effect.js';",
    "export { e } from './e.js';",
    "export * from './f.js';",
    "  import g, { h } from './g.js'",
    "// import x from './comment.js';",
    " * import y from './doc-comment.js';",
    "const s = \"import z from './string.js'\";",
    "const lazy = import('./lazy.js');",
    "  if (on) import('./switch.js').then((m) => m.start());",
    'export function from(x) { return x; }',
    "export const FROM = 'from';",
  ].join('\n');
  assert.deepEqual(staticSpecifiers(source), [
    './a.js', '../lib/b.js', './d.js', './side-effect.js', './e.js', './f.js', './g.js',
  ]);
});

test('the graph is breadth first, each module once, and refuses what it cannot serve', () => {
  const files = {
    'p/main.js': "import './a.js';\nimport { x } from '../lib/x.js';",
    'p/a.js': "import { x } from '../lib/x.js';\nimport './deep/b.js';",
    'lib/x.js': "import { a } from '../p/a.js';",
    'p/deep/b.js': '',
  };
  const read = (/** @type {string} */ f) => {
    const key = path.relative('/pages', f);
    if (!(key in files)) throw new Error('ENOENT');
    return files[/** @type {keyof typeof files} */ (key)];
  };
  assert.deepEqual(moduleGraph('/pages', 'p/main.js', read), ['p/a.js', 'lib/x.js', 'p/deep/b.js']);

  const broken = [
    ["import './gone.js';", /p\/gone\.js: no such module/],
    ["import '../../etc/x.js';", /leaves the pages folder/],
    ["import { html } from 'lit';", /is not relative/],
  ];
  for (const [main, error] of broken) {
    const one = (/** @type {string} */ f) => {
      if (path.relative('/pages', f) === 'p/main.js') return /** @type {string} */ (main);
      throw new Error('ENOENT');
    };
    assert.throws(() => moduleGraph('/pages', 'p/main.js', one), error, String(main));
  }
});

test('a page\'s list is made anew after its script tag, keeping its indent and the rest', () => {
  const read = (/** @type {string} */ f) => (f.endsWith('main.js') ? "import './a.js';" : '');
  const html = [
    '<head>',
    '  <script type="module" src="p/main.js"></script>',
    '  <link rel="modulepreload" href="p/old.js">',
    '  <link rel="stylesheet" href="p/style.css">',
    '</head>',
    '',
  ].join('\n');
  assert.equal(withPreloads(html, '/pages', read), [
    '<head>',
    '  <script type="module" src="p/main.js"></script>',
    '  <link rel="modulepreload" href="p/a.js">',
    '  <link rel="stylesheet" href="p/style.css">',
    '</head>',
    '',
  ].join('\n'));
});
