// What every browser test needs: Debian's Chromium, headless, with a touch tablet emulated;
// the app's log; touches in the 1920 x 1080 design space; canvas screenshots; the progress
// kept in IndexedDB; and the network switched off.
//   const b = require('./lib/browser.cjs');
//   const t = await b.open(url, outDir, { name: 'week7' });  ...  await t.close();
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

// BRIVO_CHROMIUM names the browser; otherwise chromium (or chromium-browser) on PATH.
function chromiumPath() {
  if (process.env.BRIVO_CHROMIUM) return process.env.BRIVO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (_) { /* next */ }
  }
  throw new Error('no Chromium: install Debian\'s chromium or set BRIVO_CHROMIUM');
}

// Software WebGL (no GPU here); no sandbox only as root, where Chromium refuses one; nothing
// in the background that reaches the network.
function chromiumArgs() {
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The test server's certificate comes from a CA made for the run (tests/web/run.sh): this
  // browser alone trusts it, by its key's hash.
  if (process.env.BRIVO_WEB_SPKI) args.push('--ignore-certificate-errors-spki-list=' + process.env.BRIVO_WEB_SPKI);
  return args;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A landscape tablet, 1280 x 720 unless BRIVO_WEB_SIZE=WxH (BRIVO_WEB_DPR for the pixel ratio).
function tabletSize(options = {}) {
  const [w, h] = (options.size || process.env.BRIVO_WEB_SIZE || '1280x720').split('x').map(Number);
  return { width: w, height: h, dpr: Number(options.dpr || process.env.BRIVO_WEB_DPR || 1) };
}

class Tab {
  constructor(browser, page, out, name, size) {
    this.browser = browser;
    this.page = page;
    this.out = out;
    this.name = name;
    this.size = size;
    this.log = [];        // every console line of the page, reloads included
    this.started = Date.now();
    this.opened = Date.now();
  }

  say(text) { console.log(`${this.name}: ${text}`); }

  // Design point (1920 x 1080, origin bottom-left) to page point, the design space fitted
  // into the canvas and centred as the engine does.
  toPage(x, y) {
    const { width: W, height: H } = this.size;
    const s = Math.min(W / 1920, H / 1080);
    const ox = (W - 1920 * s) / 2, oy = (H - 1080 * s) / 2;
    return [ox + x * s, oy + (1080 - y) * s];
  }

  // Where the log stands now; waitFor(text, s, mark) then looks only at lines after it.
  mark() { return this.log.length; }

  async waitFor(text, seconds, since = 0) {
    const match = (l) => (text instanceof RegExp ? text.test(l) : l.includes(text));
    const end = Date.now() + seconds * 1000;
    for (;;) {
      for (let i = since; i < this.log.length; i++) if (match(this.log[i])) return this.log[i];
      if (Date.now() > end) throw new Error(`no "${text}" in the page's log within ${seconds} s`);
      await sleep(50);
    }
  }

  has(text, since = 0) { return this.log.slice(since).some((l) => l.includes(text)); }

  async tap(x, y) { await this.page.touchscreen.tap(...this.toPage(x, y)); }

  async down(x, y) { await this.page.touchscreen.touchStart(...this.toPage(x, y)); }

  async move(x, y) { await this.page.touchscreen.touchMove(...this.toPage(x, y)); }

  async up() { await this.page.touchscreen.touchEnd(); }

  // A finger through design points, one every `stepMs` (about a frame).
  async drag(points, stepMs = 17) {
    for (const [x, y] of points) {
      await this.move(x, y);
      await sleep(stepMs);
    }
  }

  // The canvas as the player sees it, saved as OUT/NAME.png; returns the path.
  async screenshot(name) {
    const file = path.join(this.out, name + '.png');
    const canvas = await this.page.$('canvas');
    await canvas.screenshot({ path: file });
    return file;
  }

  // A value of an IndexedDB object store as bytes (a Buffer), or null when the database,
  // the store or the key is not there. Never creates the database: an empty one made here
  // would keep the app from setting up its stores.
  async readIndexedDB(db = 'brivo', store = 'files', key = 'completed.xml') {
    const bytes = await this.page.evaluate(async (db, store, key) => {
      if (indexedDB.databases) {
        const all = await indexedDB.databases();
        if (!all.some((d) => d.name === db)) return null;
      }
      return new Promise((resolve, reject) => {
        const req = indexedDB.open(db);
        req.onupgradeneeded = () => { req.transaction.abort(); };
        req.onerror = () => resolve(null);
        req.onsuccess = () => {
          const d = req.result;
          if (!d.objectStoreNames.contains(store)) { d.close(); resolve(null); return; }
          const get = d.transaction(store, 'readonly').objectStore(store).get(key);
          get.onerror = () => { d.close(); reject(new Error(String(get.error))); };
          get.onsuccess = () => {
            d.close();
            const v = get.result;
            if (v === undefined) resolve(null);
            else if (typeof v === 'string') resolve(Array.from(new TextEncoder().encode(v)));
            else resolve(Array.from(new Uint8Array(v.buffer || v)));
          };
        };
      });
    }, db, store, key);
    return bytes === null ? null : Buffer.from(bytes);
  }

  // Whether a service worker controls the page (the offline steps need one).
  async serviceWorkerActive() {
    return this.page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller));
  }

  // No network for the page and for its service workers (their fetches are their own).
  async offline(on) {
    await this.page.setOfflineMode(on);
    for (const target of this.browser.targets()) {
      if (target.type() !== 'service_worker') continue;
      const cdp = await target.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions',
        { offline: on, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    }
  }

  async goto(url) {
    this.started = Date.now();
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async reload() {
    this.started = Date.now();
    await this.page.reload({ waitUntil: 'load' });
  }

  // Home screen up, and the first touch the browser asks for before it plays sound (the
  // intro waits for it, or plays on: either way the home screen is ready after it).
  async toHome(since = 0) {
    await this.waitFor('HomeScreen Initialize', 90, since);
    this.say(`home screen ${((Date.now() - this.started) / 1000).toFixed(1)} s after navigation`);
    const touched = this.mark();
    await this.tap(960, 1040);  // the top edge: no control there
    await this.waitFor('intro starts on the first touch', 3, touched).catch(() => {});
    await sleep(Number(process.env.BRIVO_WEB_INTRO_MS || 10000));  // logo, then the jingle
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    // What the browser cost, for the CI budget (its processes are not the test's children).
    try {
      const cdp = await this.browser.target().createCDPSession();
      const info = await cdp.send('SystemInfo.getProcessInfo');
      const cpu = info.processInfo.reduce((t, p) => t + p.cpuTime, 0);
      this.say(`Chromium used ${cpu.toFixed(0)} s of CPU in ${((Date.now() - this.opened) / 1000).toFixed(0)} s`);
    } catch (_) { /* an older browser */ }
    fs.writeFileSync(path.join(this.out, this.name + '.console.log'), this.log.join('\n') + '\n');
    await this.browser.close();
  }
}

// Opens URL in a new headless Chromium; the page's console, errors and failed requests go
// into tab.log.
async function open(url, out, options = {}) {
  fs.mkdirSync(out, { recursive: true });
  const size = tabletSize(options);
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: 'new', args: chromiumArgs(),
                                           protocolTimeout: 600000 });
  const page = await browser.newPage();
  await page.emulate({ viewport: { width: size.width, height: size.height, deviceScaleFactor: size.dpr,
                                   hasTouch: true, isMobile: true, isLandscape: size.width > size.height },
                       userAgent: await browser.userAgent() });
  const tab = new Tab(browser, page, out, options.name || 'web', size);
  page.on('console', (m) => tab.log.push(m.text()));
  // Whatever the server's content security policy blocks is a fault of the page.
  await page.evaluateOnNewDocument(() => document.addEventListener('securitypolicyviolation',
    (e) => console.log(`CSP VIOLATION ${e.violatedDirective} ${e.blockedURI}`)));
  page.on('pageerror', (e) => tab.log.push('PAGE ERROR ' + e.message));
  page.on('response', (r) => { if (r.status() >= 400) tab.log.push(`HTTP ${r.status()} ${r.url()}`); });
  page.on('requestfailed', (r) => tab.log.push(`REQUEST FAILED ${r.url()} ${r.failure() ? r.failure().errorText : ''}`));
  if (url) await tab.goto(url);
  return tab;
}

