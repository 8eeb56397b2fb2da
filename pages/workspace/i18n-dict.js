/**
 * Workspace page texts. Japanese and English carry every key; the other seven languages leave
 * the keys in `EN_ONLY_KEYS` to the English fall-back of `t` (pages/lib/i18n.js).
 * Values are texts, the seven-day list `dow` (Sunday first), or formatters.
 * Pure data: imported by the page and by the Node tests.
 */

/** Keys the seven other languages leave to English. */
export const EN_ONLY_KEYS = Object.freeze(['modeTimeline', 'modeCalendar', 'timelineNow']);

const JA_DOW = ['日', '月', '火', '水', '木', '金', '土'];
const EN_DOW = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const EN_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
  'October', 'November', 'December'];
const EN_MONTHS_SHORT = EN_MONTHS.map((m) => m.slice(0, 3));

/** @param {Date} d */
const asDate = (d) => (d instanceof Date ? d : new Date(d));
/** @param {number} year */
const year4 = (year) => String(year).padStart(4, '0');
/** An archive month as numbers, "3/2026"; month 0–11, -1 with year 0 for an unreadable date. @param {number} year @param {number} month */
const numericMonth = (year, month) => `${month + 1}/${year4(year)}`;

/**
 * Date formatters of a language that uses the platform's locale formatting.
 * @param {string} locale
 * @param {string} deadlineSuffix
 */
function localeFormatters(locale, deadlineSuffix) {
  return {
    /** @param {Date} date @param {boolean} [deadline] */
    fmtFullDate: (date, deadline) =>
      (deadline ? '~ ' : '') +
      new Intl.DateTimeFormat(locale, { weekday: 'short', year: 'numeric', month: 'short', day: 'numeric' }).format(asDate(date)) +
      (deadline ? deadlineSuffix : ''),
    /** @param {number} year @param {number} month 0–11 */
    fmtYearMonth: (year, month) =>
      new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long' }).format(new Date(year, month, 1)),
    /** @param {number} year @param {number} month 0–11 */
    fmtYearMonthCompact: (year, month) =>
      new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short' }).format(new Date(year, month, 1)),
    /** @param {Date} date */
    monthLabel: (date) => new Intl.DateTimeFormat(locale, { month: 'short' }).format(asDate(date)),
    /** @param {number} year @param {number} month 0–11 */
    archiveMonth: (year, month) => {
      if (year < 1 || month < 0) return numericMonth(year, month);
      const d = new Date(2000, 0, 1);
      d.setFullYear(year, month, 1);
      return new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short' }).format(d);
    },
    deadlineSuffix,
  };
}

