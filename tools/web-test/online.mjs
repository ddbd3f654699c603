// The browser test's online match: two phones, each a browser context of its own, play one
// classic match through `vorlix serve` on 127.0.0.1, which also serves them the page. One
// creates a room; the other opens the link the first one shows (?room=CODE) and so joins it;
// they play to the end with taps on the columns, and both show the result. On the way the
// creator's connection is cut while it waits, and the friend's during the match: each page
// must come back by itself (the friend's playing the move it missed). Any error in either
// page's console fails it. Beside it, a ?room= that is no room's code is left out.
//
// `t` is what browser_test.mjs hands over: { browser, pageDir, phone, check, note, Timeline,
// toViewport, firstFrameDrawn, flow: { drop } }.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { phoneContext } from './phone.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
// The desktop build's program, whose `vorlix serve` is the server (./test --web builds it).
const VORLIX = process.env.VORLIX || resolve(HERE, '../../build/release/vorlix');

// Reference-canvas points (browser_test.mjs explains them). The menu: the classic rules, then
// "Play online" (src/screens/menu.cpp); the room screen: "Create a room" (src/screens/online.cpp).
const MENU_CLASSIC = { x: 540, y: 960 - 40, anchor: 'center' };
const MENU_ONLINE = { x: 540, y: 960 + 420, anchor: 'center' };
const CREATE_ROOM = { x: 540, y: 960 - 250, anchor: 'center' };

// Bounds of every wait: a server that does not start, a page that does not get there.
const SERVER_START_MS = 15000;
const STEP_MS = 30000;
const POLL_MS = 50;
// A classic match has at most 42 moves; this one ends after at most 7.
const MAX_MOVES = 42;
// Before the creator's first move from this count of moves on, the friend's connection is cut.
const DROP_AT = 2;

// `vorlix serve` on a free port of 127.0.0.1 with the page: resolves to { url, stop() }.
function startServer(pageDir) {
  return new Promise((ok, fail) => {
    if (!existsSync(VORLIX)) {
      fail(new Error(`${VORLIX} not found (build the release preset's vorlix)`));
      return;
    }
    const server = spawn(VORLIX, ['serve', '--bind', '127.0.0.1', '--port', '0', '--page', pageDir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    const timer = setTimeout(() => {
      server.kill('SIGTERM');
      fail(new Error(`vorlix serve did not say its port within ${SERVER_START_MS} ms: ${said}`));
    }, SERVER_START_MS);
    const hear = (chunk) => {
      said += chunk;
      const m = /listening on port (\d+)/.exec(said);
      if (!m) return;
      clearTimeout(timer);
      const stopped = new Promise((done) => server.once('exit', done));
      ok({
        url: `http://127.0.0.1:${m[1]}/`,
        stop: () => {
          server.kill('SIGTERM');
          return stopped;
        },
      });
    };
    server.stdout.on('data', hear);
    server.stderr.on('data', hear);
    server.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`vorlix serve ended (${code}): ${said}`));
    });
  });
}

// A TCP relay on 127.0.0.1 in front of the server, through which the pages reach it (the page
// and its WebSocket alike, so the same-origin check sees one origin): it can cut the WebSocket
// connections, as a phone that loses its network would see them go. Resolves to
// { url, cutAllBut(n): the count cut of those after the first n, close() }.
function startProxy(serverPort) {
  const links = [];
  const relay = createServer((down) => {
    const up = connect(serverPort, '127.0.0.1');
    const link = { down, up, socket: false };
    links.push(link);
    down.once('data', (head) => {
      link.socket = /\r\nupgrade:\s*websocket/i.test(head.toString('latin1'));
    });
    down.pipe(up);
    up.pipe(down);
    for (const [a, b] of [[down, up], [up, down]]) {
      a.on('error', () => b.destroy());
      a.on('close', () => b.destroy());
    }
  });
  return new Promise((ok, fail) => {
    relay.once('error', fail);
    relay.listen(0, '127.0.0.1', () => ok({
      url: `http://127.0.0.1:${relay.address().port}/`,
      cutAllBut(n) {
        const cut = links.filter((l) => l.socket && !l.down.destroyed).slice(n);
        for (const l of cut) {
          l.down.destroy();
          l.up.destroy();
        }
        return cut.length;
      },
      close() {
        for (const l of links) l.down.destroy();
        return new Promise((done) => relay.close(done));
      },
    }));
  });
}

