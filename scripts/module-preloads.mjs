#!/usr/bin/env node
// Keeps each page's list of <link rel="modulepreload"> in step with its modules.
//
//   node scripts/module-preloads.mjs          rewrites the lists in the pages' HTML files
//   node scripts/module-preloads.mjs --check  exits 1, naming the pages, when a list is stale
//
// A page's module script imports modules that import others: left to itself the engine learns
// of each level only once the level above has arrived and been parsed, three round trips deep
// for the strip. Listing every module the entry imports statically, right after its script
// tag, has them all asked for at once while the HTML is parsed (about 70 ms sooner to the
// strip's notes on screen). Modules loaded with import() are left out: they wait for their
// switch or their first use.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const PAGES_DIR = path.resolve(here, '..', 'pages');
/** The pages, as paths below pages/; each is served from the root, as "/<file name>". */
export const PAGE_FILES = ['sticky/index.html', 'workspace/workspace.html', 'edge-zone/edge-zone.html'];

// import x from '…', import { a, b } from '…' (over several lines), import '…',
// export { a } from '…', export * from '…'; only where a statement starts a line, so text in
// comments and strings is not taken for an import.
const STATIC_IMPORT =
  /^[ \t]*(?:import|export)\b(?:[^;'"`]|\n)*?\bfrom[ \t]*(['"])([^'"\n]+)\1|^[ \t]*import[ \t]*(['"])([^'"\n]+)\3/gm;

/**
 * The specifiers a module's source imports statically, in order.
 * @param {string} source
 * @returns {string[]}
 */
export function staticSpecifiers(source) {
  const out = [];
  for (const m of source.matchAll(STATIC_IMPORT)) out.push(m[2] ?? m[4]);
  return out;
}

/**
 * Every module an entry imports statically, directly or through others, breadth first (the
 * order the engine would ask for them), as paths below the pages folder; the entry is not
 * in the list. A specifier that leaves the pages folder or names no file is an error.
 * @param {string} pagesDir
 * @param {string} entry  path below pagesDir, e.g. "sticky/main.js"
 * @param {(file: string) => string} [read]
 * @returns {string[]}
 */
export function moduleGraph(pagesDir, entry, read = (f) => fs.readFileSync(f, 'utf8')) {
  const seen = new Set([entry]);
  const order = [];
  const queue = [entry];
  while (queue.length) {
    const from = /** @type {string} */ (queue.shift());
    let source;
    try {
      source = read(path.join(pagesDir, from));
    } catch {
      throw new Error(`${from}: no such module`);
    }
    for (const spec of staticSpecifiers(source)) {
      if (!spec.startsWith('./') && !spec.startsWith('../')) {
        throw new Error(`${from}: import '${spec}' is not relative to the module`);
      }
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(from), spec));
      if (target.startsWith('../')) throw new Error(`${from}: import '${spec}' leaves the pages folder`);
      if (seen.has(target)) continue;
      seen.add(target);
      order.push(target);
      queue.push(target);
    }
  }
  return order;
}

const MODULE_SCRIPT = /^([ \t]*)<script type="module" src="([^"]+)"><\/script>\n(?:[ \t]*<link rel="modulepreload" href="[^"]*">\n)*/gm;

/**
 * The HTML with the list after each module script tag made anew. The pages are served from the
 * root, so a script's src is also its path below the pages folder.
 * @param {string} html
 * @param {string} pagesDir
 * @param {(file: string) => string} [read]
 */
export function withPreloads(html, pagesDir, read) {
  return html.replace(MODULE_SCRIPT, (_m, indent, src) => {
    const links = moduleGraph(pagesDir, src, read).map((m) => `${indent}<link rel="modulepreload" href="${m}">\n`);
    return `${indent}<script type="module" src="${src}"></script>\n${links.join('')}`;
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const check = process.argv.includes('--check');
  const stale = [];
  for (const page of PAGE_FILES) {
    const file = path.join(PAGES_DIR, page);
    const html = fs.readFileSync(file, 'utf8');
    const next = withPreloads(html, PAGES_DIR);
    if (next === html) continue;
    stale.push(page);
    if (!check) fs.writeFileSync(file, next);
  }
  if (check && stale.length) {
    console.error(`module preloads out of date in ${stale.join(', ')}: run node scripts/module-preloads.mjs`);
    process.exit(1);
  }
  if (!check) console.log(stale.length ? `updated ${stale.join(', ')}` : 'all pages up to date');
}
