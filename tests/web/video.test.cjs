// Video in the browser: opens week 7's quiz by touch, starts the question and checks that
// its clip's pictures reach the screen and move on, and that the end of the clip arrives
// (the quiz goes on to its answer phase with the waiting loop); then again with clips the
// browser cannot decode, which are logged and still end, so the quiz goes on.
//   node video.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [url, out] = process.argv.slice(2);
const W = 1280, H = 720;
// Design point (1920 x 1080, y up) to page point.
const toScreen = (x, y) => [x * W / 1920, H - y * H / 1080];
// The quiz's video area in design space (the Videos group: centre 620,560, 1120 x 630), a
// margin inside its edges.
const AREA = (() => {
  const [x0, y0] = toScreen(620 - 500, 560 + 280), [x1, y1] = toScreen(620 + 500, 560 - 280);
  return { x: Math.round(x0), y: Math.round(y0), width: Math.round(x1 - x0), height: Math.round(y1 - y0) };
})();

// RGBA pixels of an 8-bit RGB or RGBA PNG (what Chromium's screenshots are).
function decodePng(buf) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('unexpected PNG kind');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 4; k++) px[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    prev = line;
  }
  return { width, height, px };
}

// Share of pixels whose colour differs by more than a little between two pictures.
function changed(a, b) {
  let n = 0;
  for (let i = 0; i < a.px.length; i += 4)
    if (Math.abs(a.px[i] - b.px[i]) + Math.abs(a.px[i + 1] - b.px[i + 1]) + Math.abs(a.px[i + 2] - b.px[i + 2]) > 24) n++;
  return n / (a.px.length / 4);
}

