// Texts of this page that are not in the dictionary. They exist in Japanese and English: English
// when the language is "en", Japanese otherwise. The load-failure notices are shown in every
// language, since they explain why a view is empty.

/**
 * English for "en", Japanese otherwise.
 * @param {string} lang @param {string} ja @param {string} en
 */
const jaEn = (lang, ja, en) => (lang === 'en' ? en : ja);

/** @param {string} lang */
export function messagesFor(lang) {
  /** @param {string} ja @param {string} en */
  const m = (ja, en) => jaEn(lang, ja, en);
  return {
    makeProjectAsk: m('この付箋をプロジェクトにしますか？', 'Turn this note into a project?'),
    makeProjectOk: m('プロジェクトにする', 'Make a project'),
    cancel: m('キャンセル', 'Cancel'),
    markDone: m('完了にする', 'Mark done'),
    markNotDone: m('未完了に戻す', 'Mark not done'),
    ejectFromProject: m('プロジェクトから出す', 'Remove from project'),
    turnBackTitle: m('プロジェクトを付箋に戻す', 'Turn back into a note'),
    archiveBoxTitle: m('プロジェクトをアーカイブ', 'Archive this project'),
    /** @param {number} n */
    turnBackAsk: (n) =>
      n > 0
        ? m(`このプロジェクトを付箋に戻しますか？ 中の付箋 ${n} 件は外（キャンバス）に出ます。`,
          `Turn this project back into a note? Its ${n} note(s) will move out onto the canvas.`)
        : m('このプロジェクトを付箋に戻しますか？', 'Turn this project back into a note?'),
    turnBackOk: m('付箋に戻す', 'Turn back'),
    /** @param {number} n */
    archiveBoxAsk: (n) =>
      n > 0
        ? m(`このプロジェクトを丸ごとアーカイブしますか？（箱＋付箋 ${n} 件）アーカイブから復元できます。`,
          `Archive this whole project (box + ${n} note(s))? You can restore it from the Archive.`)
        : m('このプロジェクトをアーカイブしますか？ アーカイブから復元できます。',
          'Archive this project? You can restore it from the Archive.'),
    archiveOk: m('アーカイブ', 'Archive'),
    /** @param {number} n */
    sweepLabel: (n) => m(`完了をしまう ${n}`, `Archive done · ${n}`),
    /** @param {number} n */
    sweepAsk: (n) => m(`完了した ${n} 件をアーカイブしますか？`, `Archive ${n} completed task(s)?`),
    /** @param {number} n */
    archiveFailed: (n) =>
      m(`${n} 件の付箋をアーカイブに移せませんでした。ボードに残しています。`,
        `Couldn't move ${n} note(s) to the archive. They stay on the board.`),
    periodSaveFailed: m('期間を保存できませんでした。元の日付に戻しています。',
      "Couldn't save the new dates. The note keeps its old ones."),
    hourDragOff: m('終日の付箋は時間軸では動かせません', 'All-day notes cannot be moved on the hour scale'),
    trashFailed: m('付箋をゴミ箱に移せませんでした。ボードに残しています。',
      "Couldn't move the note to the trash. It stays on the board."),
    knobTitle: m('他の付箋へドラッグで接続／何もない所へ離すと子付箋を作成',
      'Drag to another note to connect — or drop on empty space to spawn a child note'),
    edgeDelete: m('削除', 'Delete'),
    loadFailed: LOAD_FAILED[lang] || LOAD_FAILED.en,
    archiveLoadFailed: ARCHIVE_LOAD_FAILED[lang] || ARCHIVE_LOAD_FAILED.en,
  };
}

/** @type {Record<string, string>} */
const LOAD_FAILED = {
  ja: 'ワークスペースの付箋を読み込めませんでした。ファイルには手を触れていません。再読み込みしてください。',
  en: "Couldn't load the workspace notes. Your files were left untouched; reload to try again.",
  fr: "Impossible de charger les notes de l'espace de travail. Vos fichiers sont intacts ; rechargez pour réessayer.",
  de: 'Die Notizen des Arbeitsbereichs konnten nicht geladen werden. Ihre Dateien sind unverändert; laden Sie neu.',
  es: 'No se pudieron cargar las notas del espacio de trabajo. Tus archivos no se han tocado; recarga para reintentar.',
  zh: '无法加载工作区便签。文件未被改动，请重新加载。',
  ko: '워크스페이스 메모를 불러오지 못했습니다. 파일은 그대로입니다. 다시 불러오세요.',
  pt: 'Não foi possível carregar as notas da área de trabalho. Seus arquivos não foram alterados; recarregue.',
  id: 'Catatan ruang kerja tidak dapat dimuat. Berkas Anda tidak diubah; muat ulang untuk mencoba lagi.',
};

/** @type {Record<string, string>} */
const ARCHIVE_LOAD_FAILED = {
  ja: 'アーカイブを読み込めませんでした。ファイルには手を触れていません。もう一度開いてください。',
  en: "Couldn't read the archive. Your files were left untouched; open the archive again to retry.",
  fr: "Impossible de lire les archives. Vos fichiers sont intacts ; rouvrez les archives pour réessayer.",
  de: 'Das Archiv konnte nicht gelesen werden. Ihre Dateien sind unverändert; öffnen Sie das Archiv erneut.',
  es: 'No se pudo leer el archivo. Tus archivos no se han tocado; vuelve a abrir el archivo para reintentar.',
  zh: '无法读取归档。文件未被改动，请重新打开归档。',
  ko: '보관함을 읽지 못했습니다. 파일은 그대로입니다. 보관함을 다시 여세요.',
  pt: 'Não foi possível ler o arquivo. Seus arquivos não foram alterados; abra o arquivo novamente.',
  id: 'Arsip tidak dapat dibaca. Berkas Anda tidak diubah; buka arsip lagi untuk mencoba lagi.',
};