const ja = {
  saveFailed: '付箋を保存できませんでした。自動で再試行しています。',
  moveFailed: '付箋を移動できませんでした。元の場所に残しています。',
  handleDrag: 'ドラッグで幅を変更（ダブルクリックで開閉）', collapseWs: 'ワークスペースを畳む',
  expandWs: 'ワークスペースを開く', modeFree: '自由配置', modeSchedule: 'スケジュール', modeTimeline: 'タイムライン',
  modeCalendar: 'カレンダー', modeGantt: '期間', modeSitemap: 'ツリー', modeArchive: 'アーカイブ',
  sitemapEmpty: 'プロジェクトがまだありません。付箋を重ねるとプロジェクト箱になり、ここに樹形図で並びます。',

  done: '完了', cancel: 'キャンセル', delete: '削除', archive: 'アーカイブ', newNote: '新しい付箋',
  editNote: '付箋を編集', savedHint: 'Enter または完了ボタンで保存 / 外側クリック・Esc で閉じる', body: '本文',
  bodyPlaceholder: '付箋の内容を入力...', date: '日付', optional: '（任意）', pickDate: '日付を選ぶ', task: 'タスク',
  color: '色', colorBasic: '基本', colorYellow: '黄', colorRed: '赤', colorGreen: '緑', colorBlue: '青',
  colorClaude: '深緑', deadlineToggleTitle: 'ON で締切扱い（過ぎたら期限切れ表示）', pickDateTitle: 'カレンダーから日付を選ぶ',
  calChipTitle: 'クリックで日付を変更', deadlineSuffix: '（締切）',
  archiveNoteTitle: 'この付箋をアーカイブに移動（あとで復活可）',
  deleteNoteTitle: 'この付箋を完全に削除（外部の同期エントリも消える）',

  /** @param {Date} date @param {boolean} [deadline] */
  fmtFullDate: (date, deadline) => {
    const d = asDate(date);
    return `${deadline ? '〜' : ''}${d.getFullYear()}年 ${d.getMonth() + 1}月${d.getDate()}日 (${JA_DOW[d.getDay()]})${deadline ? '（締切）' : ''}`;
  },
  /** @param {number} year @param {number} month */
  fmtYearMonth: (year, month) => `${year}年 ${month + 1}月`,
  /** @param {number} year @param {number} month */
  fmtYearMonthCompact: (year, month) => `${year}年${month + 1}月`,
  dow: JA_DOW,
  /** @param {Date} date */
  monthLabel: (date) => `${asDate(date).getMonth() + 1}月`,
  /** @param {number} year @param {number} month */
  archiveMonth: (year, month) => `${year4(year)}年${month + 1}月`,
  today: '今日', tomorrow: '明日', yesterday: '昨日',
  /** @param {number} n */
  daysAgo: (n) => `${n}日前`,
  /** @param {number} n */
  daysLate: (n) => (n === 1 ? '1日遅れ' : `${n}日遅れ`),
  /** @param {number} n */
  daysLeft: (n) => `あと${n}日`,
  allDay: '終日', dueMinusOne: '1日前へ', duePlusOne: '1日後へ',

  bucketOverdue: '🔥 期限切れ', bucketPast: '📜 過ぎた日付', bucketToday: '📌 今日', timelineNow: '今',
  bucketTomorrow: '⏰ 明日', bucketThisWeek: '📅 今週中', bucketLater: '🗓 来週以降', bucketUnset: '🌫 期日なし',
  noDue: '期日なし', slotPick: 'クリックで日付を選んで作成', slotUnset: 'クリックで「期日なし」付箋を作成',
  slotNew: 'クリックで新規付箋／ドロップで移動', slotCalPick: 'クリックでこの日に付箋を作成',
  gotoOriginal: '元の付箋へ移動', noNotes: '付箋はありません', newNotePlaceholder: '新しい付箋...',
  timelineNavHint: '← 過去        新しい →',

  todayJump: '今日へ',
  /** @param {number} n */
  unsetTray: (n) => `📥 未割当 (${n})`,
  unsetEmpty: 'すべての付箋に日付が割り当てられています', trayAdd: '期日なしの付箋を追加',
  cellNewNote: 'この日に付箋を作成', empty: '(空)',

  archiveHeader: '🗂 アーカイブ', archiveEmpty: 'アーカイブは空です。付箋のメニューから 📁 でここに送れます。',
  restore: '↶ 戻す', restoreTitle: 'アーカイブから戻す',

  setDue: '期日を設定', saveToArchive: 'アーカイブに保存', changeColor: '色を変える',
  sendToReminders: 'タスクリストに送る', resizeTitle: '下に大きく引くとプロジェクトにする', dueSet: '期日を設定',
  dueClear: '期日をクリア', dueNoDate: '期日なし', deadlineLabel: '締切として扱う',
  deadlineSub: 'ON で過ぎたら「期限切れ」表示', clearDue: '期日を外す',

  projectDefaultName: 'プロジェクト', restoreProjectLabel: 'プロジェクトを workspace に戻す', filterByName: '名前で絞り込み',
  expandDrawer: '引き出しを広げる', shrinkDrawer: '1段に戻す', itemCountSuffix: ' 件',
  drawerStepUp: '引き出しを1段閉じる', drawerStepDown: '引き出しを1段開く', drawerToggleOpenAria: '引き出しを開閉',
  drawerTabShelve: 'しまう', drawerTabMap: '地図', drawerSortAria: '並び順', drawerSortUpdated: '更新順',
  drawerSortName: '名前順', drawerSortItemCount: '件数順', drawerSizeToggleAria: '引き出しの大きさを切り替え',
  drawerClose: '閉じる', drawerGrabAria: 'ドラッグで取り出す', drawerGrabTitle: 'ボードへドラッグして取り出す',
  makeProjectHint: '離すとプロジェクトになる', noProjectsYet: 'プロジェクトはまだありません',
  emptyDrawerHint: '引き出しは空です。プロジェクト箱を引き出しピルにドラッグしてしまえます。',
  /** @param {string} query */
  noMatchProjects: (query) => `「${query}」に一致するプロジェクトはありません。`,
  /** @param {number} n */
  removeFromProject: (n) => `選択を出す ${n}`,
  emptyProject: '（空）', doubleClickToOpen: 'ダブルクリックで開く', untitledNote: '（無題）',
  // the create/edit popup
  hlButton: '蛍光ペン', hlTitle: '選択した文字を蛍光ペンで塗る（Ctrl+Shift+H）', timeLabel: '時間',
  startTimeTitle: '開始時刻（例 9:30）', durationTitle: '所要時間（分）', minutesShort: '分',
  makeProject: 'プロジェクトにする', makeProjectTitle: 'この付箋をプロジェクトの箱にする', leaveProject: 'プロジェクトから出す',
  leaveProjectTitle: 'この付箋をプロジェクトの外（キャンバス）に出す', taskToggleTitle: 'チェックボックスを付ける（タスク）', prevMonth: '前の月',
  nextMonth: '次の月', popupArchiveFailed: '付箋をアーカイブに移せませんでした。ボードに残しています。',
  // the board's cards, boxes and arrows
  makeProjectAsk: 'この付箋をプロジェクトにしますか？', markDone: '完了にする', markNotDone: '未完了に戻す',
  turnBackTitle: 'プロジェクトを付箋に戻す', archiveBoxTitle: 'プロジェクトをアーカイブ', turnBackOk: '付箋に戻す',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `このプロジェクトを付箋に戻しますか？ 中の付箋 ${n} 件は外（キャンバス）に出ます。`
    : 'このプロジェクトを付箋に戻しますか？'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `このプロジェクトを丸ごとアーカイブしますか？（箱＋付箋 ${n} 件）アーカイブから復元できます。`
    : 'このプロジェクトをアーカイブしますか？ アーカイブから復元できます。'),
  /** @param {number} n */ sweepLabel: (n) => `完了をしまう ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `完了した ${n} 件をアーカイブしますか？`,
  /** @param {number} n */ archiveFailed: (n) => `${n} 件の付箋をアーカイブに移せませんでした。ボードに残しています。`,
  periodSaveFailed: '期間を保存できませんでした。元の日付に戻しています。', hourDragOff: '終日の付箋は時間軸では動かせません',
  trashFailed: '付箋をゴミ箱に移せませんでした。ボードに残しています。',
  knobTitle: '他の付箋へドラッグで接続／何もない所へ離すと子付箋を作成',
  loadFailed: 'ワークスペースの付箋を読み込めませんでした。ファイルには手を触れていません。再読み込みしてください。',
  archiveLoadFailed: 'アーカイブを読み込めませんでした。ファイルには手を触れていません。もう一度開いてください。',
  ganttStepHour: '時', ganttStepDay: '日', ganttStepWeek: '週', ganttStepMonth: '月',
  timelineDragTip: '上下ドラッグで開始時刻を5分単位で変更', prevDay: '前の日', nextDay: '次の日',
};

const en = {
  saveFailed: 'Couldn\'t save your notes. Retrying automatically.',
  moveFailed: "Couldn't move the note. It stays where it was.",
  handleDrag: 'Drag to resize (double-click to open or close)', collapseWs: 'Collapse workspace',
  expandWs: 'Open workspace', modeFree: 'Free', modeSchedule: 'Schedule', modeTimeline: 'Timeline',
  modeCalendar: 'Calendar', modeGantt: 'Period', modeSitemap: 'Tree', modeArchive: 'Archive',
  sitemapEmpty: "No projects yet. Stack notes into a project box and they'll appear here as a tree.",

  done: 'Done', cancel: 'Cancel', delete: 'Delete', archive: 'Archive', newNote: 'New note', editNote: 'Edit note',
  savedHint: 'Press Enter or Done to save / click outside or Esc to close', body: 'Text',
  bodyPlaceholder: 'Type your note...', date: 'Date', optional: '(optional)', pickDate: 'Pick a date', task: 'Task',
  color: 'Color', colorBasic: 'Basic', colorYellow: 'Yellow', colorRed: 'Red', colorGreen: 'Green', colorBlue: 'Blue',
  colorClaude: 'Deep green', deadlineToggleTitle: 'On = treat as deadline (shows overdue once past)',
  pickDateTitle: 'Pick a date from the calendar', calChipTitle: 'Click to change the date', deadlineSuffix: ' (deadline)',
  archiveNoteTitle: 'Move this note to the archive (can be restored later)',
  deleteNoteTitle: 'Delete this note permanently (synced copies are removed too)',

  /** @param {Date} date @param {boolean} [deadline] */
  fmtFullDate: (date, deadline) => {
    const d = asDate(date);
    return `${deadline ? '~ ' : ''}${EN_DOW[d.getDay()]}, ${EN_MONTHS_SHORT[d.getMonth()]} ${d.getDate()}, ${d.getFullYear()}${deadline ? ' (deadline)' : ''}`;
  },
  /** @param {number} year @param {number} month */
  fmtYearMonth: (year, month) => `${EN_MONTHS[month]} ${year}`,
  /** @param {number} year @param {number} month */
  fmtYearMonthCompact: (year, month) => `${EN_MONTHS_SHORT[month]} ${year}`,
  dow: EN_DOW,
  /** @param {Date} date */
  monthLabel: (date) => EN_MONTHS_SHORT[asDate(date).getMonth()],
  archiveMonth: numericMonth,
  today: 'Today', tomorrow: 'Tomorrow', yesterday: 'Yesterday',
  /** @param {number} n */
  daysAgo: (n) => (n === 1 ? '1 day ago' : `${n} days ago`),
  /** @param {number} n */
  daysLate: (n) => (n === 1 ? '1 day late' : `${n} days late`),
  /** @param {number} n */
  daysLeft: (n) => (n === 1 ? '1 day left' : `${n} days left`),
  allDay: 'All-day', dueMinusOne: '1 day earlier', duePlusOne: '1 day later',

  bucketOverdue: '🔥 Overdue', bucketPast: '📜 Past', bucketToday: '📌 Today', timelineNow: 'Now',
  bucketTomorrow: '⏰ Tomorrow', bucketThisWeek: '📅 This week', bucketLater: '🗓 Later', bucketUnset: '🌫 No date',
  noDue: 'No date', slotPick: 'Click to pick a date and create', slotUnset: 'Click to create a note with no date',
  slotNew: 'Click to add a note / drop to move', slotCalPick: 'Click to create a note on this day',
  gotoOriginal: 'Go to the note', noNotes: 'No notes', newNotePlaceholder: 'New note...',
  timelineNavHint: '← older      newer →',

  todayJump: 'Today',
  /** @param {number} n */
  unsetTray: (n) => `📥 Unscheduled (${n})`,
  unsetEmpty: 'Every note has a date assigned', trayAdd: 'Add a note with no date',
  cellNewNote: 'Create a note on this day', empty: '(empty)',

  archiveHeader: '🗂 Archive', archiveEmpty: 'The archive is empty. Send notes here with 📁 from the note menu.',
  restore: '↶ Restore', restoreTitle: 'Restore from the archive',

  setDue: 'Set due date', saveToArchive: 'Save to archive', changeColor: 'Change color',
  sendToReminders: 'Send to the task list', resizeTitle: 'Drag down to make a project', dueSet: 'Set due date',
  dueClear: 'Clear due date', dueNoDate: 'No date', deadlineLabel: 'Treat as deadline',
  deadlineSub: 'When on, shows “overdue” once passed', clearDue: 'Remove the date',

  projectDefaultName: 'Projects', restoreProjectLabel: 'Restore project', filterByName: 'Filter by name',
  expandDrawer: 'Expand the drawer', shrinkDrawer: 'Back to one row', itemCountSuffix: ' items',
  drawerStepUp: 'Close the drawer one step', drawerStepDown: 'Open the drawer one step',
  drawerToggleOpenAria: 'Open or close the drawer', drawerTabShelve: 'Shelf', drawerTabMap: 'Map',
  drawerSortAria: 'Sort order', drawerSortUpdated: 'Recently updated', drawerSortName: 'Name',
  drawerSortItemCount: 'Item count', drawerSizeToggleAria: 'Change the drawer size', drawerClose: 'Close',
  drawerGrabAria: 'Drag to take out', drawerGrabTitle: 'Drag onto the board to take it out',
  makeProjectHint: 'Release to make a project', noProjectsYet: 'No projects yet',
  emptyDrawerHint: 'The drawer is empty. Drag a project box onto the drawer pin to stow it.',
  /** @param {string} query */
  noMatchProjects: (query) => `No projects match “${query}”.`,
  /** @param {number} n */
  removeFromProject: (n) => `Remove ${n} from project`,
  emptyProject: '(empty)', doubleClickToOpen: 'Double-click to open', untitledNote: '(untitled)',
  // the create/edit popup
  hlButton: 'Highlight', hlTitle: 'Highlight selection (Ctrl+Shift+H)', timeLabel: 'Time',
  startTimeTitle: 'Start time (e.g. 9:30)', durationTitle: 'Duration in minutes', minutesShort: 'min',
  makeProject: 'Make a project', makeProjectTitle: 'Turn this note into a project box', leaveProject: 'Remove from project',
  leaveProjectTitle: 'Move this note out of its project', taskToggleTitle: 'Show a check box (task)', prevMonth: 'Previous month',
  nextMonth: 'Next month', popupArchiveFailed: "Couldn't move the note to the archive. It stays on the board.",
  // the board's cards, boxes and arrows
  makeProjectAsk: 'Turn this note into a project?', markDone: 'Mark done', markNotDone: 'Mark not done',
  turnBackTitle: 'Turn back into a note', archiveBoxTitle: 'Archive this project', turnBackOk: 'Turn back',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `Turn this project back into a note? Its ${n} note(s) will move out onto the canvas.`
    : 'Turn this project back into a note?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `Archive this whole project (box + ${n} note(s))? You can restore it from the Archive.`
    : 'Archive this project? You can restore it from the Archive.'),
  /** @param {number} n */ sweepLabel: (n) => `Archive done · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `Archive ${n} completed task(s)?`,
  /** @param {number} n */ archiveFailed: (n) => `Couldn't move ${n} note(s) to the archive. They stay on the board.`,
  periodSaveFailed: "Couldn't save the new dates. The note keeps its old ones.",
  hourDragOff: 'All-day notes cannot be moved on the hour scale',
  trashFailed: "Couldn't move the note to the trash. It stays on the board.",
  knobTitle: 'Drag to another note to connect — or drop on empty space to spawn a child note',
  loadFailed: "Couldn't load the workspace notes. Your files were left untouched; reload to try again.",
  archiveLoadFailed: "Couldn't read the archive. Your files were left untouched; open the archive again to retry.",
  ganttStepHour: 'Hour', ganttStepDay: 'Day', ganttStepWeek: 'Week', ganttStepMonth: 'Month',
  timelineDragTip: 'Drag up/down to change start time (5min step)', prevDay: 'Prev day', nextDay: 'Next day',
};

