#!/usr/bin/env node
// Generates the C++ source that embeds the pages and the handwriting font into the binary.
//
//   node scripts/embed-assets.mjs <pages dir> <fontsource package dir> <output dir>
//
// Writes <output dir>/kova_assets_data.cc (the file table, data pulled in with the
// assembler's .incbin so the compiler never parses megabytes of array literals) and the
// generated /fonts/yomogi.css and /fonts/yomogi-cjk.css next to it. Table paths are URL
// paths, sorted for binary search: every file under pages/ as "/<path below pages>", the
// font under "/fonts/".
//
// The desktop app's copy of each window page is also bundled (esbuild): the page's module script
// with everything it imports, as one file per page plus the chunks the pages share and the
// modules they load on first use, under "/.bundle/<same path>", and the page's HTML there
// without its list of module preloads. The desktop serves a path from "/.bundle" where there is
// one (find_page_asset); the browser-hosted mode and the tests keep the module graph.
// Runs offline; the font and esbuild come from node_modules (installed by `npm ci`).

import fs from 'node:fs';
import path from 'node:path';
import { buildSync } from 'esbuild';
import { splitFaces } from '../pages/lib/font-subsets.js';
import { PAGE_FILES } from './module-preloads.mjs';

const [pagesDir, fontDir, outDir] = process.argv.slice(2);
if (!pagesDir || !fontDir || !outDir) {
  console.error('usage: embed-assets.mjs <pages dir> <fontsource package dir> <output dir>');
  process.exit(2);
}

/** Files under a folder, recursively, skipping dot files and editor leftovers. */
function listFiles(dir, prefix = '') {
  /** @type {{url: string, file: string}[]} */
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (entry.name.startsWith('.') || entry.name.endsWith('~')) continue;
    const full = path.join(dir, entry.name);
    const url = `${prefix}/${entry.name}`;
    if (entry.isDirectory()) out.push(...listFiles(full, url));
    else if (entry.isFile()) out.push({ url, file: path.resolve(full) });
  }
  return out;
}

const filesDir = path.join(fontDir, 'files');
const cssIn = path.join(fontDir, '400.css');
const licence = path.join(fontDir, 'LICENSE');
for (const needed of [filesDir, cssIn, licence]) {
  if (!fs.existsSync(needed)) {
    console.error(`embed-assets: ${needed} is missing; run \`npm ci\` (scripts/setup.sh) first`);
    process.exit(1);
  }
}

fs.mkdirSync(path.join(outDir, 'fonts'), { recursive: true });

// Keep only the woff2 sources, beside the stylesheet under fonts/ (a relative URL, so it keeps
// the browser-hosted mode's token in its path); browsers that load these pages
// (WebKitGTK, Chromium) all read woff2.
const css = fs.readFileSync(cssIn, 'utf8').replace(
  /src:\s*url\(\.\/files\/([^)]+\.woff2)\)\s*format\('woff2'\)[^;]*;/g,
  (_m, name) => `src: url(${name}) format('woff2');`,
);
if (/\.\/files\//.test(css)) {
  console.error('embed-assets: unexpected @font-face form in 400.css');
  process.exit(1);
}
// Two sheets: yomogi.css, which the pages link, and yomogi-cjk.css with the Japanese subsets
// a page adds once its text needs them (pages/lib/font-subsets.js).
const { first, second } = splitFaces(css);
if (!first.some((face) => face.includes('yomogi-latin-400-normal.woff2')) || second.length === 0) {
  console.error('embed-assets: 400.css no longer has the Latin face and numbered subsets');
  process.exit(1);
}
const cssOut = path.join(outDir, 'fonts', 'yomogi.css');
fs.writeFileSync(cssOut, first.join(''));
const cjkOut = path.join(outDir, 'fonts', 'yomogi-cjk.css');
fs.writeFileSync(cjkOut, second.join(''));

/** @type {{url: string, file: string}[]} */
const entries = listFiles(pagesDir).filter((e) => !e.url.startsWith('/fonts/'));
for (const name of fs.readdirSync(filesDir).sort()) {
  if (name.endsWith('.woff2')) entries.push({ url: `/fonts/${name}`, file: path.resolve(filesDir, name) });
}
entries.push({ url: '/fonts/yomogi.css', file: path.resolve(cssOut) });
entries.push({ url: '/fonts/yomogi-cjk.css', file: path.resolve(cjkOut) });
entries.push({ url: '/fonts/OFL.txt', file: path.resolve(licence) });

