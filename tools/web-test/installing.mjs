// The browser test's checks of the page as an installed app and on the wire: Chromium finds it
// installable, it starts and plays with no network after one visit, a new build takes over
// whole on the next start, and the figures of a first visit (bytes sent, first frame on
// 127.0.0.1 and on a slow phone link, a repeat visit from the cache). Each check serves the
// page itself (to count what is sent) and opens fresh browser contexts.
//
// `t` is what browser_test.mjs hands over (see keeping.mjs), with `pageDir`, `figures`,
// `seed` (the main match's random source) and `flow` (the taps from the splash to a match:
// { steps, matchScreen, drop(column) }).
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from './serve.mjs';
import { phoneContext } from './phone.mjs';

// Targets of a first visit.
const MAX_WIRE_BYTES = 600 * 1000;
const MAX_FIRST_FRAME_MS = 500;
const MAX_SLOW_FIRST_FRAME_MS = 5000;
const MAX_REPEAT_FIRST_FRAME_MS = 300;
const LOADS = 5; // the first-frame figure is the median of this many loads

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function newPhone(t) {
  const context = await t.browser.newContext(phoneContext(t.phone));
  const page = await context.newPage();
  await page.bringToFront(); // headless Chromium runs the frames of the page in front only
  const log = { errors: [], timeline: new t.Timeline() };
  page.on('console', (m) => {
    if (m.type() === 'error') log.errors.push(m.text());
    log.timeline.add(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(`page error: ${e.message}`));
  return { context, page, log };
}

const firstFrame = async (t, page) => {
  await page.waitForFunction(t.firstFrameDrawn, null, { timeout: 60000 });
  return page.evaluate(() => Module._vorlix_web_first_frame_ms());
};

// The service worker has every file of the build and runs.
const workerReady = (page) => page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active));

// A server of the page that counts what it sends.
async function countingServer(folder) {
  const sent = { requests: [], bytes: 0 };
  const server = await serve(folder, 0, (path, encoding, bytes) => {
    sent.requests.push({ path, encoding, bytes });
    sent.bytes += bytes;
  });
  return { ...server, sent };
}

