// A week published after the app last read the signed pack index: the index served when the
// week selection opens names every week at an older version (other bytes), a newer one is
// served afterwards; the week touched downloads, the index asked for again before its pack
// is refused.
//   node pack_index.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
// The indexes are signed here with the build's development key (BRIVO_CONTENT_DIR/../pack-keys).
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, out] = process.argv.slice(2);
const W = 1280, H = 720;
const toScreen = (x, y) => [x * W / 1920, H - y * H / 1080];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(cond, what) {
  if (!cond) throw new Error(what);
  console.log('pack_index: ok: ' + what);
}

function devKey() {
  const dir = process.env.BRIVO_CONTENT_DIR;
  const file = dir && path.join(dir, '..', 'pack-keys', 'dev.secret');
  if (!file || !fs.existsSync(file)) return null;
  const seed = Buffer.from(fs.readFileSync(file, 'utf8').trim().slice(0, 64), 'hex');
  const der = Buffer.concat([Buffer.from('302e020100300506032b657004220420', 'hex'), seed]);
  return crypto.createPrivateKey({ key: der, format: 'der', type: 'pkcs8' });
}

// The published index's weeks, each moved by `shift` versions, with other bytes when `fake`.
function indexFrom(published, shift, fake) {
  const lines = published.trim().split('\n');
  const weeks = lines.slice(1).map((l) => {
    const [week, version, sha, size] = l.split(' ');
    const other = crypto.createHash('sha256').update('not ' + sha).digest('hex');
    return [week, Number(version) + shift, fake ? other : sha, size].join(' ');
  });
  return [lines[0], ...weeks].join('\n') + '\n';
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const key = devKey();
  if (!key) {
    console.log('pack_index: skipped: the build has no development key (a build signed with a real key)');
    process.exit(0);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brivo-index-'));
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (process.env.BRIVO_WEB_SPKI) args.push('--ignore-certificate-errors-spki-list=' + process.env.BRIVO_WEB_SPKI);
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', args, userDataDir: profile });
  const log = [];
  let failed = false;
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true, isMobile: true, isLandscape: true },
                         userAgent: await browser.userAgent() });
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('PAGE ERROR ' + e.message));
    const published = await (await page.goto(url + 'Android/index')).text();
    const older = indexFrom(published, 0, true), newer = indexFrom(published, 1, false);
    check(older.split('\n').length > 2, 'the published index names weeks');
    const signed = (text) => ({ text, sig: crypto.sign(null, Buffer.from(text), key) });
    const served = { now: signed(older), asked: 0 };
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on('request', (req) => {
      const p = new URL(req.url()).pathname;
      const headers = { 'Cache-Control': 'no-cache', ETag: `"${served.now.text.length}-${served.asked}"` };
      if (p.endsWith('/Android/index')) {
        served.asked++;
        req.respond({ status: 200, contentType: 'text/plain', headers, body: served.now.text });
      } else if (p.endsWith('/Android/index.sig')) {
        req.respond({ status: 200, contentType: 'application/octet-stream', headers, body: served.now.sig });
      } else {
        req.continue();
      }
    });

    const waitFor = async (what, seconds, from = 0) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        for (let i = from; i < log.length; i++)
          if (typeof what === 'string' ? log[i].includes(what) : what.test(log[i])) return log[i];
        await sleep(100);
      }
      throw new Error(`no "${what}" in the page's log within ${seconds} s`);
    };
    const tap = (x, y) => page.touchscreen.tap(...toScreen(x, y));

    await page.goto(url, { waitUntil: 'load' });
    await waitFor('HomeScreen Initialize', 90);
    await sleep(500);
    await tap(960, 540);
    await sleep(10000);  // the intro
    await tap(960, 270);  // play
    await waitFor('Scene loaded: WeekSelection', 20);
    const first = await waitFor(/Pack index checked: \d+ weeks/, 20);
    check(/ [1-9]\d* at a newer version/.test(first), 'the week selection took the older index in: ' + first);

    served.now = signed(newer);  // published since
    const from = log.length;
    await sleep(1500);
    await tap(470, 690);  // the first page's first tile
    await waitFor('Pack index checked again for a pack it did not name', 60, from);
    await waitFor('Scene loaded: GameSelection', 60, from);
    await page.screenshot({ path: path.join(out, 'after-recheck.png') });
    check(!log.slice(from).some((l) => l.includes('downgrade refused')),
      'the week published since the last check downloads after the index was asked for again');
  } catch (e) {
    failed = true;
    console.log('pack_index: FAILED: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
    console.log(`pack_index: page log in ${path.join(out, 'console.log')}`);
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}
main();
