// Offline play: the page, the program and the asset tree are fetched from the network
// while it answers (the browser's HTTP cache revalidates them) and kept in a cache, which
// answers instead once the network does not. Requests of the game's online side (the RPC
// endpoints, server pictures, certificate files) are never cached: offline they fail, as
// with no network.
'use strict';
const CACHE = 'busride-page';
const PAGE = ['./', 'index.html', 'page.js', 'busride.js', 'busride.wasm', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png'];

function kept(url) {
  if (url.origin !== self.location.origin) return false;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return false;
  const path = url.pathname.slice(scope.pathname.length);
  return PAGE.includes(path === '' ? './' : path) || path.startsWith('assets/');
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE)).then(() => self.skipWaiting()));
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