// A phone of its own (a fresh context: no storage, no service worker shared) with its console
// kept and the timeline read from it.
async function phone(t, name) {
  const context = await t.browser.newContext(phoneContext(t.phone));
  const page = await context.newPage();
  const p = { name, context, page, errors: [], timeline: new t.Timeline(), mark: 0, sockets: [] };
  page.on('websocket', (w) => p.sockets.push(w));
  page.on('console', (m) => {
    if (m.type() === 'error') p.errors.push(m.text());
    p.timeline.add(m.text());
  });
  page.on('pageerror', (e) => p.errors.push(`page error: ${e.message}`));
  return p;
}

async function tap(t, p, point) {
  const at = t.toViewport(point);
  await p.page.touchscreen.tap(at.x, at.y);
}

const screen = (p, name) =>
  p.timeline.next((e) => e.ev === 'screen' && e.name === name, 0, STEP_MS, `${p.name}: the screen ${name}`);

// Waits until `test` holds, polling; false when it did not within `ms`.
async function until(test, ms) {
  for (let waited = 0; waited < ms; waited += POLL_MS) {
    if (test()) return true;
    await new Promise((ok) => setTimeout(ok, POLL_MS));
  }
  return test();
}

export async function checkOnlineMatch(t) {
  const server = await startServer(t.pageDir);
  const proxy = await startProxy(new URL(server.url).port);
  const phones = [];
  try {
    const host = await phone(t, 'the creator');
    phones.push(host);
    await host.page.goto(`${proxy.url}?trace=-`);
    await screen(host, 'Menu');
    await host.page.waitForTimeout(800); // the menu's choices slide in
    await tap(t, host, MENU_CLASSIC);
    await host.page.waitForTimeout(800);
    await tap(t, host, MENU_ONLINE);
    await screen(host, 'Online');
    await host.page.waitForTimeout(300);
    await tap(t, host, CREATE_ROOM);
    await host.page.waitForFunction(() => typeof Module.vorlixRoomLink === 'string', null, { timeout: STEP_MS });
    const link = await host.page.evaluate(() => Module.vorlixRoomLink);
    const code = (/[?&]room=([2-9A-HJ-NP-Z]{6})$/.exec(link) || [])[1];
    t.check(Boolean(code) && link === `${proxy.url}?room=${code}`,
      'the created room shows the page\'s own address with its code to share', link);

    // The creator's connection is cut while it waits with nothing moving on its screen: its
    // page must open it again by itself (its loop asleep, woken for the session's clock) and
    // take its seat back.
    const cutWaiting = proxy.cutAllBut(0);
    const back = await until(() => host.sockets.length === 2 && !host.sockets[1].isClosed(), STEP_MS);
    t.check(cutWaiting === 1 && back, 'the waiting creator\'s page opens its cut connection again by itself',
      `${cutWaiting} cut, ${host.sockets.length} connections`);

    // The friend opens the shared link: the page starts, passes the menu and joins.
    const guest = await phone(t, 'the friend');
    phones.push(guest);
    await guest.page.goto(`${link}&trace=-`);
    await Promise.all([screen(host, 'JuegoVorlix'), screen(guest, 'JuegoVorlix')]);
    t.check(guest.timeline.events.some((e) => e.ev === 'screen' && e.name === 'Online'),
      'the shared link leads the friend\'s page through the room screen into the match');

    // Seat 1 (the creator) plays column 0, seat 2 column 1: whoever begins has four up first.
    const seats = [{ p: host, player: 1, column: 0 }, { p: guest, player: 2, column: 1 }];
    const ended = (s) => s.p.timeline.events.some((e) => e.ev === 'end');
    let moves = 0;
    let stuck = false;
    let cutDone = false;
    while (!seats.every(ended) && moves < MAX_MOVES) {
      let mover = null;
      const found = await until(() => {
        if (seats.every(ended)) return true;
        for (const s of seats) {
          const i = s.p.timeline.events.findIndex((e, k) => k >= s.p.mark && e.ev === 'input' && e.open);
          if (i >= 0) {
            s.p.mark = i + 1;
            mover = s;
            return true;
          }
        }
        return false;
      }, STEP_MS);
      if (!found) {
        stuck = true;
        break;
      }
      if (!mover) break;
      if (!cutDone && moves >= DROP_AT && mover === seats[0]) {
        cutDone = true;
        // The friend's connection is cut while the creator is to move: the creator's move is
        // relayed while the friend is away, and the friend's page, left alone, must open its
        // connection again by itself and play that move when it is back.
        const cut = proxy.cutAllBut(1);
        const gone = await until(() => guest.sockets.some((w) => w.isClosed()), STEP_MS);
        t.check(cut === 1 && gone, 'the friend\'s connection is cut', `${cut} cut`);
        await tap(t, mover.p, t.flow.drop(mover.column));
        moves++;
        continue;
      }
      if (mover.p.timeline.turn !== mover.player) {
        t.check(false, 'a page opens its input on its own player\'s turn only',
          `${mover.p.name}: turn of ${mover.p.timeline.turn}`);
        break;
      }
      await tap(t, mover.p, t.flow.drop(mover.column));
      moves++;
    }
    t.check(!stuck && seats.every(ended), 'the two pages play the match to its end with taps',
      `${moves} taps`);
    const first = host.timeline.events.find((e) => e.ev === 'turn');
    const results = seats.map((s) => (s.p.timeline.events.find((e) => e.ev === 'end') || {}).result);
    t.check(first && results.every((r) => r === first.player),
      'both pages end with the same result, a win of the player who began',
      `results ${results.join(', ')}, began ${first && first.player}`);
    const shown = await until(() => seats.every((s) =>
      s.p.timeline.events.some((e) => e.ev === 'show' && e.object === 'vFin')), 10000);
    t.check(shown, 'both pages show the end window');
    const lands = seats.map((s) => s.p.timeline.events.filter((e) => e.ev === 'land').length);
    t.check(lands[0] === moves && lands[1] === moves, 'each page lands every piece once',
      `${lands.join(' and ')} landings for ${moves} taps`);
    t.check(guest.sockets.length === 2 && host.sockets.length === 2,
      'each page opened its connection again by itself, once',
      `${guest.sockets.length} connections of the friend's, ${host.sockets.length} of the creator's`);
    for (const s of seats) t.check(s.p.errors.length === 0, `no error in ${s.p.name}'s console`, s.p.errors[0]);
  } finally {
    for (const p of phones) await p.context.close();
    await proxy.close();
    await server.stop();
  }
}

