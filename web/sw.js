// Offline play: the page, the program and the asset tree of one build (@BUSRIDE_BUILD@),
// kept in a cache named by it. The page itself (index.html, page.js, manifest, icons) is
// fetched from the network first, so a rebuild is seen; the build id covers the program,
// the lists and the asset tree, so those, once kept, are answered from the cache without a
// round trip. Once the network answers with another build's file (a rebuild), this worker
// stops answering from its cache, so the page's one reload gets the new build's files.
// Offline the cache answers everything, so a page keeps to the build it has. The page asks
// it to keep what it fetched before this worker took over. Requests of the game's online
// side (the RPC endpoints, server pictures, certificate files) are never cached: offline
// they fail, as with no network.
'use strict';
const BUILD = '@BUSRIDE_BUILD@';
const CACHE = 'busride-' + BUILD;
const SHELL = ['./', 'index.html', 'page.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const BUILT = ['busride.js', 'busride.wasm', 'scene-files.txt'];
const PAGE = SHELL.concat(BUILT);
let superseded = false;

function pathOf(url) {
  if (url.origin !== self.location.origin) return null;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const path = url.pathname.slice(scope.pathname.length);
  return PAGE.includes(path === '' ? './' : path) || path.startsWith('assets/') ? path : null;
}

function ofThisBuild(response) {
  const id = response.headers.get('X-Busride-Build');
  if (id && id !== BUILD) superseded = true;
  return response.ok && id === BUILD;
}

// Files whose content the build id stands for.
function built(path) {
  return BUILT.includes(path) || path.startsWith('assets/');
}

// The query string picks page options, not another file.
function keyOf(url) {
  return url.origin + url.pathname;
}

async function keep(cache, address) {
  const url = new URL(address, self.registration.scope);
  try {
    const response = await fetch(url);
    if (ofThisBuild(response)) await cache.put(keyOf(url), response);
  } catch (error) {
    // Offline already: kept another time.
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(SHELL.map((address) => keep(cache, address))))
    .then(() => self.skipWaiting()));
});

// Other builds' caches go once this one runs.
self.addEventListener('activate', (event) => event.waitUntil(
  caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('busride-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim())));

self.addEventListener('message', (event) => {
  const addresses = event.data && event.data.keep;
  if (!Array.isArray(addresses)) return;
  event.waitUntil(caches.open(CACHE).then(async (cache) => {
    for (const address of addresses) {
      const url = new URL(address, self.registration.scope);
      if (pathOf(url) !== null && !(await cache.match(keyOf(url)))) await keep(cache, address);
    }
  }));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const path = pathOf(url);
  if (path === null) return;
  const key = keyOf(url);
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (built(path) && !superseded) {
      const cached = await cache.match(key);
      if (cached) return cached;
    }
    try {
      const response = await fetch(request);
      if (ofThisBuild(response)) await cache.put(key, response.clone());
      return response;
    } catch (error) {
      const cached = await cache.match(key);
      if (cached) return cached;
      throw error;
    }
  })());
});
