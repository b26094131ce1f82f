// Week 7 in the browser with a finger, as the desktop playthrough plays it: its three games
// won, the stars on the game selection, the progress in IndexedDB (the same bytes as the
// desktop's completed.xml after the same games), the stars after a reload, the week played
// again offline from the cache, and an uncached week offline showing the error box. The
// screens without video are compared with the desktop app's at the same moments.
//   node week7.test.cjs URL OUT_DIR   (BRIVO_DESKTOP_APP, BRIVO_CONTENT_DIR: tests/web/run.sh)
const fs = require('fs');
const path = require('path');
const { run, expect, sleep } = require('./lib/browser.cjs');
const { desktop, weekSteps, scriptLine, runHeadless } = require('./lib/desktop.cjs');
const png = require('./lib/png.cjs');

const WEEK = 7;
const PLAY = [960, 270];
const UNCACHED_TILE = [470, 690];  // the first page's first week: never fetched here
// Design rectangle (centre x, y, width, height) to pixels of a 1280 x 720 screenshot.
const px = ([cx, cy, w, h]) => [(cx - w / 2) * 2 / 3, (1080 - cy - h / 2) * 2 / 3, (cx + w / 2) * 2 / 3, (1080 - cy + h / 2) * 2 / 3];
const STARS = [700, 1130, 1560].map((x) => px([x, 290, 120, 120]));
const ERROR_PANEL = px([960, 540, 1100, 520]);
// Screens compared with the desktop's; a pixel is off above 48 of 255 in a channel, and a
// screen fails when more than this share of its pixels is off (text edges, gradients).
const MAX_OFF = 0.03;
const SETTLE = 1.5;  // seconds after a scene load before its screenshot

// The moments both runs take a screenshot at, and the touches between them, as script steps.
function plan(week) {
  const s = (after, op, ...args) => ({ after, op, args });
  // A touch comes a moment after a screenshot: on the desktop one in the screenshot's own
  // frame would be drawn pressed in it, which the browser's screenshot, taken first, is not.
  const toWeek = [s(0.1, 'tap', ...PLAY), s(0, 'wait-scene', 'WeekSelection'), s(SETTLE, 'screenshot', 'weeks')];
  for (let p = 1; p < week.page; p++) toWeek.push(s(0.5, 'tap', ...week.next_page));
  toWeek.push(s(1.0, 'screenshot', `weeks-page${week.page}`), s(0.1, 'tap', ...week.tile),
              s(0, 'wait-scene', 'GameSelection'), s(SETTLE, 'screenshot', 'games'));
  const games = week.games.map((g) => {
    const steps = g.steps.map((x) => ({ ...x }));
    if (g.scene === 'Path') {
      // The maze before the first touch (it comes 2 s after the load).
      const at = steps.findIndex((x) => x.op === 'wait-scene') + 1;
      steps[at].after -= SETTLE;
      steps.splice(at, 0, s(SETTLE, 'screenshot', 'maze'));
    }
    return { ...g, steps: [...steps, s(0, 'wait-scene', 'GameSelection')] };
  });
  return { toWeek, games, done: [s(2.0, 'screenshot', 'games-done')] };
}

// Plays steps in the browser in real time; wait-scene waits for the scene's log line after
// the touch before it.
async function play(tab, steps, shot) {
  let since = tab.mark();
  for (const st of steps) {
    await sleep(st.after * 1000);
    const [a, b] = st.args;
    if (st.op === 'wait-scene') {
      await tab.waitFor(`Scene loaded: ${a}`, 90, since);
      continue;
    }
    since = tab.mark();
    if (st.op === 'tap') await tab.tap(a, b);
    else if (st.op === 'down') await tab.down(a, b);
    else if (st.op === 'move') await tab.move(a, b);
    else if (st.op === 'up') await tab.up();
    else if (st.op === 'drag') {
      const pts = [];
      for (let i = 0; i < st.args.length; i += 2) pts.push([st.args[i], st.args[i + 1]]);
      await tab.drag(pts, 34);
    } else if (st.op === 'screenshot') await shot(a);
    else throw new Error(`step ${st.op} not played here`);
  }
}