const fr = {
  saveFailed: 'Impossible d’enregistrer vos notes. Nouvel essai automatique.',
  moveFailed: 'Impossible de déplacer la note. Elle reste à sa place.',
  handleDrag: 'Glisser pour redimensionner (double-clic pour ouvrir ou fermer)', collapseWs: "Replier l'espace de travail",
  expandWs: "Ouvrir l'espace de travail", modeFree: 'Libre', modeSchedule: 'Agenda', modeGantt: 'Période',
  modeSitemap: 'Arbre', modeArchive: 'Archives',
  sitemapEmpty: "Aucun projet pour l'instant. Empilez des notes dans une boîte de projet et elles apparaîtront ici sous forme d'arbre.",
  done: 'Terminé', cancel: 'Annuler', delete: 'Supprimer', archive: 'Archiver', newNote: 'Nouvelle note',
  editNote: 'Modifier la note', savedHint: "Entrée ou Terminé pour enregistrer / clic à l'extérieur ou Échap pour fermer",
  body: 'Texte', bodyPlaceholder: 'Écrivez votre note...', date: 'Date', optional: '(facultatif)',
  pickDate: 'Choisir une date', task: 'Tâche', color: 'Couleur', colorBasic: 'Basique', colorYellow: 'Jaune',
  colorRed: 'Rouge', colorGreen: 'Vert', colorBlue: 'Bleu', colorClaude: 'Vert foncé',
  deadlineToggleTitle: 'Activé = échéance (affichée en retard une fois passée)',
  pickDateTitle: 'Choisir une date dans le calendrier', calChipTitle: 'Cliquer pour changer la date',
  archiveNoteTitle: 'Déplacer cette note vers les archives (restaurable plus tard)',
  deleteNoteTitle: 'Supprimer définitivement cette note (les copies synchronisées aussi)',
  ...localeFormatters('fr-FR', ' (échéance)'),
  dow: ['Dim', 'Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam'],
  today: "Aujourd'hui", tomorrow: 'Demain', yesterday: 'Hier',
  /** @param {number} n */ daysAgo: (n) => `il y a ${n} j`,
  /** @param {number} n */ daysLate: (n) => `${n} j de retard`,
  /** @param {number} n */ daysLeft: (n) => `encore ${n} j`,
  allDay: 'Journée', dueMinusOne: 'Un jour plus tôt', duePlusOne: 'Un jour plus tard',
  bucketOverdue: '🔥 En retard', bucketPast: '📜 Passé', bucketToday: "📌 Aujourd'hui", bucketTomorrow: '⏰ Demain',
  bucketThisWeek: '📅 Cette semaine', bucketLater: '🗓 Plus tard', bucketUnset: '🌫 Sans date', noDue: 'Sans date',
  slotPick: 'Cliquer pour choisir une date et créer', slotUnset: 'Cliquer pour créer une note sans date',
  slotNew: 'Cliquer pour ajouter une note / déposer pour déplacer', slotCalPick: 'Cliquer pour créer une note ce jour-là',
  gotoOriginal: 'Aller à la note', noNotes: 'Aucune note', newNotePlaceholder: 'Nouvelle note...',
  timelineNavHint: '← plus ancien      plus récent →',
  todayJump: "Aujourd'hui", /** @param {number} n */ unsetTray: (n) => `📥 Non planifiées (${n})`,
  unsetEmpty: 'Toutes les notes ont une date', trayAdd: 'Ajouter une note sans date',
  cellNewNote: 'Créer une note ce jour-là', empty: '(vide)',
  archiveHeader: '🗂 Archives', archiveEmpty: 'Les archives sont vides. Envoyez-y des notes avec 📁 depuis le menu de la note.',
  restore: '↶ Restaurer', restoreTitle: 'Restaurer depuis les archives',
  setDue: "Définir l'échéance", saveToArchive: 'Enregistrer dans les archives', changeColor: 'Changer la couleur',
  sendToReminders: 'Envoyer vers la liste de tâches', resizeTitle: 'Tirer vers le bas pour créer un projet',
  dueSet: "Définir l'échéance", dueClear: "Effacer l'échéance", dueNoDate: 'Sans date',
  deadlineLabel: 'Traiter comme échéance', deadlineSub: 'Activé : affiche « en retard » une fois passée',
  clearDue: 'Retirer la date',
  projectDefaultName: 'Projets', restoreProjectLabel: 'Restaurer le projet', filterByName: 'Filtrer par nom',
  expandDrawer: 'Agrandir le tiroir', shrinkDrawer: 'Revenir à une rangée', itemCountSuffix: ' éléments',
  drawerStepUp: "Fermer le tiroir d'un cran", drawerStepDown: "Ouvrir le tiroir d'un cran",
  drawerToggleOpenAria: 'Ouvrir ou fermer le tiroir', drawerTabShelve: 'Rangés', drawerTabMap: 'Carte',
  drawerSortAria: 'Ordre de tri', drawerSortUpdated: 'Mis à jour', drawerSortName: 'Nom',
  drawerSortItemCount: "Nombre d'éléments", drawerSizeToggleAria: 'Changer la taille du tiroir', drawerClose: 'Fermer',
  drawerGrabAria: 'Glisser pour sortir', drawerGrabTitle: 'Glisser sur le tableau pour le sortir',
  makeProjectHint: 'Relâcher pour créer un projet', noProjectsYet: "Aucun projet pour l'instant",
  emptyDrawerHint: 'Le tiroir est vide. Glissez une boîte de projet sur la pastille du tiroir pour la ranger.',
  /** @param {string} query */ noMatchProjects: (query) => `Aucun projet ne correspond à « ${query} ».`,
  /** @param {number} n */ removeFromProject: (n) => `Retirer ${n} du projet`,
  emptyProject: '(vide)', doubleClickToOpen: 'Double-cliquer pour ouvrir', untitledNote: '(sans titre)',
  // the create/edit popup
  hlButton: 'Surligner', hlTitle: 'Surligner la sélection (Ctrl+Maj+H)', timeLabel: 'Heure',
  startTimeTitle: 'Heure de début (ex. 9:30)', durationTitle: 'Durée en minutes', minutesShort: 'min',
  makeProject: 'Créer un projet', makeProjectTitle: 'Transformer cette note en boîte de projet', leaveProject: 'Sortir du projet',
  leaveProjectTitle: 'Sortir cette note de son projet', taskToggleTitle: 'Afficher une case à cocher (tâche)', prevMonth: 'Mois précédent',
  nextMonth: 'Mois suivant', popupArchiveFailed: 'Impossible de déplacer la note vers les archives. Elle reste sur le tableau.',
  // the board's cards, boxes and arrows
  makeProjectAsk: 'Transformer cette note en projet ?', markDone: 'Marquer comme terminée',
  markNotDone: 'Marquer comme non terminée', turnBackTitle: 'Retransformer en note', archiveBoxTitle: 'Archiver ce projet',
  turnBackOk: 'Retransformer',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `Retransformer ce projet en note ? Ses ${n} note(s) iront sur le tableau.`
    : 'Retransformer ce projet en note ?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `Archiver tout ce projet (boîte + ${n} note(s)) ? Vous pourrez le restaurer depuis les archives.`
    : 'Archiver ce projet ? Vous pourrez le restaurer depuis les archives.'),
  /** @param {number} n */ sweepLabel: (n) => `Archiver les terminées · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `Archiver ${n} tâche(s) terminée(s) ?`,
  /** @param {number} n */ archiveFailed: (n) => `Impossible de déplacer ${n} note(s) vers les archives. Elles restent sur le tableau.`,
  periodSaveFailed: 'Impossible d’enregistrer les nouvelles dates. La note garde les anciennes.',
  hourDragOff: 'Les notes sur la journée ne se déplacent pas sur l’échelle des heures',
  trashFailed: 'Impossible de mettre la note à la corbeille. Elle reste sur le tableau.',
  knobTitle: 'Glisser vers une autre note pour la relier — ou relâcher dans le vide pour créer une note enfant',
  loadFailed: "Impossible de charger les notes de l'espace de travail. Vos fichiers sont intacts ; rechargez pour réessayer.",
  archiveLoadFailed: 'Impossible de lire les archives. Vos fichiers sont intacts ; rouvrez les archives pour réessayer.',
  ganttStepHour: 'Heure', ganttStepDay: 'Jour', ganttStepWeek: 'Semaine', ganttStepMonth: 'Mois',
  timelineDragTip: 'Glisser vers le haut ou le bas pour changer l’heure de début (par 5 min)', prevDay: 'Jour précédent',
  nextDay: 'Jour suivant',
};

const de = {
  saveFailed: 'Notizen konnten nicht gespeichert werden. Neuer Versuch läuft automatisch.',
  moveFailed: 'Die Notiz konnte nicht verschoben werden. Sie bleibt, wo sie war.',
  handleDrag: 'Ziehen zum Ändern der Breite (Doppelklick zum Öffnen oder Schließen)', collapseWs: 'Arbeitsbereich einklappen',
  expandWs: 'Arbeitsbereich öffnen', modeFree: 'Frei', modeSchedule: 'Zeitplan', modeGantt: 'Zeitraum',
  modeSitemap: 'Baum', modeArchive: 'Archiv',
  sitemapEmpty: 'Noch keine Projekte. Stapeln Sie Notizen in eine Projektbox, dann erscheinen sie hier als Baum.',
  done: 'Fertig', cancel: 'Abbrechen', delete: 'Löschen', archive: 'Archivieren', newNote: 'Neue Notiz',
  editNote: 'Notiz bearbeiten', savedHint: 'Enter oder Fertig zum Speichern / außerhalb klicken oder Esc zum Schließen',
  body: 'Text', bodyPlaceholder: 'Notiz eingeben...', date: 'Datum', optional: '(optional)', pickDate: 'Datum wählen',
  task: 'Aufgabe', color: 'Farbe', colorBasic: 'Standard', colorYellow: 'Gelb', colorRed: 'Rot', colorGreen: 'Grün',
  colorBlue: 'Blau', colorClaude: 'Dunkelgrün', deadlineToggleTitle: 'An = als Frist behandeln (danach überfällig)',
  pickDateTitle: 'Datum im Kalender wählen', calChipTitle: 'Klicken, um das Datum zu ändern',
  archiveNoteTitle: 'Diese Notiz ins Archiv verschieben (später wiederherstellbar)',
  deleteNoteTitle: 'Diese Notiz endgültig löschen (auch synchronisierte Kopien)',
  ...localeFormatters('de-DE', ' (Frist)'),
  dow: ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'],
  today: 'Heute', tomorrow: 'Morgen', yesterday: 'Gestern',
  /** @param {number} n */ daysAgo: (n) => `vor ${n} T`,
  /** @param {number} n */ daysLate: (n) => `${n} T überfällig`,
  /** @param {number} n */ daysLeft: (n) => `noch ${n} T`,
  allDay: 'Ganztägig', dueMinusOne: 'Einen Tag früher', duePlusOne: 'Einen Tag später',
  bucketOverdue: '🔥 Überfällig', bucketPast: '📜 Vergangen', bucketToday: '📌 Heute', bucketTomorrow: '⏰ Morgen',
  bucketThisWeek: '📅 Diese Woche', bucketLater: '🗓 Später', bucketUnset: '🌫 Ohne Datum', noDue: 'Ohne Datum',
  slotPick: 'Klicken, um ein Datum zu wählen und zu erstellen', slotUnset: 'Klicken für eine Notiz ohne Datum',
  slotNew: 'Klicken für neue Notiz / ablegen zum Verschieben', slotCalPick: 'Klicken für eine Notiz an diesem Tag',
  gotoOriginal: 'Zur Notiz springen', noNotes: 'Keine Notizen', newNotePlaceholder: 'Neue Notiz...',
  timelineNavHint: '← älter      neuer →',
  todayJump: 'Heute', /** @param {number} n */ unsetTray: (n) => `📥 Ohne Termin (${n})`,
  unsetEmpty: 'Alle Notizen haben ein Datum', trayAdd: 'Notiz ohne Datum hinzufügen',
  cellNewNote: 'Notiz an diesem Tag erstellen', empty: '(leer)',
  archiveHeader: '🗂 Archiv', archiveEmpty: 'Das Archiv ist leer. Senden Sie Notizen mit 📁 aus dem Notizmenü hierher.',
  restore: '↶ Wiederherstellen', restoreTitle: 'Aus dem Archiv wiederherstellen',
  setDue: 'Fälligkeit festlegen', saveToArchive: 'Im Archiv speichern', changeColor: 'Farbe ändern',
  sendToReminders: 'An die Aufgabenliste senden', resizeTitle: 'Weit nach unten ziehen, um ein Projekt zu machen',
  dueSet: 'Fälligkeit festlegen', dueClear: 'Fälligkeit löschen', dueNoDate: 'Ohne Datum',
  deadlineLabel: 'Als Frist behandeln', deadlineSub: 'An: zeigt „überfällig“, sobald verstrichen', clearDue: 'Datum entfernen',
  projectDefaultName: 'Projekte', restoreProjectLabel: 'Projekt wiederherstellen', filterByName: 'Nach Name filtern',
  expandDrawer: 'Schublade vergrößern', shrinkDrawer: 'Zurück auf eine Reihe', itemCountSuffix: ' Einträge',
  drawerStepUp: 'Schublade eine Stufe schließen', drawerStepDown: 'Schublade eine Stufe öffnen',
  drawerToggleOpenAria: 'Schublade öffnen oder schließen', drawerTabShelve: 'Abgelegt', drawerTabMap: 'Karte',
  drawerSortAria: 'Sortierung', drawerSortUpdated: 'Zuletzt geändert', drawerSortName: 'Name',
  drawerSortItemCount: 'Anzahl', drawerSizeToggleAria: 'Größe der Schublade ändern', drawerClose: 'Schließen',
  drawerGrabAria: 'Zum Herausnehmen ziehen', drawerGrabTitle: 'Auf die Fläche ziehen, um es herauszunehmen',
  makeProjectHint: 'Loslassen, um ein Projekt zu machen', noProjectsYet: 'Noch keine Projekte',
  emptyDrawerHint: 'Die Schublade ist leer. Ziehen Sie eine Projektbox auf den Schubladen-Knopf, um sie abzulegen.',
  /** @param {string} query */ noMatchProjects: (query) => `Keine Projekte passen zu „${query}“.`,
  /** @param {number} n */ removeFromProject: (n) => `${n} aus dem Projekt nehmen`,
  emptyProject: '(leer)', doubleClickToOpen: 'Doppelklick zum Öffnen', untitledNote: '(ohne Titel)',
  // the create/edit popup
  hlButton: 'Markieren', hlTitle: 'Auswahl markieren (Strg+Umschalt+H)', timeLabel: 'Zeit',
  startTimeTitle: 'Startzeit (z. B. 9:30)', durationTitle: 'Dauer in Minuten', minutesShort: 'Min.',
  makeProject: 'Zum Projekt machen', makeProjectTitle: 'Diese Notiz in eine Projektbox verwandeln', leaveProject: 'Aus dem Projekt nehmen',
  leaveProjectTitle: 'Diese Notiz aus ihrem Projekt herausnehmen', taskToggleTitle: 'Kontrollkästchen zeigen (Aufgabe)', prevMonth: 'Voriger Monat',
  nextMonth: 'Nächster Monat', popupArchiveFailed: 'Die Notiz konnte nicht ins Archiv verschoben werden. Sie bleibt auf der Fläche.',
  // the board's cards, boxes and arrows
  makeProjectAsk: 'Diese Notiz zum Projekt machen?', markDone: 'Als erledigt markieren',
  markNotDone: 'Als nicht erledigt markieren', turnBackTitle: 'Wieder zur Notiz machen',
  archiveBoxTitle: 'Dieses Projekt archivieren', turnBackOk: 'Zur Notiz machen',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `Dieses Projekt wieder zur Notiz machen? Seine ${n} Notiz(en) kommen auf die Fläche.`
    : 'Dieses Projekt wieder zur Notiz machen?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `Das ganze Projekt archivieren (Box + ${n} Notiz(en))? Sie können es aus dem Archiv wiederherstellen.`
    : 'Dieses Projekt archivieren? Sie können es aus dem Archiv wiederherstellen.'),
  /** @param {number} n */ sweepLabel: (n) => `Erledigte archivieren · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `${n} erledigte Aufgabe(n) archivieren?`,
  /** @param {number} n */ archiveFailed: (n) => `${n} Notiz(en) konnten nicht ins Archiv verschoben werden. Sie bleiben auf der Fläche.`,
  periodSaveFailed: 'Die neuen Daten konnten nicht gespeichert werden. Die Notiz behält die alten.',
  hourDragOff: 'Ganztägige Notizen lassen sich nicht auf der Stundenskala verschieben',
  trashFailed: 'Die Notiz konnte nicht in den Papierkorb verschoben werden. Sie bleibt auf der Fläche.',
  knobTitle: 'Auf eine andere Notiz ziehen, um sie zu verbinden – oder auf freier Fläche loslassen für eine Unternotiz',
  loadFailed: 'Die Notizen des Arbeitsbereichs konnten nicht geladen werden. Ihre Dateien sind unverändert; laden Sie neu.',
  archiveLoadFailed: 'Das Archiv konnte nicht gelesen werden. Ihre Dateien sind unverändert; öffnen Sie das Archiv erneut.',
  ganttStepHour: 'Stunde', ganttStepDay: 'Tag', ganttStepWeek: 'Woche', ganttStepMonth: 'Monat',
  timelineDragTip: 'Nach oben oder unten ziehen, um die Startzeit zu ändern (in 5-Min.-Schritten)', prevDay: 'Vorheriger Tag',
  nextDay: 'Nächster Tag',
};

