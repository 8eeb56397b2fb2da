/**
 * Edge-zone page texts: the pill's tooltip. Pure data: imported by the page and by the Node tests.
 */

/** @type {import('../lib/i18n.js').I18nDict} */
export const EDGE_DICT = {
  ja: { zoneTitle: 'クリックでこの画面に KOVA を呼ぶ' },
  en: { zoneTitle: 'Click to bring KOVA to this screen' },
  fr: { zoneTitle: 'Cliquer pour amener KOVA sur cet écran' },
  de: { zoneTitle: 'Klicken, um KOVA auf diesen Bildschirm zu holen' },
  es: { zoneTitle: 'Haz clic para traer KOVA a esta pantalla' },
  zh: { zoneTitle: '点击将 KOVA 调到此屏幕' },
  ko: { zoneTitle: '클릭하면 KOVA를 이 화면으로 불러옵니다' },
  pt: { zoneTitle: 'Clique para trazer o KOVA para esta tela' },
  id: { zoneTitle: 'Klik untuk memanggil KOVA ke layar ini' },
};
