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
  onAbort: function (what) { statusBox.hidden = false; statusBox.textContent = 'Erro: ' + what; }
};
// The app's code is fetched and compiled at once, beside the page's checks below (the
// browser compiles a streamed module while its bytes arrive); the app's script then takes
// that module instead of fetching its own. A server that does not send application/wasm
// gets the plain way: the bytes fetched again and compiled whole.
var wasmUrl = Module.locateFile('brivo.wasm');
var compiled = (WebAssembly.compileStreaming
  ? WebAssembly.compileStreaming(fetch(wasmUrl, { credentials: 'same-origin' }))
  : Promise.reject(new Error('no streaming compile'))
).catch(function () {
  return fetch(wasmUrl, { credentials: 'same-origin' })
    .then(function (r) { return r.arrayBuffer(); })
    .then(function (bytes) { return WebAssembly.compile(bytes); });
});
Module.instantiateWasm = function (imports, done) {
  compiled.then(function (module) {
    return WebAssembly.instantiate(module, imports).then(function (instance) { return [instance, module]; });
  }).then(function (made) { done(made[0], made[1]); },  // the app starts from here: its faults are its own
    function (e) { Module.onAbort(String(e)); });
  return {};  // the exports come through done()
};
// The preloaded resources start arriving too (the app's script reads them by XHR).
var preload = document.createElement('link');
preload.rel = 'preload';
preload.href = Module.locateFile('brivo.data');
preload.as = 'fetch';
preload.crossOrigin = 'anonymous';  // as the app's XHR asks
document.head.appendChild(preload);
// The app's script runs beside the checks below, but its main() waits for them: until then
// a run dependency holds it (the script's own status lines stay off the screen meanwhile).
var turn = { held: true, release: null };
Module.setStatus = function (text) {
  if (turn.held) return;
  statusBox.textContent = text;
  statusBox.hidden = !text;
};
Module.preRun = [function () {
  if (!turn.held) return;
  Module.addRunDependency('brivo-turn');
  turn.release = function () { Module.removeRunDependency('brivo-turn'); };
}];
function takeTurn() {
  turn.held = false;
  if (turn.release) turn.release();
}
(function loadScript() {
  var script = document.createElement('script');
  script.src = Module.locateFile('brivo.js');
  document.body.appendChild(script);
})();
// Offline play comes from the service worker (sw.js). A newer build waiting to take over
// does so before the app's main() runs, and the page starts again under it (what was
// fetched so far came through the old worker, whole from its build). Only that check is
// waited for (the browser's own records); registering, which fetches sw.js to look for a newer build, goes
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
  var play = function () {
    takeTurn();
    return new Promise(function () {});  // held for as long as this page lives
  };
  if (!navigator.locks) { play(); return; }
  var waiting = setTimeout(function () {
    statusBox.hidden = false;
    statusBox.textContent = 'A app já está aberta noutro separador: feche-o para jogar aqui.';
  }, 1000);
  navigator.locks.request('brivo-app', function () {
    clearTimeout(waiting);
    statusBox.textContent = 'A carregar…';
    return play();
  });
})();
