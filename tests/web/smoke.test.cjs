// Smoke test of the browser build: the home screen, play, a week (its pack comes with fetch
// and passes the pack checks), then the quiz, with a screenshot at each step; then that no
// wait on the browser went wrong on the way.
//   node smoke.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const { run, sleep } = require('./lib/browser.cjs');

run('smoke', async ({ open, step }) => {
  const tab = await open();
  const shot = async (name, fn) => step(name, async () => { await fn(); await tab.screenshot(name); });
  await shot('home', () => tab.toHome());
  await shot('weeks', async () => {
    const m = tab.mark();
    await tab.tap(960, 270);  // play
    await tab.waitFor('Scene loaded: WeekSelection', 20, m);
    await sleep(1500);
  });
  await shot('games', async () => {
    const m = tab.mark();
    await tab.tap(470, 690);  // the first tile
    await tab.waitFor('Scene loaded: GameSelection', 60, m);
    await sleep(1500);
  });
  await shot('quiz', async () => {
    const m = tab.mark();
    await tab.tap(700, 520);  // the quiz card
    await tab.waitFor('Scene loaded: Memory', 30, m);
    await sleep(5000);
  });
  // Each wait on the browser came back (storage read at start, the frame, the sounds decoded,
  // the pack fetched and stored): a function on the way to one that the build left without
  // its instrumentation for waiting breaks the page with an error instead.
  await step('waits', async () => {
    const errors = tab.log.filter((l) => l.startsWith('PAGE ERROR') || l.includes('could not be decoded'));
    if (errors.length) throw new Error(errors.join('; '));
    for (const text of ['files of progress restored', 'cached week files restored', 'Download finished Sucessefully'])
      if (!tab.has(text)) throw new Error(`no "${text}" in the page's log`);
  });
});
