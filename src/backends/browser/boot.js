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
// The big files start arriving at once, while the page checks its service worker and waits
// for its turn (one tab at a time, below); the app's own requests then take these.
['brivo.js', 'brivo.wasm', 'brivo.data'].forEach(function (name) {
  var link = document.createElement('link');
  link.rel = 'preload';
  link.href = Module.locateFile(name);
  link.as = name === 'brivo.js' ? 'script' : 'fetch';
  if (link.as === 'fetch') link.crossOrigin = 'anonymous';  // as the app's fetch and XHR ask
  document.head.appendChild(link);
});
// Offline play comes from the service worker (sw.js). A newer build waiting to take over
// does so before the app starts, and the page starts again under it (what was fetched so far
// came through the old worker, whole from its build). Only that check is waited for (the
// browser's own records); registering, which fetches sw.js to look for a newer build, goes
// on beside the app's start: a build it finds waits for the next page load.
(async function start() {
  if ('serviceWorker' in navigator) {
    try {
      var reg = await navigator.serviceWorker.getRegistration();
      if (reg && reg.waiting && navigator.serviceWorker.controller) {
        navigator.serviceWorker.addEventListener('controllerchange', function () { location.reload(); });
        reg.waiting.postMessage('brivo-activate');
        return;
      }
    } catch (e) {
      console.log('Service worker not read: ' + e);
    }
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.log('Service worker not registered: ' + e);
    });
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
