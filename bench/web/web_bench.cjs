// Browser figures of the app in headless Chromium (software WebGL), printed as a markdown
// table: download size, navigation to the first drawn frame (cold and warm cache) against
// the empty SDL program, frame time per screen, the CPU a still screen costs, touch to
// pressed, the quiz's dropped video frames, memory of the tab in the quiz. Each figure is
// taken unthrottled and with the DevTools CPU throttle (a tablet's slower cores), the empty
// program measured at the same throttle in the same run.
//   node web_bench.cjs APP_URL EMPTY_URL SITE_DIR EMPTY_DIR OUT_DIR [RUNS]
//   BRIVO_BENCH_RATES   throttle rates, comma separated (default 1,4,6)
//   BRIVO_BENCH_TOURS   tours of the screens per rate (default RUNS; 0: start-ups and download only)
//   BRIVO_BENCH_STARTUPS=0  no start-ups (the screens alone)
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { open, sleep } = require('../../tests/web/lib/browser.cjs');
const { mazeWalk, cellPoint, traceOutAndBack } = require('../../tests/web/lib/maze_walk.cjs');

const [appUrl, emptyUrl, siteDir, emptyDir, out, runsArg] = process.argv.slice(2);
const RUNS = Number(runsArg || 3);
const RATES = (process.env.BRIVO_BENCH_RATES || '1,4,6').split(',').map(Number);
const TOURS = Number(process.env.BRIVO_BENCH_TOURS || RUNS);
const STARTUPS = process.env.BRIVO_BENCH_STARTUPS !== '0';

// Installed before the page's own scripts: the first WebGL call that draws (a clear counts)
// and the animation frame that shows it, every animation frame's time, the frames in which
// WebGL drew at all, the touches' times, and the app's log lines with the page's clock.
const HOOKS = () => {
  const b = (window.__bench = { firstDraw: null, firstFrame: null, frames: [], ran: [], drawn: [], touches: [], log: [] });
  let drewInFrame = false;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    b.frames.push(t);
    b.ran.push(performance.now());  // after the frame's input events
    if (drewInFrame) b.drawn.push(t);
    drewInFrame = false;
    cb(t);
  });
  window.addEventListener('touchstart', () => b.touches.push(performance.now()), true);
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && /webgl/.test(type) && !ctx.__benched) {
      ctx.__benched = true;
      for (const fn of ['clear', 'drawArrays', 'drawElements']) {
        const orig = ctx[fn];
        ctx[fn] = function (...a) {
          drewInFrame = true;
          if (b.firstDraw === null) {
            b.firstDraw = performance.now();
            raf(() => { b.firstFrame = performance.now(); });
          }
          return orig.apply(this, a);
        };
      }
    }
    return ctx;
  };
  // Every audio context the page makes, so that a still screen can be measured without sound.
  b.audio = [];
  const Audio = window.AudioContext;
  if (Audio) {
    window.AudioContext = class extends Audio {
      constructor(...a) { super(...a); b.audio.push(this); }
    };
  }
  for (const level of ['log', 'warn']) {
    const orig = console[level].bind(console);
    console[level] = (...a) => { b.log.push([performance.now(), a.join(' ')]); orig(...a); };
  }
};

