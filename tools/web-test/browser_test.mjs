// The browser test of the web build: the page served over http on 127.0.0.1, headless
// Chromium with a phone's screen and touch (390 x 844 CSS pixels, device scale factor 3),
// a match against the computer played with taps, a reload that must find the preferences
// the match left, and a second tab whose saves must keep what the first stored.
//
//   node tools/web-test/browser_test.mjs [--page DIR] [--screenshot FILE.png] [--log FILE]
//
// The page is build/web/page unless --page names another folder; Chromium is the `chromium`
// on PATH unless $CHROMIUM names one. The test reads the game's timeline from the page's
// console (the page is opened with ?trace=-; an address can send it nowhere else) and its
// frame counts through the page. It fails on any error in the page's console, which --log
// copies to a file. It ends with the figures and one line "N passed, N failed".
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { checkLandscape } from './landscape_check.mjs';
import { checkAudioContextThatThrows, checkBadAddressValues, checkReloadKeepsChoices, checkStorageFaults }
  from './keeping.mjs';
import { checkFirstVisitFigures, checkInstallable, checkNewBuildTakesOver, checkOffline } from './installing.mjs';
import { checkBadRoomInAddress, checkOnlineMatch } from './online.mjs';
import { checkHeapAfterMatches } from './memory.mjs';
import { BROWSER_ARGS, chromiumPath } from './browser.mjs';
import { decodePng } from './png.mjs';
import { serve } from './serve.mjs';
import { phoneContext } from './phone.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const ROOT = resolve(HERE, '../..');

// ---------------------------------------------------------------- the phone and the page

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };
// The match's random source, so that a failure can be replayed. With it the computer begins:
// when the human begins, input is open from the start and no "input" line says so, which
// Timeline.humanOrEnd would wait for in vain.
const SEED = 11;
const MAX_PAGE_BYTES = 3 * 1000 * 1000; // html + js + wasm + data, uncompressed
// The match waiting for a tap: measured over this long, at most this share of a core (a target
// the page does not meet yet: its loop runs every frame).
const IDLE_MEASURE_MS = 3000;
const MAX_IDLE_CPU = 0.01;
// The menu at rest (its background drifting), measured as the match waiting is: at most this
// share of the main thread, every step of the drift drawn.
const MENU_SETTLE_MS = 1500;
const MENU_MEASURE_MS = 3000;
const MAX_MENU_CPU = 0.25;
const END_MEASURE_MS = 2000;
const SOUND_RATE = 22050;
// The page draws at most this many of the screen's pixels to a CSS pixel (pre.js).
const MAX_PIXEL_RATIO = 2;
const PIXEL_RATIO = Math.min(PHONE.deviceScaleFactor, MAX_PIXEL_RATIO);

// ---------------------------------------------------------------- where to tap
//
// Points are in the game's 1080 x 1920 reference canvas (origin at the top-left, y down),
// with the anchor of the object they hit: the canvas is fitted into the screen without
// distortion and centred, and an object anchored to an edge keeps its distance to that edge.

const REF = { width: 1080, height: 1920 };

// The board (src/screens/juego_vorlix.cpp): cell centres of column c and row r (row 0 at the
// bottom), centre anchored.
const COLUMN_X = (c) => 540 - 427 + 142.333 * c;
const ROW_Y = (r) => 960 + 408.4 - 139.486 * r;
// A tap that drops a piece in column c: over the board, inside the touch band.
const DROP = (c) => ({ x: COLUMN_X(c), y: ROW_Y(3), anchor: 'center' });
// A spot that is no button and lies above the touch band (the header's empty middle).
const NOWHERE = { x: 540, y: 230, anchor: 'top' };
// The rating window's yes button (src/screens/persistent.cpp), shown after a match.
// It stands 200 units left of the centre and 150 below its panel's centre, at 675 above the
// canvas's centre.
const RATE_YES = { x: 540 - 200, y: 960 - (675 - 150), anchor: 'center' };
// Where it leads: the store page of settings.ini followed by the package identifier.
const STORE_PAGE = 'https://vorlix.example/store/apps/details?id=com.vorlix.game';

// The menu's buttons (src/screens/menu.cpp): the classic rules, then against the computer;
// both stand at the same place of their choice, 40 units above the centre.
const MENU_CLASSIC = { x: 540, y: 960 - 40, anchor: 'center' };
const MENU_VS_COMPUTER = { x: 540, y: 960 - 40, anchor: 'center' };

// The menu's settings button (its footer is anchored to the bottom edge) and, in the settings
// panel (centred), the language buttons (two a row: English, Español, Français, ...) and the
// sound-off button.
const MENU_SETTINGS = { x: 540 - 390, y: REF.height - 175, anchor: 'bottom' };
const SETTINGS_LANGUAGE = (i) => ({ x: 540 + (i % 2 === 0 ? -218 : 218), y: 960 - (390 - 128 * Math.floor(i / 2)),
  anchor: 'center' });
const SPANISH = SETTINGS_LANGUAGE(1);
const FRENCH = SETTINGS_LANGUAGE(2);
const SETTINGS_SOUND_OFF = { x: 540 - 218, y: 960 + 245, anchor: 'center' };

