// The browser build on a tablet, in headless Chromium with a touch screen:
//   - the intro waits on its first picture, silent, until the first touch starts it and
//     the sound, whose clips the browser decodes;
//   - pinch, double tap, swipes and a long press neither zoom nor scroll the page (a plain
//     page beside it shows the gestures would, here);
//   - the touch on the play button, and only that one, asks for full screen;
//   - in portrait the turn picture covers the game and takes the touches; back in
//     landscape the canvas has the device's pixels and the game takes touches again;
//   - the mouse still works;
//   - a second finger during a maze drag neither drags nor moves the path.
// Headless Chromium allows sound without a gesture: the page's AudioContext is made to
// wait for one, as a tablet's browser does.
//   node tablet.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { mazeWalk, cellPoint } = require('./lib/maze_walk.cjs');

const [url, out] = process.argv.slice(2);
// A 16:10 tablet at twice the pixels: the 16:9 design space is fitted with bands.
const W = 1024, H = 640, DPR = 2;
const landscape = { width: W, height: H, deviceScaleFactor: DPR, hasTouch: true, isMobile: true, isLandscape: true };
const portrait = { ...landscape, width: H, height: W, isLandscape: false };
// Design point (1920 x 1080, y up) to page point, fitted as the engine fits it.
const toPage = (x, y) => {
  const s = Math.min(W / 1920, H / 1080);
  const ox = (W - 1920 * s) / 2, oy = (H - 1080 * s) / 2;
  return [ox + x * s, H - (oy + y * s)];
};
// A maze cell's design point.

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Spies, in every page before its own scripts: full-screen and orientation requests, and
// the long-press menu with whether something refused it.
function installSpies() {
  try { sessionStorage.setItem('loads', Number(sessionStorage.getItem('loads')) + 1); } catch (e) { /* about:blank */ }
  window.__tablet = { fullscreen: 0, lock: 0, menus: [], mousedowns: 0 };
  // A touch must not also arrive as the browser's copy of it as a mouse.
  window.addEventListener('mousedown', () => __tablet.mousedowns++, true);
  const request = Element.prototype.requestFullscreen;
  if (request) Element.prototype.requestFullscreen = function (...a) { __tablet.fullscreen++; return request.apply(this, a); };
  if (window.ScreenOrientation && ScreenOrientation.prototype.lock) {
    const lock = ScreenOrientation.prototype.lock;
    ScreenOrientation.prototype.lock = function (...a) { __tablet.lock++; __tablet.lockedTo = a[0]; return lock.apply(this, a); };
  }
  window.addEventListener('contextmenu', (e) => __tablet.menus.push(e.defaultPrevented));
  // Headless Chromium lets any page start sound; a tablet's browser lets an AudioContext
  // run only once a gesture's handler (touchend, not touchstart) resumes it. As there:
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...a) {
      super(...a);
      if (!navigator.userActivation.isActive) super.suspend();
    }
    resume() {
      if (navigator.userActivation.isActive) return super.resume();
      __tablet.refusedResumes = (__tablet.refusedResumes || 0) + 1;
      return Promise.resolve();
    }
    // What SDL's mixer hands the page: the loudest sample of any block it filled.
    createScriptProcessor(...a) {
      const node = super.createScriptProcessor(...a);
      const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
      Object.defineProperty(node, 'onaudioprocess', {
        get: () => handler.get.call(node),
        set: (fn) => handler.set.call(node, fn && function (e) {
          fn.call(this, e);
          const b = e.outputBuffer;
          for (let c = 0; c < b.numberOfChannels; c++) {
            for (const v of b.getChannelData(c)) if (Math.abs(v) > (__tablet.loudest || 0)) __tablet.loudest = Math.abs(v);
          }
        }),
      });
      return node;
    }
    // The browser's own mixer hands the page whole buffers: the loudest sample of any one
    // that plays while sound runs.
    createBufferSource(...a) {
      const node = super.createBufferSource(...a);
      const start = node.start;
      node.start = (...s) => {
        const heard = () => {
          const b = node.buffer;
          for (let c = 0; b && c < b.numberOfChannels; c++) {
            for (const v of b.getChannelData(c)) if (Math.abs(v) > (__tablet.loudest || 0)) __tablet.loudest = Math.abs(v);
          }
        };
        if (this.state === 'running') heard();
        else this.addEventListener('statechange', () => { if (this.state === 'running') heard(); }, { once: true });
        return start.apply(node, s);
      };
      return node;
    }
  };
}

