// The page's service worker: every file of one build in a cache named by that build's version,
// so that after the first visit the game starts with no network. tools/web/finish_page.py
// writes the version and the file list in at build time.
//
// A new build's worker fetches all of its files (each checked with the server, so that
// nothing of an older build comes from the browser's HTTP cache) before it counts as installed, then waits until no tab runs the old build: the next start runs the new
// build whole, never a mix of two. Once it is active the old builds' caches are deleted.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'vorlix-' + VERSION;
const PREFIX = 'vorlix-';

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// A page that starts while a new build waits asks it to take over when it is the only tab: it
// reloads at once and runs the new build whole (shell.html). With other tabs open the new
// build waits until they are gone.
self.addEventListener('message', (event) => {
  if (event.data !== 'take-over-if-alone') return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true })
    .then((tabs) => (tabs.length <= 1 ? self.skipWaiting() : undefined)));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;  // links elsewhere go their own way
  // Any address of the page (its query sets what the page starts with) is the page itself.
  const scope = new URL(self.registration.scope).pathname;
  const name = request.mode === 'navigate' ? 'index.html' : url.pathname.slice(scope.length);
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    // By name alone: the kept answer varies with the encodings asked, which differ per request.
    .then((cache) => cache.match(name, { ignoreVary: true }))
    .then((hit) => hit || fetch(request)));
});
