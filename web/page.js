// The page around the game: fetches the program (compiled while it streams) and only the
// splash's files before it starts, then each scene's files when the game asks for them
// (eng::Prefetch through busride.files), keeps /data/ (settings, downloads) in IndexedDB,
// turns the address's parameters into the program's command line and starts it. The
// service worker (offline play) is registered once the first frame is drawn. Every file
// must be of this page's build (X-Busride-Build): on a mismatch the page reloads once.
// Address parameters: ?autoplay&rides=1&bus=0&weather=rain&time=night&lang=ko ... are the
// desktop program's options (--autoplay --rides 1 ...); touch-driver=page hands the
// scripted child's finger to a driver outside (window.busride.touches).
'use strict';

(function () {
  // A long press (a child's finger resting) opens no menu, on the canvas or the loading page.
  for (const kind of ['contextmenu', 'selectstart', 'dragstart'])
    document.addEventListener(kind, (e) => e.preventDefault());
  const BUILD = document.querySelector('meta[name="busride-build"]').content;
  const SPLASH_BYTES = Number(document.querySelector('meta[name="busride-splash-bytes"]').content) || 0;
  const fill = document.getElementById('fill');
  const bus = document.getElementById('bus');
  const busride = (window.busride = {
    build: BUILD,
    times: { start: performance.now() },
    log: [],
    shots: {},
    touches: [],
    persisted: 0,
    exitCode: null,
    bytes: 0, // decoded bytes the page fetched
    offlineReady: false,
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
    if (text === 'web: first frame') firstFrame();
    const shot = /^screenshot: (\/shots\/(.+\.png))$/.exec(text);
    if (shot) {
      // The frame as the game drew it, for the page's driver; the file does not stay.
      busride.shots[shot[2]] = Module.FS.readFile(shot[1]);
      Module.FS.unlink(shot[1]);
    }
  }

  // ---- the loading page: the bus drives along the road as the bytes come in ----
  function progress() {
    const share = SPLASH_BYTES ? Math.min(1, busride.bytes / SPLASH_BYTES) : 0;
    fill.style.width = (100 * share).toFixed(1) + '%';
    bus.style.left = 'calc(' + (100 * share).toFixed(1) + '% - ' + (30 * share).toFixed(2) + 'vmin)';
  }

  // The body of a response, counted as it arrives.
  function counted(response) {
    const reader = response.body.getReader();
    const stream = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        busride.bytes += value.length;
        progress();
        controller.enqueue(value);
      },
    });
    return new Response(stream, { status: response.status, headers: response.headers });
  }

  // ---- one build ----
  let stopped = false;
  function sameBuild(response, what) {
    const id = response.headers.get('X-Busride-Build');
    if (!id || id === BUILD) return;
    if (stopped) throw new Error('another build');
    stopped = true;
    const again = sessionStorage.getItem('busride-reload') !== BUILD;
    line('web: ' + what + ' is of build ' + id + ', the page of build ' + BUILD +
         (again ? ': loading the page again' : ': stopped'));
    if (again) {
      sessionStorage.setItem('busride-reload', BUILD);
      location.reload();
    }
    throw new Error('another build');
  }

  // ---- the page's files: fetched into /assets/ as the scenes ask for them ----
  const files = (busride.files = (function () {
    const known = new Map(); // name -> promise of its arrival
    const foreground = [];
    const background = [];
    const early = []; // [name, bytes] fetched before the file system is there
    const fetched = []; // every asset address fetched, for the service worker to keep
    let running = 0;
    let ready = false;
    const LIMIT = 6;
    const BACKGROUND_LIMIT = 2; // a scene's own files are not kept waiting behind them

    function address(name) {
      return 'assets/' + name.split('/').map(encodeURIComponent).join('/');
    }
    function put(name, data) {
      if (!ready) {
        early.push([name, data]);
        return;
      }
      const FS = Module.FS;
      FS.mkdirTree('/assets/' + name.slice(0, name.lastIndexOf('/') + 1));
      FS.writeFile('/assets/' + name, data);
    }
    async function get(job) {
      try {
        const response = await fetch(address(job.name));
        if (!response.ok) throw new Error(response.status);
        sameBuild(response, job.name);
        const data = new Uint8Array(await counted(response).arrayBuffer());
        put(job.name, data);
        fetched.push(address(job.name));
      } catch (error) {
        // The scene then shows what it has, as with a missing file; asked again later.
        if (!stopped) line('web: cannot fetch ' + job.name + ': ' + error.message);
        known.delete(job.name);
      }
      job.done();
    }
    function pump() {
      while (running < LIMIT && (foreground.length || (background.length && running < BACKGROUND_LIMIT))) {
        const job = foreground.length ? foreground.shift() : background.shift();
        running++;
        get(job).then(() => {
          running--;
          pump();
          if (!running && !foreground.length && !background.length) busride.filesIdle = performance.now();
        });
      }
    }
    function want(name, behind) {
      if (known.has(name)) {
        const waiting = background.findIndex((job) => job.name === name);
        if (!behind && waiting >= 0) foreground.push(background.splice(waiting, 1)[0]);
        return known.get(name);
      }
      let done;
      const arrival = new Promise((resolve) => (done = resolve));
      known.set(name, arrival);
      (behind ? background : foreground).push({ name, done });
      busride.filesIdle = 0;
      return arrival;
    }
    return {
      fetch(names, behind) {
        const all = Promise.all(names.filter((n) => n).map((n) => want(n, behind)));
        pump();
        return all;
      },
      // The file system is there: what came early goes in, the rest straight away.
      install() {
        ready = true;
        for (const [name, data] of early.splice(0)) put(name, data);
      },
      fetched,
    };
  })());

  // The splash's files from the scene lists, which go into the tree for the game too.
  async function splashFiles() {
    const response = await fetch('scene-files.txt');
    if (!response.ok) throw new Error('no scene lists (' + response.status + ')');
    sameBuild(response, 'scene-files.txt');
    const text = await response.text();
    const splash = [];
    let key = null;
    for (const entry of text.split('\n')) {
      if (entry.startsWith('[')) key = entry.slice(1, -1);
      else if (entry && !entry.startsWith('#') && key === 'splash') splash.push(entry);
    }
    await files.fetch(splash, false);
    return new TextEncoder().encode(text);
  }

  // The program: its script fetched and run, its wasm compiled while it streams in.
  async function program() {
    const script = await fetch('busride.js');
    if (!script.ok) throw new Error('no program (' + script.status + ')');
    sameBuild(script, 'busride.js');
    const text = await counted(script).text();
    const tag = document.createElement('script');
    tag.text = text;
    document.body.appendChild(tag);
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

  // After the first frame: the service worker, which keeps this build for offline play
  // (the files fetched before it took over too).
  function firstFrame() {
    busride.times.firstFrame = performance.now();
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
      const keep = () => {
        const worker = navigator.serviceWorker.controller;
        if (!worker) return false;
        worker.postMessage({ keep: ['busride.js', 'busride.wasm', 'scene-files.txt'].concat(files.fetched) });
        busride.offlineReady = true;
        return true;
      };
      if (!keep()) navigator.serviceWorker.addEventListener('controllerchange', keep, { once: true });
    }).catch((error) => console.log('web: no offline play: ' + error));
  }

  let runtimeReady;
  const runtime = new Promise((resolve) => (runtimeReady = resolve));

  let wasmRequest = null; // on its way while the script comes

  async function start() {
    let lists;
    try {
      wasmRequest = fetch('busride.wasm');
      const splash = splashFiles();
      await program();
      lists = await splash;
      await runtime;
      await restore();
      files.install();
      Module.FS.writeFile('/assets/scene-files.txt', lists);
    } catch (error) {
      if (!stopped) console.log('web: cannot load the game: ' + error.message);
      return;
    }
    busride.times.loaded = performance.now();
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
    busrideFiles: files,
    onRuntimeInitialized: () => runtimeReady(),
    onAbort: (what) => line('web: aborted: ' + what),
    // Compiled while it streams in; of this build only.
    instantiateWasm(imports, success) {
      const wasm = (wasmRequest || fetch('busride.wasm')).then((response) => {
        sameBuild(response, 'busride.wasm');
        return counted(response);
      });
      WebAssembly.instantiateStreaming(wasm, imports)
        .then((result) => success(result.instance, result.module))
        .catch((error) => { if (!stopped) line('web: cannot start the program: ' + error); });
      return {};
    },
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

  progress();
  start();
})();