// The bundles. A page's entry is its one module script; its preload list goes, since the
// bundle already holds what the list would ask for.
const MODULE_SCRIPT = /<script type="module" src="([^"]+)"><\/script>/;
const PRELOAD_LINE = /^[ \t]*<link rel="modulepreload" href="[^"]*">[ \t]*\n/gm;
const bundleDir = path.join(outDir, 'bundle');
fs.rmSync(bundleDir, { recursive: true, force: true });
/** @type {string[]} */
const bundleEntries = [];
for (const page of PAGE_FILES) {
  const html = fs.readFileSync(path.join(pagesDir, page), 'utf8');
  const script = html.match(MODULE_SCRIPT);
  if (!script) {
    console.error(`embed-assets: ${page} has no module script to bundle`);
    process.exit(1);
  }
  // Script URLs are relative to the root, where the pages are served.
  bundleEntries.push(path.resolve(pagesDir, script[1]));
  const out = path.join(bundleDir, page);
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, html.replace(PRELOAD_LINE, ''));
}
const bundled = buildSync({
  entryPoints: bundleEntries,
  outbase: path.resolve(pagesDir),
  outdir: bundleDir,
  bundle: true,
  splitting: true,
  format: 'esm',
  chunkNames: 'chunks/[name]-[hash]',
  // Names are kept, so an error's stack in the log still reads.
  minifyWhitespace: true,
  minifySyntax: true,
  charset: 'utf8',
  legalComments: 'none',
  logLevel: 'warning',
  write: true,
});
if (bundled.errors.length) process.exit(1);
for (const e of listFiles(bundleDir)) entries.push({ url: `/.bundle${e.url}`, file: e.file });

// The single-file name of the font: the Latin subset (ASCII, Latin-1, common punctuation),
// the one every page text needs; the Japanese glyphs come through the two style sheets.
entries.push({
  url: '/fonts/Yomogi-Regular.woff2',
  file: path.resolve(filesDir, 'yomogi-latin-400-normal.woff2'),
});

entries.sort((a, b) => (a.url < b.url ? -1 : a.url > b.url ? 1 : 0));
for (let i = 1; i < entries.length; i++) {
  if (entries[i].url === entries[i - 1].url) {
    console.error(`embed-assets: two files for ${entries[i].url}`);
    process.exit(1);
  }
}

/** A C string literal body for the assembler or C++ (both take these escapes). */
const quote = (s) => s.replace(/\\/g, '\\\\').replace(/"/g, '\\"');

const lines = [
  '// Generated by scripts/embed-assets.mjs. Do not edit.',
  '#include "native/shell/assets_table.h"',
  '',
];
const asm = ['.section .rodata'];
entries.forEach((e, i) => {
  // A trailing NUL after each file keeps text assets usable as C strings in a debugger
  // and gives empty files a distinct address.
  asm.push(
    `.balign 16`,
    `.globl kova_asset_${i}`,
    `.hidden kova_asset_${i}`,
    `kova_asset_${i}:`,
    `.incbin "${quote(e.file)}"`,
    `.byte 0`,
  );
});
asm.push('.previous');
lines.push('__asm__(');
for (const a of asm) lines.push(`    "${quote(a)}\\n"`);
lines.push(');', '');
lines.push('extern "C" {');
entries.forEach((_e, i) => {
  lines.push(`__attribute__((visibility("hidden"))) extern const unsigned char kova_asset_${i}[];`);
});
lines.push('}', '', 'namespace kova::detail {', '');
lines.push('const EmbeddedFile kEmbeddedFiles[] = {');
entries.forEach((e, i) => {
  const size = fs.statSync(e.file).size;
  lines.push(`    {"${quote(e.url)}", kova_asset_${i}, ${size}u},`);
});
lines.push('};', '');
lines.push(`const std::size_t kEmbeddedFileCount = ${entries.length};`, '');
lines.push('}  // namespace kova::detail', '');

fs.writeFileSync(path.join(outDir, 'kova_assets_data.cc'), lines.join('\n'));