// The quiz's answer: a touch while its clips change over is lost (on the desktop's virtual
// clock the answer lands between changes; here the clock is real), so touch again every
// half second until the answer is taken, as make_script.py's quiz does.
async function answer(tab, steps) {
  const last = steps.map((x) => x.op).lastIndexOf('tap');
  await play(tab, steps.slice(0, last), null);
  await sleep(steps[last].after * 1000);
  for (let k = 0; k < 20; k++) {
    const since = tab.mark();
    await tab.tap(...steps[last].args);
    try {
      await tab.waitFor('--------ProcessAnswer--------', 0.5, since);
      return play(tab, steps.slice(last + 1), null);
    } catch (_) {
      tab.say('the answer was not taken: touching it again');
    }
  }
  throw new Error('the quiz never took the answer');
}

async function playWeek(tab, p, shot) {
  await play(tab, p.toWeek, shot);
  for (const g of p.games) {
    const since = tab.mark();
    if (g.scene === 'Memory') await answer(tab, g.steps);
    else await play(tab, g.steps, shot);
    await tab.waitFor(`Terminating game. week:${WEEK}  game:${g.game}  complete:True`, 5, since);
  }
  await play(tab, p.done, shot);
}

// The week played in the browser from home, its pack taken in, its three stars lit.
async function threeGames(w) {
  const { step, tab, p, shot } = w;
  await step('home', async () => { await tab.toHome(); await shot('home'); });
  await step(`week ${WEEK}'s three games`, async () => {
    await playWeek(tab, p, shot);
    expect(tab.has('Download finished Sucessefully'), 'the week pack did not come');
    // The week selection asked for the programme's signed index (published beside the packs).
    expect(tab.has('Pack index checked: 52 weeks'), 'the signed pack index was not taken in');
  });
  await step('three stars lit', async () => {
    STARS.forEach((r, i) => {
      const d = w.region('games', 'games-done', r);
      expect(d.differing > 0.1, `game ${i + 1}'s star did not change (${(d.differing * 100).toFixed(1)} % of it)`);
    });
  });
}

// The desktop app through the same moments, for its screens and its progress file; returns
// its run (null without a desktop app).
async function desktopCompared(w) {
  const { step, skip, app, content, out, shots, p, week } = w;
  if (!app) {
    skip('screens and progress compared with the desktop', 'BRIVO_DESKTOP_APP names no desktop app');
    return null;
  }
  let desk = null;
  await step('desktop run of the same games', async () => {
    const lines = ['+0 wait-scene HomeScreen', '+0 tap 960 1040', '+10 screenshot home',
      ...[...p.toWeek, ...p.games.flatMap((g) => g.steps), ...p.done].map(scriptLine), '+0.5 quit'];
    desk = runHeadless(app, content, path.join(out, 'desktop'), lines);
  });
  await step('screens as on the desktop', async () => {
    const rows = [];
    for (const name of ['home', 'weeks', `weeks-page${week.page}`, 'games', 'maze', 'games-done']) {
      const d = png.compare(path.join(shots, name + '.png'), path.join(desk.shots, name + '.png'),
                            { diffFile: path.join(out, `diff-${name}.png`) });
      rows.push(`${name}: ${(d.differing * 100).toFixed(2)} % of pixels off, mean difference ${d.mean.toFixed(2)}`);
      console.log(`week7:   ${rows[rows.length - 1]}`);
      expect(d.differing <= MAX_OFF, `${name} differs from the desktop's: ${rows[rows.length - 1]} (diff-${name}.png)`);
    }
  });
  return desk;
}

