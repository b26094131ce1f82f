// The page's part of playing on a tablet: nothing the browser does with a finger (scroll,
// zoom, the long-press menu, selection) gets between the finger and the game; sound starts
// on the first touch; a touch on the play button asks for full screen and landscape; and
// in portrait a picture asks for the device to be turned, taking every touch meanwhile.
// Loaded before the app, so its listeners come before SDL's.
(function () {
  'use strict';
  var canvas = null;
  var turn = null;
  var fullscreenArea = null;  // [x0, y0, x1, y1], fractions of the canvas from its top-left

  var touchDevice = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  var portraitQuery = window.matchMedia('(orientation: portrait)');
  var portrait = function () { return touchDevice && portraitQuery.matches; };

  var block = function (e) { if (e.cancelable) e.preventDefault(); };
  var opts = { passive: false, capture: true };
  // Scrolling, pull-to-refresh and pinch start from a moving finger; double-tap zoom, the
  // long-press menu and selection have events of their own. Safari's pinch is a gesture.
  document.addEventListener('touchmove', block, opts);
  document.addEventListener('dblclick', block, opts);
  document.addEventListener('contextmenu', block, opts);
  document.addEventListener('selectstart', block, opts);
  document.addEventListener('dragstart', block, opts);
  document.addEventListener('gesturestart', block, opts);
  document.addEventListener('gesturechange', block, opts);
  // A pinch on a touchpad arrives as a wheel with the control key.
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) block(e); }, opts);

  // Browsers let an AudioContext start only from a gesture's handler; touchstart does not
  // count (Chrome), touchend and pointerup do. SDL's own resumer tries once, on touchstart.
  var resumeSound = function () {
    var sdl = window.Module && Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    // Suspended from the start; interrupted (Safari) after a call or another app's sound.
    if (ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted')) ctx.resume();
  };

  var inFullscreenArea = function (x, y) {
    if (!fullscreenArea || !canvas) return false;
    var r = canvas.getBoundingClientRect();
    var fx = (x - r.left) / r.width, fy = (y - r.top) / r.height;
    return fx >= fullscreenArea[0] && fx <= fullscreenArea[2] && fy >= fullscreenArea[1] && fy <= fullscreenArea[3];
  };

  var askFullscreen = function () {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) return;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock('landscape').catch(function () {});  // refused off mobile
    };
    try {
      var asked = request.call(root, { navigationUI: 'hide' });
      if (asked && asked.then) asked.then(lock, function () {}); else lock();
    } catch (e) { /* a browser without full screen plays in its window */ }
  };

  document.addEventListener('touchend', function (e) {
    resumeSound();
    var t = e.changedTouches && e.changedTouches[0];
    if (t && !portrait() && inFullscreenArea(t.clientX, t.clientY)) askFullscreen();
  }, opts);
  ['pointerup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, opts);
  });

  // Portrait: the turn picture over everything; keys stop there too (touches and the mouse
  // land on the picture, not the canvas).
  var showTurn = function () {
    if (!turn) return;
    var on = portrait();
    turn.hidden = !on;
    document.documentElement.classList.toggle('portrait', on);
  };
  var swallowKey = function (e) { if (portrait()) { e.stopImmediatePropagation(); block(e); } };
  window.addEventListener('keydown', swallowKey, true);
  window.addEventListener('keyup', swallowKey, true);
  if (portraitQuery.addEventListener) portraitQuery.addEventListener('change', showTurn);
  else portraitQuery.addListener(showTurn);
  window.addEventListener('resize', showTurn);
  window.addEventListener('orientationchange', showTurn);

  var start = function () {
    canvas = document.getElementById('canvas');
    turn = document.getElementById('turn');
    if (turn) ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click'].forEach(
      function (type) { turn.addEventListener(type, function (e) { e.stopPropagation(); block(e); }, opts); });
    showTurn();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();

  window.brivoTablet = {
    setFullscreenArea: function (area) { fullscreenArea = area; },
    fullscreenArea: function () { return fullscreenArea; },
    portrait: portrait
  };
})();
