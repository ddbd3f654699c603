// The browser test's memory figure: the wasm heap after eight matches in a row on one page (two
// players on the device, each match played again from its end window), as a phone keeps a game
// open. A wasm heap never shrinks, so its size is the most the page ever asked for at once.
//
// `t` is what browser_test.mjs hands over (see keeping.mjs), with `figures`.

import { phoneContext } from './phone.mjs';

const MATCHES = 8;
const MAX_HEAP_BYTES = 96 * 1024 * 1024;

// The end window's replay button (src/screens/juego_vorlix.cpp), in reference-canvas units: 120
// left of the centre, at the window's 782 and its own 62 below the canvas's centre.
const REPLAY = { x: 540 - 120, y: 960 + 782 + 62, anchor: 'center' };

// The page's heap in bytes.
const heapBytes = (page) => page.evaluate(() => Module.HEAP8.length);

// Keys put the piece over a column (1-7) and drop it (Enter).
// Each player fills a column of their own: the first to drop four wins.
async function playFourInColumns(page, timeline, from) {
  for (let drops = 0; drops < 7 * 6; drops++) {
    const turn = await timeline.next((x) => x.ev === 'end' || x.ev === 'turn', from, 15000, 'a turn or the end');
    if (turn.ev === 'end') return turn;
    const at = timeline.events.indexOf(turn) + 1;
    // The match's first turn opens without an "input" line of its own.
    await timeline.next((x) => x.ev === 'input' && x.open, at, 2000, 'the input').catch(() => {});
    let drop = null;
    for (let tries = 0; tries < 3 && !drop; tries++) {
      await page.keyboard.press(turn.player === 1 ? '1' : '2');
      await page.keyboard.press('Enter');
      drop = await timeline.next((x) => x.ev === 'drop', at, 2000, 'the drop').catch(() => null);
    }
    if (!drop) throw new Error(`no drop of player ${turn.player}`);
    from = timeline.events.indexOf(drop) + 1;
  }
  throw new Error('no end after a full board');
}

export async function checkHeapAfterMatches(t) {
  const context = await t.browser.newContext(phoneContext(t.phone));
  let played = 0;
  const timeline = new t.Timeline();
  try {
    const page = await context.newPage();
    await page.bringToFront(); // headless Chromium runs the frames of the page in front only
    const errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      timeline.add(m.text());
    });
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    await page.goto(`${t.url}?screen=JuegoVorlix&debug_players=2&seed=${t.seed}&trace=-`);
    await page.waitForFunction(t.firstFrameDrawn, null, { timeout: 60000 });
    t.figures.heapAtStart = await heapBytes(page);
    let from = 0;
    for (; played < MATCHES; played++) {
      await playFourInColumns(page, timeline, from);
      await timeline.next((e) => e.ev === 'show' && e.object === 'vFin', from, 10000, 'the end window');
      if (timeline.events.slice(from).some((e) => e.ev === 'show' && e.object === 'vRate')) {
        await page.keyboard.press('Escape'); // "no" to the rating question
        await page.waitForTimeout(300);
      }
      if (played + 1 === MATCHES) break;
      const at = timeline.events.length;
      const replay = t.toViewport(REPLAY);
      await page.touchscreen.tap(replay.x, replay.y);
      const again = await timeline.next((e) => e.ev === 'screen' && e.name === 'JuegoVorlix', at, 10000, 'the match again');
      from = timeline.events.indexOf(again);
    }
    await page.waitForTimeout(500); // the end window's pictures are drawn
    t.figures.heapAfterMatches = await heapBytes(page);
    t.figures.heapMatches = played + 1;
    t.check(played + 1 === MATCHES && errors.length === 0, `${MATCHES} matches in a row on one page`,
      errors.slice(0, 3).join(' | '));
    const mb = (b) => `${(b / 1024 / 1024).toFixed(0)} MB`;
    t.check(t.figures.heapAfterMatches <= MAX_HEAP_BYTES, `the wasm heap after ${MATCHES} matches stays within 96 MB`,
      `${mb(t.figures.heapAfterMatches)}, ${mb(t.figures.heapAtStart)} at the first frame`);
  } catch (e) {
    t.check(false, 'the matches for the memory figure went through',
      `${e.message} in match ${played + 1}, after ${timeline.events.slice(-3).map((x) => JSON.stringify(x)).join(' ')}`);
  } finally {
    await context.close();
  }
}