// A room in the address that is no room's code: one warning, and the game starts at the menu
// and stays there, as without it (the page served by vorlix serve, as a phone would get it).
export async function checkBadRoomInAddress(t) {
  const server = await startServer(t.pageDir);
  const p = await phone(t, 'a phone');
  const warnings = [];
  p.page.on('console', (m) => {
    if (m.type() === 'warning') warnings.push(m.text());
  });
  try {
    for (const bad of ['abc234', 'ABC10O', 'ABC2345', '', '%3Cb%3E']) {
      warnings.length = 0;
      p.errors.length = 0;
      p.timeline.clear();
      await p.page.goto(`${server.url}?room=${bad}&trace=-`);
      await screen(p, 'Menu');
      await p.page.waitForTimeout(1500); // a room would be joined at the menu's first frames
      const screens = p.timeline.events.filter((e) => e.ev === 'screen').map((e) => e.name);
      const said = warnings.filter((w) => w.includes('room'));
      t.check(said.length === 1 && p.errors.length === 0 && screens.join() === 'Splash,Menu',
        `?room=${bad} is left out with one warning and the game stays at the menu`,
        `screens ${screens.join(', ')}, warnings ${JSON.stringify(warnings)}, errors ${p.errors[0] || 'none'}`);
    }
  } finally {
    await p.context.close();
    await server.stop();
  }
}
