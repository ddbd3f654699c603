// The browser test's checks that the page loses nothing and stops for nothing: preferences
// kept over a reload that comes at once, a browser without IndexedDB or with full storage, bad
// values in the address, and an audio context that cannot be made. Each check opens pages of
// its own in a fresh browser context (empty storage) and reports through `t.check`.
//
// `t` is what browser_test.mjs hands over: { browser, url, phone, check, note, Timeline,
// toViewport, firstFrameDrawn, points: { MENU_SETTINGS, SPANISH, SETTINGS_SOUND_OFF } }.

import { phoneContext } from './phone.mjs';

// A fresh phone context and a page in it, with the page's console kept.
async function phonePage(t, { initScript } = {}) {
  const context = await t.browser.newContext(phoneContext(t.phone));
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  // Headless Chromium runs the frames of the page in front only.
  await page.bringToFront();
  const log = { errors: [], warnings: [], timeline: new t.Timeline() };
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') log.errors.push(text);
    if (m.type() === 'warning') log.warnings.push(text);
    log.timeline.add(text);
  });
  page.on('pageerror', (e) => log.errors.push(`page error: ${e.message}`));
  return { context, page, log };
}

const started = (t, page, timeout = 30000) =>
  page.waitForFunction(t.firstFrameDrawn, null, { timeout }).then(() => true, () => false);

async function tap(t, page, point) {
  const p = t.toViewport(point);
  await page.touchscreen.tap(p.x, p.y);
}

// Two animation frames: whatever a key or tap started has had its frame.
const twoFrames = (page) => page.evaluate(() => new Promise((ok) =>
  requestAnimationFrame(() => requestAnimationFrame(ok))));

// The tutorial window's next and close buttons, in reference-canvas units.
const TUTORIAL_NEXT = { x: 540 + 310, y: 960 + 690, anchor: 'center' };
const TUTORIAL_CLOSE = { x: 947, y: 248, anchor: 'center' };

const prefsOf = (page) => page.evaluate(() => Module.vorlixReadData('prefs.txt'));

// On the menu, opens the settings panel.
async function openSettings(t, page, log) {
  await log.timeline.next((e) => e.ev === 'screen' && e.name === 'Menu', 0, 20000, 'the menu');
  await page.waitForTimeout(800); // the menu's choices slide in
  const from = log.timeline.events.length;
  await tap(t, page, t.points.MENU_SETTINGS);
  await log.timeline.next((e) => e.ev === 'show' && e.object === 'vSettings', from, 5000, 'the settings panel');
  await page.waitForTimeout(600);
}

