// The texts of the mirror's settings sections, by language; English for a language without its
// own table. The store is a folder of calendar collections here, so the texts name the task
// list and the calendar in that folder. Pure data.

const ja = {
  switches: {
    reminders: 'タスクリスト連携', remindersHint: '〜 か ☑ が付いた日付付き付箋を同期',
    calendar: 'カレンダー連携', calendarHint: '日付のみの付箋を終日予定で同期',
    offTitleReminders: 'タスクリスト連携をオフにします',
    offMessageReminders: 'カレンダーのフォルダから「KOVA」タスクリストとそのタスクが\nすべて削除されます。KOVA 内の付箋は残ります。\n\n続行しますか？',
    offTitleCalendar: 'カレンダー連携をオフにします',
    offMessageCalendar: 'カレンダーのフォルダから「KOVA」カレンダーとその予定が\nすべて削除されます。KOVA 内の付箋は残ります。\n\n続行しますか？',
    offOk: 'オフにする',
    offFailed: '削除できなかったため、連携はオンのままです: ',
    root: 'カレンダーのフォルダ', rootApply: '変更', rootDefault: '既定に戻す',
    rootHint: 'タスクリストと予定はこのフォルダに .ics ファイルとして置かれます。CalDAV 同期ツールが同期するフォルダを指定することもできます。',
  },
  reset: {
    title: '同期データをリセット', btn: '外部の予定・タスクを全削除', confirmTitle: '同期データをリセット',
    confirmMessage: 'カレンダーのフォルダの「KOVA」タスクリストのタスクと「KOVA」カレンダーの予定（前後 3 年分）を削除します。\nリストとカレンダー自体と KOVA 内の付箋は残ります。',
    ok: '削除する', deleting: '削除中…', doneFmt: '完了（{n} 件の付箋をリセット）', failedFmt: '失敗: {e}',
    hint: '重複や同期の混乱が出たとき用。KOVA 内の付箋は残ります。',
  },
  categories: {
    memo: 'メモ', task: 'タスク', event: '予定', title: '色ごとの扱い', apply: '適用', applyBtn: '変更を適用',
    applyBtnFmt: '変更を適用 ({n} 件影響)', confirmTitle: '色の扱いを変更', confirmIntro: '以下の変更を適用します:',
    confirmTotalFmt: '合計: {n} 件の付箋が影響を受けます', confirmFollow: '（外部側のタスクリスト / カレンダーも自動的に追従します）',
    countFmt: '{n} 件', doneFmt: '完了 ({n} 件 migrate)',
    hintTaskDesc: '→ KOVA タスクリストに同期。日付は「〜 N月N日」(締切)',
    hintEventDesc: '→ KOVA カレンダーに同期。日付は「N月N日」(イベント)', hintMemoDesc: '→ 同期しない',
  },
  status: {
    title: '同期ステータス', justNow: 'たった今', secFmt: '{n} 秒前', minFmt: '{n} 分前', hourFmt: '{n} 時間前',
    dayFmt: '{n} 日前', syncing: '同期中…', errPrefix: 'エラー: ', lastSyncedFmt: '最終同期 {r}',
    waiting: '未同期（外部編集を待っています）', pullLabel: '外部の変更を取り込む', pullBtn: '今すぐ同期', done: '完了',
    toastSyncingFmt: '同期中... 0/{n}', toastSyncedFmt: '{n} 件を同期しました', toastPulled: '外部から取り込みました',
    toastFailedFmt: '同期できませんでした: {e}',
    hint: 'タスクリストやカレンダー側の編集を KOVA に反映します',
  },
  test: {
    title: '同期接続テスト', btn: 'タスクリスト / カレンダー接続をテストする', retry: 'もう一度テスト',
    testing: 'テスト中…', running: '実行中…', empty: '(空のレポート)',
    hint: '付箋が反映されないと感じたら押してください。アクセス権・コンテナ作成・テスト書込みの各段階を診断します。',
  },
};

