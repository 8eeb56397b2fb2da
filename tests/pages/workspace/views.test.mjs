import test from 'node:test';
import assert from 'node:assert/strict';
import { ViewRegistry } from '../../../pages/workspace/views/registry.js';

function recorder(log, name) {
  return { mount: () => log.push(`${name}.mount`), render: () => log.push(`${name}.render`), unmount: () => log.push(`${name}.unmount`) };
}

test('one view at a time: switching unmounts the old one before the new one mounts', () => {
  const log = [];
  const r = new ViewRegistry().register('free', recorder(log, 'board')).register('archive', recorder(log, 'archive'));
  r.show('free');
  r.render();
  r.show('archive');
  r.show('archive');
  assert.deepEqual(log, ['board.mount', 'board.render', 'board.render', 'board.unmount', 'archive.mount',
    'archive.render', 'archive.render']);
});

test('a mode without a view is an error, not a blank panel', () => {
  const r = new ViewRegistry().register('free', recorder([], 'board'));
  assert.throws(() => r.show('calendar'), /no view for mode "calendar"/);
  assert.throws(() => r.register('free', recorder([], 'again')), /registered twice/);
});