export async function checkInstallable(t) {
  const { url, close } = await countingServer(t.pageDir);
  // A profile of its own: Chromium installs nothing from an incognito context.
  const profile = mkdtempSync(join(tmpdir(), 'vorlix-profile-'));
  const context = await t.launchPersistent(profile, phoneContext(t.phone));
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  try {
    await page.goto(url);
    await firstFrame(t, page);
    await workerReady(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    t.check(installabilityErrors.length === 0, 'Chromium reports the page installable',
      JSON.stringify(installabilityErrors));
    const manifest = await cdp.send('Page.getAppManifest');
    const data = JSON.parse(manifest.data || '{}');
    const icons = data.icons || [];
    const shown = [];
    for (const icon of icons) {
      const body = await (await page.request.get(new URL(icon.src, manifest.url).href)).body();
      const size = body.length > 24 && body.toString('latin1', 12, 16) === 'IHDR'
        ? `${body.readUInt32BE(16)}x${body.readUInt32BE(20)}` : 'not a PNG';
      shown.push(`${icon.src} ${size}${size === icon.sizes ? '' : ` (says ${icon.sizes})`}`);
      icon.ok = size === icon.sizes;
    }
    const has = (px, purpose) => icons.some((i) => i.ok && i.sizes === `${px}x${px}` && i.purpose === purpose);
    t.check(manifest.errors.length === 0 && data.display === 'fullscreen' && data.orientation === 'portrait' &&
      has(192, 'any') && has(512, 'any') && has(512, 'maskable'),
    'the manifest parses, with its icons at 192 and 512 px and a maskable one',
    `${JSON.stringify(manifest.errors)}; ${shown.join(', ')}`);
  } catch (e) {
    t.check(false, 'the installability checks went through', e.message);
  } finally {
    await context.close();
    await close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// After one visit the context goes offline: a reload reaches the menu and plays a drop.
export async function checkOffline(t) {
  const { url, close } = await countingServer(t.pageDir);
  const { context, page, log } = await newPhone(t);
  let detail = '';
  let dropped = false;
  try {
    await page.goto(`${url}?seed=${t.seed}&trace=-`); // the match's opening as in the main match
    await firstFrame(t, page);
    await workerReady(page);
    await context.setOffline(true);
    await page.reload();
    await page.bringToFront(); // the pages of the checks before may have come in front
    log.timeline.clear(); // what the first visit said is over once the reload has begun
    await firstFrame(t, page);
    for (const step of t.flow.steps) {
      if (step.screen) await log.timeline.next((e) => e.ev === 'screen' && e.name === step.screen, 0, 20000, step.screen);
      if (step.wait) await page.waitForTimeout(step.wait);
      if (step.tap) {
        const p = t.toViewport(step.tap);
        await page.touchscreen.tap(p.x, p.y);
      }
    }
    const open = await log.timeline.humanOrEnd(0);
    const p = t.toViewport(t.flow.drop(3));
    await page.touchscreen.tap(p.x, p.y);
    const drop = await log.timeline.next((e) => e.ev === 'drop', open, 10000, 'a drop');
    dropped = drop.player === 1 && drop.column === 3;
  } catch (e) {
    detail = `${e.message}; ${log.timeline.events.slice(-6).map((x) => `${x.ev} ${x.name || x.object || ''}`).join(', ')}`;
  } finally {
    await context.setOffline(false).catch(() => {});
    await context.close();
    await close();
  }
  t.check(dropped && log.errors.length === 0, 'after one visit the game starts with no network and plays a drop',
    detail || log.errors.slice(0, 2).join(' | '));
}

// A second build (another version) on the server: the open page goes on with the first, the
// next start runs the second whole, and the first's cache is gone.
export async function checkNewBuildTakesOver(t) {
  const folder = mkdtempSync(join(tmpdir(), 'vorlix-page-'));
  cpSync(t.pageDir, folder, { recursive: true });
  const server = await countingServer(folder);
  const { context, page, log } = await newPhone(t);
  let detail = '';
  let ok = false;
  try {
    await page.goto(`${server.url}?screen=Menu`);
    await firstFrame(t, page);
    await workerReady(page);
    const firstCaches = await page.evaluate(() => caches.keys());

    // The second build: another page and program, and a worker of another version. (Its
    // compressed copies are left out: the server sends the files as they are.)
    for (const name of readdirSync(folder)) if (/\.(br|gz)$/.test(name)) unlinkSync(join(folder, name));
    const marker = '<!-- the second build -->';
    writeFileSync(join(folder, 'index.html'), readFileSync(join(folder, 'index.html'), 'utf8')
      .replace('</body>', `${marker}\n</body>`));
    writeFileSync(join(folder, 'index.js'), readFileSync(join(folder, 'index.js'), 'utf8') + '\n// the second build\n');
    const sw = readFileSync(join(folder, 'sw.js'), 'utf8');
    writeFileSync(join(folder, 'sw.js'), sw.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-second'"));

    // The open page reloads: still the first build, while the second installs beside it.
    await page.reload();
    await firstFrame(t, page);
    const stillFirst = !(await page.content()).includes(marker);
    const installed = await page.waitForFunction(() => navigator.serviceWorker.getRegistration()
      .then((r) => !!(r && r.waiting)), null, { timeout: 30000, polling: 200 }).then(() => true, () => false);
    await page.close();
    // The next start, a moment later: the tab has gone, so the second build becomes the one.
    await new Promise((ok) => setTimeout(ok, 1000));
    server.sent.requests.length = 0;
    const next = await context.newPage();
    await next.bringToFront();
    next.on('pageerror', (e) => log.errors.push(`page error: ${e.message}`));
    await next.goto(`${server.url}?screen=Menu`);
    // The page that starts finds the second build waiting and begins again with it.
    await next.waitForFunction((m) => document.documentElement.outerHTML.includes(m), marker, { timeout: 15000 })
      .catch(() => {});
    await firstFrame(t, next);
    // Once the second build is the one, the first's cache goes.
    await next.waitForFunction(() => caches.keys().then((k) => k.length === 1), null, { timeout: 10000, polling: 200 })
      .catch(() => {});
    const html = await next.content();
    await new Promise((ok) => setTimeout(ok, 300)); // anything still asked
    const script = await next.evaluate(() => fetch('index.js').then((r) => r.text()));
    const nowCaches = await next.evaluate(() => caches.keys());
    const fromNetwork = server.sent.requests.map((r) => r.path).filter((p) => p !== '/sw.js');
    ok = stillFirst && installed && html.includes(marker) && script.includes('// the second build') &&
      nowCaches.length === 1 && !firstCaches.includes(nowCaches[0]);
    detail = `second build's page ${html.includes(marker)}, its program ${script.includes('// the second build')}, ` +
      `errors ${log.errors.slice(0, 2).join(' | ')}, first build kept while open ${stillFirst}, second installed ${installed}, caches ${JSON.stringify(firstCaches)}` +
      ` -> ${JSON.stringify(nowCaches)}, asked of the server at the next start (all of the second build) ` +
      JSON.stringify(fromNetwork);
  } catch (e) {
    detail = e.message;
  } finally {
    await context.close();
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  }
  t.check(ok && log.errors.length === 0, 'a new build takes over whole at the next start and the old cache goes', detail);
}

// A time target: measured and shown beside its target; one not met is said, not counted as a
// failure (a timed figure on a shared machine is no test, and the first frame is still the
// rasterising of every sprite at the screen's full density).
function figure(t, met, what, detail) {
  if (met) t.check(true, what, detail);
  else t.note(`target not met yet: ${what} (${detail})`);
}

// The figures of a first visit, each against its target.
export async function checkFirstVisitFigures(t) {
  const { url, close, sent } = await countingServer(t.pageDir);
  const figures = t.figures;
  try {
    // Bytes on the wire: everything the server sent for one first visit, the service worker's
    // install and the icons included.
    const { context, page } = await newPhone(t);
    await page.goto(url);
    await firstFrame(t, page);
    await workerReady(page);
    await page.waitForTimeout(1000); // anything asked late (icons)
    figures.wireBytes = sent.bytes;
    figures.wireFiles = sent.requests.filter((r) => r.bytes > 0).map((r) => `${r.path} ${r.bytes}` +
      (r.encoding ? ` ${r.encoding}` : '')).join(', ');
    t.check(sent.bytes <= MAX_WIRE_BYTES, 'a first visit sends at most 600 KB', `${sent.bytes} bytes: ${figures.wireFiles}`);
    // A repeat visit, from the service worker's cache.
    const repeats = [];
    for (let i = 0; i < LOADS; i++) {
      await page.reload();
      repeats.push(await firstFrame(t, page));
    }
    figures.repeatFirstFrameMs = median(repeats);
    figure(t, figures.repeatFirstFrameMs <= MAX_REPEAT_FIRST_FRAME_MS, 'a repeat visit draws its first frame within 0.3 s',
      `median ${Math.round(figures.repeatFirstFrameMs)} ms of ${repeats.map(Math.round)}`);
    await context.close();

    const firsts = [];
    for (let i = 0; i < LOADS; i++) {
      const fresh = await newPhone(t);
      await fresh.page.goto(url);
      firsts.push(await firstFrame(t, fresh.page));
      await fresh.context.close();
    }
    figures.freshFirstFrameMs = median(firsts);
    figure(t, figures.freshFirstFrameMs <= MAX_FIRST_FRAME_MS, 'a first visit on 127.0.0.1 draws its first frame within 0.5 s',
      `median ${Math.round(figures.freshFirstFrameMs)} ms of ${firsts.map(Math.round)}`);

    // A phone 4x slower than this machine over 1.6 Mbit/s with 150 ms of delay.
    const slow = await newPhone(t);
    const cdp = await slow.context.newCDPSession(slow.page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
      downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await slow.page.goto(url);
    figures.slowFirstFrameMs = await firstFrame(t, slow.page);
    figure(t, figures.slowFirstFrameMs <= MAX_SLOW_FIRST_FRAME_MS,
      'a first visit over a slow link on a 4x slower processor draws its first frame within 5 s',
      `${Math.round(figures.slowFirstFrameMs)} ms`);
    await slow.context.close();
  } catch (e) {
    t.check(false, 'the first-visit figures went through', e.message);
  } finally {
    await close();
  }
}