/** @type {typeof ja} */
const en = {
  switches: {
    reminders: 'Task list mirror', remindersHint: 'Syncs dated notes marked ~ or ☑',
    calendar: 'Calendar mirror', calendarHint: 'Syncs notes with a date only as all-day events',
    offTitleReminders: 'Turn the task list mirror off',
    offMessageReminders: 'The "KOVA" task list and all its tasks will be deleted\nfrom the calendars folder. Your KOVA notes stay.\n\nContinue?',
    offTitleCalendar: 'Turn the calendar mirror off',
    offMessageCalendar: 'The "KOVA" calendar and all its events will be deleted\nfrom the calendars folder. Your KOVA notes stay.\n\nContinue?',
    offOk: 'Turn off',
    offFailed: 'Could not delete, so the mirror stays on: ',
    root: 'Calendars folder', rootApply: 'Change', rootDefault: 'Use default',
    rootHint: 'The task list and the calendar live in this folder as .ics files. You can point it at the folder your CalDAV sync tool keeps.',
  },
  reset: {
    title: 'Reset sync data', btn: 'Delete all external events/tasks', confirmTitle: 'Reset sync data',
    confirmMessage: 'Deletes the tasks of the "KOVA" task list and the events of the "KOVA" calendar (three years either way) in the calendars folder.\nThe list, the calendar and your KOVA notes stay.',
    ok: 'Delete', deleting: 'Deleting…', doneFmt: 'Done ({n} notes reset)', failedFmt: 'Failed: {e}',
    hint: 'For duplicates or sync confusion. KOVA notes stay.',
  },
  categories: {
    memo: 'Memo', task: 'Task', event: 'Event', title: 'Color behavior', apply: 'Apply', applyBtn: 'Apply changes',
    applyBtnFmt: 'Apply changes ({n} affected)', confirmTitle: 'Change color behavior', confirmIntro: 'Apply the following changes:',
    confirmTotalFmt: 'Total: {n} notes affected', confirmFollow: '(The external task list / calendar will follow automatically)',
    countFmt: '{n}', doneFmt: 'Done ({n} migrated)',
    hintTaskDesc: '→ syncs to the KOVA task list (with due-date prefix ~)',
    hintEventDesc: '→ syncs to the KOVA calendar (as all-day event)', hintMemoDesc: '→ never synced',
  },
  status: {
    title: 'Sync status', justNow: 'Just now', secFmt: '{n}s ago', minFmt: '{n}m ago', hourFmt: '{n}h ago',
    dayFmt: '{n}d ago', syncing: 'Syncing…', errPrefix: 'Error: ', lastSyncedFmt: 'Last synced {r}',
    waiting: 'Not synced (waiting for external edits)', pullLabel: 'Pull external changes', pullBtn: 'Sync now', done: 'Done',
    toastSyncingFmt: 'Syncing... 0/{n}', toastSyncedFmt: 'Synced {n}', toastPulled: 'Pulled external changes',
    toastFailedFmt: 'Sync failed: {e}',
    hint: 'Reflects task list/calendar edits back into KOVA',
  },
  test: {
    title: 'Sync connection test', btn: 'Test task list / calendar connection', retry: 'Test again',
    testing: 'Testing…', running: 'Running…', empty: '(empty report)',
    hint: "Press if notes aren't syncing. Diagnoses each step (permission, container, test write).",
  },
};

/** @type {Record<string, typeof ja>} */
const TABLES = { ja, en };

/** The table for a page language; English when it has none. @param {string} lang */
export function syncTexts(lang) {
  return TABLES[lang] || en;
}

/** Fills {n}, {r} and {e}. @param {string} text @param {Record<string, string | number>} values */
export function fill(text, values) {
  return text.replace(/\{(\w)\}/g, (m, k) => (k in values ? String(values[k]) : m));
}

/**
 * The relative time of the status line, each count floored.
 * @param {number} ms  since the last sync
 * @param {typeof ja.status} s
 */
export function relativeTime(ms, s) {
  const sec = Math.max(0, Math.floor(ms / 1000));
  if (sec < 5) return s.justNow;
  if (sec < 60) return fill(s.secFmt, { n: sec });
  if (sec < 3600) return fill(s.minFmt, { n: Math.floor(sec / 60) });
  if (sec < 86400) return fill(s.hourFmt, { n: Math.floor(sec / 3600) });
  return fill(s.dayFmt, { n: Math.floor(sec / 86400) });
}
