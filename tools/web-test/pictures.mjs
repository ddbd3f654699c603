// The browser build's pictures in docs/, made from the built page as a phone shows it:
//
//   node tools/web-test/pictures.mjs [--page DIR] [--out DIR]
//
// - web_phone.png: the menu in a phone's browser, upright (390 x 844 CSS pixels at two pixels
//   to a CSS pixel, the most the page's canvas draws);
// - web_app_start.png: the installed app's first screen, the game's splash;
// - web_app_splash.png: what the phone shows before the page runs, drawn as Chrome draws it
//   from the manifest: its background colour, its largest icon and its name.
//
// The page is build/web/page unless --page names another; the pictures go to docs/ unless
// --out names another folder. Chromium is found as the browser test finds it.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { phoneContext } from './phone.mjs';
import { serve } from './serve.mjs';
import { BROWSER_ARGS, chromiumPath } from './browser.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2 };
// The splash moves on to the menu by itself; the menu's choices slide in after it.
const MENU_SETTLED_MS = 1200;
// The splash at its fullest: its four pieces down and lit, before it moves on (at 2.6 s).
const SPLASH_SETTLED_MS = 1900;

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const pageDir = resolve(option('--page') || join(ROOT, 'build/web/page'));
const outDir = resolve(option('--out') || join(ROOT, 'docs'));
mkdirSync(outDir, { recursive: true });

// The page opened fresh in a phone's context, its timeline read from the console; resolves
// once `screen` has loaded.
async function openAt(browser, url, screen) {
  const context = await browser.newContext(phoneContext(PHONE));
  const page = await context.newPage();
  const loaded = new Promise((ok) => page.on('console', (m) => {
    try {
      const e = JSON.parse(m.text());
      if (e.ev === 'screen' && e.name === screen) ok();
    } catch {
      // a line that is not the timeline's
    }
  }));
  await page.goto(`${url}?seed=11&trace=-`);
  await loaded;
  return { context, page };
}

async function shoot(page, name) {
  writeFileSync(join(outDir, name), await page.screenshot());
  console.log(`wrote ${join(outDir, name)}`);
}

// The splash a phone draws for an installed web app, from the manifest alone.
function splashPage(manifest) {
  const icon = [...manifest.icons].filter((i) => (i.purpose || 'any').split(' ').includes('any'))
    .sort((a, b) => parseInt(b.sizes, 10) - parseInt(a.sizes, 10))[0];
  const bytes = readFileSync(join(pageDir, icon.src)).toString('base64');
  return `<!doctype html><meta name=viewport content="width=device-width">
<style>html,body{margin:0;height:100%;background:${manifest.background_color}}
body{display:flex;flex-direction:column;align-items:center;justify-content:center;
font:16px sans-serif;color:#ecebf7}img{width:96px;height:96px;margin-bottom:20px}</style>
<img src="data:image/png;base64,${bytes}" alt=""><div>${manifest.short_name || manifest.name}</div>`;
}

const { url, close } = await serve(pageDir);
const browser = await chromium.launch({ executablePath: chromiumPath(), args: BROWSER_ARGS });
try {
  {
    const { context, page } = await openAt(browser, url, 'Splash');
    await page.waitForTimeout(SPLASH_SETTLED_MS);
    await shoot(page, 'web_app_start.png');
    await context.close();
  }
  {
    const { context, page } = await openAt(browser, url, 'Menu');
    await page.waitForTimeout(MENU_SETTLED_MS);
    await shoot(page, 'web_phone.png');
    await context.close();
  }
  {
    const manifest = JSON.parse(readFileSync(join(pageDir, 'manifest.webmanifest'), 'utf8'));
    const context = await browser.newContext(phoneContext(PHONE));
    const page = await context.newPage();
    await page.setContent(splashPage(manifest));
    await shoot(page, 'web_app_splash.png');
    await context.close();
  }
} finally {
  await browser.close();
  await close();
}
