// Sound through the page's own audio graph (Module.brivoMixer): the home screen's theme plays
// looping, a spoken prompt plays and ends, the sound button holds every voice where it is and
// lets it go on, and the parent's volumes reach the voices.
//   node sound.test.cjs URL OUT_DIR      (puppeteer-core on NODE_PATH; the app served at URL)
const { run, expect, sleep } = require('./lib/browser.cjs');

// The mixer's voices as the page holds them.
const mixer = (tab) => tab.page.evaluate(() => {
  const m = window.Module && Module.brivoMixer;
  if (!m) return null;
  return {
    state: m.ctx.state, time: m.ctx.currentTime,
    voices: Object.entries(m.voices).map(([id, v]) => ({
      id: Number(id), loop: v.loop, ended: v.ended, gain: v.gain ? v.gain.gain.value : null,
      seconds: v.src && v.src.buffer ? v.src.buffer.duration : 0 })),
  };
});

async function until(tab, what, fn, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const m = await mixer(tab);
    const v = m && fn(m);
    if (v) return v;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s (mixer: ${JSON.stringify(m)})`);
    await sleep(100);
  }
}

// The theme, and a spoken clip (the prompt that comes after a few seconds without a touch;
// one of `seconds` when given, the same clip again).
async function themeAndPrompt(tab, seconds) {
  const theme = await until(tab, 'the theme looping', (m) => m.state === 'running' && m.voices.find((v) => v.loop && !v.ended), 10);
  const same = (v) => (seconds === undefined ? v.seconds > 0 : Math.abs(v.seconds - seconds) < 1e-6);
  const prompt = await until(tab, 'a spoken prompt', (m) => m.voices.find((v) => !v.loop && same(v)), 30);
  return { theme, prompt };
}

// Written into the data folder's store before the app reads it (a reload reads it back).
async function storeParentSettings(tab, xml) {
  await tab.page.evaluate((xml) => new Promise((resolve, reject) => {
    const req = indexedDB.open('brivo');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const t = req.result.transaction('files', 'readwrite');
      t.objectStore('files').put(new TextEncoder().encode(xml), 'parent_settings.xml');
      t.oncomplete = () => { req.result.close(); resolve(); };
      t.onerror = () => reject(t.error);
    };
  }), xml);
}

run('sound', async ({ open, step }) => {
  const tab = await open();
  let first;
  await step('the theme loops and a prompt plays to its end', async () => {
    await tab.toHome();
    first = await themeAndPrompt(tab);
    const id = first.prompt.id;
    await until(tab, 'the prompt ended and let go', (m) => !m.voices.some((v) => v.id === id), first.prompt.seconds + 10);
    const m = await mixer(tab);
    expect(m.voices.some((v) => v.id === first.theme.id && !v.ended), 'the theme stopped when the prompt ended');
  });

  await step('the sound button holds the voices and lets them go on', async () => {
    await tab.tap(1790, 950);
    const off = await until(tab, 'sound held', (m) => m.state === 'suspended' && m, 5);
    await sleep(500);
    const still = await mixer(tab);
    expect(still.time === off.time, `the sound went on while held (${off.time} then ${still.time})`);
    expect(still.voices.some((v) => v.id === first.theme.id), 'the theme was let go while held');
    await tab.tap(1790, 950);
    const on = await until(tab, 'sound again', (m) => m.state === 'running' && m, 5);
    await sleep(500);
    const later = await mixer(tab);
    expect(later.time > on.time, 'the sound did not go on');
    expect(later.voices.some((v) => v.id === first.theme.id && !v.ended), 'the theme did not go on where it was');
  });

  await step("the parent's volumes reach the music and the voice", async () => {
    await storeParentSettings(tab, '<?xml version="1.0" encoding="utf-8"?>\n<ParentSettingsData>' +
      '<MusicVolume>0.25</MusicVolume><VoiceVolume>0.5</VoiceVolume></ParentSettingsData>\n');
    const since = tab.mark();
    await tab.reload();
    await tab.toHome(since);
    const now = await themeAndPrompt(tab, first.prompt.seconds);
    const near = (a, b) => Math.abs(a - b) < 1e-4;
    expect(near(now.theme.gain, first.theme.gain * 0.25), `theme at ${now.theme.gain}, want a quarter of ${first.theme.gain}`);
    expect(near(now.prompt.gain, first.prompt.gain * 0.5), `prompt at ${now.prompt.gain}, want half of ${first.prompt.gain}`);
  });
});
