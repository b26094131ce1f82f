// The browser's storage: progress in IndexedDB (database "brivo", store "files", key
// "completed.xml") through a reload, whole after a reload in the middle of a burst of saves;
// the grown-ups' corner downloading and loading the progress file; the service worker
// opening the app offline, a week fetched once playing offline and one never fetched showing
// the download error box, which the child closes to go on.
//   node storage.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, out] = process.argv.slice(2);
const W = 1280, H = 720;
// Design point (1920 x 1080, y up) to page point.
const toScreen = (x, y) => [x * W / 1920, H - y * H / 1080];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(cond, what) {
  if (!cond) throw new Error(what);
  console.log('storage: ok: ' + what);
}

// Week 7's three stars set in a progress record.
function withWeek7(xml) {
  const at = xml.indexOf('<Week>7</Week>');
  if (at < 0) throw new Error('no week 7 in the stored progress');
  const end = xml.indexOf('</WeekGames>', at);
  return xml.slice(0, at) + xml.slice(at, end).replaceAll('false', 'true') + xml.slice(end);
}

// The test's one page of the app, its downloads going to a folder of OUT_DIR; the page's
// log is s.log (a reload starts a new one).
async function openPage(s) {
  const { browser } = s;
  s.page = await browser.newPage();
  await s.page.emulate({ viewport: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true, isMobile: true, isLandscape: true },
                         userAgent: await browser.userAgent() });
  s.page.on('console', (m) => s.log.push(m.text()));
  s.page.on('pageerror', (e) => s.log.push('PAGE ERROR ' + e.message));
  s.downloads = path.join(out, 'downloads');
  fs.rmSync(s.downloads, { recursive: true, force: true });
  fs.mkdirSync(s.downloads, { recursive: true });
  s.cdp = await s.page.target().createCDPSession();
  await s.cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: s.downloads });
}

// Waiting on the log, touching and reloading.
function logTools(s) {
  const { page } = s;
  // Waits for a log line (a string, or a regular expression whose match is returned) that
  // came after the line numbered from.
  const waitFor = async (what, seconds, from = 0) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      for (let i = from; i < s.log.length; i++) {
        if (typeof what === 'string' ? s.log[i].includes(what) : what.test(s.log[i]))
          return typeof what === 'string' ? s.log[i] : s.log[i].match(what);
      }
      await sleep(100);
    }
    throw new Error(`no "${what}" in the page's log within ${seconds} s`);
  };
  const tap = (x, y) => page.touchscreen.tap(...toScreen(x, y));
  const shot = (name) => page.screenshot({ path: path.join(out, name + '.png') });
  // The home screen, its intro over. Where the intro waits for a first touch, this is it.
  const homeReady = async () => {
    await waitFor('HomeScreen Initialize', 90);
    await sleep(500);
    await tap(960, 540);
    await sleep(10000);  // the intro: logo, then the jingle
  };
  const reload = async () => {
    s.log = [];
    await page.reload({ waitUntil: 'load' });
    await homeReady();
  };
  return Object.assign(s, { waitFor, tap, shot, homeReady, reload });
}

// Reading the stored progress.
function storeTools(s) {
  const { page } = s;
  // The stored progress, as text, or null; read by the page straight from IndexedDB.
  const stored = () => page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('brivo');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('files')) { db.close(); resolve(null); return; }
      const get = db.transaction('files').objectStore('files').get('completed.xml');
      get.onsuccess = () => {
        db.close();
        const v = get.result;
        resolve(v === undefined ? null : { bytes: v instanceof Uint8Array, text: new TextDecoder().decode(v) });
      };
      get.onerror = () => reject(get.error);
    };
  }));
  const waitStored = async (want, seconds) => {
    const end = Date.now() + seconds * 1000;
    let v;
    while (Date.now() < end) {
      v = await stored();
      if (v && (want === undefined || v.text === want)) return v;
      await sleep(100);
    }
    throw new Error('the stored progress is not what was saved: ' + (v ? v.text.slice(0, 200) : 'none'));
  };
  const parses = (text) => page.evaluate((t) => {
    const doc = new DOMParser().parseFromString(t, 'application/xml');
    return !doc.querySelector('parsererror') && doc.documentElement.nodeName === 'CompletedGamesData';
  }, text);
  return Object.assign(s, { stored, waitStored, parses });
}