// What a gesture may have changed on a page.
// Puppeteer's evaluate runs as a user gesture, which would let sound start on its own: the
// test reads pages through the protocol without one.
async function inPage(cdp, fn) {
  const r = await cdp.send('Runtime.evaluate', { expression: `(${fn})()`, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error('in the page: ' + (r.exceptionDetails.exception || {}).description);
  return r.result.value;
}

const pageState = (cdp) => inPage(cdp, () => ({
  scale: window.visualViewport ? window.visualViewport.scale : 1,
  offset: window.visualViewport ? [visualViewport.offsetLeft, visualViewport.offsetTop] : [0, 0],
  scroll: [window.scrollX, window.scrollY, document.scrollingElement.scrollTop],
  selection: String(window.getSelection()),
  menus: (window.__tablet || { menus: [] }).menus.slice(),
  loads: (() => { try { return Number(sessionStorage.getItem('loads')); } catch (e) { return -1; } })(),
}));

// The gestures a child's hands make, around page point (x, y): a swipe each way (scroll,
// pull to refresh), a pinch, a double tap, a long press. check(name) after each.
async function gestures(cdp, x, y, check) {
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([px, py, id]) => ({ x: px, y: py, id, radiusX: 4, radiusY: 4, force: 1 })) });
  const swipe = async (dx, dy) => {
    await touch('touchStart', [[x, y, 1]]);
    for (let i = 1; i <= 10; i++) { await sleep(16); await touch('touchMove', [[x + dx * i / 10, y + dy * i / 10, 1]]); }
    await touch('touchEnd', []);
    await sleep(600);
  };
  await swipe(-100, -250);
  await check('swipe up');
  await swipe(0, 250);
  await check('swipe down');
  for (let k = 0; k < 2; k++) { await touch('touchStart', [[x, y, 1]]); await sleep(30); await touch('touchEnd', []); await sleep(80); }
  await sleep(600);
  await check('double tap');
  await touch('touchStart', [[x, y, 1]]);
  await sleep(1500);
  await touch('touchEnd', []);
  await sleep(500);
  await check('long press');
  await touch('touchStart', [[x - 20, y, 1]]);
  await touch('touchStart', [[x - 20, y, 1], [x + 20, y, 2]]);
  for (let i = 1; i <= 10; i++) { await sleep(16); await touch('touchMove', [[x - 20 - i * 15, y, 1], [x + 20 + i * 15, y, 2]]); }
  await touch('touchEnd', []);
  await sleep(600);
  await check('pinch');
}

// The app's page and what the steps use on it.
async function openApp(browser, log) {
  const page = await browser.newPage();
  await page.emulate({ viewport: landscape, userAgent: await browser.userAgent() });
  await page.evaluateOnNewDocument(installSpies);
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('PAGE ERROR ' + e.message));
  const cdp = await page.target().createCDPSession();
  await page.goto(url, { waitUntil: 'load' });

  const logged = (text) => log.some((l) => l.includes(text));
  const waitFor = async (text, seconds) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (logged(text)) return;
      await sleep(100);
    }
    throw new Error(`no "${text}" within ${seconds} s`);
  };
  const waitUntil = async (what, fn, seconds) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (await inPage(cdp, fn)) return;
      await sleep(100);
    }
    throw new Error(`${what}: not within ${seconds} s`);
  };
  const step = async (name, fn) => {
    const t = Date.now();
    await fn();
    await page.screenshot({ path: path.join(out, name + '.png') });
    console.log(`tablet: ${name} ok (${((Date.now() - t) / 1000).toFixed(1)} s)`);
  };
  const tap = (x, y) => page.touchscreen.tap(...toPage(x, y));
  const sound = () => inPage(cdp, () => {
    const ctx = window.Module && ((Module.brivoMixer && Module.brivoMixer.ctx) || (Module.SDL2 && Module.SDL2.audioContext));
    return ctx ? ctx.state : 'none';
  });
  const spies = () => inPage(cdp, () => ({ ...window.__tablet, fullscreenElement: !!document.fullscreenElement }));
  return { browser, page, cdp, log, logged, waitFor, waitUntil, step, tap, sound, spies };
}