async function progressStored(w, desk) {
  const { step, tab, out, week } = w;
  await step('progress in IndexedDB', async () => {
    const saved = await tab.readIndexedDB('brivo', 'files', 'completed.xml');
    expect(saved, 'no completed.xml in IndexedDB "brivo", store "files"');
    const text = saved.toString('utf8');
    const block = text.match(new RegExp(`<Week>${week.emission}</Week>\\s*<GamesCompleted>([\\s\\S]*?)</GamesCompleted>`));
    expect(block && (block[1].match(/true/g) || []).length === 3, `week ${WEEK} (emission ${week.emission}) not all marked`);
    expect((text.match(/<boolean>true<\/boolean>/g) || []).length === 3, 'other games marked too');
    if (desk) {
      const want = fs.readFileSync(path.join(desk.data, 'completed.xml'));
      fs.writeFileSync(path.join(out, 'completed.xml'), saved);
      expect(saved.equals(want), 'completed.xml in IndexedDB is not the desktop\'s bytes (see OUT/completed.xml)');
    }
  });
}

// The stars after a reload, then the week again offline from the cache.
async function reloadedAndOffline(w) {
  const { step, tab, shots, p, shot } = w;
  const again = async (name) => {
    const since = tab.mark();
    await tab.reload();
    await tab.toHome(since);
    await play(tab, p.toWeek, (n) => shot(`${name}-${n}`));
  };
  await step('stars after a reload', async () => {
    await again('reloaded');
    STARS.forEach((r, i) => {
      const d = png.compare(path.join(shots, 'games-done.png'), path.join(shots, 'reloaded-games.png'), { region: r });
      expect(d.differing < 0.05, `game ${i + 1}'s star is not there after the reload`);
    });
  });

  await step(`week ${WEEK} again offline`, async () => {
    expect(await tab.serviceWorkerActive(), 'no service worker controls the page (sw.js)');
    await tab.offline(true);
    const since = tab.mark();
    await tab.reload();
    await tab.toHome(since);
    const offline = { ...p, done: [] };
    await playWeek(tab, offline, (n) => shot(`offline-${n}`));
    expect(tab.has('Download finished Sucessefully', since) && !tab.has('REQUEST FAILED', since),
           'the week did not come from the cache');
  });
}

async function uncachedOffline(w) {
  const { step, tab, week, shot } = w;
  await step('an uncached week offline: the error box', async () => {
    await sleep(1000);
    const since = tab.mark();
    await tab.tap(...week.back);
    await tab.waitFor('Scene loaded: WeekSelection', 30, since);
    await sleep(SETTLE * 1000);
    for (let pg = 1; pg < week.page; pg++) { await tab.tap(110, 490); await sleep(500); }
    await sleep(1000);
    await shot('offline-weeks-page1');
    const tapped = tab.mark();
    await tab.tap(...UNCACHED_TILE);
    await tab.waitFor('The week pack could not be downloaded', 30, tapped);
    await sleep(2000);
    await shot('offline-error');
    const d = w.region('offline-weeks-page1', 'offline-error', ERROR_PANEL);
    expect(d.differing > 0.3, `no error box over the week selection (${(d.differing * 100).toFixed(1)} % changed)`);
  });
}

run('week7', async ({ open, out, step, skip }) => {
  const { app, content } = desktop();
  expect(content, 'BRIVO_CONTENT_DIR names no content folder (the desktop build\'s content/; tests/web/run.sh sets it)');
  const week = weekSteps(content, WEEK);
  const p = plan(week);
  const shots = path.join(out, 'browser');
  fs.mkdirSync(shots, { recursive: true });

  const tab = await open();
  const shot = (name) => tab.screenshot(path.join('browser', name));
  const region = (a, b, r) => png.compare(path.join(shots, a + '.png'), path.join(shots, b + '.png'), { region: r });
  const w = { step, skip, app, content, out, shots, week, p, tab, shot, region };
  await threeGames(w);
  const desk = await desktopCompared(w);
  await progressStored(w, desk);
  await reloadedAndOffline(w);
  await uncachedOffline(w);
});