// The grown-ups' corner.
function cornerTools(s) {
  const { waitFor, tap, page } = s;
  // Home, the programme page, the gate played as a grown-up would (its pad is in the log).
  const openCorner = async () => {
    const from = s.log.length;
    await tap(1790, 130);
    await waitFor('Scene loaded: ProgramScreen', 20, from);
    await sleep(500);
    await tap(1610, 960);
    // The gate names in the log the touches that pass it.
    const m = await waitFor(/Parent gate open: corner; touches ((?:\d+,\d+ ?)+)/, 20, from);
    await sleep(500);
    for (const xy of m[1].trim().split(' ')) {
      const [x, y] = xy.split(',').map(Number);
      await tap(x, y);
      await sleep(250);
    }
    await waitFor('Scene loaded: ParentCorner', 20, from);
    await sleep(1000);
  };
  // The corner's star of week 7, game 1, on screen: yellow when earned, blue when not.
  const week7StarIsYellow = async () => {
    const png = await page.screenshot({ encoding: 'base64' });
    const [x, y] = toScreen(1699, 779);
    const [r, g, b] = await page.evaluate(async (data, px, py) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g2 = c.getContext('2d');
      g2.drawImage(img, 0, 0);
      return Array.from(g2.getImageData(Math.round(px), Math.round(py), 1, 1).data);
    }, png, x, y);
    return r > 150 && g > 120 && b < 110;
  };
  const loadFile = async (file) => {
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), tap(1770, 270)]);
    await chooser.accept([file]);
  };
  return Object.assign(s, { openCorner, week7StarIsYellow, loadFile });
}

// Progress through a reload; returns the progress with week 7's stars.
async function progressThroughReload(s) {
  const { waitFor, tap, shot, homeReady, reload, stored, waitStored, parses } = s;
  const { openCorner, week7StarIsYellow, loadFile, page, downloads } = s;
  await page.goto(url, { waitUntil: 'load' });
  await homeReady();
  await waitFor('Browser storage: 0 files of progress restored', 5);
  const fresh = await waitStored(undefined, 10);
  check(fresh.bytes && await parses(fresh.text), 'a fresh progress record is stored as bytes and parses');
  await openCorner();
  await shot('corner-before');
  check(!await week7StarIsYellow(), 'week 7 has no star yet');

  const starsFile = path.join(out, 'completed-week7.xml');
  const withStars = withWeek7(fresh.text);
  fs.writeFileSync(starsFile, withStars);
  let from = s.log.length;
  await loadFile(starsFile);
  await waitFor('Progress loaded from a file', 10, from);
  await waitStored(withStars, 10);
  await sleep(500);
  await shot('corner-loaded');
  check(await week7StarIsYellow(), 'a loaded progress file shows its stars and is stored byte for byte');

  await tap(1230, 270);  // download the progress file
  const downloaded = path.join(downloads, 'completed.xml');
  for (let i = 0; i < 50 && !fs.existsSync(downloaded); i++) await sleep(100);
  check(fs.existsSync(downloaded) && fs.readFileSync(downloaded, 'utf8') === withStars,
    'the corner downloads the stored progress file byte for byte');

  from = s.log.length;
  const refused = path.join(out, 'not-progress.xml');
  fs.writeFileSync(refused, '<ChildProfilesData><Active>1</Active></ChildProfilesData>');
  await loadFile(refused);
  await waitFor('Progress file refused', 10, from);
  await sleep(500);
  check((await stored()).text === withStars && await week7StarIsYellow(), 'a file that is not progress changes nothing');

  await reload();
  await waitFor(/Browser storage: [1-9]\d* files of progress restored/, 5);
  check((await stored()).text === withStars, 'the stars are still stored after a reload');
  await openCorner();
  await shot('corner-after-reload');
  check(await week7StarIsYellow(), 'the stars are still shown after a reload');
  return withStars;
}