const median = (xs) => { const s = xs.filter(Number.isFinite).sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN; };
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(0)} ms` : 'n/a');
const ms1 = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : 'n/a');
const mb = (x) => `${(x / 1048576).toFixed(1)} MB`;
const ratio = (x, base) => (Number.isFinite(x / base) ? (x / base).toFixed(2) : 'n/a');

function sizes(dir, files) {
  let raw = 0, gz = 0, br = 0;
  for (const f of files) {
    if (!fs.existsSync(path.join(dir, f))) continue;
    const data = fs.readFileSync(path.join(dir, f));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
    br += zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length;
  }
  return { raw, gz, br };
}

// A new headless Chromium with the hooks, its page throttled at `rate` (the DevTools CPU
// throttle slows the page's own threads, as a slower device would).
async function openThrottled(name, rate) {
  const tab = await open(null, out, { name });
  await tab.page.evaluateOnNewDocument(HOOKS);
  tab.cdp = await tab.page.target().createCDPSession();
  if (rate > 1) await tab.cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return tab;
}

async function firstFrame(tab, seconds = 180) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const t = await tab.page.evaluate(() => window.__bench && window.__bench.firstFrame);
    if (t) return t;
    await sleep(20);
  }
  return NaN;
}

// Cold: a new browser (empty profile, empty cache) per run. Warm: the same page navigated
// again (HTTP cache, and a service worker's where the site has one).
async function startup(url, name, rate) {
  const cold = [], warm = [];
  for (let i = 0; i < RUNS; i++) {
    const tab = await openThrottled(`${name}-${rate}x-cold${i}`, rate);
    await tab.goto(url);
    cold.push(await firstFrame(tab));
    await sleep(3000);  // let it settle and fill its caches
    for (let k = 0; k < RUNS; k++) {
      await tab.goto('about:blank');
      await tab.goto(url);
      warm.push(await firstFrame(tab));
      await sleep(1000);
    }
    await tab.close();
  }
  return { cold: median(cold), warm: median(warm) };
}

// The browser's processes by kind, from the DevTools process list.
async function processes(tab) {
  const cdp = await tab.browser.target().createCDPSession();
  try {
    return (await cdp.send('SystemInfo.getProcessInfo')).processInfo;
  } catch (_) {
    return [];  // not on this browser
  } finally {
    await cdp.detach().catch(() => {});
  }
}

// CPU seconds (user + system, /proc/PID/stat) of the renderers and the GPU process.
async function cpuSeconds(tab) {
  const tick = 100;  // USER_HZ on Linux
  let renderers = 0, gpu = 0;
  for (const p of await processes(tab)) {
    let f;
    try { f = fs.readFileSync(`/proc/${p.id}/stat`, 'utf8'); } catch (_) { continue; }
    const v = f.slice(f.lastIndexOf(')') + 2).split(' ');
    const s = (Number(v[11]) + Number(v[12])) / tick;
    if (p.type === 'renderer') renderers += s;
    if (p.type === 'GPU') gpu += s;
  }
  return { renderers, gpu, both: renderers + gpu };
}

async function rendererMemory(tab) {
  // Proportional set sizes (shared libraries counted by share) of the renderers and of the
  // GPU process, where the software WebGL keeps the textures.
  const pss = (pid) => {
    try {
      const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m);
      return m ? Number(m[1]) * 1024 : 0;
    } catch (_) { return 0; }
  };
  // The tab is the biggest renderer (the others: a spare one, the service worker's).
  let rss = NaN, gpu = NaN, renderers = 0, all = 0;
  const list = await processes(tab);
  if (list.length) { rss = 0; gpu = 0; }
  for (const p of list) {
    if (p.type === 'renderer') { const x = pss(p.id); rss = Math.max(rss, x); all += x; renderers++; }
    if (p.type === 'GPU') gpu += pss(p.id);
  }
  const m = await tab.page.metrics();
  const wasm = await tab.page.evaluate(() => (typeof HEAPU8 !== 'undefined' ? HEAPU8.length : NaN));
  const uasm = await tab.page.evaluate(async () => {
    if (!performance.measureUserAgentSpecificMemory || !crossOriginIsolated) return null;
    return (await performance.measureUserAgentSpecificMemory()).bytes;
  });
  return { rss, gpu, renderers, all, js: m.JSHeapUsedSize, wasm, uasm };
}

// Frame intervals of one screen from now for `seconds` (`during` runs meanwhile: a finger
// tracing), the frames WebGL drew in, and the CPU the browser spent.
async function frames(tab, seconds, during) {
  const from = await tab.page.evaluate(() => performance.now());
  const cpu0 = await cpuSeconds(tab);
  const t0 = Date.now();
  if (during) await during();
  const left = seconds * 1000 - (Date.now() - t0);
  if (left > 0) await sleep(left);
  const cpu1 = await cpuSeconds(tab);
  const wall = (Date.now() - t0) / 1000;
  const { ts, drawn } = await tab.page.evaluate((from) => ({
    ts: window.__bench.frames.filter((t) => t >= from),
    drawn: window.__bench.drawn.filter((t) => t >= from).length,
  }), from);
  const d = ts.slice(1).map((t, i) => t - ts[i]);
  return { median: median(d), p99: pct(d, 0.99), fps: d.length / wall, drawn: ts.length ? drawn / ts.length : NaN,
           cpu: (cpu1.both - cpu0.both) / wall, gpuCpu: (cpu1.gpu - cpu0.gpu) / wall };
}

// Frames from the touch to the first frame drawn with the touched control pressed, counting
// the frame the touch came in as 1; and the time. NaN when none was drawn within two seconds.
// The app tells the page when it drew a frame with a control pressed (Module.brivoFrames).
async function touchToPressed(tab, x, y) {
  const before = await tab.page.evaluate(() => window.__bench.touches.length);
  await tab.down(x, y);
  await sleep(2000);
  const r = await tab.page.evaluate((before) => {
    const b = window.__bench;
    const t = b.touches[before];
    const app = typeof Module !== 'undefined' && Module.brivoFrames;
    if (t === undefined || !app || !(app.pressedAt > t)) return null;
    const drawn = app.pressedAt;
    return { frames: b.ran.filter((f) => f > t && f <= drawn).length, ms: drawn - t };
  }, before);
  await tab.move(960, 1040);  // slid off: nothing chosen
  await tab.up();
  return r || { frames: NaN, ms: NaN };
}

// The quiz's clips: pictures the browser's decoder dropped and presented, over every element.
async function videoQuality(tab) {
  return tab.page.evaluate(() => {
    const t = typeof Module !== 'undefined' && Module.brivoVideo;
    let dropped = 0, total = 0, presented = 0;
    if (t) for (const k in t.items) {
      const v = t.items[k].v;
      if (!v || !v.getVideoPlaybackQuality) continue;
      const q = v.getVideoPlaybackQuality();
      dropped += q.droppedVideoFrames;
      total += q.totalVideoFrames;
      presented += t.items[k].presented;
    }
    return { dropped, total, presented };
  });
}

// A walk of free cells from the maze's start (as the tablet test finds one), as design points.
function mazePoints(log) {
  return mazeWalk(log).walk.map(([x, y]) => cellPoint(x, y));
}

// One tour of the screens at `rate`: each screen's frames from a second after its load.
async function screens(rate, tour) {
  const tab = await openThrottled(`screens-${rate}x-${tour}`, rate);
  await tab.goto(appUrl);
  const rows = {};
  const scene = async (name, touch, seconds = 5) => {
    const since = tab.mark();
    if (touch) await touch();
    if (name) await tab.waitFor(`Scene loaded: ${name}`, 180, since);
    await sleep(1000);
    const key = name || 'HomeScreen';
    if (!rows[key]) rows[key] = await frames(tab, seconds);
  };
  await tab.toHome();
  // Home standing still, waiting for a touch: a touch on nothing first, so the idle hand
  // (after 8 s without one) stays away for the whole window.
  await tab.tap(960, 1040);
  await sleep(1000);
  const idle = await frames(tab, 5);
  rows.HomeScreen = idle;
  // The same still screen with every audio context suspended: what its sound costs. A touch
  // on nothing again first, so the idle hand stays away.
  const suspend = (on) => tab.page.evaluate((on) => Promise.all(window.__bench.audio.map((c) => (on ? c.suspend() : c.resume()))), on);
  await tab.tap(960, 1040);
  await suspend(true);
  await sleep(1000);
  rows['HomeScreen, sound suspended'] = await frames(tab, 5);
  await suspend(false);
  // The play button held down, then slid off so nothing is chosen.
  const press = await touchToPressed(tab, 960, 270);
  await scene('WeekSelection', () => tab.tap(960, 270));
  await scene('GameSelection', () => tab.tap(470, 690));
  await scene('Path', () => tab.tap(1130, 520));
  // The maze traced cell by cell out and back, a finger's pace.
  await tab.waitFor('MazeCircle 0 ', 30).catch(() => {});
  await sleep(3500);  // the maze's own introduction
  const walk = mazePoints(tab.log);
  if (walk.length >= 3) {
    rows['Path, traced'] = await frames(tab, 5, () => traceOutAndBack(tab, walk, 4800));
  }
  await scene('GameSelection', () => tab.tap(110, 980));
  await scene('Shuffle', () => tab.tap(1560, 520));
  await scene('GameSelection', () => tab.tap(110, 980));
  await scene('Memory', () => tab.tap(700, 520));
  // The quiz with its question running (the start control), then its memory.
  const v0 = await videoQuality(tab);
  await tab.tap(620, 560);
  rows['Memory, question playing'] = await frames(tab, 8);
  const v1 = await videoQuality(tab);
  const mem = rate === 1 ? await rendererMemory(tab) : null;
  await tab.close();
  return { rows, mem, press, video: { dropped: v1.dropped - v0.dropped, total: v1.total - v0.total, presented: v1.presented - v0.presented } };
}

// The empty program at `rate`: its memory, and a page doing nothing but asking for frames.
async function emptyFloor(rate) {
  const tab = await openThrottled(`empty-${rate}x-floor`, rate);
  await tab.goto(emptyUrl);
  await firstFrame(tab);
  await sleep(2000);
  const mem = await rendererMemory(tab);
  await tab.page.evaluate(() => { const loop = () => requestAnimationFrame(loop); loop(); });
  await sleep(1000);
  const idle = await frames(tab, 5);
  await tab.close();
  return { mem, idle };
}

// Median of each figure over the tours.
function mergeTours(tours) {
  const rows = {};
  for (const name of Object.keys(tours[0].rows)) {
    const of = (k) => median(tours.map((t) => (t.rows[name] ? t.rows[name][k] : NaN)));
    rows[name] = { median: of('median'), p99: of('p99'), fps: of('fps'), drawn: of('drawn'), cpu: of('cpu'), gpuCpu: of('gpuCpu') };
  }
  const press = { frames: median(tours.map((t) => t.press.frames)), ms: median(tours.map((t) => t.press.ms)) };
  const video = { dropped: median(tours.map((t) => t.video.dropped)), total: median(tours.map((t) => t.video.total)),
                  presented: median(tours.map((t) => t.video.presented)) };
  return { rows, press, video, mem: tours[0].mem };
}

// Each throttle rate: the start-ups, the empty page's floor and the screens.
async function measure() {
  const byRate = {};
  for (const rate of RATES) {
    const r = (byRate[rate] = {});
    console.log(`web bench: ${rate}x: start-ups`);
    const none = { cold: NaN, warm: NaN };
    r.appStart = STARTUPS ? await startup(appUrl, 'app', rate) : none;
    r.emptyStart = STARTUPS ? await startup(emptyUrl, 'empty', rate) : none;
    if (!TOURS) continue;  // start-ups only
    console.log(`web bench: ${rate}x: the empty page's floor`);
    r.empty = await emptyFloor(rate);
    const tours = [];
    for (let t = 0; t < TOURS; t++) {
      console.log(`web bench: ${rate}x: screens, tour ${t + 1} of ${TOURS}`);
      tours.push(await screens(rate, t));
    }
    r.sc = mergeTours(tours);
  }
  return byRate;
}

