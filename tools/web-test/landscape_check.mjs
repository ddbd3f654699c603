// The phone turned on its side: the match lays itself out in landscape (the board on the left,
// as tall as the screen allows), a tap over a column drops there, and after the phone is
// turned back upright mid-match a tap lands under the finger in the portrait layout.
//
//   await checkLandscape({ browser, url, check, note, seed, phone, screenshot });
//
// It opens a context of its own (a phone of `phone`'s size and density, turned), plays
// against the computer from the match screen the address asks for, and reports through
// `check`; `screenshot`, when given, is a file for the landscape picture.

import { phoneContext } from './phone.mjs';

// Where the board's cells are, in world units (origin at the canvas's centre, y up), in the
// portrait layout of src/screens/juego_vorlix.cpp: column c and row r (row 0 at the bottom).
const CELL = (c, r) => ({ x: -427 + 142.333 * c, y: -408.4 + 139.486 * r });
// The landscape layout moves and scales the match object (kApaisado in the same file).
const LANDSCAPE = { x: -540, y: 100, scale: 0.74 };
const CANVAS = { portrait: [1080, 1920], landscape: [1920, 1080] };

// A window at least 1.3 times as wide as high is laid out in landscape (ui::Orientacion).
const isLandscape = (w, h) => w >= 1.3 * h;

// The CSS pixel of the viewport over the centre of cell (c, r), for a viewport of w x h.
function cellOnScreen(c, r, w, h) {
  const landscape = isLandscape(w, h);
  const [rw, rh] = landscape ? CANVAS.landscape : CANVAS.portrait;
  const ppu = Math.min(w / rw, h / rh);
  let { x, y } = CELL(c, r);
  if (landscape) {
    x = LANDSCAPE.x + LANDSCAPE.scale * x;
    y = LANDSCAPE.y + LANDSCAPE.scale * y;
  }
  return { x: w / 2 + x * ppu, y: h / 2 - y * ppu };
}

export async function checkLandscape({ browser, url, check, note, seed, phone, screenshot }) {
  const turned = phoneContext(phone, { sideways: true });
  const side = turned.viewport;
  const context = await browser.newContext(turned);
  await context.route((u) => !u.href.startsWith(url), (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>elsewhere</title>' }));
  const page = await context.newPage();
  const errors = [];
  const events = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.text().startsWith('{"match"')) events.push(JSON.parse(m.text()));
  });
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));

  // The next event from index `from` on that passes `test`, waited for up to `ms`.
  const next = async (test, from, ms) => {
    const until = Date.now() + ms;
    for (;;) {
      const i = events.findIndex((e, k) => k >= from && test(e));
      if (i >= 0) return i;
      if (Date.now() > until) return -1;
      await page.waitForTimeout(20);
    }
  };
  // The human may drop: input opened on player 1's turn, after the last turn event.
  const humansTurn = async (from) => {
    let turn = 0;
    for (let k = 0; ; k++) {
      const i = await next((e) => e.ev === 'turn' || e.ev === 'input' || e.ev === 'end', from, 30000);
      if (i < 0 || events[i].ev === 'end') return -1;
      if (events[i].ev === 'turn') turn = events[i].player;
      if (events[i].ev === 'input' && events[i].open && turn === 1) return i + 1;
      from = i + 1;
      if (k > 200) return -1;
    }
  };
  const dropAt = async (column, w, h, from) => {
    const p = cellOnScreen(column, 3, w, h);
    await page.touchscreen.tap(p.x, p.y);
    const i = await next((e) => e.ev === 'drop', from, 10000);
    return i < 0 ? null : events[i];
  };

  try {
    await page.goto(`${url}?screen=JuegoVorlix&seed=${seed}&trace=-`);
    let from = await humansTurn(0);
    check(from > 0, 'turned on its side, the match opens for the human\'s drop');
    const sideDrop = await dropAt(4, side.width, side.height, from);
    check(sideDrop && sideDrop.player === 1 && sideDrop.column === 4,
      'in landscape a tap over column 4 drops a piece there', JSON.stringify(sideDrop));
    if (screenshot) {
      await page.waitForTimeout(800);
      await page.screenshot({ path: screenshot });
      note(`landscape picture: ${screenshot}`);
    }
    // Upright again in the middle of the match: the next drop is tapped in portrait.
    from = await humansTurn(events.length);
    await page.setViewportSize({ width: phone.width, height: phone.height });
    await page.waitForTimeout(300);
    const uprightDrop = from > 0 ? await dropAt(2, phone.width, phone.height, events.length) : null;
    check(uprightDrop && uprightDrop.player === 1 && uprightDrop.column === 2,
      'turned upright mid-match, a tap over column 2 drops a piece there', JSON.stringify(uprightDrop));
  } catch (e) {
    check(false, 'the landscape run went through', e.message);
  } finally {
    check(errors.length === 0, 'no errors in the landscape page\'s console', errors.slice(0, 3).join(' | '));
    await context.close();
  }
}