// A reload in the middle of a burst of large saves keeps one whole version.
async function reloadDuringSaves(s, withStars) {
  const { homeReady, reload, stored, parses, loadFile, page } = s;
  const versions = new Set([withStars]);
  const big = [];
  for (let i = 0; i < 6; i++) {
    // Large, so that a save takes long enough to be cut by the reload.
    const text = withStars.replace('</CompletedGamesData>', `<!-- ${String(i).repeat(1500000)} --></CompletedGamesData>`);
    const file = path.join(out, `burst-${i}.xml`);
    fs.writeFileSync(file, text);
    big.push(file);
    versions.add(text);
  }
  for (let i = 0; i < big.length; i++) {
    await loadFile(big[i]);
    await sleep(i < 3 ? 600 : 60);
  }
  s.log = [];
  await page.reload({ waitUntil: 'domcontentloaded' });
  const afterCut = await stored();
  const which = afterCut ? [...versions].indexOf(afterCut.text) : -1;
  check(which >= 0 && await parses(afterCut.text),
    `after a reload during saves the stored progress is one whole version that parses (${which ? 'burst save ' + which : 'the one before the burst'} of ${big.length})`);
  await homeReady();
}

// A fresh start from the corner: the app's own save, the old stars kept aside.
async function freshStart(s) {
  const { waitFor, tap, stored, parses, openCorner, page } = s;
  await openCorner();
  await tap(1500, 270);  // APAGAR ESTRELAS
  await sleep(700);
  const from = s.log.length;
  await tap(780, 420);  // yes
  await waitFor('Progress reset', 10, from);
  for (let i = 0; i < 50 && (await stored()).text.includes('true'); i++) await sleep(100);
  const keys = await page.evaluate(() => new Promise((resolve) => {
    indexedDB.open('brivo').onsuccess = (e) => {
      const req = e.target.result.transaction('files').objectStore('files').getAllKeys();
      req.onsuccess = () => resolve(req.result);
    };
  }));
  check(!(await stored()).text.includes('true') && await parses((await stored()).text) &&
        keys.some((k) => k.startsWith('completed.xml.old-')),
    `a fresh start is saved to IndexedDB and the old progress is kept aside (${keys.length} files stored)`);
  await tap(110, 990);  // back
  await waitFor('Scene loaded: ProgramScreen', 20, from);
  await tap(130, 960);  // home
  await waitFor('Scene loaded: HomeScreen', 20, from);
  await sleep(1500);
}

// The service worker, the manifest and what makes the app installable.
async function serviceWorkerAndManifest(s) {
  const { page, cdp } = s;
  const ready = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active));
  check(ready, 'the service worker is active');
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = JSON.parse(manifest.data || '{}');
  check(manifest.errors.length === 0 && parsed.display === 'fullscreen' && parsed.orientation === 'landscape' &&
        (parsed.icons || []).some((i) => i.sizes === '512x512' && i.purpose === 'maskable'),
    'the manifest parses: full screen, landscape, a maskable icon');
  const installable = await cdp.send('Page.getInstallabilityErrors');
  check(installable.installabilityErrors.length === 0,
    'the browser finds the app installable ' + JSON.stringify(installable.installabilityErrors));
}