function meanColour(a) {
  const sum = [0, 0, 0];
  for (let i = 0; i < a.px.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += a.px[i + k];
  return sum.map((v) => v / (a.px.length / 4));
}

// How many distinct coarse colours a picture has: a flat fill has one or two.
function colours(a) {
  const seen = new Set();
  for (let i = 0; i < a.px.length; i += 4) seen.add((a.px[i] >> 4) << 8 | (a.px[i + 1] >> 4) << 4 | a.px[i + 2] >> 4);
  return seen.size;
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The server's certificate comes from the run's own CA (tests/web/run.sh).
  if (process.env.BRIVO_WEB_SPKI) args.push('--ignore-certificate-errors-spki-list=' + process.env.BRIVO_WEB_SPKI);
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', args });
  let failure = null;
  try {
    await playQuestion(browser, 'clips', {});
    await playQuestion(browser, 'canvas', { noVideoFrame: true });
    await playQuestion(browser, 'broken', { broken: true });
    await playQuestion(browser, 'congratulations', { lastGame: true });
  } catch (e) {
    failure = e.message;
  } finally {
    await browser.close();
  }
  if (failure) {
    console.log(`video: FAILED: ${failure}`);
    process.exit(1);
  }
  console.log('video: ok');
}

// Progress with every game won but week 7's quiz (emission 8), in the desktop file's layout.
function progressBeforeTheLastGame() {
  const weeks = [];
  for (let w = 1; w <= 52; w++) {
    const games = [0, 1, 2].map((g) => `        <boolean>${w === 8 && g === 0 ? 'false' : 'true'}</boolean>\r\n`).join('');
    weeks.push(`    <WeekGames>\r\n      <Week>${w}</Week>\r\n      <GamesCompleted>\r\n${games}      </GamesCompleted>\r\n    </WeekGames>\r\n`);
  }
  return '\ufeff<?xml version="1.0" encoding="utf-8"?>\r\n' +
    '<CompletedGamesData xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\r\n' +
    `  <AppCompleted>false</AppCompleted>\r\n  <Weeks>\r\n${weeks.join('')}  </Weeks>\r\n</CompletedGamesData>`;
}

// The pictures went straight into their texture; then the canvas's WebGL context is lost
// and given back while the clip plays: the clip still reaches the screen, in its colours,
// moving on (and the touches after this still arrive).
async function afterContextLoss(page, shot, sleep) {
  const written = await page.evaluate(() => Object.values(Module.brivoVideo.items).reduce((n, i) => n + (i.uploads || 0), 0));
  if (!(written > 0)) throw new Error('no video picture was written straight into its texture');
  const lost = await page.evaluate(async () => {
    const c = document.querySelector('canvas');
    const gl = c.getContext('webgl2') || c.getContext('webgl');
    const ext = gl && gl.getExtension('WEBGL_lose_context');
    if (!ext) return 'no WEBGL_lose_context';
    const restored = new Promise((r) => c.addEventListener('webglcontextrestored', r, { once: true }));
    ext.loseContext();
    await new Promise((r) => setTimeout(r, 300));
    ext.restoreContext();
    await Promise.race([restored, new Promise((r) => setTimeout(r, 3000))]);
    return gl.isContextLost() ? 'the context was not given back' : '';
  });
  if (lost) throw new Error(lost);
  await sleep(800);
  const a = await shot('restored-1');
  await sleep(700);
  const b = await shot('restored-2');
  const [r, , bl] = meanColour(a);
  console.log(`video: after the context was lost and given back: ${colours(a)} colours, ${(changed(a, b) * 100).toFixed(1)}% changed`);
  if (colours(a) < 8) throw new Error('after the context was given back the video area shows no picture');
  if (bl <= r) throw new Error(`after the context was given back the colours are off (red ${r.toFixed(0)}, blue ${bl.toFixed(0)})`);
  if (changed(a, b) < 0.01) throw new Error('after the context was given back the video pictures do not move on');
}

// Opens week 7's quiz by touch and plays its question. noVideoFrame: a browser without
// WebCodecs (pictures through a canvas); broken: every clip handed to a video element is
// bytes no browser decodes, and the quiz must go on all the same; lastGame: the quiz is the
// programme's last game, and winning it plays the congratulations clip, then the diploma.
async function playQuestion(browser, name, { broken = false, noVideoFrame = false, lastGame = false }) {
  const dir = path.join(out, name);
  fs.mkdirSync(dir, { recursive: true });
  const log = [];
  const page = await browser.newPage();
  try {
    await page.emulate({ viewport: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true, isMobile: true, isLandscape: true },
                         userAgent: await browser.userAgent() });
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('PAGE ERROR ' + e.message));
    if (noVideoFrame) await page.evaluateOnNewDocument(() => { delete window.VideoFrame; });
    if (lastGame) {
      // The progress file, where the app reads it: its data folder before it starts, and
      // the browser's store.
      await page.evaluateOnNewDocument((xml) => {
        const bytes = new TextEncoder().encode(xml);
        let module;
        Object.defineProperty(window, 'Module', {
          configurable: true,
          get: () => module,
          set: (m) => {
            m.preRun = [].concat(m.preRun || [], () => { FS.mkdirTree('/data'); FS.writeFile('/data/completed.xml', bytes); });
            module = m;
          },
        });
        const open = indexedDB.open('brivo');
        open.onupgradeneeded = () => open.result.createObjectStore('files');
        open.onsuccess = () => open.result.transaction('files', 'readwrite').objectStore('files').put(bytes, 'completed.xml');
      }, progressBeforeTheLastGame());
    }
    if (broken) {
      await page.evaluateOnNewDocument(() => {
        const make = URL.createObjectURL;
        URL.createObjectURL = (blob) => make(blob.type === 'video/mp4' ? new Blob([new Uint8Array(4096).fill(7)], { type: 'video/mp4' }) : blob);
      });
    }
    await page.goto(url, { waitUntil: 'load' });
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    // Waits for a log line after the first `from` lines; returns its index.
    const waitFor = async (text, seconds, from = 0) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        const i = log.findIndex((l, k) => k >= from && l.includes(text));
        if (i >= 0) return i;
        await sleep(50);
      }
      throw new Error(`${name}: no "${text}" within ${seconds} s`);
    };
    const tap = (x, y) => page.touchscreen.tap(...toScreen(x, y));
    const shot = async (file) => {
      const buf = await page.screenshot({ path: path.join(dir, file + '.png'), clip: AREA });
      return decodePng(Buffer.from(buf));
    };

    await waitFor('HomeScreen Initialize', 60);
    await tap(960, 1040);  // the first touch starts the intro (the top edge: no control there)
    await sleep(10000);  // the intro: logo, then the jingle
    await tap(960, 270);  // play
    const weeks = await waitFor('Scene loaded: WeekSelection', 20);
    await sleep(1500);
    // The list opens on the page of the first week not finished; week 7 is on the second.
    const page0 = log.slice(weeks).find((l) => l.startsWith('_base_week:'));
    if (page0 === '_base_week:0') {
      await tap(1810, 490);  // next page
      await sleep(1000);
    } else if (page0 !== '_base_week:6') {
      throw new Error(`${name}: the weeks opened on ${page0}`);
    }
    await tap(960, 690);  // week 7 (the second page's second week)
    await waitFor('Scene loaded: GameSelection', 60);
    if (!log.some((l) => l.includes('Week:7'))) throw new Error(`${name}: week 7 was not the week opened`);
    await sleep(1500);
    await tap(700, 520);  // the quiz card
    await waitFor('Scene loaded: Memory', 30);
    await sleep(2500);
    const mark = log.length;
    await tap(620, 560);  // the intro's start: the question plays
    const started = await waitFor('TIMER RESET', 10, mark);
    const startedAt = Date.now();
    if (!broken) {
      await sleep(1500);
      const a = await shot('question-1');
      await sleep(700);
      const b = await shot('question-2');
      await sleep(700);
      const c = await shot('question-3');
      // VideoFrames are copied as the decoder's planes where it gives I420 or NV12 in a colour
      // matrix the renderer converts (the clips are untagged: BT.601), else as R, G, B, A.
      const { how, format, planes } = await page.evaluate(() => {
        const items = Object.values(Module.brivoVideo.items);
        const playing = items.find((i) => !i.v.paused && !i.v.muted);
        let format = 'none';
        if (playing && typeof VideoFrame !== 'undefined') {
          const f = new VideoFrame(playing.v);
          const cs = f.colorSpace || {};
          format = `${f.format} (matrix ${cs.matrix}, full range ${cs.fullRange})`;
          f.close();
        }
        if (!items.some((i) => i.framed)) return { how: 'through a canvas', format, planes: '' };
        return { how: 'as VideoFrames', format, planes: playing && playing.framed ? playing.kind || 'GPU frames' : '' };
      });
      // The clip's sound comes from its element, which plays unmuted.
      const heard = await page.evaluate(() => Object.values(Module.brivoVideo.items).filter((i) => !i.v.paused && !i.v.muted).length);
      if (heard !== 1) throw new Error(`${name}: ${heard} elements play with sound, not the question alone`);
      const moved = [changed(a, b), changed(b, c)];
      console.log(`video: ${name}: pictures copied ${how}${planes ? ` as ${planes}` : ''} (the decoder's: ${format}); ` +
                  `${colours(a)} colours in the picture, ${moved.map((m) => (m * 100).toFixed(1) + '%').join(' and ')} of it changed, ` +
                  `mean colour ${meanColour(a).map((v) => v.toFixed(1)).join(', ')}`);
      if (colours(a) < 8) throw new Error('the video area shows no picture (a flat fill)');
      // Week 7's clips are sky and water: red and blue swapped would show as orange.
      const [r, , bl] = meanColour(a);
      if (bl <= r) throw new Error(`the picture's colours are off (mean red ${r.toFixed(0)}, blue ${bl.toFixed(0)})`);
      if ((how === 'as VideoFrames') === noVideoFrame) throw new Error(`${name}: pictures copied ${how}`);
      const planar = /^(I420|NV12) \(matrix (null|smpte170m|bt470bg), full range (null|false)\)$/.exec(format);
      if (planar && planes !== planar[1]) throw new Error(`${name}: ${format} pictures copied as ${planes}, not as their planes`);
      if (moved.some((m) => m < 0.01)) throw new Error('the video pictures do not move on');
      if (!noVideoFrame && !lastGame) await afterContextLoss(page, shot, sleep);
    }
    // The question runs 10.6 s; the quiz moves on a moment before its end.
    await waitFor('OnVideoEnded', 25, started);
    const took = (Date.now() - startedAt) / 1000;
    console.log(`video: ${name}: the question ended ${took.toFixed(1)} s after it started`);
    if (took < 9) throw new Error(`${name}: the question ended after ${took.toFixed(1)} s of its 10.6 s`);
    await sleep(1000);
    await page.screenshot({ path: path.join(dir, 'answer.png') });
    if (lastGame) {
      await sleep(1500);
      const from = log.length;
      await tap(1550, 880 - 2 * 185);  // the right answer
      await waitFor('BAM! End game!', 15, from);
      await waitFor('WeekSelectionScript initilizing with parameter:congratulations', 20, from);
      await sleep(2000);
      const full = { x: 0, y: 0, width: W, height: H };
      const grab = async (file) => decodePng(Buffer.from(await page.screenshot({ path: path.join(dir, file + '.png'), clip: full })));
      const a = await grab('congratulations-1');
      await sleep(700);
      const b = await grab('congratulations-2');
      if (changed(a, b) < 0.005) throw new Error('the congratulations clip does not move on');
      const playing = await page.evaluate(() => Object.values(Module.brivoVideo.items).filter((i) => !i.v.paused).length);
      if (playing !== 1) throw new Error(`${playing} elements play during the congratulations`);
      // 5.8 s long; the diploma comes at its end, its close button 2 s later.
      await sleep(7000);
      const diploma = await grab('diploma');
      if (changed(b, diploma) < 0.05) throw new Error('no diploma after the congratulations clip');
      const still = await page.evaluate(() => Object.values(Module.brivoVideo.items).filter((i) => !i.v.paused).length);
      if (still !== 0) throw new Error('the congratulations clip still plays under the diploma');
      console.log('video: the congratulations clip played, then the diploma came');
    }
    if (!broken && !noVideoFrame && !lastGame) {
      // A wrong answer: its prepared player takes over from the loop and plays to its end;
      // then the right one ends the game.
      await sleep(1000);
      let from = log.length;
      await tap(1550, 880 - 1 * 185);  // option 1 (week 7's right one is 2)
      await waitFor('--------ProcessAnswer--------', 5, from);
      await sleep(1500);
      const a = await shot('wrong-1');
      await sleep(700);
      const b = await shot('wrong-2');
      if (changed(a, b) < 0.01) throw new Error('the wrong-answer clip does not move on');
      await waitFor('OnVideoEnded', 15, from);
      await sleep(1500);
      from = log.length;
      await tap(1550, 880 - 2 * 185);
      await waitFor('BAM! End game!', 15, from);
      console.log('video: a wrong answer\'s clip and the right answer\'s clip played to their ends');
    }
    const failed = log.filter((l) => /Video clip could not be opened|Video decoder gave no frame|PAGE ERROR/.test(l));
    if (broken) {
      if (!log.some((l) => l.includes('Video clip could not be opened: '))) throw new Error('a clip that cannot be decoded was not logged');
      if (failed.some((l) => l.startsWith('PAGE ERROR'))) throw new Error('the page logged: ' + failed.join(' | '));
    } else if (failed.length) {
      throw new Error('the page logged: ' + failed.join(' | '));
    }
  } catch (e) {
    e.message += ` (page log in ${path.join(dir, 'console.log')})`;
    throw e;
  } finally {
    fs.writeFileSync(path.join(dir, 'console.log'), log.join('\n') + '\n');
    await page.close();
  }
}
main();
