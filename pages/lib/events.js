// Every event the pages and the native side exchange, by name, with its payload. Pages use these
// constants instead of writing names by hand, so `tsc` catches a misspelt event.

/**
 * @typedef {import('./note/record.js').SaveForm} SaveForm
 * @typedef {{x: number, y: number}} Point
 * @typedef {{left: number, top: number, right: number, bottom: number, width: number, height: number}} Rect
 * @typedef {{color: string, text: string, tilt: number, height: number | null, isSquare: boolean}} DragPreview
 *
 * @typedef {null} QuickNewNote
 * @typedef {{left: boolean}} ExpandHere
 * @typedef {{dir: 'left' | 'right'}} SummonKova
 * @typedef {boolean} MenuArea
 * @typedef {boolean} TabHover
 * @typedef {{source: 'sticky' | 'sticky-sync' | 'workspace' | 'workspace-gantt'} |
 *   {source: 'disk', scopes: string[]}} NotesChanged
 *   'disk': the native side saw other programs change note files of those scopes (or kept their
 *   version over a save); the pages read those scopes again
 * @typedef {{kind: 'conflict' | 'trashed' | 'kept' | 'unreadable', scope: string, id?: string,
 *   copyId?: string, file?: string}} DiskNotice  what the native side did about a file changed
 *   outside: kept both versions, sent a note deleted outside to the trash, left a changed file
 *   in place, or found a file it cannot read (left untouched); the strip tells the user once
 * @typedef {{lang: string}} LangChanged
 * @typedef {{fontScale?: number, tevraStyle?: string, tevraAlpha?: number, weekStart?: 0 | 1,
 *   enterSaves?: boolean, colorCategories?: Record<string, string>}} SettingsChanged
 * @typedef {{edge: 'left' | 'right'}} DockEdgeChanged
 * @typedef {{collapsed: boolean}} StickyCollapsedChanged
 * @typedef {{color: string, anchorStickyLocal: Point}} OpenCreateNotePopup
 * @typedef {{id: string, scope: 'sticky', text: string, color: string, due: string, dueDeadline: boolean,
 *   hasCheckbox: boolean, startTime?: string, durationMin?: number}} EditRequestNote
 * @typedef {{note: EditRequestNote, anchorStickyLocal: Rect}} OpenEditNotePopup
 * @typedef {{color: string, text: string, due: string, dueDeadline: boolean, hasCheckbox: boolean}} StickyGhost
 * @typedef {StickyGhost & {id: string}} EditLivePreview
 * @typedef {{id: string}} EditLivePreviewEnd
 * @typedef {{text: string, color: string, due: string, dueDeadline: boolean, hasCheckbox: boolean,
 *   startTime: string, durationMin: number}} CreateStickyNote
 * @typedef {{id: string, color?: string, due?: string, dueDeadline?: boolean, startTime?: string,
 *   durationMin?: number, text?: string, done?: boolean, hasCheckbox?: boolean, height?: number | null,
 *   tilt?: number, project?: string, isProject?: boolean, dormant?: boolean}} UpdateStickyNote
 * @typedef {{id: string, due: string | null, dueDeadline?: boolean}} UpdateStickyNoteDue
 * @typedef {{id: string}} ById
 * @typedef {{note: SaveForm}} SendToArchive
 * @typedef {{id: string, addedNote?: SaveForm, removed?: true}} ArchiveUpdated
 * @typedef {{id: string, targetX: number, targetY: number}} RestoreArchiveToWorkspace
 * @typedef {{note: SaveForm, from?: 'archive'}} AddToWorkspace
 * @typedef {{note: DragPreview, offsetFromStickyLeft: number, dockLeft: boolean, clientY: number,
 *   grabOffsetX: number, grabOffsetY: number}} DragPreviewToWorkspace
 * @typedef {{note: SaveForm, subtree: SaveForm[], offsetFromStickyLeft: number, dockLeft: boolean,
 *   clientY: number, grabOffsetX: number, grabOffsetY: number}} TransferToWorkspace
 * @typedef {{note: DragPreview, clientX: number, clientY: number, wsInnerWidth: number, dockLeft: boolean,
 *   grabOffsetX: number, grabOffsetY: number}} DragPreviewToSticky
 * @typedef {{note: SaveForm, subtree: SaveForm[], clientX: number, clientY: number, wsInnerWidth: number,
 *   dockLeft: boolean, grabOffsetX: number, grabOffsetY: number}} TransferToSticky
 * @typedef {{id: string, target: 'sticky' | 'workspace' | 'archive', ids?: string[]}} TransferConfirmed
 * @typedef {{}} Empty
 */

export const EV = Object.freeze({
  quickNewNote: 'quick-new-note',
  expandHere: 'expand-here',
  summonKova: 'summon-kova',
  menuArea: 'menu-area',
  tabHover: 'tab-hover',
  externalChanged: 'external-changed',
  notesChanged: 'notes-changed',
  diskNotice: 'disk-notice',
  langChanged: 'lang-changed',
  settingsChanged: 'settings-changed',
  dockEdgeChanged: 'dock-edge-changed',
  stickyCollapsedChanged: 'sticky-collapsed-changed',
  wsOpenRequest: 'ws-open-request',
  wsCollapseRequest: 'ws-collapse-request',
  openCreateNotePopup: 'open-create-note-popup',
  openEditNotePopup: 'open-edit-note-popup',
  stickyGhostStart: 'sticky-ghost-start',
  stickyGhostUpdate: 'sticky-ghost-update',
  stickyGhostEnd: 'sticky-ghost-end',
  editLivePreview: 'edit-live-preview',
  editLivePreviewEnd: 'edit-live-preview-end',
  createStickyNote: 'create-sticky-note',
  updateStickyNote: 'update-sticky-note',
  updateStickyNoteDue: 'update-sticky-note-due',
  deleteStickyNote: 'delete-sticky-note',
  focusStickyNote: 'focus-sticky-note',
  sendToArchive: 'send-to-archive',
  archiveUpdated: 'archive-updated',
  restoreFromArchive: 'restore-from-archive',
  restoreArchiveToWorkspace: 'restore-archive-to-workspace',
  addToWorkspace: 'add-to-workspace',
  dragPreviewToWorkspace: 'drag-preview-to-workspace',
  dragPreviewClearWorkspace: 'drag-preview-clear-workspace',
  transferToWorkspace: 'transfer-to-workspace',
  dragPreviewToSticky: 'drag-preview-to-sticky',
  dragPreviewClearSticky: 'drag-preview-clear-sticky',
  transferToSticky: 'transfer-to-sticky',
  transferConfirmed: 'transfer-confirmed',
  // the native side is about to quit: flush pending saves, then call `quit_flush_done`
  appWillQuit: 'app-will-quit',
});

/** @typedef {typeof EV[keyof typeof EV]} EventName */