// The screens before the match, tapped through in order. Each step waits for `screen` to be
// loaded (when given), then taps `tap` (when given): splash -> menu -> classic -> vs computer.
const SCREEN_FLOW = [
  { screen: 'Menu' },        // the splash moves on alone
  { tap: MENU_CLASSIC },     // the classic rules
  { wait: 800, tap: MENU_VS_COMPUTER }, // against the computer, once the choice has slid in
];
// The match screen that the flow leads to.
const MATCH_SCREEN = 'JuegoVorlix';

// Piece colours on the screenshot: player 1 (the human) is red, player 2 (the computer)
// yellow; an empty cell is dark blue.
function classify([r, g, b]) {
  if (r > 140 && g < 90 && b < 110) return 1;
  if (r > 150 && g > 100 && b < 90) return 2;
  if (b > r && b > 60) return 0;
  return -1; // none of them: something covers the cell
}

// ---------------------------------------------------------------- the run

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const pageDir = resolve(option('--page') || join(ROOT, 'build/web/page'));
const screenshotFile = option('--screenshot');
const logFile = option('--log');
// --only NAME runs one group of the checks beside the match (keeping), for a quicker loop.
const only = option('--only');

let passed = 0;
let failed = 0;
function check(ok, what, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// A step reached, which is no check of its own (not reaching it fails the run).
function note(what) {
  console.log(`     ${what}`);
}

// The game's timeline lines, as they come out of the page's console, and the board they add
// up to (classic rules: every piece lands where it was dropped and stays).
class Timeline {
  constructor() {
    this.clear();
  }
  clear() {
    this.events = [];
    this.waiters = [];
    this.turn = 0; // the player to move
    this.dropper = 0; // the player of the last drop
    this.board = Array.from({ length: 7 }, () => Array(6).fill(0));
  }
  add(text) {
    if (!text.startsWith('{"match"')) return;
    const e = JSON.parse(text);
    if (e.ev === 'turn') this.turn = e.player;
    if (e.ev === 'drop') this.dropper = e.player;
    if (e.ev === 'land') this.board[e.column][e.row] = this.dropper;
    e.turn = this.turn;
    this.events.push(e);
    this.waiters = this.waiters.filter((w) => !w(e));
  }
  // The first event from index `from` on that satisfies `test`.
  next(test, from, timeoutMs, what) {
    const found = this.events.slice(from).find(test);
    if (found) return Promise.resolve(found);
    return new Promise((ok, fail) => {
      const timer = setTimeout(() => fail(new Error(`timed out waiting for ${what}`)), timeoutMs);
      this.waiters.push((e) => {
        if (!test(e)) return false;
        clearTimeout(timer);
        ok(e);
        return true;
      });
    });
  }
  // Index of the next event from `from` on where the human may drop, or -1 at the match's end.
  // A match that the human opens has no such event (see SEED).
  async humanOrEnd(from) {
    const e = await this.next((x) => x.ev === 'end' || (x.ev === 'input' && x.open && x.turn === 1), from, 30000,
      'the human\'s turn or the end');
    return e.ev === 'end' ? -1 : this.events.indexOf(e) + 1;
  }
}

// In the page: whether the game has drawn its first frame (its functions exist once it runs).
const firstFrameDrawn = () => typeof Module !== 'undefined' && Module.calledRun === true &&
  Module._vorlix_web_first_frame_ms() > 0;

// Reference canvas point -> CSS pixels of the viewport.
function toViewport(p) {
  const ppu = Math.min(PHONE.width / REF.width, PHONE.height / REF.height);
  const x = PHONE.width / 2 + (p.x - REF.width / 2) * ppu;
  const fromCentre = PHONE.height / 2 + (p.y - REF.height / 2) * ppu;
  const y =
    p.anchor === 'top' ? p.y * ppu : p.anchor === 'bottom' ? PHONE.height - (REF.height - p.y) * ppu : fromCentre;
  return { x, y };
}

// The 7 x 6 board read from a screenshot: board[c][r] is 0, 1, 2 or -1 (see classify).
function readBoard(png) {
  const scale = png.width / PHONE.width;
  const radius = 23 * scale * 0.45; // half way out on a piece of 46 CSS pixels
  const board = [];
  for (let c = 0; c < 7; c++) {
    board.push([]);
    for (let r = 0; r < 6; r++) {
      const centre = toViewport({ x: COLUMN_X(c), y: ROW_Y(r), anchor: 'center' });
      const votes = {};
      // The cheeks of a piece: clear of its eyes, mouth and shine.
      for (const [dx, dy] of [[-1, 0.2], [1, 0.2], [-0.8, 0.5], [0.8, 0.5]]) {
        const px = png.pixel(Math.round(centre.x * scale + dx * radius), Math.round(centre.y * scale + dy * radius));
        const k = classify(px);
        votes[k] = (votes[k] || 0) + 1;
      }
      const best = Object.entries(votes).sort((a, b) => b[1] - a[1])[0];
      board[c].push(best[1] >= 3 ? Number(best[0]) : -1);
    }
  }
  return board;
}

function describeBoard(board) {
  const rows = [];
  for (let r = 5; r >= 0; r--) rows.push(board.map((col) => '.12?'[col[r] === -1 ? 3 : col[r]]).join(''));
  return rows.join('/');
}

async function main() {
  const { url, close } = await serve(pageDir);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: BROWSER_ARGS,
  });
  const context = await browser.newContext(phoneContext(PHONE));
  // Nothing leaves this machine: pages elsewhere (the store) are answered here.
  await context.route((u) => !u.href.startsWith(url), (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>elsewhere</title>' }));
  const page = await context.newPage();
  const timeline = new Timeline();
  const consoleErrors = [];
  const output = [];
  page.on('console', (m) => {
    const text = m.text();
    output.push(text);
    if (m.type() === 'error') consoleErrors.push(text);
    timeline.add(text);
  });
  page.on('pageerror', (e) => consoleErrors.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.url()}`));
  const transferred = {};
  page.on('response', async (r) => {
    try {
      const name = new URL(r.url()).pathname.replace(/^\/$/, '/index.html');
      transferred[name] = (await r.body()).length;
    } catch {
      // a response without a body (a redirect) counts nothing
    }
  });
  const figures = {};
  const launchPersistent = (dir, options) => chromium.launchPersistentContext(dir, {
    executablePath: chromiumPath(), args: BROWSER_ARGS, ...options });
  const t = { browser, launchPersistent, url, pageDir, figures, phone: PHONE, seed: SEED, check, note, Timeline, toViewport, firstFrameDrawn,
    points: { MENU_SETTINGS, SPANISH, SETTINGS_SOUND_OFF },
    flow: { steps: SCREEN_FLOW, matchScreen: MATCH_SCREEN, drop: DROP } };
  const groups = {
    keeping: [checkReloadKeepsChoices, checkStorageFaults, checkBadAddressValues, checkAudioContextThatThrows],
    installing: [checkOffline, checkNewBuildTakesOver, checkFirstVisitFigures, checkInstallable],
    update: [checkNewBuildTakesOver],
    landscape: [checkLandscape],
    online: [checkOnlineMatch, checkBadRoomInAddress],
    memory: [checkHeapAfterMatches],
  };
  if (only) {
    try {
      for (const run of groups[only] || []) await run(t);
    } catch (e) {
      check(false, `the ${only} checks went through`, e.message);
    }
    await browser.close();
    await close();
    printFigures(figures);
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed ? 1 : 0;
    return;
  }

  try {
    // ------------------------------------------------ loading
    const address = `${url}?seed=${SEED}&trace=-`;
    await page.goto(address);
    await page.waitForFunction(firstFrameDrawn, null, { timeout: 60000 });
    figures.firstFrameMs = await page.evaluate(() => Module._vorlix_web_first_frame_ms());
    note(`the page drew its first frame ${Math.round(figures.firstFrameMs)} ms after navigation`);
    const bytes = ['/index.html', '/index.js', '/index.wasm', '/index.data'].map((f) => transferred[f] || 0);
    figures.bytes = Object.fromEntries(['html', 'js', 'wasm', 'data'].map((k, i) => [k, bytes[i]]));
    figures.totalBytes = bytes.reduce((a, b) => a + b, 0);
    check(bytes.every((b) => b > 0) && figures.totalBytes <= MAX_PAGE_BYTES, 'the page transfers at most 3 MB',
      `${figures.totalBytes} bytes`);
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null,
      { timeout: 5000 }).then(() => check(true, 'the loading indicator goes once the game shows'),
      () => check(false, 'the loading indicator goes once the game shows'));
    // The audio context is made ahead, once the page is idle after its first frame (pre.js).
    const contextAhead = await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext, null,
      { timeout: 3000 }).then(() => true, () => false);
    check(contextAhead, 'the audio context is made before the first gesture, once the page has drawn');
    await page.waitForTimeout(300); // what it does at once, it has done
    const layout = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const meta = document.querySelector('meta[name=viewport]');
      return { css: [c.clientWidth, c.clientHeight], pixels: [c.width, c.height], meta: meta && meta.content,
        // SDL's audio is not open, and the audio context the page makes ahead is not running.
        noSound: !(Module.SDL2 && Module.SDL2.audio) &&
          !(Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running') };
    });
    check(layout.css[0] === PHONE.width && layout.css[1] === PHONE.height &&
      layout.pixels[0] === PHONE.width * PIXEL_RATIO && layout.pixels[1] === PHONE.height * PIXEL_RATIO,
    `the canvas fills the phone screen at its pixel density, at most ${MAX_PIXEL_RATIO}`,
    `${layout.css} CSS, ${layout.pixels} pixels`);
    check(/width=device-width/.test(layout.meta || ''), 'the page has a viewport meta tag');
    check(layout.noSound, 'no sound is opened before a gesture');

    // ------------------------------------------------ to the match
    for (const step of SCREEN_FLOW) {
      if (step.screen) await timeline.next((e) => e.ev === 'screen' && e.name === step.screen, 0, 20000, `screen ${step.screen}`);
      if (step.wait) await page.waitForTimeout(step.wait);
      // The menu at rest, then the first choice's slide, before the flow goes on.
      if (step.screen === 'Menu') await measureMenu(page, context, figures);
      const pressedFrom = timeline.events.length;
      if (step.tap) {
        const p = toViewport(step.tap);
        await page.touchscreen.tap(p.x, p.y);
      }
      if (step.tap === MENU_CLASSIC) await measureSlide(page, timeline, pressedFrom, figures);
    }
    if (figures.menuCpu > MAX_MENU_CPU)
      note(`target not met yet: the menu takes ${(100 * figures.menuCpu).toFixed(1)} % of the page's main thread ` +
        `(at most ${100 * MAX_MENU_CPU} %)`);
    await timeline.next((e) => e.ev === 'screen' && e.name === MATCH_SCREEN, 0, 20000, `the screen ${MATCH_SCREEN}`);
    let mark = await timeline.humanOrEnd(0);
    check(mark > 0, 'the match opens for the human\'s drop');

    // ------------------------------------------------ a tap that is not a drop: no zoom, no scroll, sound
    const nowhere = toViewport(NOWHERE);
    await page.touchscreen.tap(nowhere.x, nowhere.y);
    await page.waitForTimeout(60);
    await page.touchscreen.tap(nowhere.x, nowhere.y);
    const afterTaps = await page.evaluate(() => ({
      scale: window.visualViewport ? window.visualViewport.scale : 1,
      scroll: [window.scrollX, window.scrollY],
      selection: String(window.getSelection()),
      audio: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
      rate: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.sampleRate : 0,
    }));
    check(afterTaps.scale === 1 && afterTaps.scroll[0] === 0 && afterTaps.scroll[1] === 0 && afterTaps.selection === '',
      'a double tap neither zooms, scrolls nor selects', JSON.stringify(afterTaps));
    check(afterTaps.audio !== 'none', 'sound opens at the first tap', `audio context ${afterTaps.audio}`);
    // The game's sounds are made at 22050 Hz: the page's context mixes them at that rate.
    check(afterTaps.rate === SOUND_RATE, `the page's sound runs at the game's ${SOUND_RATE} Hz`, `${afterTaps.rate} Hz`);
    check(!timeline.events.slice(mark).some((e) => e.ev === 'drop'), 'a tap outside the board drops nothing');

    // ------------------------------------------------ a frame while the match waits draws nothing
    // and what the page's main thread spends meanwhile (the browser's own task time, from its
    // performance metrics).
    const counts = () => page.evaluate(() => [Module._vorlix_web_frames(), Module._vorlix_web_frames_drawn()]);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    await page.waitForTimeout(300); // let the taps' frames go by
    const before = await counts();
    const busyBefore = await taskSeconds();
    const wallBefore = Date.now();
    await page.waitForTimeout(IDLE_MEASURE_MS);
    const busyAfter = await taskSeconds();
    const wall = (Date.now() - wallBefore) / 1000;
    const after = await counts();
    figures.idleFrames = after[0] - before[0];
    figures.idleDrawn = after[1] - before[1];
    figures.idleCpu = (busyAfter - busyBefore) / wall;
    check(figures.idleDrawn === 0 && figures.idleFrames <= 2 * IDLE_MEASURE_MS / 1000,
      'the match waiting for a tap runs (almost) no frames', `${figures.idleFrames} frames in ${wall.toFixed(1)} s, ` +
      `${figures.idleDrawn} drawn`);
    if (figures.idleCpu > MAX_IDLE_CPU)
      note(`target not met yet: the match waiting for a tap takes ${(100 * figures.idleCpu).toFixed(1)} % of the ` +
        'page\'s main thread (at most 1 %)');

    // ------------------------------------------------ a second tab, opened while the match waits
    // Its copy of the data folder is older than anything the match stores; it is used at the
    // end, when both tabs have saved.
    const second = await context.newPage();
    const secondTimeline = new Timeline();
    second.on('console', (m) => {
      output.push(`[second tab] ${m.text()}`);
      if (m.type() === 'error') consoleErrors.push(`[second tab] ${m.text()}`);
      secondTimeline.add(m.text());
    });
    second.on('pageerror', (e) => consoleErrors.push(`[second tab] page error: ${e.message}`));
    await second.goto(`${url}?screen=Menu&trace=-`);
    await second.waitForFunction(firstFrameDrawn, null, { timeout: 60000 });
    // Headless Chromium runs the frames of the page in front only (a page behind gets about
    // one a second), so the page that plays is brought to the front.
    await page.bringToFront();

    // ------------------------------------------------ the first drop and the computer's answer
    const tapColumn = async (column) => {
      const p = toViewport(DROP(column));
      await page.touchscreen.tap(p.x, p.y);
    };
    const from = timeline.events.length;
    await tapColumn(3);
    const drop = await timeline.next((e) => e.ev === 'drop', from, 10000, 'a drop');
    const land = await timeline.next((e) => e.ev === 'land', from, 10000, 'the piece to land');
    check(drop.player === 1 && drop.column === 3 && land.column === 3,
      'a tap over column 3 drops the human\'s piece there', JSON.stringify(land));
    const reply = await timeline.next((e) => (e.ev === 'drop' && e.player === 2) || e.ev === 'end', from, 30000,
      'the computer\'s answer');
    check(reply.ev === 'drop', 'the computer answers', JSON.stringify(reply));
    mark = await timeline.humanOrEnd(timeline.events.indexOf(reply));
    await page.waitForTimeout(300); // the last dust settles
    const shot = await page.screenshot();
    if (screenshotFile) writeFileSync(screenshotFile, shot);
    const seen = describeBoard(readBoard(decodePng(shot)));
    const played = describeBoard(timeline.board);
    check(seen === played && (played.match(/1/g) || []).length >= 1 && (played.match(/2/g) || []).length >= 1,
      'the screenshot shows the pieces of both where they landed', `${seen} against ${played}`);

    // ------------------------------------------------ the rest of the match
    // The human fills columns from the edges in, which the computer soon punishes; whatever
    // the result, the end moves the computer's level, which the preferences keep.
    while (mark > 0) {
      const column = [0, 6, 1, 5, 2, 4, 3].find((c) => timeline.board[c][5] === 0);
      const at = timeline.events.length;
      await tapColumn(column);
      await timeline.next((e) => e.ev === 'drop', at, 10000, `a drop in column ${column}`);
      mark = await timeline.humanOrEnd(at);
    }
    const end = await timeline.next((e) => e.ev === 'end', 0, 10000, 'the end');
    const level = await timeline.next((e) => e.ev === 'level', 0, 10000, 'the computer\'s new level');
    note(`the match ended: result ${end.result}, the computer's level ${level.from} -> ${level.to}`);

    // ------------------------------------------------ a link opens in a tab of its own
    await timeline.next((e) => e.ev === 'show' && e.object === 'vRate', 0, 10000, 'the rating window');
    await page.waitForTimeout(500);
    // The end of the match at rest, its loops going on (a win's confetti, a loss's tears).
    figures.end = await measureAtRest(page, context, END_MEASURE_MS);
    const storedBeforeRating = await page.evaluate(() => Module.vorlixStorage.stored);
    const yes = toViewport(RATE_YES);
    const [tab] = await Promise.all([
      context.waitForEvent('page', { timeout: 10000 }),
      page.touchscreen.tap(yes.x, yes.y),
    ]);
    await tab.waitForLoadState();
    const opener = await tab.evaluate(() => window.opener === null ? 'none' : 'this page');
    check(tab.url() === STORE_PAGE && opener === 'none', 'the rating\'s yes opens the store page in a tab of its own',
      `${tab.url()}, opener ${opener}`);
    await tab.close();
    // The answer is a decision: written at once, and copied to the browser's storage.
    await page.waitForFunction((n) => Module.vorlixStorage.stored > n && !Module.vorlixStorage.busy,
      storedBeforeRating, { timeout: 10000 }).then(() => true, () => false)
      .then((ok) => check(ok, 'the answer is stored at once'));

    // ------------------------------------------------ hidden: no frames, preferences written
    // As a browser hides a page: no more animation frames, then the visibilitychange event;
    // whatever must last has to be written from the event itself.
    const setVisibilityOf = (pg, state) => pg.evaluate((hidden) => {
      Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state === 'hidden');
    const setVisibility = (state) => setVisibilityOf(page, state);
    await page.evaluate(() => new Promise((ok) => {
      window.vorlixTestFrames = { held: [], real: window.requestAnimationFrame.bind(window) };
      window.requestAnimationFrame = (callback) => {
        window.vorlixTestFrames.held.push(callback);
        setTimeout(ok, 0); // the frame asked for before this one has run
        return 0;
      };
    }));
    const stored = () => page.evaluate(() => Module.vorlixStorage.stored);
    const storedBefore = await stored();
    const hiddenBefore = await counts();
    await setVisibility('hidden');
    const wrote = await page.waitForFunction((n) => Module.vorlixStorage.stored > n && !Module.vorlixStorage.busy,
      storedBefore, { timeout: 10000 }).then(() => true, () => false);
    const hiddenAfter = await counts();
    check(wrote && hiddenAfter[0] === hiddenBefore[0], 'hiding the page copies the data folder to the browser\'s storage at once',
      wrote ? 'with no frame run' : 'nothing was stored');
    const prefs = await page.evaluate(() => Module.vorlixReadData('prefs.txt'));
    check(prefs !== null && prefs.includes(`i IA_nivel ${level.to}\n`), 'hiding the page writes the preferences',
      JSON.stringify(prefs));
    // A browser that still calls frames of a hidden page: the game runs none of them.
    await page.evaluate(() => {
      window.requestAnimationFrame = window.vorlixTestFrames.real;
      window.vorlixTestFrames.held.forEach((callback) => window.requestAnimationFrame(callback));
    });
    await page.waitForTimeout(500);
    const stillHidden = await counts();
    check(stillHidden[0] === hiddenAfter[0], 'no frame runs while the page is hidden', `${stillHidden[0] - hiddenAfter[0]} frames`);
    const soundState = (state) => page.waitForFunction((s) => Module.SDL2.audioContext.state === s, state,
      { timeout: 3000 }).then(() => state, () => page.evaluate(() => Module.SDL2.audioContext.state));
    const soundHidden = await soundState('suspended');
    await setVisibility('visible');
    await page.waitForTimeout(300);
    const shownAgain = await counts();
    check(shownAgain[0] > stillHidden[0], 'frames run again once the page shows');
    const soundShown = await soundState('running');
    check(soundHidden === 'suspended' && soundShown === 'running',
      'a hidden page\'s sound rests, and plays again once the page shows', `hidden ${soundHidden}, shown ${soundShown}`);

    // ------------------------------------------------ a reload keeps them
    timeline.clear();
    await page.reload();
    await page.waitForFunction(firstFrameDrawn, null, { timeout: 60000 });
    figures.reloadFirstFrameMs = await page.evaluate(() => Module._vorlix_web_first_frame_ms());
    const kept = await page.evaluate(() => [Module.vorlixReadData('prefs.txt'), Module.vorlixReadData('analytics.jsonl')]);
    check(kept[0] !== null && kept[0].includes(`i IA_nivel ${level.to}\n`) && kept[0].includes('i rate_mostrado 1\n'),
      'after a reload the computer\'s level and the rating\'s answer are still there', JSON.stringify(kept[0]));
    check(kept[1] !== null && kept[1].split('\n').filter(Boolean).length > 0, 'after a reload the analytics log is still there',
      `${kept[1] ? kept[1].split('\n').filter(Boolean).length : 0} lines`);

    // ------------------------------------------------ turned on its side, and back
    for (const [w, h] of [[PHONE.height, PHONE.width], [PHONE.width, PHONE.height]]) {
      const drawnBefore = (await counts())[1];
      await page.setViewportSize({ width: w, height: h });
      await page.waitForFunction(([cw, ch, n]) => {
        const c = document.getElementById('canvas');
        return c.width === cw && c.height === ch && Module._vorlix_web_frames_drawn() > n;
      }, [w * PIXEL_RATIO, h * PIXEL_RATIO, drawnBefore], { timeout: 5000 })
        .then(() => check(true, `the canvas follows the screen to ${w} x ${h} and the game draws anew`),
          () => check(false, `the canvas follows the screen to ${w} x ${h} and the game draws anew`));
    }

    // ------------------------------------------------ two tabs lose nothing of each other
    // This tab picks Spanish; then the second tab, whose copy of the data folder predates the
    // match, makes a menu choice (an analytics line), turns the sound off (saved at once) and
    // picks French. Every tab stores its own changes over what the others stored: the level,
    // the answer and the sound stay, the later language wins, both tabs' analytics lines stay.
    const tapOn = async (pg, point) => {
      const p = toViewport(point);
      await pg.touchscreen.tap(p.x, p.y);
    };
    const storedOf = (pg) => pg.evaluate(() => Module.vorlixStorage.stored);
    const untilStored = (pg, n) => pg.waitForFunction((m) => Module.vorlixStorage.stored > m && !Module.vorlixStorage.busy,
      n, { timeout: 10000 }).then(() => true, () => false);
    const saveByHiding = async (pg) => {
      const n = await storedOf(pg);
      await setVisibilityOf(pg, 'hidden');
      const ok = await untilStored(pg, n);
      await setVisibilityOf(pg, 'visible');
      return ok;
    };
    const readPrefs = (pg) => pg.evaluate(() => Module.vorlixReadData('prefs.txt'));
    const holdsAll = (prefs, language) => prefs !== null && [`i IA_nivel ${level.to}\n`, 'i rate_mostrado 1\n', 'i audio_on 0\n',
      `s idioma ${language}\n`].every((entry) => prefs.includes(entry));

    await timeline.next((e) => e.ev === 'screen' && e.name === 'Menu', 0, 20000, 'the menu after the reload');
    await page.waitForTimeout(800); // the menu's choices slide in
    await tapOn(page, MENU_SETTINGS);
    await page.waitForTimeout(600);
    await tapOn(page, SPANISH);
    await page.waitForTimeout(300);
    const firstSaved = await saveByHiding(page);
    const spanish = await readPrefs(page);
    check(firstSaved && spanish !== null && spanish.includes('s idioma ES\n'), 'this tab stores its language',
      JSON.stringify(spanish));

    await second.bringToFront();
    await tapOn(second, MENU_CLASSIC);
    await second.waitForTimeout(800);
    await tapOn(second, MENU_SETTINGS);
    await second.waitForTimeout(600);
    const beforeSound = await storedOf(second);
    await tapOn(second, SETTINGS_SOUND_OFF);
    const soundStored = await untilStored(second, beforeSound);
    await tapOn(second, FRENCH);
    await second.waitForTimeout(300);
    const secondSaved = await saveByHiding(second);
    const secondPrefs = await readPrefs(second);
    check(soundStored && secondSaved && holdsAll(secondPrefs, 'FR'),
      'a second tab with an older copy keeps what the first stored, and its own language', JSON.stringify(secondPrefs));

    await page.bringToFront();
    const againSaved = await saveByHiding(page); // nothing changed in this tab since its last save
    const firstPrefs = await readPrefs(page);
    check(againSaved && holdsAll(firstPrefs, 'FR'),
      'a tab saving again with no change of its own leaves the other tab\'s later language', JSON.stringify(firstPrefs));

    const third = await context.newPage();
    third.on('console', (m) => {
      if (m.type() === 'error') consoleErrors.push(`[third tab] ${m.text()}`);
    });
    await third.goto(`${url}?screen=Menu`);
    await third.waitForFunction(firstFrameDrawn, null, { timeout: 60000 });
    const thirdPrefs = await readPrefs(third);
    check(holdsAll(thirdPrefs, 'FR'), 'a new tab finds what both tabs stored', JSON.stringify(thirdPrefs));
    const lines = (text) => (text || '').split('\n').filter(Boolean);
    const [firstLog, secondLog, thirdLog] = await Promise.all([page, second, third].map((pg) =>
      pg.evaluate(() => Module.vorlixReadData('analytics.jsonl'))));
    const keptLines = new Set(lines(thirdLog));
    const firstOnly = new Set(lines(firstLog));
    const secondOwn = lines(secondLog).filter((l) => !firstOnly.has(l));
    const missing = [...lines(firstLog), ...lines(secondLog)].filter((l) => !keptLines.has(l));
    check(firstOnly.size > 0 && secondOwn.length > 0 && missing.length === 0,
      'a new tab finds the analytics lines of both tabs',
      `${firstOnly.size} of this tab, ${secondOwn.length} of the second's own, ${missing.length} missing`);
    await Promise.all([second.close(), third.close()]);

    // ------------------------------------------------ what an address may set
    // Only the settings for trying the game out: first_screen is not one of them.
    const other = await context.newPage();
    const otherErrors = [];
    const otherTimeline = new Timeline();
    other.on('console', (m) => {
      if (m.type() === 'error') otherErrors.push(m.text());
      otherTimeline.add(m.text());
    });
    await other.goto(`${url}?first_screen=Nowhere`);
    const started = await other.waitForFunction(firstFrameDrawn, null, { timeout: 30000 }).then(() => true, () => false);
    check(started && otherErrors.length === 0, 'an address cannot set the other settings', otherErrors.join(' | '));
    // An address switches the trace on, to the console only: never to a file, neither one of
    // the data folder (which it would empty) nor a new one (which would last).
    const dataFolder = () => other.evaluate(() => ({ names: Module.vorlixListData(),
      analytics: Module.vorlixReadData('analytics.jsonl') }));
    const inStorage = await dataFolder();
    for (const target of ['/vorlix/analytics.jsonl', '/vorlix/trace.jsonl']) {
      otherTimeline.clear();
      await other.goto(`${url}?trace=${encodeURIComponent(target)}&log_file=/vorlix/prefs.txt` +
        '&screenshot=/vorlix/shot.png&data_dir=/tmp');
      const ran = await other.waitForFunction(firstFrameDrawn, null, { timeout: 30000 }).then(() => true, () => false);
      const traced = await otherTimeline.next((e) => e.ev === 'screen', 0, 10000, 'a trace line in the console')
        .then(() => true, () => false);
      const after = await dataFolder();
      const lines = (after.analytics || '').split('\n').filter(Boolean);
      const newNames = (after.names || []).filter((n) => !inStorage.names.includes(n));
      check(ran && traced && lines.length > 0 && !lines.some((l) => l.includes('"ev":')) && after.names &&
        newNames.length === 0, `?trace=${target} traces to the console and writes no file`,
        `started ${ran}, console trace ${traced}, analytics log ${lines.length} lines` +
        `${lines.some((l) => l.includes('"ev":')) ? ' with trace lines' : ''}, new files [${newNames}]`);
    }
    // The mouse is the pointer too (straight to the match, which an address may ask for).
    await other.goto(`${url}?screen=${MATCH_SCREEN}&seed=${SEED}&trace=-`);
    const open = await otherTimeline.humanOrEnd(0);
    const click = toViewport(DROP(4));
    await other.mouse.click(click.x, click.y);
    const clicked = await otherTimeline.next((e) => e.ev === 'drop', open, 10000, 'a drop by mouse')
      .then((e) => e, () => null);
    check(clicked && clicked.player === 1 && clicked.column === 4, 'a mouse click over column 4 drops a piece there',
      JSON.stringify(clicked));
    await other.close();
    // A program that cannot run (here a damaged wasm file): the page says that the game could
    // not start instead of loading for ever.
    const broken = await browser.newContext({ viewport: { width: PHONE.width, height: PHONE.height } });
    await broken.route((u) => u.pathname.endsWith('.wasm'), (route) =>
      route.fulfill({ status: 200, contentType: 'application/wasm', body: Buffer.from('not a program') }));
    const brokenPage = await broken.newPage();
    await brokenPage.goto(url);
    const said = await brokenPage.waitForFunction(() => /could not start/.test(document.getElementById('status').textContent),
      null, { timeout: 30000 }).then(() => true, () => false);
    check(said, 'a game that cannot start says so on the page');
    await broken.close();
    for (const run of new Set(Object.values(groups).flat())) await run(t);  // each check once
  } catch (e) {
    check(false, 'the run went through', e.message);
    console.log(output.slice(-30).join('\n'));
  } finally {
    check(consoleErrors.length === 0, 'no errors in the page\'s console', consoleErrors.slice(0, 5).join(' | '));
    if (logFile) writeFileSync(logFile, output.join('\n') + '\n');
    await browser.close();
    await close();
  }

  printFigures(figures);
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

// ---------------------------------------------------------------- the menu's cost

// The page's main thread busy (the browser's own task time, from its performance metrics),
// and the game's frames run and drawn, over `ms` of the page as it is.
async function mainThreadOver(page, cdp, ms) {
  // The main thread's busy time, and the part of it that ran the page's script (the game's
  // code and the GL calls it makes); the rest is the browser's own (style, compositing, the
  // canvas shown).
  const seconds = async () => {
    const metrics = (await cdp.send('Performance.getMetrics')).metrics;
    const value = (name) => metrics.find((m) => m.name === name).value;
    return [value('TaskDuration'), value('ScriptDuration')];
  };
  const counts = () => page.evaluate(() => [Module._vorlix_web_frames(), Module._vorlix_web_frames_drawn()]);
  const before = await counts();
  const [busyBefore, scriptBefore] = await seconds();
  const wallBefore = Date.now();
  await page.waitForTimeout(ms);
  const [busyAfter, scriptAfter] = await seconds();
  const wall = (Date.now() - wallBefore) / 1000;
  const after = await counts();
  return { share: (busyAfter - busyBefore) / wall, script: (scriptAfter - scriptBefore) / wall,
    run: (after[0] - before[0]) / wall, drawn: (after[1] - before[1]) / wall };
}

// The menu at rest: its share of the main thread and the frames it draws a second, then the
// display's own rate (the browser's animation frames, counted alone afterwards, so that the
// count costs the measurement nothing).
async function measureMenu(page, context, figures) {
  await page.waitForTimeout(MENU_SETTLE_MS); // the menu's first pictures, the music
  const m = await measureAtRest(page, context, MENU_MEASURE_MS);
  figures.menuCpu = m.share;
  figures.menuScript = m.script;
  figures.menuDrawn = m.drawn;
  figures.menuRun = m.run;
  figures.displayFps = await page.evaluate(() => new Promise((ok) => {
    let n = 0;
    const t0 = performance.now();
    const tick = (t) => (t - t0 < 1000 ? (n++, requestAnimationFrame(tick)) : ok((1000 * n) / (t - t0)));
    requestAnimationFrame(tick);
  }));
}

// The page as it is over `ms`, through a DevTools session of its own.
async function measureAtRest(page, context, ms) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const m = await mainThreadOver(page, cdp, ms);
  await cdp.detach();
  return m;
}