// A change, then a reload 0, 50 or 500 ms later, and the preference must be there. The change
// is made and then the test waits only for its frame (or its trace line): nothing is hidden
// first, as a player who pulls to reload does not hide the page.
export async function checkReloadKeepsChoices(t) {
  // A tap on a button of the settings window, made once its press is in the timeline.
  const settingsTap = (point, button) => async (page, log) => {
    await openSettings(t, page, log);
    const from = log.timeline.events.length;
    await tap(t, page, point);
    await log.timeline.next((e) => e.ev === 'button' && e.name === button, from, 5000, `the ${button} button`);
  };
  const changes = [
    {
      what: 'choosing a language',
      address: '?screen=Menu&trace=-',
      entry: 's idioma ES\n',
      make: settingsTap(t.points.SPANISH, 'language'),
    },
    {
      what: 'the sound switch',
      address: '?screen=Menu&trace=-',
      entry: 'i audio_on 0\n',
      make: settingsTap(t.points.SETTINGS_SOUND_OFF, 'sound'),
    },
    {
      // The first crazy match opens on the tutorial: its next button four times to the last
      // of its five pages, then its close button (src/screens/tutorial.cpp).
      what: 'the tutorial',
      address: '?screen=JuegoVorlix&debug_crazy=1&trace=-',
      entry: 'i tutorial_visto 1\n',
      async make(page, log) {
        await log.timeline.next((e) => e.ev === 'show' && e.object === 'vTutorial', 0, 20000, 'the tutorial');
        await page.waitForTimeout(300);
        for (let i = 0; i < 4; i++) {
          await tap(t, page, TUTORIAL_NEXT);
          await twoFrames(page);
        }
        await tap(t, page, TUTORIAL_CLOSE);
        await twoFrames(page);
      },
    },
  ];
  for (const change of changes) {
    for (const delay of [0, 50, 500]) {
      const { context, page, log } = await phonePage(t);
      let kept = null;
      try {
        await page.goto(t.url + change.address);
        if (!(await started(t, page))) throw new Error('the page did not start');
        await change.make(page, log);
        if (delay) await page.waitForTimeout(delay);
        // Stored and confirmed with no hiding (a page that the phone ends without a word keeps
        // it), at the latest a moment after the 500 ms reload would have come.
        if (delay === 500) {
          const unsettled = () => page.evaluate(() => UTF8ToString(Module._vorlix_web_unsaved_prefs()));
          const stored = await page.waitForFunction(() => UTF8ToString(Module._vorlix_web_unsaved_prefs()) === '',
            null, { timeout: 2000, polling: 50 }).then(() => true, () => false);
          t.check(stored, `${change.what} reaches the browser's storage without the page hiding`,
            stored ? '' : `not stored yet: ${JSON.stringify(await unsettled())}`);
        }
        await page.reload();
        if (!(await started(t, page))) throw new Error('the page did not start again');
        kept = await prefsOf(page);
      } catch (e) {
        kept = `(${e.message})`;
      }
      t.check(kept !== null && kept.includes(change.entry) && log.errors.length === 0,
        `a reload ${delay} ms after ${change.what} keeps it`, `${JSON.stringify(kept)} ${log.errors.slice(0, 2).join(' | ')}`);
      await context.close();
    }
  }
}

// No IndexedDB, and storage that keeps nothing more: the game plays on, one warning, and a
// save after the storage has room again stores what could not be stored before.
export async function checkStorageFaults(t) {
  {
    const { context, page, log } = await phonePage(t, {
      initScript: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
    });
    await page.goto(`${t.url}?screen=Menu&trace=-`);
    const ran = await started(t, page);
    let chose = false;
    if (ran) {
      await openSettings(t, page, log).catch(() => {});
      const from = log.timeline.events.length;
      await tap(t, page, t.points.SPANISH);
      chose = await log.timeline.next((e) => e.ev === 'button' && e.name === 'language', from, 5000, 'a language')
        .then(() => true, () => false);
    }
    const storageWarnings = log.warnings.filter((w) => /keeps no data|storage/.test(w));
    t.check(ran && chose && log.errors.length === 0 && storageWarnings.length === 1,
      'without IndexedDB the game starts and plays, with one warning',
      `started ${ran}, played ${chose}, warnings ${JSON.stringify(storageWarnings)}, errors ${log.errors.slice(0, 2).join(' | ')}`);
    await context.close();
  }
  {
    const { context, page, log } = await phonePage(t);
    const cdp = await context.newCDPSession(page);
    const origin = new URL(t.url).origin;
    // Full from the first visit on: one byte for the whole origin.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    await page.goto(`${t.url}?screen=Menu&trace=-`);
    const ran = await started(t, page);
    const storedBefore = await page.evaluate(() => Module.vorlixStorage.stored);
    await openSettings(t, page, log).catch(() => {});
    await tap(t, page, t.points.SPANISH);
    const failedToStore = await page.waitForFunction(() => Module.vorlixStorage.failed > 0 && !Module.vorlixStorage.busy,
      null, { timeout: 15000 }).then(() => true, () => false);
    const framesThen = await page.evaluate(() => Module._vorlix_web_frames());
    await tap(t, page, t.points.SETTINGS_SOUND_OFF);
    await page.waitForTimeout(500);
    const playsOn = (await page.evaluate(() => Module._vorlix_web_frames())) > framesThen;
    const storageWarnings = log.warnings.filter((w) => /could not keep|storage/.test(w));
    t.check(ran && failedToStore && playsOn && log.errors.length === 0 && storageWarnings.length === 1,
      'full storage: saving fails and ends, the game plays on, with one warning',
      `failed ${failedToStore}, plays on ${playsOn}, warnings ${JSON.stringify(storageWarnings)}, errors ` +
      log.errors.slice(0, 2).join(' | '));
    // Room again: the saves that failed are tried again and keep both changes.
    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    const storedAgain = await page.waitForFunction((n) => Module.vorlixStorage.stored > n &&
      !Module.vorlixStorage.busy && Module.vorlixStorage.failed >= 1, storedBefore, { timeout: 30000 })
      .then(() => true, () => false);
    await page.waitForTimeout(300);
    await page.reload();
    await started(t, page);
    const prefs = await prefsOf(page);
    t.check(storedAgain && prefs !== null && prefs.includes('s idioma ES\n') && prefs.includes('i audio_on 0\n'),
      'once the storage has room, the saves that failed are stored', JSON.stringify(prefs));
    await context.close();
  }
}

