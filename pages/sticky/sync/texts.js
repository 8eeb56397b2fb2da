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
    onTitleReminders: 'タスクリスト連携をオンにします',
    onMessageReminders: 'タスクの色で日付のある付箋が、1 件ずつ .ics ファイルとして次のフォルダに書き込まれます（「KOVA」タスクリスト）:\n{d}\n\nそこで加えた変更は付箋に戻ります。付箋の本文はそのまま残ります。',
    onTitleCalendar: 'カレンダー連携をオンにします',
    onMessageCalendar: '予定の色で日付のある付箋が、1 件ずつ終日予定の .ics ファイルとして次のフォルダに書き込まれます（「KOVA」カレンダー）:\n{d}\n\nそこで加えた変更は付箋に戻ります。付箋の本文はそのまま残ります。',
    onOk: 'オンにする',
    onFailed: 'フォルダを用意できませんでした: ',
    offFailed: '削除できなかったため、連携はオンのままです: ',
    root: 'カレンダーのフォルダ', rootApply: '変更', rootDefault: '既定に戻す',
    rootFailed: 'カレンダーのフォルダは変更されていません: ',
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
    onTitleReminders: 'Turn the task list mirror on',
    onMessageReminders: 'Each dated note of a task colour is written as one .ics file into this folder (the "KOVA" task list):\n{d}\n\nChanges made there come back to the note. Your notes stay as they are.',
    onTitleCalendar: 'Turn the calendar mirror on',
    onMessageCalendar: 'Each dated note of an event colour is written as one all-day event, one .ics file, into this folder (the "KOVA" calendar):\n{d}\n\nChanges made there come back to the note. Your notes stay as they are.',
    onOk: 'Turn on',
    onFailed: 'The folder could not be prepared: ',
    offFailed: 'Could not delete, so the mirror stays on: ',
    root: 'Calendars folder', rootApply: 'Change', rootDefault: 'Use default',
    rootFailed: 'The calendars folder was not changed: ',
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

