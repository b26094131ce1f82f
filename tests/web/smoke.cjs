// Smoke test of the browser build: opens the page in headless Chromium with a touch screen,
// waits for the home screen, touches it to start the intro, touches play, then a week (its
// pack comes with fetch and passes the pack checks), then the quiz, and saves a screenshot
// at each step.
//   node smoke.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [url, out] = process.argv.slice(2);
// A 16:9 tablet by default (SMOKE_SIZE=WxH, SMOKE_DPR=N for others; the taps assume 16:9).
const [W, H] = (process.env.SMOKE_SIZE || '1280x720').split('x').map(Number);
const DPR = Number(process.env.SMOKE_DPR || 1);
// Design point (1920 x 1080, y up) to page point.
const toScreen = (x, y) => [x * W / 1920, H - y * H / 1080];

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new', args });
  const log = [];
  let failed = false;
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width: W, height: H, deviceScaleFactor: DPR, hasTouch: true, isMobile: true, isLandscape: true },
                         userAgent: await browser.userAgent() });
    page.on('console', (m) => log.push(m.text()));
    page.on('pageerror', (e) => log.push('PAGE ERROR ' + e.message));
    page.on('response', (r) => { if (r.status() >= 400) log.push(`HTTP ${r.status()} ${r.url()}`); });
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    const waitFor = async (text, seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        if (log.some((l) => l.includes(text))) return true;
        await new Promise((r) => setTimeout(r, 100));
      }
      throw new Error(`no "${text}" within ${seconds} s`);
    };
    const step = async (name, fn) => {
      const t = Date.now();
      await fn();
      await page.screenshot({ path: path.join(out, name + '.png') });
      console.log(`smoke: ${name} ok (${((Date.now() - t) / 1000).toFixed(1)} s)`);
    };
    const tap = (x, y) => page.touchscreen.tap(...toScreen(x, y));

    await step('home', async () => {
      await waitFor('HomeScreen Initialize', 60);
      console.log(`smoke: home screen loaded ${((Date.now() - started) / 1000).toFixed(1)} s after navigation`);
      await tap(960, 540);  // the intro waits for a first touch (sound may start only then)
      await waitFor('intro starts on the first touch', 10);
      await new Promise((r) => setTimeout(r, 10000));  // the intro: logo, then the jingle
    });
    await step('weeks', async () => {
      await tap(960, 270);  // play
      await waitFor('Scene loaded: WeekSelection', 20);
      await new Promise((r) => setTimeout(r, 1500));
    });
    await step('games', async () => {
      await tap(470, 690);  // the first page's second week
      await waitFor('Scene loaded: GameSelection', 60);
      await new Promise((r) => setTimeout(r, 1500));
    });
    await step('quiz', async () => {
      await tap(700, 520);  // the quiz card
      await waitFor('Scene loaded: Memory', 30);
      await new Promise((r) => setTimeout(r, 5000));
    });
  } catch (e) {
    failed = true;
    console.log('smoke: FAILED: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(out, 'console.log'), log.join('\n') + '\n');
    console.log(`smoke: page log in ${path.join(out, 'console.log')}`);
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
}
main();
