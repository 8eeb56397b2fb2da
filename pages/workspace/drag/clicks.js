// The page's one holder of the window's clicks (see drag-active.js): the board's gestures, the
// date views' drags, the drawer, the dialogs and the popup all hold them through it.

import { app } from '../app.js';
import { createDragActive } from './drag-active.js';

export const clicks = createDragActive((command, args) => app.invoke(command, args));
