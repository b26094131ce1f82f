// Starts the app: no script or style runs inline in the page, so the site's content
// security policy allows no inline code at all.
// A published site (scripts/publish.sh) names the big files by a hash of their bytes, so a
// browser keeps them for good; publish.sh writes their names here. A build as it is made
// uses the plain names.
var BRIVO_FILES = {/*@FILES@*/};
var statusBox = document.getElementById('status');
var canvas = document.getElementById('canvas');
canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
var Module = {
  canvas: canvas,
  locateFile: function (name) { return BRIVO_FILES[name] || name; },
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  setStatus: function (text) { statusBox.textContent = text; statusBox.hidden = !text; },
  onAbort: function (what) { statusBox.hidden = false; statusBox.textContent = 'Erro: ' + what; }
};
// Offline play comes from the service worker (sw.js). A newer build waiting to take over
// does so before any of the app's files is fetched, and the page starts again under it.
(async function start() {
  if ('serviceWorker' in navigator) {
    try {
      var reg = await navigator.serviceWorker.register('sw.js');
      if (reg.waiting && navigator.serviceWorker.controller) {
        navigator.serviceWorker.addEventListener('controllerchange', function () { location.reload(); });
        reg.waiting.postMessage('brivo-activate');
        return;
      }
    } catch (e) {
      console.log('Service worker not registered: ' + e);
    }
  }
  // One tab plays at a time: two would each save their own progress over the other's
  // stars. A second tab waits, and starts when the first one closes.
  var load = function () {
    var script = document.createElement('script');
    script.src = BRIVO_FILES['brivo.js'] || 'brivo.js';
    document.body.appendChild(script);
    return new Promise(function () {});  // held for as long as this page lives
  };
  if (!navigator.locks) { load(); return; }
  var waiting = setTimeout(function () {
    statusBox.hidden = false;
    statusBox.textContent = 'A app já está aberta noutro separador: feche-o para jogar aqui.';
  }, 1000);
  navigator.locks.request('brivo-app', function () {
    clearTimeout(waiting);
    statusBox.textContent = 'A carregar…';
    return load();
  });
})();