// The choice sliding in after a tap: the frames drawn over its 0.3 s from the frame that took
// the press (the timeline's button event; the tap's own way to the page is not the game's),
// which a page keeping the display's pace draws every one of.
async function measureSlide(page, timeline, from, figures) {
  await timeline.next((e) => e.ev === 'button' && e.name === 'classic', from, 5000, 'the press of classic');
  const drawnBefore = await page.evaluate(() => Module._vorlix_web_frames_drawn());
  await page.waitForTimeout(300);
  figures.slideDrawn = (await page.evaluate(() => Module._vorlix_web_frames_drawn())) - drawnBefore;
}

function printFigures(figures) {
  console.log('figures:');
  if (figures.wireBytes) console.log(`  a first visit on the wire: ${figures.wireBytes} bytes (${figures.wireFiles})`);
  if (figures.freshFirstFrameMs) console.log(`  first frame: ${Math.round(figures.freshFirstFrameMs)} ms on 127.0.0.1 (median of five), ` +
    `${Math.round(figures.slowFirstFrameMs || 0)} ms slowed, ${Math.round(figures.repeatFirstFrameMs || 0)} ms repeat visit`);
  if (figures.heapAfterMatches) console.log(`  wasm heap: ${figures.heapAfterMatches} bytes after ${figures.heapMatches} ` +
    `matches (at most ${96 * 1024 * 1024}), ${figures.heapAtStart} at the first frame`);
  if (figures.bytes) console.log(`  transferred: ${figures.totalBytes} bytes (${Object.entries(figures.bytes).map(([k, v]) => `${k} ${v}`).join(', ')})`);
  if (figures.firstFrameMs) console.log(`  navigation to first frame: ${Math.round(figures.firstFrameMs)} ms (after a reload: ${Math.round(figures.reloadFirstFrameMs || 0)} ms)`);
  if (figures.menuCpu !== undefined) console.log(`  the menu at rest: ${(100 * figures.menuCpu).toFixed(1)} % of the ` +
    `main thread (at most ${100 * MAX_MENU_CPU} %; the page's script ${(100 * figures.menuScript).toFixed(1)} %), ` +
    `${figures.menuDrawn.toFixed(1)} frames drawn a second (the drift's ` +
    `steps), ${figures.menuRun.toFixed(1)} run; its choice sliding in: ${figures.slideDrawn} frames drawn in 0.3 s; ` +
    `the display ${Math.round(figures.displayFps)} frames a second`);
  if (figures.end) console.log(`  the end of the match, its windows shown: ${(100 * figures.end.share).toFixed(1)} % ` +
    `of the main thread (the page's script ${(100 * figures.end.script).toFixed(1)} %), ` +
    `${figures.end.drawn.toFixed(1)} frames drawn a second, ${figures.end.run.toFixed(1)} run`);
  if (figures.idleFrames !== undefined) console.log(`  waiting for a tap: ${figures.idleFrames} frames, ` +
    `${figures.idleDrawn} drawn, ${(100 * figures.idleCpu).toFixed(1)} % of the main thread`);
}

await main();
