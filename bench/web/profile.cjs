// A CPU profile of the page's main thread on one screen of the tour, at a DevTools CPU
// throttle: the maze traced out and back, the quiz's question playing, home standing still,
// or the start-up from navigation to the home screen's first frame (cold: a new profile;
// warm: the page again). Writes the .cpuprofile (DevTools opens it) and prints the functions
// by self and total time.
//   node profile.cjs APP_URL OUT_DIR maze|quiz|home|cold|warm [RATE] [TOP]
const fs = require('fs');
const path = require('path');
const { open, sleep } = require('../../tests/web/lib/browser.cjs');
const { mazeWalk, cellPoint, traceOutAndBack } = require('../../tests/web/lib/maze_walk.cjs');

const [appUrl, out, screen = 'maze', rateArg = '4', topArg = '30'] = process.argv.slice(2);
const RATE = Number(rateArg), TOP = Number(topArg);

async function toScreen(tab) {
  await tab.goto(appUrl);
  await tab.toHome();
  if (screen === 'home') {
    await tab.tap(960, 1040);  // a touch on nothing: sound runs, the idle hand stays away
    await sleep(1000);
    return;
  }
  const go = async (name, x, y) => {
    const since = tab.mark();
    await tab.tap(x, y);
    await tab.waitFor(`Scene loaded: ${name}`, 180, since);
    await sleep(1000);
  };
  await go('WeekSelection', 960, 270);
  await go('GameSelection', 470, 690);
  if (screen === 'maze') {
    await go('Path', 1130, 520);
    await tab.waitFor('MazeCircle 0 ', 30).catch(() => {});
    await sleep(3500);
  } else {
    await go('Memory', 700, 520);
  }
}

// The screen's busy part, as web_bench.cjs measures it.
async function busy(tab) {
  if (screen === 'home') {
    await sleep(5000);
  } else if (screen === 'maze') {
    await traceOutAndBack(tab, mazeWalk(tab.log).walk.map(([x, y]) => cellPoint(x, y)), 4800);
  } else {
    await tab.tap(620, 560);
    await sleep(8000);
  }
}

// Self and total time per function (name and file), total counted once per sample.
function summary(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const key = (n) => `${n.callFrame.functionName || '(anonymous)'} ${path.basename(n.callFrame.url || '')}`.trim();
  const self = new Map(), total = new Map();
  let all = 0;
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i] || 0;
    all += dt;
    const leaf = byId.get(id);
    self.set(key(leaf), (self.get(key(leaf)) || 0) + dt);
    const seen = new Set();
    for (let n = leaf; n; n = byId.get(parent.get(n.id))) seen.add(key(n));
    for (const k of seen) total.set(k, (total.get(k) || 0) + dt);
  });
  // (program): the browser's own work and the throttle's waits, outside the page's code.
  const idle = (self.get('(idle)') || 0) + (self.get('(program)') || 0);
  const busyTime = all - idle;
  const rows = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, TOP)
    .map(([k, t]) => `${(100 * t / busyTime).toFixed(1).padStart(5)} %  ${(t / 1000).toFixed(0).padStart(6)} ms  ${k}`);
  return [`${(all / 1000).toFixed(0)} ms sampled, ${(busyTime / 1000).toFixed(0)} ms in the page's code ` +
    `(${(100 * busyTime / all).toFixed(0)} %; idle and program ${(idle / 1000).toFixed(0)} ms); shares of the page's code`,
  '', 'self:', ...rows(self), '', 'total:', ...rows(total)].join('\n');
}

// The start-up: from navigation until the frame after the first WebGL draw (as web_bench.cjs
// counts it); its time is printed with the profile.
const START = process.argv[4] === 'cold' || process.argv[4] === 'warm';
const firstDrawHook = () => {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && /webgl/.test(type) && !ctx.__hooked) {
      ctx.__hooked = true;
      const clear = ctx.clear;
      ctx.clear = function (...a) {
        if (!window.__firstFrame) requestAnimationFrame(() => { window.__firstFrame = window.__firstFrame || performance.now(); });
        return clear.apply(this, a);
      };
    }
    return ctx;
  };
};

async function startUp(tab) {
  await tab.page.goto(appUrl);
  for (let i = 0; i < 9000 && !(await tab.page.evaluate(() => window.__firstFrame)); i++) await sleep(20);
  return tab.page.evaluate(() => window.__firstFrame);
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const tab = await open(null, out, { name: `profile-${screen}-${RATE}x` });
  try {
    const cdp = await tab.page.target().createCDPSession();
    if (RATE > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
    if (START) await tab.page.evaluateOnNewDocument(firstDrawHook);
    if (screen === 'warm') { await startUp(tab); await sleep(5000); await tab.page.goto('about:blank'); }
    if (!START) await toScreen(tab);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
    await cdp.send('Profiler.start');
    const first = START ? await startUp(tab) : await busy(tab);
    if (START) console.log(`web profile: first drawn frame ${first.toFixed(0)} ms after navigation`);
    const { profile } = await cdp.send('Profiler.stop');
    const file = path.join(out, `${screen}-${RATE}x.cpuprofile`);
    fs.writeFileSync(file, JSON.stringify(profile));
    const text = summary(profile);
    fs.writeFileSync(file.replace(/\.cpuprofile$/, '.txt'), text + '\n');
    console.log(text);
    console.log(`web profile: ${file}`);
  } finally {
    await tab.close();
  }
}

main().catch((e) => { console.log('web profile: FAILED: ' + e.message); process.exit(1); });