const expect = (ok, what) => { if (!ok) throw new Error(what); };
// Whether a gesture moved or zoomed a page.
const moved = (st) => st.scale !== 1 || st.offset.some((v) => v !== 0) || st.scroll.some((v) => v !== 0);

async function introWaits(t) {
  const { cdp, logged, waitFor, sound } = t;
  await waitFor('HomeScreen Initialize', 60);
  await sleep(5000);
  expect(!logged('intro starts on the first touch'), 'the intro started without a touch');
  const s = await sound();
  expect(s === 'suspended', `sound before any touch: ${s} (want a suspended audio context)`);
  expect(await inPage(cdp, () => brivoTablet.fullscreenArea() === null), 'the play button counts as touchable under the intro');
}

async function introStarts(t) {
  const { waitFor, waitUntil, tap, sound, spies } = t;
  const touched = Date.now();
  await tap(960, 540);
  await waitFor('intro starts on the first touch', 5);
  const intro = Date.now() - touched;
  await waitUntil('sound running after the first touch', () => (Module.brivoMixer ? Module.brivoMixer.ctx : Module.SDL2.audioContext).state === 'running', 3);
  console.log(`tablet: intro ${intro} ms and sound ${Date.now() - touched} ms after the touch (within the polling)`);
  // The sounds the intro and the home screen play are decoded by the browser (the mixer
  // has nothing to play otherwise): some clips with samples, none refused, and the mixer
  // hands the page sound, not silence.
  await waitUntil('sound clips decoded', () => !!Module.brivoAudio && Module.brivoAudio.decoded > 0, 10);
  const clips = await inPage(t.cdp, () => Module.brivoAudio);
  console.log(`tablet: ${clips.decoded} sound clips decoded (${clips.frames} frames; slowest ${clips.slowestMs.toFixed(1)} ms for ${clips.slowestFrames} frames), ${clips.failed} refused`);
  expect(clips.frames > 0, 'the decoded sound clips hold no samples');
  expect(clips.failed === 0, `${clips.failed} sound clips could not be decoded`);
  await waitUntil('the mixer playing a decoded clip', () => (__tablet.loudest || 0) > 0, 5);
  // The intro runs 9 s; then the play button can be touched.
  await waitUntil('the play button after the intro', () => brivoTablet.fullscreenArea() !== null, 15);
  const s = await spies();
  expect(s.fullscreen === 0, 'a touch off the play button asked for full screen');
  expect(s.mousedowns === 0, `a touch also came as ${s.mousedowns} mouse presses`);
}

