// Drives video_bench.html in headless Chromium and prints the figures of both decoders.
//   node video_bench.cjs URL OUT_JSON CLIP...   (puppeteer-core on NODE_PATH; clips beside the page)
const fs = require('fs');
const puppeteer = require('puppeteer-core');

const [url, outJson, ...clips] = process.argv.slice(2);

// Resident memory of the browser and all its processes, in MB.
function browserMb(pid) {
  const all = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  const parent = {};
  for (const d of all) {
    try { parent[d] = fs.readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1]; } catch (e) { /* gone */ }
  }
  const mine = new Set([String(pid)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const d of Object.keys(parent)) if (!mine.has(d) && mine.has(parent[d])) { mine.add(d); grew = true; }
  }
  let kb = 0;
  for (const d of mine) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${d}/status`, 'utf8'));
      if (m) kb += Number(m[1]);
    } catch (e) { /* gone */ }
  }
  return kb / 1024;
}

// Each clip decoded by the page's video element (alone, copied to a canvas, copied as
// VideoFrames) and by FFmpeg in WebAssembly, timed.
async function timeClips(page, results) {
  for (const clip of clips) {
    const r = {};
    r.element = await page.evaluate((c) => window.bench.element(c, false), clip);
    r.elementCopy = await page.evaluate((c) => window.bench.element(c, 'canvas'), clip);
    r.elementFrame = await page.evaluate((c) => window.bench.element(c, 'frame'), clip);
    r.wasm = await page.evaluate((c) => window.bench.wasm(c), clip);
    results.clips[clip] = r;
    const e = r.elementCopy, w = r.wasm;
    console.log(`${clip} ${w.width}x${w.height}, ${w.pictures} frames:`);
    console.log(`  element: ${r.element.presented} of ${r.element.decoded} frames presented, ${r.element.wall.toFixed(2)} s for a ${r.element.duration.toFixed(2)} s clip`);
    console.log(`  element + copy: ${e.presented} shown, ${e.dropped} dropped; main thread ${e.copyMeanMs.toFixed(2)} ms a picture for the copy (95%: ${e.copyP95Ms.toFixed(2)}), animation frame gap 95%: ${e.rafP95Ms.toFixed(1)} ms`);
    const f = r.elementFrame;
    console.log(`  element + VideoFrame.copyTo BGRA: ${f.copied} of ${f.presented} copied, ${f.dropped} dropped; main thread ${f.copyMeanMs.toFixed(2)} ms a picture (95%: ${f.copyP95Ms.toFixed(2)}), ready after ${f.readyMeanMs.toFixed(2)} ms, then ${f.takeMeanMs.toFixed(2)} ms to take it into the app's memory${f.frameError ? ', error ' + f.frameError : ''}`);
    console.log(`  wasm: ${w.msPerFrame.toFixed(2)} ms a frame on the main thread (${w.fps.toFixed(0)} fps; of it conversion ${(w.convertMs / w.pictures).toFixed(2)} ms), open ${w.openMs.toFixed(1)} ms, longest step ${w.longestStepMs.toFixed(1)} ms`);
  }
}

// Memory, each in a fresh page: nine prepared elements (the quiz's eight and the
// congratulations clip), then FFmpeg in WebAssembly decoding each clip once.
async function memoryUse(browser, pid, results) {
  const fresh = async () => {
    const p = await browser.newPage();
    await p.goto(url, { waitUntil: 'load' });
    await p.waitForFunction(() => window.wasmReady, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1000));
    return [p, browserMb(pid)];
  };
  let [p, base] = await fresh();
  await p.evaluate(async (c) => {
    window.kept = [];
    for (let i = 0; i < 9; i++) {
      const v = document.createElement('video');
      v.muted = true;
      v.preload = 'auto';
      v.src = URL.createObjectURL(new Blob([new Uint8Array(await (await fetch(c)).arrayBuffer())], { type: 'video/mp4' }));
      await new Promise((res) => { v.onloadeddata = res; });
      window.kept.push(v);
    }
  }, clips[0]);
  await new Promise((r) => setTimeout(r, 1000));
  results.memory = { nineElementsMb: browserMb(pid) - base };
  await p.close();
  [p, base] = await fresh();
  for (const clip of clips) await p.evaluate((c) => window.bench.wasm(c), clip);
  results.memory.wasmMb = browserMb(pid) - base;
  results.memory.wasmHeapMb = await p.evaluate(() => Module.HEAPU8.length / 1048576);
  await p.close();
  console.log(`memory (all browser processes): nine prepared elements of ${clips[0]} add ${results.memory.nineElementsMb.toFixed(0)} MB; ` +
              `FFmpeg in wasm after decoding every clip adds ${results.memory.wasmMb.toFixed(0)} MB (its heap ${results.memory.wasmHeapMb.toFixed(0)} MB)`);
}

async function main() {
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--no-first-run', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', args });
  const pid = browser.process().pid;
  const results = { browser: await browser.version(), clips: {} };
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.log('page error: ' + e.message));
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.wasmReady, { timeout: 60000 });
    await timeClips(page, results);
    await page.close();
    await memoryUse(browser, pid, results);
  } finally {
    await browser.close();
  }
  fs.writeFileSync(outJson, JSON.stringify(results, null, 2) + '\n');
}
main().catch((e) => { console.log('bench: FAILED: ' + e.message); process.exit(1); });