// A value of the address that the game cannot use is left out with one warning; the game
// starts as without it.
export async function checkBadAddressValues(t) {
  const cases = [
    { address: '?seed=abc', key: 'seed' },
    { address: '?seed=', key: 'seed' },
    { address: '?seed=99999999999999999999', key: 'seed' },
    { address: '?screen=menu', key: 'screen' },
    { address: '?screen=', key: 'screen' },
    { address: '?debug_moves=3,9', key: 'debug_moves' },
    { address: '?debug_players=3', key: 'debug_players' },
    { address: '?seed=3&seed=4', key: 'seed' },
  ];
  const { context, page, log } = await phonePage(t);
  for (const c of cases) {
    log.errors.length = 0;
    log.warnings.length = 0;
    log.timeline.clear();
    await page.goto(`${t.url}${c.address}&trace=-`);
    const ran = await started(t, page);
    const first = await log.timeline.next((e) => e.ev === 'screen', 0, 10000, 'a screen').then((e) => e.name, () => null);
    const said = log.warnings.filter((w) => w.includes(c.key));
    t.check(ran && first === 'Splash' && said.length === 1 && log.errors.length === 0,
      `${c.address} is left out with one warning and the game starts`,
      `started ${ran}, first screen ${first}, warnings ${JSON.stringify(log.warnings)}, errors ${log.errors.slice(0, 2).join(' | ')}`);
  }
  await context.close();
}

// A browser whose audio context cannot be made: the game plays on silent, with a warning and
// no page error.
export async function checkAudioContextThatThrows(t) {
  const { context, page, log } = await phonePage(t, {
    initScript: () => {
      const refuse = function () { throw new Error('no audio device'); };
      window.AudioContext = refuse;
      window.webkitAudioContext = refuse;
    },
  });
  await page.goto(`${t.url}?screen=Menu&trace=-`);
  const ran = await started(t, page);
  await page.waitForTimeout(800);
  await tap(t, page, { x: 540, y: 230, anchor: 'top' });
  await tap(t, page, { x: 540, y: 230, anchor: 'top' });
  const before = await page.evaluate(() => Module._vorlix_web_frames());
  await page.waitForTimeout(300);
  await tap(t, page, t.points.MENU_SETTINGS);
  const settings = await log.timeline.next((e) => e.ev === 'show' && e.object === 'vSettings', 0, 5000, 'the settings')
    .then(() => true, () => false);
  const after = await page.evaluate(() => Module._vorlix_web_frames());
  const said = log.warnings.filter((w) => /no sound/.test(w));
  t.check(ran && settings && after > before && said.length === 1 && log.errors.length === 0,
    'an audio context that cannot be made leaves the game silent, with one warning',
    `started ${ran}, settings ${settings}, warnings ${JSON.stringify(said)}, errors ${log.errors.slice(0, 2).join(' | ')}`);
  await context.close();
}