// The report's table, a line each.
function reportLines(byRate, { app, empty, code, wasm, data }) {
  const load = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const head = ['Row', ...RATES.flatMap((x) => [`${x}× app`, `${x}× empty`, `${x}× ratio`]), 'Note'];
  const lines = [
    `Headless Chromium, software WebGL; CPU throttle ${RATES.map((x) => x + '×').join(', ')} (DevTools); ` +
    `start-ups the median of ${RUNS} cold and ${RUNS * RUNS} warm, screens the median of ${TOURS} tours; load average at the end ${load}.`, '',
    `| ${head.join(' | ')} |`, `|${head.map(() => '---').join('|')}|`,
    `| Download, gzip -9 | ${mb(app.gz)} | ${mb(empty.gz)} | ${ratio(app.gz, empty.gz)} |${RATES.slice(1).map(() => ' | | |').join('')} the page, its scripts, .wasm, .data; ${mb(app.raw)} raw; code alone ${mb(code.gz)} |`,
    `| Download, brotli 11 | ${mb(app.br)} | ${mb(empty.br)} | ${ratio(app.br, empty.br)} |${RATES.slice(1).map(() => ' | | |').join('')} code alone ${mb(code.br)} (.wasm ${mb(wasm.br)}); the built-in resources (.data) ${mb(data.br)} |`,
  ];
  const row = (name, cell, note) => {
    const cells = RATES.flatMap((x) => { const [a, e, q] = cell(byRate[x], x); return [a, e, q]; });
    lines.push(`| ${name} | ${cells.join(' | ')} | ${note} |`);
  };
  row('First drawn frame, cold', (r) => [ms(r.appStart.cold), ms(r.emptyStart.cold), ratio(r.appStart.cold, r.emptyStart.cold)],
    'navigation to the frame after the first WebGL draw; new profile');
  row('First drawn frame, warm', (r) => [ms(r.appStart.warm), ms(r.emptyStart.warm), ratio(r.appStart.warm, r.emptyStart.warm)],
    'the same page again');
  const names = TOURS ? Object.keys(byRate[RATES[0]].sc.rows) : [];
  for (const name of names) {
    row(`Frame median, ${name}`, (r) => { const f = r.sc.rows[name] || {}; return [ms1(f.median), ms1(r.empty.idle.median), ratio(f.median, r.empty.idle.median)]; },
      'animation frame interval (empty: a page doing nothing but ask for frames)');
    row(`Frame p99, ${name}`, (r) => { const f = r.sc.rows[name] || {}; return [ms1(f.p99), ms1(r.empty.idle.p99), ratio(f.p99, r.empty.idle.p99)]; },
      `frames WebGL drew in: ${RATES.map((x) => { const f = byRate[x].sc.rows[name]; return f ? `${(f.drawn * 100).toFixed(0)} %` : 'n/a'; }).join(' / ')}`);
  }
  if (TOURS) {
    row('CPU, home standing still', (r) => { const f = r.sc.rows.HomeScreen; return [`${(f.cpu * 1000).toFixed(0)} ms/s`, `${(r.empty.idle.cpu * 1000).toFixed(0)} ms/s`, ratio(f.cpu, r.empty.idle.cpu)]; },
      `CPU time per second of the renderers and the GPU process (/proc), 5 s after a touch on nothing; GPU process alone: ${RATES.map((x) => `${(byRate[x].sc.rows.HomeScreen.gpuCpu * 1000).toFixed(0)}`).join(' / ')} ms/s`);
    row('CPU, home still, sound suspended', (r) => { const f = r.sc.rows['HomeScreen, sound suspended']; return [`${(f.cpu * 1000).toFixed(0)} ms/s`, `${(r.empty.idle.cpu * 1000).toFixed(0)} ms/s`, ratio(f.cpu, r.empty.idle.cpu)]; },
      'the same, every audio context of the page suspended: the rest is what the sound costs');
    row('Touch to pressed, home', (r) => [Number.isFinite(r.sc.press.frames) ? `${r.sc.press.frames} frames` : 'n/a', '', ms(r.sc.press.ms)],
      'animation frames from the touch on the play button to the first frame drawn with it pressed, the touch\'s own counting 1; time in the third column');
    row('Video, question playing', (r) => [`${r.sc.video.dropped} dropped`, `${r.sc.video.total} decoded`, r.sc.video.total ? `${(100 * r.sc.video.dropped / r.sc.video.total).toFixed(1)} %` : 'n/a'],
      `the browser's own count (getVideoPlaybackQuality) over the quiz's video elements in the 8 s window; pictures the app was handed (frame callbacks): ${RATES.map((x) => byRate[x].sc.video.presented).join(' / ')}`);
  }
  const r1 = byRate[RATES[0]];
  if (r1.sc && r1.sc.mem) {
    const m = r1.sc.mem, e = r1.empty.mem;
    lines.push(`| Tab memory in the quiz (${RATES[0]}×) | ${mb(m.rss)} | ${mb(e.rss)} | ${ratio(m.rss, e.rss)} |${RATES.slice(1).map(() => ' | | |').join('')} proportional set size of the tab's renderer (DevTools process list, /proc smaps_rollup; ${mb(m.all)} in all ${m.renderers} renderers); GPU process ${mb(m.gpu)} (empty program: ${mb(e.gpu)}); wasm memory ${mb(m.wasm)}, JS heap ${mb(m.js)}; measureUserAgentSpecificMemory ${m.uasm === null ? 'n/a (the page is not cross-origin isolated)' : mb(m.uasm)} |`);
  }
  return lines;
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  // The resources the first screens do not read come after them (resources.*), when built so.
  const appFiles = ['index.html', 'boot.js', 'tablet.js', 'site.css', 'brivo.js', 'brivo.wasm', 'brivo.data',
    'resources.js', 'resources.data'].filter((f) => fs.existsSync(path.join(siteDir, f)));
  const app = sizes(siteDir, appFiles);
  const empty = sizes(emptyDir, ['index.html', 'empty_sdl.js', 'empty_sdl.wasm']);
  const code = sizes(siteDir, appFiles.filter((f) => !f.endsWith('.data')));
  const wasm = sizes(siteDir, ['brivo.wasm']);
  const data = sizes(siteDir, appFiles.filter((f) => f.endsWith('.data')));
  const byRate = await measure();
  const lines = reportLines(byRate, { app, empty, code, wasm, data });
  const table = lines.join('\n') + '\n';
  fs.writeFileSync(path.join(out, 'report.md'), table);
  fs.writeFileSync(path.join(out, 'report.json'), JSON.stringify({ app, empty, code, byRate }, null, 1));
  process.stdout.write(table);
}

main().catch((e) => { console.log('web bench: FAILED: ' + e.message); process.exit(1); });
