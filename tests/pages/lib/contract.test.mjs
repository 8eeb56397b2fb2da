// The fixture tests/contract/notes.json holds notes as the pages produce them for the store. The
// native suite decodes the same file, writes each note as a file and reads it back; this side
// checks that the fixture is what both pages really send, so the two cannot drift apart.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { normalizeNote, toSaveForm } from '../../../pages/lib/note/record.js';

const cases = JSON.parse(fs.readFileSync(new URL('../../contract/notes.json', import.meta.url), 'utf8'));

test('the shared fixture is exactly what the pages send to the store', () => {
  for (const c of cases) assert.deepEqual(toSaveForm(normalizeNote(c.raw)), c.saveForm, c.name);
});

test('a save form read back by either page saves unchanged', () => {
  for (const c of cases) {
    // what the store hands back leaves out empty members; the pages fill them in again
    const fromStore = Object.fromEntries(Object.entries(c.saveForm).filter(([, v]) => v !== '' && v !== 0 && v !== false && v !== null));
    assert.deepEqual(toSaveForm(normalizeNote(fromStore)), c.saveForm, c.name);
  }
});