// A plain page first (one without a viewport of its own, as most of the web): the same
// gestures zoom or scroll it, so they do reach pages here.
async function plainPageMoves(t) {
  const { browser } = t;
  const plain = await browser.newPage();
  await plain.emulate({ viewport: landscape, userAgent: await browser.userAgent() });
  await plain.setContent('<p style="font-size:40px">' + 'words to select and scroll '.repeat(400) + '</p>');
  const plainCdp = await plain.target().createCDPSession();
  const control = [];
  const snap = (st) => JSON.stringify({ ...st, menus: [] });
  let last = snap(await pageState(plainCdp));
  await gestures(plainCdp, W / 2, H / 2, async (name) => {
    const st = await pageState(plainCdp);
    const now = snap(st);
    control.push(`${name}: ${now !== last ? 'moved' : 'still'} (scale ${st.scale.toFixed(2)}${st.menus.length ? ', menu' : ''})`);
    last = now;
  });
  await plain.close();
  console.log('tablet: a plain page: ' + control.join(', '));
  expect(control.some((c) => c.includes('moved')), 'the gestures moved not even a plain page: they prove nothing here');
}

async function gesturesRefused(t) {
  const { page, cdp, log, spies } = t;
  await page.bringToFront();
  const before = log.length;
  const [x, y] = toPage(500, 880);  // sky, away from the buttons
  await gestures(cdp, x, y, async (name) => {
    const st = await pageState(cdp);
    expect(st.scale === 1, `${name}: the page zoomed to ${st.scale}`);
    expect(!moved(st), `${name}: the page moved: ${JSON.stringify(st)}`);
    expect(st.selection === '', `${name}: text got selected: "${st.selection}"`);
    expect(st.menus.every((refused) => refused), `${name}: a long-press menu was let through`);
    expect(st.loads === 1, `${name}: the page reloaded`);
  });
  expect(!log.slice(before).some((l) => l.includes('Scene loaded')), 'a gesture on the sky changed the screen');
  // Headless Chromium has no double-tap zoom, long-press menu or selection even on a
  // plain page (see the line above): for those the page's own refusals are checked.
  const guards = await inPage(cdp, () => {
    const c = document.getElementById('canvas');
    const cs = getComputedStyle(c);
    const refused = (type, Kind) => {
      const e = new Kind(type, { bubbles: true, cancelable: true });
      c.dispatchEvent(e);
      return e.defaultPrevented;
    };
    return { touchAction: cs.touchAction, userSelect: cs.userSelect || cs.webkitUserSelect,
             callout: cs.webkitTouchCallout || 'none', menu: refused('contextmenu', MouseEvent),
             doubleClick: refused('dblclick', MouseEvent), select: refused('selectstart', Event) };
  });
  expect(guards.touchAction === 'none' && guards.userSelect === 'none' && guards.callout === 'none' &&
         guards.menu && guards.doubleClick && guards.select, 'the canvas lets a gesture through: ' + JSON.stringify(guards));
  expect((await spies()).fullscreen === 0, 'a gesture off the play button asked for full screen');
}

async function playFullscreen(t) {
  const { page, cdp, waitFor, tap, spies } = t;
  await tap(960, 270);
  await waitFor('Scene loaded: WeekSelection', 20);
  const s = await spies();
  console.log(`tablet: full screen asked ${s.fullscreen}x (granted: ${s.fullscreenElement}), landscape lock asked ${s.lock}x`);
  expect(s.fullscreen === 1, `the touch on play asked for full screen ${s.fullscreen} times`);
  if (s.fullscreenElement) await inPage(cdp, () => document.exitFullscreen());
  await page.setViewport(landscape);
  await sleep(1500);
}

async function portraitTakesTheTouches(t) {
  const { page, log, waitUntil } = t;
  await page.setViewport(portrait);
  await waitUntil('the turn picture', () => {
    const t = document.getElementById('turn');
    const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return t && !t.hidden && getComputedStyle(t).display !== 'none' && t.contains(hit);
  }, 3);
  const before = log.length;
  // Where the weeks are, in any placement: nothing gets through.
  for (const [x, y] of [[W * 0.46 / 2, H * 0.36], [H / 2, W / 2], [H * 0.25, W * 0.4]]) await page.touchscreen.tap(x, y);
  await page.mouse.click(H / 2, W / 2);
  await sleep(2500);
  expect(!log.slice(before).some((l) => l.includes('Scene loaded')), 'a touch went through the turn picture');
}

