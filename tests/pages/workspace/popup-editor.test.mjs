import { test } from 'node:test';
import assert from 'node:assert/strict';
import { textToTokens, tokensToText, readEditorText } from '../../../pages/workspace/popup/tokens.js';
import { editorKeyAction } from '../../../pages/workspace/popup/keys.js';
import { noteTextHTML } from '../../../pages/lib/note/text.js';

// Minimal node objects, shaped as the editable area's DOM.
const txt = (s) => ({ nodeType: 3, nodeName: '#text', nodeValue: s, childNodes: [] });
const elem = (name, ...kids) => ({ nodeType: 1, nodeName: name, childNodes: kids });
const br = () => elem('BR');

test('stored text round-trips through tokens, highlights and line breaks included', () => {
  const cases = [
    'plain',
    'two\nlines and a ==word==',
    '==a====b== c',
    'x == y = z',
    '  leading spaces kept',
    '<img src=x onerror=alert(1)> & ==<b>==',
    '日本語の==蛍光ペン==\n\n空行のあと',
  ];
  for (const s of cases) assert.equal(tokensToText(textToTokens(s)), s, s);
});

test('runs with "=" or a line break inside are not highlights; untrusted markup stays text', () => {
  assert.deepEqual(textToTokens('a==b=c=='), [{ kind: 'text', text: 'a==b=c==' }]);
  assert.deepEqual(textToTokens('==c\nd=='), [{ kind: 'text', text: '==c' }, { kind: 'br' }, { kind: 'text', text: 'd==' }]);
  const tokens = textToTokens('<img src=x onerror=alert(1)> ==<script>==');
  assert.deepEqual(tokens, [
    { kind: 'text', text: '<img src=x onerror=alert(1)> ' }, { kind: 'mark', text: '<script>' },
  ]);
});

test('reading the editor: marks, breaks, the blocks an editor makes for new lines', () => {
  const cases = [
    // Typed two lines and highlighted a word in the second.
    [elem('DIV', txt('first'), br(), txt('second '), elem('MARK', txt('word'))), 'first\nsecond ==word=='],
    // Blocks for new lines, with an empty line as <div><br></div>.
    [elem('DIV', txt('a'), elem('DIV', txt('b')), elem('DIV', br()), elem('DIV', txt('c'))), 'a\nb\n\nc'],
    // Leading and trailing newlines go; an empty mark vanishes; a mark inside a mark is flattened.
    [elem('DIV', br(), txt('x'), elem('MARK'), elem('MARK', txt('y'), elem('MARK', txt('z'))), br(), br()), 'x==yz=='],
    // A highlight over a line break keeps the break: one run per line.
    [elem('DIV', elem('MARK', txt('one'), br(), txt('two'))), '==one==\n==two=='],
    // Non-breaking spaces read as spaces.
    [elem('DIV', txt('a\u00a0b')), 'a b'],
  ];
  for (const [root, want] of cases) assert.equal(readEditorText(root), want);
});

test('Enter and the highlight key under both settings of enterSaves', () => {
  const k = (key, mods = {}) => ({ key, ...mods });
  const cases = [
    // [event, enterSaves, action]
    [k('Enter'), false, 'newline'],
    [k('Enter', { ctrlKey: true }), false, 'save'],
    [k('Enter', { metaKey: true }), false, 'save'],
    [k('Enter', { shiftKey: true }), false, 'newline'],
    [k('Enter'), true, 'save'],
    [k('Enter', { shiftKey: true }), true, 'newline'],
    [k('Enter', { ctrlKey: true }), true, 'newline'],
    [k('Enter', { isComposing: true }), true, null],
    [k('Enter', { keyCode: 229, ctrlKey: true }), false, null],
    [k('H', { ctrlKey: true, shiftKey: true }), false, 'highlight'],
    [k('h', { metaKey: true, shiftKey: true }), true, 'highlight'],
    [k('h', { ctrlKey: true }), false, null],
    [k('a'), true, null],
  ];
  for (const [e, enterSaves, want] of cases) {
    assert.equal(editorKeyAction(e, { enterSaves }), want, `${JSON.stringify(e)} enterSaves=${enterSaves}`);
  }
});

test('the editor highlights what the cards highlight: a carriage return inside a run ends it', () => {
  const marksOnCard = (s) => [...noteTextHTML(s, 'note-hl').matchAll(/<mark class="note-hl">([^<]*)<\/mark>/g)].map((m) => m[1]);
  const marksInEditor = (s) => textToTokens(s).filter((t) => t.kind === 'mark').map((t) => t.text);
  const cases = ['a ==x\ry== b', '==one==\r\n==two==', 'from a file with ==CRLF\r\nline ends==', '==plain== and ==more==', '==a\r=='];
  for (const s of cases) assert.deepEqual(marksInEditor(s), marksOnCard(s), JSON.stringify(s));
});