// A test's body with its steps timed and its outcome as the exit code. `skip` marks a step
// that cannot run yet: logged with what is missing, never counted as passed.
async function run(name, body) {
  const [url, out] = process.argv.slice(2);
  if (!url || !out) {
    console.log(`usage: node ${name}.test.cjs URL OUT_DIR`);
    process.exit(2);
  }
  fs.mkdirSync(out, { recursive: true });
  const skipped = [];
  const tabs = [];
  const ctx = {
    url, out,
    open: async (options = {}) => {
      const tab = await open(options.url === undefined ? url : options.url, out, { name, ...options });
      tabs.push(tab);
      return tab;
    },
    step: async (what, fn) => {
      const t = Date.now();
      await fn();
      console.log(`${name}: ${what} ok (${((Date.now() - t) / 1000).toFixed(1)} s)`);
    },
    skip: (what, missing) => {
      skipped.push(what);
      console.log(`${name}: SKIPPED ${what}: ${missing}`);
    },
  };
  let failed = false;
  try {
    await body(ctx);
  } catch (e) {
    failed = true;
    console.log(`${name}: FAILED: ${e.message}`);
    if (process.env.BRIVO_WEB_DEBUG) console.log(e.stack);
  } finally {
    for (const t of tabs) await t.close().catch(() => {});
  }
  const violations = tabs.flatMap((t) => t.log.filter((l) => l.startsWith('CSP VIOLATION')));
  if (violations.length) {
    failed = true;
    console.log(`${name}: FAILED: the page broke its content security policy: ${[...new Set(violations)].join('; ')}`);
  }
  if (skipped.length) console.log(`${name}: ${skipped.length} step(s) skipped: ${skipped.join('; ')}`);
  process.exit(failed ? 1 : 0);
}

function expect(cond, what) {
  if (!cond) throw new Error(what);
}

module.exports = { open, run, expect, sleep, chromiumPath, chromiumArgs, tabletSize };
