// Offline play: the page, the program and the asset tree are fetched from the network
// while it answers (the browser's HTTP cache revalidates them) and kept in a cache, which
// answers instead once the network does not. Requests of the game's online side (the RPC
// endpoints, server pictures, certificate files) are never cached: offline they fail, as
// with no network.
'use strict';
const CACHE = 'busride-page';
// What the page loads before the worker controls it is kept at installation; the program
// and the asset tree come later, through the worker, and are kept as they pass.
const SHELL = ['./', 'index.html', 'page.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const PAGE = SHELL.concat(['busride.js', 'busride.wasm']);

function kept(url) {
  if (url.origin !== self.location.origin) return false;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return false;
  const path = url.pathname.slice(scope.pathname.length);
  return PAGE.includes(path === '' ? './' : path) || path.startsWith('assets/');
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (!kept(url)) return;
  // The query string picks page options, not another file.
  const key = url.origin + url.pathname;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(key, response.clone());
      return response;
    } catch (error) {
      const cached = await cache.match(key);
      if (cached) return cached;
      throw error;
    }
  })());
});
