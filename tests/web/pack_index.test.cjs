// A week published after the app last read the signed pack index: the index served when the
// week selection opens names every week at an older version (other bytes), a newer one is
// served afterwards; the week touched downloads, the index asked for again before its pack
// is refused.
//   node pack_index.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
// The indexes are signed here with the build's development key (BRIVO_CONTENT_DIR/../pack-keys).
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { run, expect, sleep } = require('./lib/browser.cjs');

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

// The index and its signature answered from `served` (the page's own requests only: the
// service worker is bypassed, so none come from its cache).
async function serveIndex(tab, served) {
  await tab.page.setBypassServiceWorker(true);
  await tab.page.setRequestInterception(true);
  tab.page.on('request', (req) => {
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
}

run('pack_index', async ({ open, step, skip, url }) => {
  const key = devKey();
  if (!key) return skip('the index asked for again', 'the build has no development key (a build signed with a real key)');
  const tab = await open({ url: '' });
  const published = await (await tab.page.goto(url + 'Android/index')).text();
  const older = indexFrom(published, 0, true), newer = indexFrom(published, 1, false);
  expect(older.split('\n').length > 2, 'the published index names no weeks');
  const signed = (text) => ({ text, sig: crypto.sign(null, Buffer.from(text), key) });
  const served = { now: signed(older), asked: 0 };
  await serveIndex(tab, served);

  await step('the week selection takes the older index in', async () => {
    await tab.goto(url);
    await tab.toHome();
    await tab.tap(960, 270);  // play
    await tab.waitFor('Scene loaded: WeekSelection', 20);
    const first = await tab.waitFor(/Pack index checked: \d+ weeks/, 20);
    expect(/ [1-9]\d* at a newer version/.test(first), 'the older index was not taken in: ' + first);
  });

  await step('the week published since downloads after the index was asked for again', async () => {
    served.now = signed(newer);  // published since
    const from = tab.mark();
    await sleep(1500);
    await tab.tap(470, 690);  // the first page's first tile
    await tab.waitFor('Pack index checked again for a pack it did not name', 60, from);
    await tab.waitFor('Scene loaded: GameSelection', 60, from);
    await tab.screenshot('after-recheck');
    expect(!tab.has('downgrade refused', from), 'the pack was refused as a downgrade');
  });
});
