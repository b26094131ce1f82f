// Browser figures of the app in headless Chromium (software WebGL), printed as a markdown
// table: download size, navigation to the first drawn frame (cold and warm cache) against
// the empty SDL program, frame time per screen, memory of the tab in the quiz.
//   node web_bench.cjs APP_URL EMPTY_URL SITE_DIR EMPTY_DIR OUT_DIR [RUNS]
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { open, sleep } = require('../../tests/web/lib/browser.cjs');

const [appUrl, emptyUrl, siteDir, emptyDir, out, runsArg] = process.argv.slice(2);
const RUNS = Number(runsArg || 3);

// Installed before the page's own scripts: the first WebGL call that draws (a clear counts)
// and the animation frame that shows it, every animation frame's time, and the app's log
// lines with the page's clock.
const HOOKS = () => {
  const b = (window.__bench = { firstDraw: null, firstFrame: null, frames: [], log: [] });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => { b.frames.push(t); cb(t); });
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && /webgl/.test(type) && !ctx.__benched) {
      ctx.__benched = true;
      for (const fn of ['clear', 'drawArrays', 'drawElements']) {
        const orig = ctx[fn];
        ctx[fn] = function (...a) {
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
  for (const level of ['log', 'warn']) {
    const orig = console[level].bind(console);
    console[level] = (...a) => { b.log.push([performance.now(), a.join(' ')]); orig(...a); };
  }
};

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; };
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(0)} ms` : 'n/a');
const mb = (x) => `${(x / 1048576).toFixed(1)} MB`;

function sizes(dir, files) {
  let raw = 0, gz = 0, br = 0;
  for (const f of files) {
    const data = fs.readFileSync(path.join(dir, f));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
    br += zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length;
  }
  return { raw, gz, br };
}

async function firstFrame(tab, seconds = 120) {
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
async function startup(url, name) {
  const cold = [], warm = [];
  for (let i = 0; i < RUNS; i++) {
    const tab = await open(null, out, { name: `${name}-cold${i}` });
    await tab.page.evaluateOnNewDocument(HOOKS);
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

async function rendererMemory(tab) {
  const cdp = await tab.browser.target().createCDPSession();
  // Proportional set sizes (shared libraries counted by share) of the renderers and of the
  // GPU process, where the software WebGL keeps the textures.
  const pss = (pid) => {
    const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m);
    return m ? Number(m[1]) * 1024 : 0;
  };
  // The tab is the biggest renderer (the others: a spare one, the service worker's).
  let rss = NaN, gpu = NaN, renderers = 0, all = 0;
  try {
    const info = await cdp.send('SystemInfo.getProcessInfo');
    rss = 0; gpu = 0;
    for (const p of info.processInfo) {
      if (p.type === 'renderer') { const x = pss(p.id); rss = Math.max(rss, x); all += x; renderers++; }
      if (p.type === 'GPU') gpu += pss(p.id);
    }
  } catch (_) { /* not on this browser */ }
  const m = await tab.page.metrics();
  const wasm = await tab.page.evaluate(() => (typeof HEAPU8 !== 'undefined' ? HEAPU8.length : NaN));
  const uasm = await tab.page.evaluate(async () => {
    if (!performance.measureUserAgentSpecificMemory || !crossOriginIsolated) return null;
    return (await performance.measureUserAgentSpecificMemory()).bytes;
  });
  return { rss, gpu, renderers, all, js: m.JSHeapUsedSize, wasm, uasm };
}

// Frame intervals of one screen: from a second after its load for `seconds`.
async function frames(tab, seconds) {
  await sleep(1000);
  const from = await tab.page.evaluate(() => performance.now());
  await sleep(seconds * 1000);
  const ts = await tab.page.evaluate((from) => window.__bench.frames.filter((t) => t >= from), from);
  const d = ts.slice(1).map((t, i) => t - ts[i]);
  return { median: median(d), p99: pct(d, 0.99), fps: d.length / seconds };
}

async function screens() {
  const tab = await open(null, out, { name: 'screens' });
  await tab.page.evaluateOnNewDocument(HOOKS);
  await tab.goto(appUrl);
  const rows = [];
  const scene = async (name, touch, seconds = 5) => {
    const since = tab.mark();
    if (touch) await touch();
    if (name) await tab.waitFor(`Scene loaded: ${name}`, 90, since);
    rows.push([name || 'HomeScreen', await frames(tab, seconds)]);
  };
  await tab.toHome();
  await scene(null);
  await scene('WeekSelection', () => tab.tap(960, 270));
  await scene('GameSelection', () => tab.tap(470, 690));
  await scene('Path', () => tab.tap(1130, 520));
  await scene('GameSelection', () => tab.tap(110, 980));
  await scene('Shuffle', () => tab.tap(1560, 520));
  await scene('GameSelection', () => tab.tap(110, 980));
  await scene('Memory', () => tab.tap(700, 520));
  // The quiz with its question running (the start control), then its memory.
  await tab.tap(620, 560);
  rows.push(['Memory, question playing', await frames(tab, 8)]);
  const mem = await rendererMemory(tab);
  await tab.close();
  return { rows, mem };
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const app = sizes(siteDir, ['index.html', 'brivo.js', 'brivo.wasm', 'brivo.data']);
  const empty = sizes(emptyDir, ['index.html', 'empty_sdl.js', 'empty_sdl.wasm']);
  const code = sizes(siteDir, ['index.html', 'brivo.js', 'brivo.wasm']);
  const appStart = await startup(appUrl, 'app');
  const emptyStart = await startup(emptyUrl, 'empty');
  const emptyTab = await open(null, out, { name: 'empty-memory' });
  await emptyTab.page.evaluateOnNewDocument(HOOKS);
  await emptyTab.goto(emptyUrl);
  await firstFrame(emptyTab);
  await sleep(2000);
  const emptyMem = await rendererMemory(emptyTab);
  // What this Chromium gives a page that only asks for animation frames: the frame rows' floor.
  await emptyTab.page.evaluate(() => { const loop = () => requestAnimationFrame(loop); loop(); });
  const idle = await frames(emptyTab, 4);
  await emptyTab.close();
  const sc = await screens();

  const r = (x, base) => (Number.isFinite(x / base) ? (x / base).toFixed(2) : 'n/a');
  const lines = [
    '| Row | Value | Baseline | Ratio | Note |', '|---|---|---|---|---|',
    `| Download, gzip -9 | ${mb(app.gz)} | ${mb(empty.gz)} | ${r(app.gz, empty.gz)} | index.html, brivo.js, .wasm, .data; ${mb(app.raw)} raw; code alone ${mb(code.gz)} |`,
    `| Download, brotli 11 | ${mb(app.br)} | ${mb(empty.br)} | ${r(app.br, empty.br)} | code alone ${mb(code.br)}; the rest is the preloaded resources |`,
    `| First drawn frame, cold | ${ms(appStart.cold)} | ${ms(emptyStart.cold)} | ${r(appStart.cold, emptyStart.cold)} | navigation to the frame after the first WebGL draw; new profile; median of ${RUNS} |`,
    `| First drawn frame, warm | ${ms(appStart.warm)} | ${ms(emptyStart.warm)} | ${r(appStart.warm, emptyStart.warm)} | the same page again; median of ${RUNS * RUNS} |`,
  ];
  const home = idle.median;
  const seen = new Set();
  for (const [name, f] of sc.rows.filter(([n]) => !seen.has(n) && seen.add(n)))
    lines.push(`| Frame time, ${name} | ${f.median.toFixed(1)} ms | ${home.toFixed(1)} ms | ${r(f.median, home)} | median animation frame interval (baseline: a page doing nothing but ask for frames); p99 ${f.p99.toFixed(1)} ms; ${f.fps.toFixed(0)} fps |`);
  lines.push(`| Tab memory in the quiz | ${mb(sc.mem.rss)} | ${mb(emptyMem.rss)} | ${r(sc.mem.rss, emptyMem.rss)} | proportional set size of the tab's renderer process (DevTools process list, /proc smaps_rollup; ${mb(sc.mem.all)} in all ${sc.mem.renderers} renderers); GPU process ${mb(sc.mem.gpu)} (empty program: ${mb(emptyMem.gpu)}); wasm memory ${mb(sc.mem.wasm)}, JS heap ${mb(sc.mem.js)}; measureUserAgentSpecificMemory ${sc.mem.uasm === null ? 'n/a (the page is not cross-origin isolated)' : mb(sc.mem.uasm)} |`);
  const table = lines.join('\n') + '\n';
  fs.writeFileSync(path.join(out, 'report.md'), table);
  process.stdout.write(table);
}

main().catch((e) => { console.log('web bench: FAILED: ' + e.message); process.exit(1); });
