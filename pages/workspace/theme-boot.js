// Runs before the page is drawn (a classic script at the top of the body): theme and opacity.
(function () {
  var style = null;
  var alpha = NaN;
  try {
    style = localStorage.getItem('kova-tevra-style');
    alpha = parseFloat(localStorage.getItem('kova-tevra-alpha') || '');
  } catch (e) {
    /* defaults stand */
  }
  if (style === 'white') document.body.classList.add('theme-white');
  var a = alpha >= 0.3 && alpha <= 1.0 ? alpha : 1.0;
  document.documentElement.style.setProperty('--tevra-alpha', String(a));
})();