const es = {
  saveFailed: 'No se pudieron guardar las notas. Reintentando automáticamente.',
  moveFailed: 'No se pudo mover la nota. Se queda donde estaba.',
  handleDrag: 'Arrastra para cambiar el ancho (doble clic para abrir o cerrar)', collapseWs: 'Contraer el espacio de trabajo',
  expandWs: 'Abrir el espacio de trabajo', modeFree: 'Libre', modeSchedule: 'Agenda', modeGantt: 'Periodo',
  modeSitemap: 'Árbol', modeArchive: 'Archivo',
  sitemapEmpty: 'Aún no hay proyectos. Apila notas en una caja de proyecto y aparecerán aquí como un árbol.',
  done: 'Hecho', cancel: 'Cancelar', delete: 'Eliminar', archive: 'Archivar', newNote: 'Nueva nota',
  editNote: 'Editar nota', savedHint: 'Enter o Hecho para guardar / clic fuera o Esc para cerrar', body: 'Texto',
  bodyPlaceholder: 'Escribe tu nota...', date: 'Fecha', optional: '(opcional)', pickDate: 'Elegir fecha', task: 'Tarea',
  color: 'Color', colorBasic: 'Básico', colorYellow: 'Amarillo', colorRed: 'Rojo', colorGreen: 'Verde', colorBlue: 'Azul',
  colorClaude: 'Verde oscuro', deadlineToggleTitle: 'Activado = fecha límite (se marca vencida al pasar)',
  pickDateTitle: 'Elegir una fecha en el calendario', calChipTitle: 'Haz clic para cambiar la fecha',
  archiveNoteTitle: 'Mover esta nota al archivo (se puede restaurar)',
  deleteNoteTitle: 'Eliminar esta nota para siempre (también las copias sincronizadas)',
  ...localeFormatters('es-ES', ' (límite)'),
  dow: ['Dom', 'Lun', 'Mar', 'Mié', 'Jue', 'Vie', 'Sáb'],
  today: 'Hoy', tomorrow: 'Mañana', yesterday: 'Ayer',
  /** @param {number} n */ daysAgo: (n) => `hace ${n} d`,
  /** @param {number} n */ daysLate: (n) => `${n} d de retraso`,
  /** @param {number} n */ daysLeft: (n) => `faltan ${n} d`,
  allDay: 'Todo el día', dueMinusOne: 'Un día antes', duePlusOne: 'Un día después',
  bucketOverdue: '🔥 Vencidas', bucketPast: '📜 Pasadas', bucketToday: '📌 Hoy', bucketTomorrow: '⏰ Mañana',
  bucketThisWeek: '📅 Esta semana', bucketLater: '🗓 Más adelante', bucketUnset: '🌫 Sin fecha', noDue: 'Sin fecha',
  slotPick: 'Haz clic para elegir una fecha y crear', slotUnset: 'Haz clic para crear una nota sin fecha',
  slotNew: 'Clic para añadir una nota / suelta para mover', slotCalPick: 'Haz clic para crear una nota este día',
  gotoOriginal: 'Ir a la nota', noNotes: 'No hay notas', newNotePlaceholder: 'Nueva nota...',
  timelineNavHint: '← anteriores      recientes →',
  todayJump: 'Hoy', /** @param {number} n */ unsetTray: (n) => `📥 Sin programar (${n})`,
  unsetEmpty: 'Todas las notas tienen fecha', trayAdd: 'Añadir una nota sin fecha',
  cellNewNote: 'Crear una nota este día', empty: '(vacío)',
  archiveHeader: '🗂 Archivo', archiveEmpty: 'El archivo está vacío. Envía notas aquí con 📁 desde el menú de la nota.',
  restore: '↶ Restaurar', restoreTitle: 'Restaurar desde el archivo',
  setDue: 'Fijar fecha', saveToArchive: 'Guardar en el archivo', changeColor: 'Cambiar color',
  sendToReminders: 'Enviar a la lista de tareas', resizeTitle: 'Arrastra hacia abajo para crear un proyecto',
  dueSet: 'Fijar fecha', dueClear: 'Borrar fecha', dueNoDate: 'Sin fecha', deadlineLabel: 'Tratar como fecha límite',
  deadlineSub: 'Activado: muestra «vencida» al pasar', clearDue: 'Quitar la fecha',
  projectDefaultName: 'Proyectos', restoreProjectLabel: 'Restaurar proyecto', filterByName: 'Filtrar por nombre',
  expandDrawer: 'Ampliar el cajón', shrinkDrawer: 'Volver a una fila', itemCountSuffix: ' elementos',
  drawerStepUp: 'Cerrar el cajón un paso', drawerStepDown: 'Abrir el cajón un paso',
  drawerToggleOpenAria: 'Abrir o cerrar el cajón', drawerTabShelve: 'Guardados', drawerTabMap: 'Mapa',
  drawerSortAria: 'Orden', drawerSortUpdated: 'Actualizados', drawerSortName: 'Nombre',
  drawerSortItemCount: 'Cantidad', drawerSizeToggleAria: 'Cambiar el tamaño del cajón', drawerClose: 'Cerrar',
  drawerGrabAria: 'Arrastra para sacar', drawerGrabTitle: 'Arrastra al tablero para sacarlo',
  makeProjectHint: 'Suelta para crear un proyecto', noProjectsYet: 'Aún no hay proyectos',
  emptyDrawerHint: 'El cajón está vacío. Arrastra una caja de proyecto a la píldora del cajón para guardarla.',
  /** @param {string} query */ noMatchProjects: (query) => `Ningún proyecto coincide con «${query}».`,
  /** @param {number} n */ removeFromProject: (n) => `Sacar ${n} del proyecto`,
  emptyProject: '(vacío)', doubleClickToOpen: 'Doble clic para abrir', untitledNote: '(sin título)',
  // the create/edit popup
  hlButton: 'Resaltar', hlTitle: 'Resaltar la selección (Ctrl+Mayús+H)', timeLabel: 'Hora',
  startTimeTitle: 'Hora de inicio (p. ej. 9:30)', durationTitle: 'Duración en minutos', minutesShort: 'min',
  makeProject: 'Convertir en proyecto', makeProjectTitle: 'Convertir esta nota en una caja de proyecto', leaveProject: 'Sacar del proyecto',
  leaveProjectTitle: 'Sacar esta nota de su proyecto', taskToggleTitle: 'Mostrar una casilla (tarea)', prevMonth: 'Mes anterior',
  nextMonth: 'Mes siguiente', popupArchiveFailed: 'No se pudo mover la nota al archivo. Sigue en el tablero.',
  // the board's cards, boxes and arrows
  makeProjectAsk: '¿Convertir esta nota en un proyecto?', markDone: 'Marcar como hecha', markNotDone: 'Marcar como no hecha',
  turnBackTitle: 'Volver a convertir en nota', archiveBoxTitle: 'Archivar este proyecto', turnBackOk: 'Convertir en nota',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `¿Volver a convertir este proyecto en nota? Sus ${n} nota(s) pasarán al tablero.`
    : '¿Volver a convertir este proyecto en nota?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `¿Archivar todo el proyecto (caja + ${n} nota(s))? Puedes restaurarlo desde el Archivo.`
    : '¿Archivar este proyecto? Puedes restaurarlo desde el Archivo.'),
  /** @param {number} n */ sweepLabel: (n) => `Archivar hechas · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `¿Archivar ${n} tarea(s) hecha(s)?`,
  /** @param {number} n */ archiveFailed: (n) => `No se pudieron mover ${n} nota(s) al archivo. Siguen en el tablero.`,
  periodSaveFailed: 'No se pudieron guardar las nuevas fechas. La nota conserva las anteriores.',
  hourDragOff: 'Las notas de todo el día no se mueven en la escala de horas',
  trashFailed: 'No se pudo mover la nota a la papelera. Sigue en el tablero.',
  knobTitle: 'Arrastra a otra nota para conectarla, o suelta en un espacio vacío para crear una nota hija',
  loadFailed: 'No se pudieron cargar las notas del espacio de trabajo. Tus archivos no se han tocado; recarga para reintentar.',
  archiveLoadFailed: 'No se pudo leer el archivo. Tus archivos no se han tocado; vuelve a abrir el archivo para reintentar.',
  ganttStepHour: 'Hora', ganttStepDay: 'Día', ganttStepWeek: 'Semana', ganttStepMonth: 'Mes',
  timelineDragTip: 'Arrastra arriba o abajo para cambiar la hora de inicio (en pasos de 5 min)', prevDay: 'Día anterior',
  nextDay: 'Día siguiente',
};

const zh = {
  saveFailed: '无法保存便签，正在自动重试。',
  moveFailed: '无法移动便签，它仍留在原处。',
  handleDrag: '拖动调整宽度（双击打开或收起）', collapseWs: '收起工作区', expandWs: '打开工作区', modeFree: '自由',
  modeSchedule: '日程', modeGantt: '期间', modeSitemap: '树状图', modeArchive: '归档',
  sitemapEmpty: '还没有项目。把便签叠进项目盒，它们会以树状图显示在这里。',
  done: '完成', cancel: '取消', delete: '删除', archive: '归档', newNote: '新便签', editNote: '编辑便签',
  savedHint: '按 Enter 或完成保存 / 点击外部或 Esc 关闭', body: '正文', bodyPlaceholder: '输入便签内容...', date: '日期',
  optional: '（可选）', pickDate: '选择日期', task: '任务', color: '颜色', colorBasic: '基础', colorYellow: '黄',
  colorRed: '红', colorGreen: '绿', colorBlue: '蓝', colorClaude: '深绿',
  deadlineToggleTitle: '开启 = 作为截止日期（过期后显示逾期）', pickDateTitle: '从日历中选择日期', calChipTitle: '点击更改日期',
  archiveNoteTitle: '将此便签移到归档（之后可恢复）', deleteNoteTitle: '永久删除此便签（同步的副本也会删除）',
  ...localeFormatters('zh-CN', '（截止）'),
  dow: ['日', '一', '二', '三', '四', '五', '六'],
  today: '今天', tomorrow: '明天', yesterday: '昨天',
  /** @param {number} n */ daysAgo: (n) => `${n}天前`,
  /** @param {number} n */ daysLate: (n) => `逾期${n}天`,
  /** @param {number} n */ daysLeft: (n) => `还剩${n}天`,
  allDay: '全天', dueMinusOne: '提前一天', duePlusOne: '推后一天',
  bucketOverdue: '🔥 已逾期', bucketPast: '📜 已过日期', bucketToday: '📌 今天', bucketTomorrow: '⏰ 明天',
  bucketThisWeek: '📅 本周', bucketLater: '🗓 下周以后', bucketUnset: '🌫 无日期', noDue: '无日期',
  slotPick: '点击选择日期并创建', slotUnset: '点击创建无日期便签', slotNew: '点击新建便签／拖放以移动',
  slotCalPick: '点击在这一天创建便签', gotoOriginal: '跳转到便签', noNotes: '没有便签', newNotePlaceholder: '新便签...',
  timelineNavHint: '← 过去        最新 →',
  todayJump: '今天', /** @param {number} n */ unsetTray: (n) => `📥 未安排 (${n})`,
  unsetEmpty: '所有便签都已安排日期', trayAdd: '添加无日期便签', cellNewNote: '在这一天创建便签', empty: '(空)',
  archiveHeader: '🗂 归档', archiveEmpty: '归档为空。可从便签菜单用 📁 发送到这里。',
  restore: '↶ 恢复', restoreTitle: '从归档恢复',
  setDue: '设置日期', saveToArchive: '保存到归档', changeColor: '更改颜色', sendToReminders: '发送到任务列表',
  resizeTitle: '向下大幅拖动可变成项目', dueSet: '设置日期', dueClear: '清除日期', dueNoDate: '无日期',
  deadlineLabel: '作为截止日期', deadlineSub: '开启后过期显示“已逾期”', clearDue: '移除日期',
  projectDefaultName: '项目', restoreProjectLabel: '恢复项目', filterByName: '按名称筛选', expandDrawer: '展开抽屉',
  shrinkDrawer: '恢复为一行', itemCountSuffix: ' 项', drawerStepUp: '抽屉收起一级', drawerStepDown: '抽屉打开一级',
  drawerToggleOpenAria: '打开或关闭抽屉', drawerTabShelve: '收纳', drawerTabMap: '地图', drawerSortAria: '排序',
  drawerSortUpdated: '最近更新', drawerSortName: '名称', drawerSortItemCount: '数量', drawerSizeToggleAria: '切换抽屉大小',
  drawerClose: '关闭', drawerGrabAria: '拖动取出', drawerGrabTitle: '拖到画板上取出',
  makeProjectHint: '松开即成为项目', noProjectsYet: '还没有项目',
  emptyDrawerHint: '抽屉是空的。把项目盒拖到抽屉按钮上即可收纳。',
  /** @param {string} query */ noMatchProjects: (query) => `没有与“${query}”匹配的项目。`,
  /** @param {number} n */ removeFromProject: (n) => `移出所选 ${n}`,
  emptyProject: '（空）', doubleClickToOpen: '双击打开', untitledNote: '（无标题）',
  // the create/edit popup
  hlButton: '荧光笔', hlTitle: '高亮所选文字（Ctrl+Shift+H）', timeLabel: '时间',
  startTimeTitle: '开始时间（如 9:30）', durationTitle: '时长（分钟）', minutesShort: '分钟',
  makeProject: '变成项目', makeProjectTitle: '把这张便签变成项目盒', leaveProject: '移出项目',
  leaveProjectTitle: '把这张便签移出所在项目', taskToggleTitle: '显示复选框（任务）', prevMonth: '上个月',
  nextMonth: '下个月', popupArchiveFailed: '无法将便签移到归档，它仍留在画板上。',
  // the board's cards, boxes and arrows
  makeProjectAsk: '把这张便签变成项目吗？', markDone: '标记为完成', markNotDone: '标记为未完成',
  turnBackTitle: '把项目变回便签', archiveBoxTitle: '归档这个项目', turnBackOk: '变回便签',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `把这个项目变回便签吗？其中的 ${n} 张便签会移到画板上。` : '把这个项目变回便签吗？'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `归档整个项目吗？（项目盒 + ${n} 张便签）可以从归档中恢复。` : '归档这个项目吗？可以从归档中恢复。'),
  /** @param {number} n */ sweepLabel: (n) => `归档已完成 ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `归档已完成的 ${n} 项吗？`,
  /** @param {number} n */ archiveFailed: (n) => `有 ${n} 张便签无法移到归档，它们仍留在画板上。`,
  periodSaveFailed: '无法保存新的日期，便签保留原来的日期。', hourDragOff: '全天便签不能在时间轴上移动',
  trashFailed: '无法将便签移到废纸篓，它仍留在画板上。', knobTitle: '拖到另一张便签上即可连接，在空白处松开则创建子便签',
  loadFailed: '无法加载工作区便签。文件未被改动，请重新加载。', archiveLoadFailed: '无法读取归档。文件未被改动，请重新打开归档。',
  ganttStepHour: '时', ganttStepDay: '日', ganttStepWeek: '周', ganttStepMonth: '月',
  timelineDragTip: '上下拖动，以 5 分钟为单位更改开始时间', prevDay: '前一天', nextDay: '后一天',
};

