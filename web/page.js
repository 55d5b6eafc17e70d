// The page around the game: loads the asset tree into /assets/ with a progress bar, keeps
// /data/ (settings, downloads) in IndexedDB, turns the address's parameters into the
// program's command line and starts it; offline play through the service worker.
// Address parameters: ?autoplay&rides=1&bus=0&weather=rain&time=night&lang=ko ... are the
// desktop program's options (--autoplay --rides 1 ...); touch-driver=page hands the
// scripted child's finger to a driver outside (window.busride.touches).
'use strict';

(function () {
  // A long press (a child's finger resting) opens no menu, on the canvas or the loading page.
  for (const kind of ['contextmenu', 'selectstart', 'dragstart'])
    document.addEventListener(kind, (e) => e.preventDefault());
  const statusText = document.getElementById('status');
  const fill = document.getElementById('fill');
  const busride = (window.busride = {
    times: { start: performance.now() },
    log: [],
    shots: {},
    touches: [],
    persisted: 0,
    exitCode: null,
  });

  function commandLine() {
    const args = [];
    const params = new URLSearchParams(location.search);
    for (const [key, value] of params) {
      if (!/^[a-z][a-z-]*$/.test(key)) continue;
      args.push('--' + key);
      if (value !== '') args.push(value);
    }
    if (!params.has('server')) args.push('--server', location.origin);
    return args;
  }

  function line(text) {
    busride.log.push(text);
    console.log(text);
    if (text === 'web: first frame') busride.times.firstFrame = performance.now();
    const shot = /^screenshot: (\/shots\/(.+\.png))$/.exec(text);
    if (shot) {
      // The frame as the game drew it, for the page's driver; the file does not stay.
      busride.shots[shot[2]] = Module.FS.readFile(shot[1]);
      Module.FS.unlink(shot[1]);
    }
  }

  let syncing = false;
  let again = false;
  function persist() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.log('web: cannot keep the data folder: ' + error);
      else busride.persisted++;
      if (again) {
        again = false;
        persist();
      }
    });
  }

  function restore() {
    const FS = Module.FS;
    FS.mkdir('/data');
    FS.mount(Module.IDBFS, {}, '/data');
    return new Promise((resolve) =>
      FS.syncfs(true, (error) => {
        if (error) console.log('web: no kept data folder: ' + error);
        resolve();
      }));
  }

  function progress(done, total, bytes) {
    const share = total ? done / total : 0;
    fill.style.width = (100 * share).toFixed(1) + '%';
    statusText.textContent = 'Loading ' + Math.round(100 * share) + '% (' + (bytes / 1048576).toFixed(1) + ' MB)';
  }

  // Fetched before the program is there, kept in memory until its file system is.
  async function loadAssets() {
    const listing = await fetch('assets/manifest.txt', { cache: 'no-cache' });
    if (!listing.ok) throw new Error('no asset list (' + listing.status + ')');
    // The server's own pictures are not the game's.
    const names = (await listing.text()).split('\n').map((s) => s.trim())
      .filter((s) => s && !s.startsWith('server/') && !s.startsWith('_'));
    const files = [];
    let bytes = 0;
    let next = 0;
    async function worker() {
      while (next < names.length) {
        const name = names[next++];
        const response = await fetch('assets/' + name.split('/').map(encodeURIComponent).join('/'));
        if (!response.ok) throw new Error('asset ' + name + ': ' + response.status);
        const data = new Uint8Array(await response.arrayBuffer());
        files.push([name, data]);
        bytes += data.length;
        progress(files.length, names.length, bytes);
      }
    }
    await Promise.all(Array.from({ length: 8 }, worker));
    busride.times.assetsDone = performance.now();
    busride.assetBytes = bytes;
    return files;
  }

  function install(files) {
    const FS = Module.FS;
    for (const [name, data] of files) {
      FS.mkdirTree('/assets/' + name.slice(0, name.lastIndexOf('/') + 1));
      FS.writeFile('/assets/' + name, data);
    }
  }

  // On a first visit the service worker takes the page over before the program and the
  // asset tree are fetched, so that they are kept for offline play.
  async function serviceWorkerReady() {
    if (!('serviceWorker' in navigator)) return;
    try {
      await navigator.serviceWorker.register('sw.js');
    } catch (error) {
      console.log('web: no offline play: ' + error);
      return;
    }
    if (navigator.serviceWorker.controller) return;
    await Promise.race([
      new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true })),
      new Promise((resolve) => setTimeout(resolve, 5000)),
    ]);
  }

  let runtimeReady;
  const runtime = new Promise((resolve) => (runtimeReady = resolve));

  async function start() {
    try {
      await serviceWorkerReady();
      busride.offlineReady = !!navigator.serviceWorker && !!navigator.serviceWorker.controller;
      const program = document.createElement('script');
      program.src = 'busride.js';
      program.async = true;
      document.body.appendChild(program);
      const files = await loadAssets();
      await runtime;
      await restore();
      install(files);
    } catch (error) {
      statusText.textContent = 'Cannot load the game: ' + error.message;
      console.log('web: ' + statusText.textContent);
      return;
    }
    const args = commandLine();
    const shots = args.indexOf('--screenshots');
    if (shots >= 0) Module.FS.mkdirTree(args[shots + 1]);
    document.body.classList.add('playing');
    document.getElementById('canvas').focus();
    busride.exitCode = Module.callMain(args);
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    print: line,
    printErr: line,
    busridePersist: persist,
    onRuntimeInitialized: () => runtimeReady(),
    onAbort: (what) => line('web: aborted: ' + what),
  };

  // Hidden or closed: whatever the game wrote is kept.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && Module.FS) persist();
  });
  window.addEventListener('pagehide', () => Module.FS && persist());

  // Inside the tap itself, as browsers require; the canvas keeps filling the screen.
  document.getElementById('fullscreen').addEventListener('click', () => {
    const canvas = document.getElementById('canvas');
    if (canvas.requestFullscreen) canvas.requestFullscreen().catch((e) => console.log('web: no fullscreen: ' + e));
  });
  document.addEventListener('fullscreenchange', () =>
    document.body.classList.toggle('fullscreen', !!document.fullscreenElement));

  start();
})();
