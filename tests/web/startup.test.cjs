// The start in steps: the home screen comes with the page's first package while the later
// resources (resources.data) are held back on the network; a touch into the games waits for
// them and then opens; after a reload, the week pack kept in IndexedDB is written back after
// the first frame and opens from there, not fetched again.
//   node startup.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const { run, expect, sleep } = require('./lib/browser.cjs');
const png = require('./lib/png.cjs');

const LATER = /\/resources(\.[0-9a-f]+)?\.data$/;

// How many colours the picture has: a canvas left blank or cleared has one or two.
function colours(file) {
  const { data } = png.decode(file);
  const seen = new Set();
  for (let i = 0; i < data.length && seen.size < 64; i += 4 * 97) seen.add(data.readUInt32BE(i) >>> 8);
  return seen.size;
}

run('startup', async ({ open, step, url }) => {
  const tab = await open({ url: '' });
  const held = [], packs = [];
  let holding = true;
  await tab.page.setRequestInterception(true);
  tab.page.on('request', (r) => {
    const where = new URL(r.url()).pathname;
    if (/\/Android\/\d\d$/.test(where)) packs.push(where);
    if (holding && LATER.test(where)) held.push(r);
    else r.continue();
  });

  await step('home drawn while the later resources are held back', async () => {
    await tab.goto(url);
    await tab.toHome();
    expect(held.length >= 1, 'the app never asked for its later resources');
    expect(tab.has('Scene loaded: HomeScreen'), 'the home screen did not load');
    expect(!tab.has('Scene could not be loaded'), 'a scene was refused: ' + tab.log.find((l) => l.includes('could not be loaded')));
    expect(!tab.has('later resources are in'), 'the later resources were in although held back');
    const shot = await tab.screenshot('home-held');
    expect(colours(shot) > 16, 'the home screen is not drawn (see home-held.png)');
  });

  // The page's ring over the game while a screen waits for its files.
  const waiting = () => tab.page.evaluate(() => {
    const ring = document.getElementById('wait');
    return !!ring && !ring.hidden && getComputedStyle(ring).display !== 'none';
  });
  await step('a touch into the games waits for the later resources, then opens', async () => {
    const m = tab.mark();
    await tab.tap(960, 270);  // play
    await sleep(3000);
    expect(!tab.log.slice(m).some((l) => l.startsWith('Scene loaded:')), 'a scene loaded without its resources');
    expect(await waiting(), 'the touched screen waits without a sign');
    await tab.screenshot('play-held');
    holding = false;
    for (const r of held.splice(0)) r.continue();
    await tab.waitFor('later resources are in', 30, m);
    await tab.waitFor('Scene loaded: WeekSelection', 30, m);
    await sleep(1500);
    expect(!(await waiting()), 'the waiting ring stays over the opened screen');
    await tab.screenshot('weeks-after');
  });

  let week;
  await step('a week fetched', async () => {
    const m = tab.mark();
    await tab.tap(470, 690);  // the first tile
    week = (await tab.waitFor(/LoadBrivoBundle Week:(\d+)/, 10, m)).match(/Week:(\d+)/)[1];
    await tab.waitFor('Scene loaded: GameSelection', 60, m);
    await sleep(2000);  // the next frames' sync takes the pack into IndexedDB
  });

  await step('after a reload the kept week opens from IndexedDB, restored after the first frame', async () => {
    const m = tab.mark();
    packs.length = 0;
    await tab.reload();
    await tab.toHome(m);
    const after = tab.log.slice(m);
    const home = after.findIndex((l) => l.startsWith('Scene loaded: HomeScreen'));
    const restored = after.findIndex((l) => /Browser storage: [1-9]\d* cached week files restored/.test(l));
    expect(restored >= 0, 'the kept week pack was not restored');
    expect(home >= 0 && home < restored, 'the week packs were restored before the home screen');
    const w = tab.mark();
    await tab.tap(960, 270);  // play
    await tab.waitFor('Scene loaded: WeekSelection', 30, w);
    await sleep(1500);
    await tab.tap(470, 690);  // the same tile
    expect((await tab.waitFor(/LoadBrivoBundle Week:(\d+)/, 10, w)).includes(`Week:${week}`), 'another week opened');
    await tab.waitFor('Scene loaded: GameSelection', 30, w);
    await sleep(1000);
    expect(packs.length === 0, 'the kept week was fetched again: ' + packs.join(' '));
    await tab.screenshot('games-from-storage');
  });
});