const ko = {
  saveFailed: '메모를 저장하지 못했습니다. 자동으로 다시 시도합니다.',
  moveFailed: '메모를 옮기지 못했습니다. 원래 자리에 그대로 있습니다.',
  handleDrag: '드래그하여 너비 조절 (더블클릭으로 열기/닫기)', collapseWs: '워크스페이스 접기', expandWs: '워크스페이스 열기',
  modeFree: '자유 배치', modeSchedule: '일정', modeGantt: '기간', modeSitemap: '트리', modeArchive: '보관함',
  sitemapEmpty: '아직 프로젝트가 없습니다. 메모를 프로젝트 상자에 담으면 여기에 트리로 표시됩니다.',
  done: '완료', cancel: '취소', delete: '삭제', archive: '보관', newNote: '새 메모', editNote: '메모 편집',
  savedHint: 'Enter 또는 완료로 저장 / 바깥 클릭 또는 Esc로 닫기', body: '본문', bodyPlaceholder: '메모 내용을 입력...',
  date: '날짜', optional: '(선택)', pickDate: '날짜 선택', task: '할 일', color: '색상', colorBasic: '기본',
  colorYellow: '노랑', colorRed: '빨강', colorGreen: '초록', colorBlue: '파랑', colorClaude: '진초록',
  deadlineToggleTitle: '켜면 마감일로 처리 (지나면 기한 초과 표시)', pickDateTitle: '달력에서 날짜 선택',
  calChipTitle: '클릭하여 날짜 변경', archiveNoteTitle: '이 메모를 보관함으로 이동 (나중에 복원 가능)',
  deleteNoteTitle: '이 메모를 영구 삭제 (동기화된 사본도 삭제)',
  ...localeFormatters('ko-KR', ' (마감)'),
  dow: ['일', '월', '화', '수', '목', '금', '토'],
  today: '오늘', tomorrow: '내일', yesterday: '어제',
  /** @param {number} n */ daysAgo: (n) => `${n}일 전`,
  /** @param {number} n */ daysLate: (n) => `${n}일 지남`,
  /** @param {number} n */ daysLeft: (n) => `${n}일 남음`,
  allDay: '종일', dueMinusOne: '하루 앞으로', duePlusOne: '하루 뒤로',
  bucketOverdue: '🔥 기한 초과', bucketPast: '📜 지난 날짜', bucketToday: '📌 오늘', bucketTomorrow: '⏰ 내일',
  bucketThisWeek: '📅 이번 주', bucketLater: '🗓 다음 주 이후', bucketUnset: '🌫 날짜 없음', noDue: '날짜 없음',
  slotPick: '클릭하여 날짜를 골라 만들기', slotUnset: '클릭하여 날짜 없는 메모 만들기',
  slotNew: '클릭하여 새 메모 / 놓아서 이동', slotCalPick: '클릭하여 이 날에 메모 만들기', gotoOriginal: '메모로 이동',
  noNotes: '메모가 없습니다', newNotePlaceholder: '새 메모...', timelineNavHint: '← 과거        최신 →',
  todayJump: '오늘', /** @param {number} n */ unsetTray: (n) => `📥 미배정 (${n})`,
  unsetEmpty: '모든 메모에 날짜가 있습니다', trayAdd: '날짜 없는 메모 추가', cellNewNote: '이 날에 메모 만들기',
  empty: '(비어 있음)',
  archiveHeader: '🗂 보관함', archiveEmpty: '보관함이 비어 있습니다. 메모 메뉴의 📁 로 여기에 보낼 수 있습니다.',
  restore: '↶ 복원', restoreTitle: '보관함에서 복원',
  setDue: '날짜 설정', saveToArchive: '보관함에 저장', changeColor: '색상 변경', sendToReminders: '할 일 목록으로 보내기',
  resizeTitle: '아래로 크게 끌면 프로젝트가 됩니다', dueSet: '날짜 설정', dueClear: '날짜 지우기', dueNoDate: '날짜 없음',
  deadlineLabel: '마감일로 처리', deadlineSub: '켜면 지난 후 “기한 초과” 표시', clearDue: '날짜 제거',
  projectDefaultName: '프로젝트', restoreProjectLabel: '프로젝트 복원', filterByName: '이름으로 필터',
  expandDrawer: '서랍 넓히기', shrinkDrawer: '한 줄로 되돌리기', itemCountSuffix: '개',
  drawerStepUp: '서랍 한 단계 닫기', drawerStepDown: '서랍 한 단계 열기', drawerToggleOpenAria: '서랍 열기/닫기',
  drawerTabShelve: '보관', drawerTabMap: '지도', drawerSortAria: '정렬', drawerSortUpdated: '최근 수정',
  drawerSortName: '이름', drawerSortItemCount: '개수', drawerSizeToggleAria: '서랍 크기 전환', drawerClose: '닫기',
  drawerGrabAria: '끌어서 꺼내기', drawerGrabTitle: '보드로 끌어서 꺼내기',
  makeProjectHint: '놓으면 프로젝트가 됩니다', noProjectsYet: '아직 프로젝트가 없습니다',
  emptyDrawerHint: '서랍이 비어 있습니다. 프로젝트 상자를 서랍 버튼으로 끌어 넣으세요.',
  /** @param {string} query */ noMatchProjects: (query) => `“${query}”와 일치하는 프로젝트가 없습니다.`,
  /** @param {number} n */ removeFromProject: (n) => `선택 ${n}개 꺼내기`,
  emptyProject: '(비어 있음)', doubleClickToOpen: '더블클릭하여 열기', untitledNote: '(제목 없음)',
  // the create/edit popup
  hlButton: '형광펜', hlTitle: '선택한 글자 강조 (Ctrl+Shift+H)', timeLabel: '시간',
  startTimeTitle: '시작 시각 (예: 9:30)', durationTitle: '소요 시간(분)', minutesShort: '분',
  makeProject: '프로젝트로 만들기', makeProjectTitle: '이 메모를 프로젝트 상자로 만들기', leaveProject: '프로젝트에서 꺼내기',
  leaveProjectTitle: '이 메모를 프로젝트 밖으로 꺼내기', taskToggleTitle: '체크박스 표시 (할 일)', prevMonth: '이전 달',
  nextMonth: '다음 달', popupArchiveFailed: '메모를 보관함으로 옮기지 못했습니다. 보드에 그대로 있습니다.',
  // the board's cards, boxes and arrows
  makeProjectAsk: '이 메모를 프로젝트로 만들까요?', markDone: '완료로 표시', markNotDone: '미완료로 되돌리기',
  turnBackTitle: '프로젝트를 메모로 되돌리기', archiveBoxTitle: '이 프로젝트 보관', turnBackOk: '메모로 되돌리기',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `이 프로젝트를 메모로 되돌릴까요? 안에 있는 메모 ${n}개는 보드로 나옵니다.` : '이 프로젝트를 메모로 되돌릴까요?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `이 프로젝트를 통째로 보관할까요? (상자 + 메모 ${n}개) 보관함에서 복원할 수 있습니다.`
    : '이 프로젝트를 보관할까요? 보관함에서 복원할 수 있습니다.'),
  /** @param {number} n */ sweepLabel: (n) => `완료 항목 보관 ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `완료된 ${n}개를 보관할까요?`,
  /** @param {number} n */ archiveFailed: (n) => `메모 ${n}개를 보관함으로 옮기지 못했습니다. 보드에 그대로 있습니다.`,
  periodSaveFailed: '새 날짜를 저장하지 못했습니다. 메모는 이전 날짜를 유지합니다.', hourDragOff: '종일 메모는 시간 축에서 옮길 수 없습니다',
  trashFailed: '메모를 휴지통으로 옮기지 못했습니다. 보드에 그대로 있습니다.',
  knobTitle: '다른 메모로 끌어 연결하거나, 빈 곳에 놓아 하위 메모를 만드세요',
  loadFailed: '워크스페이스 메모를 불러오지 못했습니다. 파일은 그대로입니다. 다시 불러오세요.',
  archiveLoadFailed: '보관함을 읽지 못했습니다. 파일은 그대로입니다. 보관함을 다시 여세요.',
  ganttStepHour: '시간', ganttStepDay: '일', ganttStepWeek: '주', ganttStepMonth: '월',
  timelineDragTip: '위아래로 드래그해 시작 시간을 5분 단위로 변경', prevDay: '이전 날', nextDay: '다음 날',
};

const pt = {
  saveFailed: 'Não foi possível salvar as notas. Tentando novamente automaticamente.',
  moveFailed: 'Não foi possível mover a nota. Ela continua onde estava.',
  handleDrag: 'Arraste para mudar a largura (duplo clique para abrir ou fechar)', collapseWs: 'Recolher a área de trabalho',
  expandWs: 'Abrir a área de trabalho', modeFree: 'Livre', modeSchedule: 'Agenda', modeGantt: 'Período',
  modeSitemap: 'Árvore', modeArchive: 'Arquivo',
  sitemapEmpty: 'Ainda não há projetos. Empilhe notas numa caixa de projeto e elas aparecerão aqui como uma árvore.',
  done: 'Concluir', cancel: 'Cancelar', delete: 'Excluir', archive: 'Arquivar', newNote: 'Nova nota',
  editNote: 'Editar nota', savedHint: 'Enter ou Concluir para salvar / clique fora ou Esc para fechar', body: 'Texto',
  bodyPlaceholder: 'Digite sua nota...', date: 'Data', optional: '(opcional)', pickDate: 'Escolher data', task: 'Tarefa',
  color: 'Cor', colorBasic: 'Básica', colorYellow: 'Amarelo', colorRed: 'Vermelho', colorGreen: 'Verde', colorBlue: 'Azul',
  colorClaude: 'Verde-escuro', deadlineToggleTitle: 'Ligado = prazo (mostra atrasada depois de passar)',
  pickDateTitle: 'Escolher uma data no calendário', calChipTitle: 'Clique para mudar a data',
  archiveNoteTitle: 'Mover esta nota para o arquivo (pode ser restaurada depois)',
  deleteNoteTitle: 'Excluir esta nota para sempre (as cópias sincronizadas também)',
  ...localeFormatters('pt-BR', ' (prazo)'),
  dow: ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'],
  today: 'Hoje', tomorrow: 'Amanhã', yesterday: 'Ontem',
  /** @param {number} n */ daysAgo: (n) => `há ${n} d`,
  /** @param {number} n */ daysLate: (n) => `${n} d de atraso`,
  /** @param {number} n */ daysLeft: (n) => `faltam ${n} d`,
  allDay: 'Dia inteiro', dueMinusOne: 'Um dia antes', duePlusOne: 'Um dia depois',
  bucketOverdue: '🔥 Atrasadas', bucketPast: '📜 Passadas', bucketToday: '📌 Hoje', bucketTomorrow: '⏰ Amanhã',
  bucketThisWeek: '📅 Esta semana', bucketLater: '🗓 Mais tarde', bucketUnset: '🌫 Sem data', noDue: 'Sem data',
  slotPick: 'Clique para escolher uma data e criar', slotUnset: 'Clique para criar uma nota sem data',
  slotNew: 'Clique para adicionar uma nota / solte para mover', slotCalPick: 'Clique para criar uma nota neste dia',
  gotoOriginal: 'Ir para a nota', noNotes: 'Nenhuma nota', newNotePlaceholder: 'Nova nota...',
  timelineNavHint: '← antigas      recentes →',
  todayJump: 'Hoje', /** @param {number} n */ unsetTray: (n) => `📥 Sem agenda (${n})`,
  unsetEmpty: 'Todas as notas têm data', trayAdd: 'Adicionar uma nota sem data', cellNewNote: 'Criar uma nota neste dia',
  empty: '(vazio)',
  archiveHeader: '🗂 Arquivo', archiveEmpty: 'O arquivo está vazio. Envie notas para cá com 📁 no menu da nota.',
  restore: '↶ Restaurar', restoreTitle: 'Restaurar do arquivo',
  setDue: 'Definir data', saveToArchive: 'Salvar no arquivo', changeColor: 'Mudar cor', sendToReminders: 'Enviar para a lista de tarefas',
  resizeTitle: 'Arraste bem para baixo para criar um projeto', dueSet: 'Definir data', dueClear: 'Limpar data',
  dueNoDate: 'Sem data', deadlineLabel: 'Tratar como prazo', deadlineSub: 'Ligado: mostra “atrasada” depois de passar',
  clearDue: 'Remover a data',
  projectDefaultName: 'Projetos', restoreProjectLabel: 'Restaurar projeto', filterByName: 'Filtrar por nome',
  expandDrawer: 'Ampliar a gaveta', shrinkDrawer: 'Voltar a uma fileira', itemCountSuffix: ' itens',
  drawerStepUp: 'Fechar a gaveta um passo', drawerStepDown: 'Abrir a gaveta um passo',
  drawerToggleOpenAria: 'Abrir ou fechar a gaveta', drawerTabShelve: 'Guardados', drawerTabMap: 'Mapa',
  drawerSortAria: 'Ordenação', drawerSortUpdated: 'Atualizados', drawerSortName: 'Nome', drawerSortItemCount: 'Quantidade',
  drawerSizeToggleAria: 'Mudar o tamanho da gaveta', drawerClose: 'Fechar', drawerGrabAria: 'Arraste para tirar',
  drawerGrabTitle: 'Arraste para o quadro para tirar', makeProjectHint: 'Solte para criar um projeto',
  noProjectsYet: 'Ainda não há projetos',
  emptyDrawerHint: 'A gaveta está vazia. Arraste uma caixa de projeto até o botão da gaveta para guardá-la.',
  /** @param {string} query */ noMatchProjects: (query) => `Nenhum projeto corresponde a “${query}”.`,
  /** @param {number} n */ removeFromProject: (n) => `Tirar ${n} do projeto`,
  emptyProject: '(vazio)', doubleClickToOpen: 'Clique duas vezes para abrir', untitledNote: '(sem título)',
  // the create/edit popup
  hlButton: 'Destacar', hlTitle: 'Destacar a seleção (Ctrl+Shift+H)', timeLabel: 'Hora',
  startTimeTitle: 'Hora de início (ex.: 9:30)', durationTitle: 'Duração em minutos', minutesShort: 'min',
  makeProject: 'Virar projeto', makeProjectTitle: 'Transformar esta nota numa caixa de projeto', leaveProject: 'Tirar do projeto',
  leaveProjectTitle: 'Tirar esta nota do seu projeto', taskToggleTitle: 'Mostrar uma caixa de seleção (tarefa)', prevMonth: 'Mês anterior',
  nextMonth: 'Próximo mês', popupArchiveFailed: 'Não foi possível mover a nota para o arquivo. Ela continua no quadro.',
  // the board's cards, boxes and arrows
  makeProjectAsk: 'Transformar esta nota em projeto?', markDone: 'Marcar como concluída',
  markNotDone: 'Marcar como não concluída', turnBackTitle: 'Voltar a ser nota', archiveBoxTitle: 'Arquivar este projeto',
  turnBackOk: 'Voltar a ser nota',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `Transformar este projeto de volta em nota? Suas ${n} nota(s) irão para o quadro.`
    : 'Transformar este projeto de volta em nota?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `Arquivar o projeto inteiro (caixa + ${n} nota(s))? Você pode restaurá-lo pelo Arquivo.`
    : 'Arquivar este projeto? Você pode restaurá-lo pelo Arquivo.'),
  /** @param {number} n */ sweepLabel: (n) => `Arquivar concluídas · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `Arquivar ${n} tarefa(s) concluída(s)?`,
  /** @param {number} n */ archiveFailed: (n) => `Não foi possível mover ${n} nota(s) para o arquivo. Elas continuam no quadro.`,
  periodSaveFailed: 'Não foi possível salvar as novas datas. A nota mantém as antigas.',
  hourDragOff: 'Notas de dia inteiro não podem ser movidas na escala de horas',
  trashFailed: 'Não foi possível mover a nota para a lixeira. Ela continua no quadro.',
  knobTitle: 'Arraste até outra nota para ligar — ou solte num espaço vazio para criar uma nota filha',
  loadFailed: 'Não foi possível carregar as notas da área de trabalho. Seus arquivos não foram alterados; recarregue.',
  archiveLoadFailed: 'Não foi possível ler o arquivo. Seus arquivos não foram alterados; abra o arquivo novamente.',
  ganttStepHour: 'Hora', ganttStepDay: 'Dia', ganttStepWeek: 'Semana', ganttStepMonth: 'Mês',
  timelineDragTip: 'Arraste para cima ou para baixo para mudar a hora de início (de 5 em 5 min)', prevDay: 'Dia anterior',
  nextDay: 'Próximo dia',
};