// Sections 2 to 5 in the other seven languages; the switches' rows stay English there.
/** @type {Record<string, Omit<typeof ja, 'switches'>>} */
const MORE = {
  fr: {
    reset: {
      title: 'Réinitialiser la synchro', btn: 'Supprimer tous les événements/tâches externes', confirmTitle: 'Réinitialiser la synchro',
      confirmMessage: 'Supprime les tâches de la liste « KOVA » et les événements du calendrier « KOVA » (trois ans avant et après) dans le dossier des calendriers.\nLa liste, le calendrier et vos notes KOVA restent.',
      ok: 'Supprimer', deleting: 'Suppression…', doneFmt: 'Terminé ({n} notes réinitialisées)', failedFmt: 'Échec : {e}',
      hint: 'En cas de doublons ou de synchro confuse. Les notes KOVA restent.',
    },
    categories: {
      memo: 'Mémo', task: 'Tâche', event: 'Événement', title: 'Rôle des couleurs', apply: 'Appliquer', applyBtn: 'Appliquer les changements',
      applyBtnFmt: 'Appliquer ({n} concernées)', confirmTitle: 'Changer le rôle des couleurs', confirmIntro: 'Appliquer les changements suivants :',
      confirmTotalFmt: 'Total : {n} notes concernées', confirmFollow: '(La liste de tâches / le calendrier externes suivront automatiquement)',
      countFmt: '{n}', doneFmt: 'Terminé ({n} migrées)',
      hintTaskDesc: '→ synchronisé avec la liste de tâches KOVA (échéance avec ~)',
      hintEventDesc: '→ synchronisé avec le calendrier KOVA (événement sur la journée)', hintMemoDesc: '→ jamais synchronisé',
    },
    status: {
      title: 'État de la synchro', justNow: "À l'instant", secFmt: 'il y a {n} s', minFmt: 'il y a {n} min', hourFmt: 'il y a {n} h',
      dayFmt: 'il y a {n} j', syncing: 'Synchronisation…', errPrefix: 'Erreur : ', lastSyncedFmt: 'Dernière synchro {r}',
      waiting: 'Pas synchronisé (en attente de modifications externes)', pullLabel: 'Récupérer les changements externes', pullBtn: 'Synchroniser', done: 'Terminé',
      toastSyncingFmt: 'Synchronisation... 0/{n}', toastSyncedFmt: '{n} synchronisées', toastPulled: 'Changements externes récupérés',
      toastFailedFmt: 'Échec de la synchro : {e}',
      hint: 'Reporte dans KOVA les modifications de la liste de tâches et du calendrier',
    },
    test: {
      title: 'Test de connexion', btn: 'Tester la liste de tâches / le calendrier', retry: 'Tester à nouveau',
      testing: 'Test…', running: 'En cours…', empty: '(rapport vide)',
      hint: 'À utiliser si les notes ne se synchronisent pas. Vérifie chaque étape (accès, conteneurs, écriture de test).',
    },
  },
  de: {
    reset: {
      title: 'Sync-Daten zurücksetzen', btn: 'Alle externen Termine/Aufgaben löschen', confirmTitle: 'Sync-Daten zurücksetzen',
      confirmMessage: 'Löscht die Aufgaben der Liste „KOVA“ und die Termine des Kalenders „KOVA“ (drei Jahre vor und zurück) im Kalenderordner.\nListe, Kalender und deine KOVA-Notizen bleiben.',
      ok: 'Löschen', deleting: 'Wird gelöscht…', doneFmt: 'Fertig ({n} Notizen zurückgesetzt)', failedFmt: 'Fehlgeschlagen: {e}',
      hint: 'Bei Duplikaten oder durcheinandergeratener Synchronisation. KOVA-Notizen bleiben.',
    },
    categories: {
      memo: 'Notiz', task: 'Aufgabe', event: 'Termin', title: 'Verhalten der Farben', apply: 'Anwenden', applyBtn: 'Änderungen anwenden',
      applyBtnFmt: 'Änderungen anwenden ({n} betroffen)', confirmTitle: 'Verhalten der Farben ändern', confirmIntro: 'Folgende Änderungen anwenden:',
      confirmTotalFmt: 'Insgesamt: {n} Notizen betroffen', confirmFollow: '(Externe Aufgabenliste / Kalender folgen automatisch)',
      countFmt: '{n}', doneFmt: 'Fertig ({n} umgestellt)',
      hintTaskDesc: '→ wird mit der KOVA-Aufgabenliste synchronisiert (Fälligkeit mit ~)',
      hintEventDesc: '→ wird mit dem KOVA-Kalender synchronisiert (ganztägig)', hintMemoDesc: '→ nie synchronisiert',
    },
    status: {
      title: 'Sync-Status', justNow: 'Gerade eben', secFmt: 'vor {n} s', minFmt: 'vor {n} Min.', hourFmt: 'vor {n} Std.',
      dayFmt: 'vor {n} T.', syncing: 'Synchronisiere…', errPrefix: 'Fehler: ', lastSyncedFmt: 'Zuletzt synchronisiert {r}',
      waiting: 'Nicht synchronisiert (wartet auf externe Änderungen)', pullLabel: 'Externe Änderungen holen', pullBtn: 'Jetzt synchronisieren', done: 'Fertig',
      toastSyncingFmt: 'Synchronisiere... 0/{n}', toastSyncedFmt: '{n} synchronisiert', toastPulled: 'Externe Änderungen übernommen',
      toastFailedFmt: 'Synchronisation fehlgeschlagen: {e}',
      hint: 'Übernimmt Änderungen aus Aufgabenliste und Kalender in KOVA',
    },
    test: {
      title: 'Sync-Verbindungstest', btn: 'Aufgabenliste / Kalender testen', retry: 'Erneut testen',
      testing: 'Teste…', running: 'Läuft…', empty: '(leerer Bericht)',
      hint: 'Drücken, wenn Notizen nicht synchronisiert werden. Prüft jeden Schritt (Zugriff, Container, Testeintrag).',
    },
  },
  es: {
    reset: {
      title: 'Restablecer la sincronización', btn: 'Borrar todos los eventos/tareas externos', confirmTitle: 'Restablecer la sincronización',
      confirmMessage: 'Borra las tareas de la lista «KOVA» y los eventos del calendario «KOVA» (tres años antes y después) en la carpeta de calendarios.\nLa lista, el calendario y tus notas de KOVA se quedan.',
      ok: 'Borrar', deleting: 'Borrando…', doneFmt: 'Hecho ({n} notas restablecidas)', failedFmt: 'Error: {e}',
      hint: 'Para duplicados o sincronización confusa. Las notas de KOVA se quedan.',
    },
    categories: {
      memo: 'Nota', task: 'Tarea', event: 'Evento', title: 'Comportamiento de los colores', apply: 'Aplicar', applyBtn: 'Aplicar cambios',
      applyBtnFmt: 'Aplicar cambios ({n} afectadas)', confirmTitle: 'Cambiar el comportamiento de los colores', confirmIntro: 'Se aplicarán estos cambios:',
      confirmTotalFmt: 'Total: {n} notas afectadas', confirmFollow: '(La lista de tareas / el calendario externos se actualizarán solos)',
      countFmt: '{n}', doneFmt: 'Hecho ({n} migradas)',
      hintTaskDesc: '→ se sincroniza con la lista de tareas KOVA (fecha límite con ~)',
      hintEventDesc: '→ se sincroniza con el calendario KOVA (evento de todo el día)', hintMemoDesc: '→ nunca se sincroniza',
    },
    status: {
      title: 'Estado de la sincronización', justNow: 'Ahora mismo', secFmt: 'hace {n} s', minFmt: 'hace {n} min', hourFmt: 'hace {n} h',
      dayFmt: 'hace {n} d', syncing: 'Sincronizando…', errPrefix: 'Error: ', lastSyncedFmt: 'Última sincronización {r}',
      waiting: 'Sin sincronizar (esperando cambios externos)', pullLabel: 'Traer cambios externos', pullBtn: 'Sincronizar ahora', done: 'Hecho',
      toastSyncingFmt: 'Sincronizando... 0/{n}', toastSyncedFmt: '{n} sincronizadas', toastPulled: 'Cambios externos traídos',
      toastFailedFmt: 'No se pudo sincronizar: {e}',
      hint: 'Lleva a KOVA lo editado en la lista de tareas y el calendario',
    },
    test: {
      title: 'Prueba de conexión', btn: 'Probar lista de tareas / calendario', retry: 'Probar de nuevo',
      testing: 'Probando…', running: 'En curso…', empty: '(informe vacío)',
      hint: 'Púlsalo si las notas no se sincronizan. Revisa cada paso (acceso, contenedores, escritura de prueba).',
    },
  },
  zh: {
    reset: {
      title: '重置同步数据', btn: '删除所有外部日程/任务', confirmTitle: '重置同步数据',
      confirmMessage: '删除日历文件夹中「KOVA」任务列表的任务和「KOVA」日历的日程（前后三年）。\n列表、日历本身和 KOVA 中的便签会保留。',
      ok: '删除', deleting: '正在删除…', doneFmt: '完成（已重置 {n} 张便签）', failedFmt: '失败：{e}',
      hint: '出现重复或同步混乱时使用。KOVA 中的便签会保留。',
    },
    categories: {
      memo: '备忘', task: '任务', event: '日程', title: '各颜色的用途', apply: '应用', applyBtn: '应用更改',
      applyBtnFmt: '应用更改（影响 {n} 张）', confirmTitle: '更改颜色用途', confirmIntro: '将应用以下更改：',
      confirmTotalFmt: '共 {n} 张便签受影响', confirmFollow: '（外部的任务列表 / 日历会自动跟随）',
      countFmt: '{n} 张', doneFmt: '完成（迁移 {n} 张）',
      hintTaskDesc: '→ 同步到 KOVA 任务列表（截止日期带 ~）',
      hintEventDesc: '→ 同步到 KOVA 日历（全天日程）', hintMemoDesc: '→ 不同步',
    },
    status: {
      title: '同步状态', justNow: '刚刚', secFmt: '{n} 秒前', minFmt: '{n} 分钟前', hourFmt: '{n} 小时前',
      dayFmt: '{n} 天前', syncing: '同步中…', errPrefix: '错误：', lastSyncedFmt: '上次同步 {r}',
      waiting: '未同步（等待外部编辑）', pullLabel: '导入外部更改', pullBtn: '立即同步', done: '完成',
      toastSyncingFmt: '同步中... 0/{n}', toastSyncedFmt: '已同步 {n} 张', toastPulled: '已导入外部更改',
      toastFailedFmt: '同步失败：{e}',
      hint: '把任务列表和日历中的编辑带回 KOVA',
    },
    test: {
      title: '同步连接测试', btn: '测试任务列表 / 日历连接', retry: '再次测试',
      testing: '测试中…', running: '运行中…', empty: '（空报告）',
      hint: '便签没有同步时请点这里。逐步检查（访问权限、容器、测试写入）。',
    },
  },
  ko: {
    reset: {
      title: '동기화 데이터 초기화', btn: '외부 일정/할 일 모두 삭제', confirmTitle: '동기화 데이터 초기화',
      confirmMessage: '캘린더 폴더의 「KOVA」 할 일 목록의 할 일과 「KOVA」 캘린더의 일정(앞뒤 3년)을 삭제합니다.\n목록과 캘린더 자체, KOVA 메모는 그대로 남습니다.',
      ok: '삭제', deleting: '삭제 중…', doneFmt: '완료 (메모 {n}개 초기화)', failedFmt: '실패: {e}',
      hint: '중복이나 동기화 혼란이 생겼을 때 사용하세요. KOVA 메모는 남습니다.',
    },
    categories: {
      memo: '메모', task: '할 일', event: '일정', title: '색상별 동작', apply: '적용', applyBtn: '변경 적용',
      applyBtnFmt: '변경 적용 ({n}개 영향)', confirmTitle: '색상 동작 변경', confirmIntro: '다음 변경을 적용합니다:',
      confirmTotalFmt: '합계: 메모 {n}개가 영향을 받습니다', confirmFollow: '(외부 할 일 목록 / 캘린더도 자동으로 따라갑니다)',
      countFmt: '{n}개', doneFmt: '완료 ({n}개 이전)',
      hintTaskDesc: '→ KOVA 할 일 목록에 동기화 (마감일은 ~ 표시)',
      hintEventDesc: '→ KOVA 캘린더에 동기화 (종일 일정)', hintMemoDesc: '→ 동기화하지 않음',
    },
    status: {
      title: '동기화 상태', justNow: '방금', secFmt: '{n}초 전', minFmt: '{n}분 전', hourFmt: '{n}시간 전',
      dayFmt: '{n}일 전', syncing: '동기화 중…', errPrefix: '오류: ', lastSyncedFmt: '마지막 동기화 {r}',
      waiting: '동기화 안 됨 (외부 편집 대기 중)', pullLabel: '외부 변경 가져오기', pullBtn: '지금 동기화', done: '완료',
      toastSyncingFmt: '동기화 중... 0/{n}', toastSyncedFmt: '{n}개 동기화됨', toastPulled: '외부 변경을 가져왔습니다',
      toastFailedFmt: '동기화 실패: {e}',
      hint: '할 일 목록과 캘린더에서 편집한 내용을 KOVA에 반영합니다',
    },
    test: {
      title: '동기화 연결 테스트', btn: '할 일 목록 / 캘린더 연결 테스트', retry: '다시 테스트',
      testing: '테스트 중…', running: '실행 중…', empty: '(빈 보고서)',
      hint: '메모가 동기화되지 않으면 눌러 보세요. 각 단계(접근 권한, 컨테이너, 테스트 쓰기)를 진단합니다.',
    },
  },
  pt: {
    reset: {
      title: 'Redefinir dados de sincronização', btn: 'Apagar todos os eventos/tarefas externos', confirmTitle: 'Redefinir dados de sincronização',
      confirmMessage: 'Apaga as tarefas da lista "KOVA" e os eventos do calendário "KOVA" (três anos antes e depois) na pasta de calendários.\nA lista, o calendário e suas notas do KOVA ficam.',
      ok: 'Apagar', deleting: 'Apagando…', doneFmt: 'Pronto ({n} notas redefinidas)', failedFmt: 'Falhou: {e}',
      hint: 'Para duplicatas ou sincronização confusa. As notas do KOVA ficam.',
    },
    categories: {
      memo: 'Memo', task: 'Tarefa', event: 'Evento', title: 'Comportamento das cores', apply: 'Aplicar', applyBtn: 'Aplicar mudanças',
      applyBtnFmt: 'Aplicar mudanças ({n} afetadas)', confirmTitle: 'Mudar comportamento das cores', confirmIntro: 'Aplicar estas mudanças:',
      confirmTotalFmt: 'Total: {n} notas afetadas', confirmFollow: '(A lista de tarefas / o calendário externos acompanham automaticamente)',
      countFmt: '{n}', doneFmt: 'Pronto ({n} migradas)',
      hintTaskDesc: '→ sincroniza com a lista de tarefas KOVA (prazo com ~)',
      hintEventDesc: '→ sincroniza com o calendário KOVA (evento de dia inteiro)', hintMemoDesc: '→ nunca sincroniza',
    },
    status: {
      title: 'Status da sincronização', justNow: 'Agora mesmo', secFmt: 'há {n} s', minFmt: 'há {n} min', hourFmt: 'há {n} h',
      dayFmt: 'há {n} d', syncing: 'Sincronizando…', errPrefix: 'Erro: ', lastSyncedFmt: 'Última sincronização {r}',
      waiting: 'Não sincronizado (aguardando edições externas)', pullLabel: 'Trazer mudanças externas', pullBtn: 'Sincronizar agora', done: 'Pronto',
      toastSyncingFmt: 'Sincronizando... 0/{n}', toastSyncedFmt: '{n} sincronizadas', toastPulled: 'Mudanças externas trazidas',
      toastFailedFmt: 'Falha na sincronização: {e}',
      hint: 'Traz para o KOVA o que foi editado na lista de tarefas e no calendário',
    },
    test: {
      title: 'Teste de conexão', btn: 'Testar lista de tarefas / calendário', retry: 'Testar de novo',
      testing: 'Testando…', running: 'Executando…', empty: '(relatório vazio)',
      hint: 'Use se as notas não sincronizam. Verifica cada etapa (acesso, contêineres, gravação de teste).',
    },
  },
  id: {
    reset: {
      title: 'Atur ulang data sinkron', btn: 'Hapus semua acara/tugas eksternal', confirmTitle: 'Atur ulang data sinkron',
      confirmMessage: 'Menghapus tugas di daftar "KOVA" dan acara di kalender "KOVA" (tiga tahun ke belakang dan ke depan) di folder kalender.\nDaftar, kalender, dan catatan KOVA Anda tetap ada.',
      ok: 'Hapus', deleting: 'Menghapus…', doneFmt: 'Selesai ({n} catatan diatur ulang)', failedFmt: 'Gagal: {e}',
      hint: 'Untuk duplikat atau sinkron yang kacau. Catatan KOVA tetap ada.',
    },
    categories: {
      memo: 'Memo', task: 'Tugas', event: 'Acara', title: 'Perilaku warna', apply: 'Terapkan', applyBtn: 'Terapkan perubahan',
      applyBtnFmt: 'Terapkan perubahan ({n} terdampak)', confirmTitle: 'Ubah perilaku warna', confirmIntro: 'Terapkan perubahan berikut:',
      confirmTotalFmt: 'Total: {n} catatan terdampak', confirmFollow: '(Daftar tugas / kalender eksternal ikut menyesuaikan)',
      countFmt: '{n}', doneFmt: 'Selesai ({n} dipindahkan)',
      hintTaskDesc: '→ sinkron ke daftar tugas KOVA (tenggat dengan ~)',
      hintEventDesc: '→ sinkron ke kalender KOVA (acara sehari penuh)', hintMemoDesc: '→ tidak pernah disinkronkan',
    },
    status: {
      title: 'Status sinkron', justNow: 'Baru saja', secFmt: '{n} dtk lalu', minFmt: '{n} mnt lalu', hourFmt: '{n} jam lalu',
      dayFmt: '{n} hari lalu', syncing: 'Menyinkronkan…', errPrefix: 'Galat: ', lastSyncedFmt: 'Terakhir sinkron {r}',
      waiting: 'Belum sinkron (menunggu perubahan eksternal)', pullLabel: 'Ambil perubahan eksternal', pullBtn: 'Sinkronkan sekarang', done: 'Selesai',
      toastSyncingFmt: 'Menyinkronkan... 0/{n}', toastSyncedFmt: '{n} disinkronkan', toastPulled: 'Perubahan eksternal diambil',
      toastFailedFmt: 'Sinkron gagal: {e}',
      hint: 'Membawa suntingan di daftar tugas dan kalender kembali ke KOVA',
    },
    test: {
      title: 'Uji koneksi sinkron', btn: 'Uji daftar tugas / kalender', retry: 'Uji lagi',
      testing: 'Menguji…', running: 'Berjalan…', empty: '(laporan kosong)',
      hint: 'Tekan jika catatan tidak tersinkron. Memeriksa tiap langkah (akses, wadah, tulis uji).',
    },
  },
};

/** The table for a page language; English for a language without its own. @param {string} lang */
export function syncTexts(lang) {
  if (lang === 'ja') return ja;
  const more = MORE[lang];
  return more ? { switches: en.switches, ...more } : en;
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