async function landscapeAgain(t) {
  const { page, waitFor, waitUntil, tap } = t;
  await page.setViewport(landscape);
  await waitUntil('the turn picture gone', () => document.getElementById('turn').hidden, 3);
  await waitUntil(`a canvas of ${W * DPR} x ${H * DPR} pixels`, `() => { const c = document.getElementById('canvas');
    return c.width === ${W * DPR} && c.height === ${H * DPR}; }`, 3);
  await sleep(500);
  await tap(470, 690);  // the first page's second week
  await waitFor('Scene loaded: GameSelection', 60);
  await sleep(1500);
}


async function mazeTwoFingers(t) {
  const { page, cdp, log, waitFor } = t;
  const [mx, my] = toPage(1130, 520);
  await page.mouse.click(mx, my);  // the mouse: the maze card
  await waitFor('Scene loaded: Path', 30);
  await waitFor('MazeCircle 0 ', 10);
  await sleep(3500);  // the maze's own introduction
  const { walk, rows } = mazeWalk(log);
  expect(walk.length >= 7, `no walk from the maze's start in ${rows.length} logged rows`);
  const at = (i, id) => { const [x, y] = toPage(...cellPoint(...walk[i])); return { x, y, id, radiusX: 4, radiusY: 4, force: 1 }; };
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const adds = () => log.filter((l) => l.startsWith('Adding X:')).length;

  await touch('touchStart', [at(0, 1)]);
  for (let i = 1; i <= 3; i++) { await sleep(120); await touch('touchMove', [at(i, 1)]); }
  await sleep(500);
  const first = adds();
  expect(first >= 3, `the first finger's drag added ${first} cells`);
  // A second finger comes down on the path's head and goes on along the corridor.
  const before = log.length;
  await touch('touchStart', [at(3, 1), at(3, 2)]);
  for (let i = 4; i < walk.length; i++) { await sleep(120); await touch('touchMove', [at(3, 1), at(i, 2)]); }
  await sleep(300);
  await touch('touchMove', [at(3, 1)]);  // the second finger lifts
  await sleep(500);
  const during = log.slice(before).filter((l) => /^(Adding|backtrack|Wall hit|Invalid position)/.test(l));
  expect(during.length === 0, `the second finger moved the path: ${during.join(' | ')}`);
  await page.screenshot({ path: path.join(out, 'maze-second-finger.png') });
  // The first finger still drags.
  for (let i = 4; i < walk.length; i++) { await sleep(120); await touch('touchMove', [at(i, 1)]); }
  await sleep(500);
  await touch('touchEnd', []);
  await sleep(300);
  expect(adds() > first, 'the first finger stopped dragging after the second one');
  const counts = log.filter((l) => l.startsWith('Adding X:')).map((l) => Number(/count:(\d+)/.exec(l)[1]));
  expect(counts.every((c, i) => c === counts[0] + i), `one path, cell after cell: ${counts.join(',')}`);
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The server's certificate comes from the run's own CA (tests/web/run.sh).
  if (process.env.BRIVO_WEB_SPKI) args.push('--ignore-certificate-errors-spki-list=' + process.env.BRIVO_WEB_SPKI);
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', args });
  const log = [];
  let failed = false;
  try {
    const t = await openApp(browser, log);
    await t.step('intro-waits', () => introWaits(t));
    await t.step('intro-starts', () => introStarts(t));
    await t.step('gestures', async () => {
      await plainPageMoves(t);
      await gesturesRefused(t);
    });
    await t.step('play-fullscreen', () => playFullscreen(t));
    await t.step('portrait', () => portraitTakesTheTouches(t));
    await t.step('landscape', () => landscapeAgain(t));
    await t.step('maze-two-fingers', () => mazeTwoFingers(t));
  } catch (e) {
    failed = true;
    console.log('tablet: FAILED: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
    console.log(`tablet: page log in ${path.join(out, 'console.log')}`);
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}
main();