const id = {
  saveFailed: 'Catatan tidak dapat disimpan. Mencoba lagi secara otomatis.',
  moveFailed: 'Catatan tidak dapat dipindahkan. Catatan tetap di tempatnya.',
  handleDrag: 'Seret untuk mengubah lebar (klik dua kali untuk membuka atau menutup)', collapseWs: 'Ciutkan ruang kerja',
  expandWs: 'Buka ruang kerja', modeFree: 'Bebas', modeSchedule: 'Jadwal', modeGantt: 'Periode', modeSitemap: 'Pohon',
  modeArchive: 'Arsip',
  sitemapEmpty: 'Belum ada proyek. Tumpuk catatan ke dalam kotak proyek dan semuanya akan tampil di sini sebagai pohon.',
  done: 'Selesai', cancel: 'Batal', delete: 'Hapus', archive: 'Arsipkan', newNote: 'Catatan baru', editNote: 'Edit catatan',
  savedHint: 'Enter atau Selesai untuk menyimpan / klik di luar atau Esc untuk menutup', body: 'Teks',
  bodyPlaceholder: 'Tulis catatan...', date: 'Tanggal', optional: '(opsional)', pickDate: 'Pilih tanggal', task: 'Tugas',
  color: 'Warna', colorBasic: 'Dasar', colorYellow: 'Kuning', colorRed: 'Merah', colorGreen: 'Hijau', colorBlue: 'Biru',
  colorClaude: 'Hijau tua', deadlineToggleTitle: 'Aktif = tenggat (tampil terlambat setelah lewat)',
  pickDateTitle: 'Pilih tanggal dari kalender', calChipTitle: 'Klik untuk mengubah tanggal',
  archiveNoteTitle: 'Pindahkan catatan ini ke arsip (dapat dipulihkan nanti)',
  deleteNoteTitle: 'Hapus catatan ini secara permanen (salinan yang disinkronkan juga)',
  ...localeFormatters('id-ID', ' (tenggat)'),
  dow: ['Min', 'Sen', 'Sel', 'Rab', 'Kam', 'Jum', 'Sab'],
  today: 'Hari ini', tomorrow: 'Besok', yesterday: 'Kemarin',
  /** @param {number} n */ daysAgo: (n) => `${n} hr lalu`,
  /** @param {number} n */ daysLate: (n) => `terlambat ${n} hr`,
  /** @param {number} n */ daysLeft: (n) => `${n} hr lagi`,
  allDay: 'Sepanjang hari', dueMinusOne: 'Sehari lebih awal', duePlusOne: 'Sehari lebih lambat',
  bucketOverdue: '🔥 Terlambat', bucketPast: '📜 Lewat', bucketToday: '📌 Hari ini', bucketTomorrow: '⏰ Besok',
  bucketThisWeek: '📅 Minggu ini', bucketLater: '🗓 Nanti', bucketUnset: '🌫 Tanpa tanggal', noDue: 'Tanpa tanggal',
  slotPick: 'Klik untuk memilih tanggal dan membuat', slotUnset: 'Klik untuk membuat catatan tanpa tanggal',
  slotNew: 'Klik untuk menambah catatan / lepas untuk memindah', slotCalPick: 'Klik untuk membuat catatan di hari ini',
  gotoOriginal: 'Buka catatannya', noNotes: 'Tidak ada catatan', newNotePlaceholder: 'Catatan baru...',
  timelineNavHint: '← lama      baru →',
  todayJump: 'Hari ini', /** @param {number} n */ unsetTray: (n) => `📥 Belum dijadwalkan (${n})`,
  unsetEmpty: 'Semua catatan sudah bertanggal', trayAdd: 'Tambah catatan tanpa tanggal',
  cellNewNote: 'Buat catatan di hari ini', empty: '(kosong)',
  archiveHeader: '🗂 Arsip', archiveEmpty: 'Arsip kosong. Kirim catatan ke sini dengan 📁 dari menu catatan.',
  restore: '↶ Pulihkan', restoreTitle: 'Pulihkan dari arsip',
  setDue: 'Atur tanggal', saveToArchive: 'Simpan ke arsip', changeColor: 'Ubah warna', sendToReminders: 'Kirim ke daftar tugas',
  resizeTitle: 'Tarik jauh ke bawah untuk membuat proyek', dueSet: 'Atur tanggal', dueClear: 'Hapus tanggal',
  dueNoDate: 'Tanpa tanggal', deadlineLabel: 'Anggap sebagai tenggat', deadlineSub: 'Aktif: tampil “terlambat” setelah lewat',
  clearDue: 'Lepas tanggal',
  projectDefaultName: 'Proyek', restoreProjectLabel: 'Pulihkan proyek', filterByName: 'Saring menurut nama',
  expandDrawer: 'Perluas laci', shrinkDrawer: 'Kembali ke satu baris', itemCountSuffix: ' item',
  drawerStepUp: 'Tutup laci satu langkah', drawerStepDown: 'Buka laci satu langkah',
  drawerToggleOpenAria: 'Buka atau tutup laci', drawerTabShelve: 'Simpanan', drawerTabMap: 'Peta',
  drawerSortAria: 'Urutan', drawerSortUpdated: 'Terbaru diubah', drawerSortName: 'Nama', drawerSortItemCount: 'Jumlah',
  drawerSizeToggleAria: 'Ubah ukuran laci', drawerClose: 'Tutup', drawerGrabAria: 'Seret untuk mengeluarkan',
  drawerGrabTitle: 'Seret ke papan untuk mengeluarkan', makeProjectHint: 'Lepaskan untuk membuat proyek',
  noProjectsYet: 'Belum ada proyek',
  emptyDrawerHint: 'Laci kosong. Seret kotak proyek ke tombol laci untuk menyimpannya.',
  /** @param {string} query */ noMatchProjects: (query) => `Tidak ada proyek yang cocok dengan “${query}”.`,
  /** @param {number} n */ removeFromProject: (n) => `Keluarkan ${n} dari proyek`,
  emptyProject: '(kosong)', doubleClickToOpen: 'Klik dua kali untuk membuka', untitledNote: '(tanpa judul)',
  // the create/edit popup
  hlButton: 'Stabilo', hlTitle: 'Sorot pilihan (Ctrl+Shift+H)', timeLabel: 'Waktu',
  startTimeTitle: 'Waktu mulai (mis. 9:30)', durationTitle: 'Durasi dalam menit', minutesShort: 'mnt',
  makeProject: 'Jadikan proyek', makeProjectTitle: 'Jadikan catatan ini kotak proyek', leaveProject: 'Keluarkan dari proyek',
  leaveProjectTitle: 'Keluarkan catatan ini dari proyeknya', taskToggleTitle: 'Tampilkan kotak centang (tugas)', prevMonth: 'Bulan sebelumnya',
  nextMonth: 'Bulan berikutnya', popupArchiveFailed: 'Catatan tidak dapat dipindah ke arsip. Catatan tetap di papan.',
  // the board's cards, boxes and arrows
  makeProjectAsk: 'Jadikan catatan ini proyek?', markDone: 'Tandai selesai', markNotDone: 'Tandai belum selesai',
  turnBackTitle: 'Kembalikan menjadi catatan', archiveBoxTitle: 'Arsipkan proyek ini', turnBackOk: 'Kembalikan',
  /** @param {number} n */
  turnBackAsk: (n) => (n > 0 ? `Kembalikan proyek ini menjadi catatan? ${n} catatan di dalamnya akan pindah ke papan.`
    : 'Kembalikan proyek ini menjadi catatan?'),
  /** @param {number} n */
  archiveBoxAsk: (n) => (n > 0 ? `Arsipkan seluruh proyek ini (kotak + ${n} catatan)? Anda dapat memulihkannya dari Arsip.`
    : 'Arsipkan proyek ini? Anda dapat memulihkannya dari Arsip.'),
  /** @param {number} n */ sweepLabel: (n) => `Arsipkan yang selesai · ${n}`,
  /** @param {number} n */ sweepAsk: (n) => `Arsipkan ${n} tugas yang selesai?`,
  /** @param {number} n */ archiveFailed: (n) => `${n} catatan tidak dapat dipindah ke arsip. Catatan tetap di papan.`,
  periodSaveFailed: 'Tanggal baru tidak dapat disimpan. Catatan tetap memakai tanggal lama.',
  hourDragOff: 'Catatan sepanjang hari tidak dapat dipindah di skala jam',
  trashFailed: 'Catatan tidak dapat dipindah ke tempat sampah. Catatan tetap di papan.',
  knobTitle: 'Seret ke catatan lain untuk menghubungkan — atau lepas di ruang kosong untuk membuat catatan anak',
  loadFailed: 'Catatan ruang kerja tidak dapat dimuat. Berkas Anda tidak diubah; muat ulang untuk mencoba lagi.',
  archiveLoadFailed: 'Arsip tidak dapat dibaca. Berkas Anda tidak diubah; buka arsip lagi untuk mencoba lagi.',
  ganttStepHour: 'Jam', ganttStepDay: 'Hari', ganttStepWeek: 'Minggu', ganttStepMonth: 'Bulan',
  timelineDragTip: 'Seret ke atas atau bawah untuk mengubah waktu mulai (per 5 menit)', prevDay: 'Hari sebelumnya',
  nextDay: 'Hari berikutnya',
};

/** @type {import('../lib/i18n.js').I18nDict} */
export const DICT = { ja, en, fr, de, es, zh, ko, pt, id };