// A week fetched while online; returns its number.
async function fetchOneWeek(s) {
  const { waitFor, tap } = s;
  const from = s.log.length;
  await sleep(1000);
  await tap(960, 270);  // play
  await waitFor('Scene loaded: WeekSelection', 20, from);
  await sleep(1500);
  await tap(470, 690);  // the first page's first tile
  const week = (await waitFor(/LoadBrivoBundle Week:(\d+)/, 10, from))[1];
  await waitFor('Scene loaded: GameSelection', 60, from);
  await sleep(1500);  // the next frame's sync takes the pack into IndexedDB
  return week;
}

// Offline: the week fetched once plays from the cache, one never fetched shows the error box.
async function offlineWeeks(s, week) {
  const { waitFor, tap, shot, reload, page, browser } = s;
  await page.setOfflineMode(true);
  for (const t of browser.targets().filter((t) => t.type() === 'service_worker')) {
    const sw = await t.createCDPSession();
    await sw.send('Network.enable');
    await sw.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
  await reload();
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'offline, the page comes from the service worker');
  await waitFor(/Browser storage: [1-9]\d* cached week files restored/, 5);
  let from = s.log.length;
  await sleep(1000);
  await tap(960, 270);
  await waitFor('Scene loaded: WeekSelection', 20, from);
  await sleep(1500);
  await tap(960, 690);  // the next tile: never fetched
  const other = (await waitFor(/LoadBrivoBundle Week:(\d+)/, 10, from))[1];
  check(other !== week, `the second tile is another week (${week}, ${other})`);
  await waitFor('could not be downloaded', 20, from);
  await sleep(800);
  await shot('offline-error-box');
  check(!s.log.slice(from).some((l) => l.includes('Scene loaded: GameSelection')), 'an uncached week offline shows the error box');
  await tap(960, 390);  // close the box
  await sleep(800);
  from = s.log.length;
  await tap(470, 690);
  await waitFor('Scene loaded: GameSelection', 30, from);
  await sleep(1000);
  await shot('offline-cached-week');
  check(s.log.slice(from).some((l) => l.includes(`LoadBrivoBundle Week:${week}`)),
    `after closing the box, week ${week} opens offline from the cache`);
}

// A second tab of the app waits while the first plays (each would save its own stars
// over the other's), and starts once the first one closes.
async function secondTab(s) {
  const { page, browser } = s;
  const second = await browser.newPage();
  const secondLog = [];
  second.on('console', (m) => secondLog.push(m.text()));
  await second.goto(url, { waitUntil: 'load' });
  await sleep(6000);
  check(!secondLog.some((l) => l.includes('HomeScreen Initialize')), 'a second tab waits while the first plays');
  check((await second.evaluate(() => document.getElementById('status').textContent)).includes('noutro separador'),
    'the second tab says why it waits');
  await page.close();
  const end = Date.now() + 60000;
  while (!secondLog.some((l) => l.includes('HomeScreen Initialize')) && Date.now() < end) await sleep(200);
  check(secondLog.some((l) => l.includes('HomeScreen Initialize')), 'the second tab starts when the first closes');
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brivo-storage-'));
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // The server's certificate comes from the run's own CA (tests/web/run.sh).
  if (process.env.BRIVO_WEB_SPKI) args.push('--ignore-certificate-errors-spki-list=' + process.env.BRIVO_WEB_SPKI);
  // One profile for the whole test: what a reload keeps is what a tablet keeps.
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', args, userDataDir: profile });
  const s = { browser, log: [] };
  let failed = false;
  try {
    await openPage(s);
    cornerTools(storeTools(logTools(s)));
    const withStars = await progressThroughReload(s);
    await reloadDuringSaves(s, withStars);
    await freshStart(s);
    await serviceWorkerAndManifest(s);
    const week = await fetchOneWeek(s);
    await offlineWeeks(s, week);
    await secondTab(s);
  } catch (e) {
    failed = true;
    console.log('storage: FAILED: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(out, 'console.log'), s.log.join('\n') + '\n');
    console.log(`storage: page log in ${path.join(out, 'console.log')}`);
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}
main();
