"""The browser build in headless Chromium against the development server on loopback,
played with real input events sent through the browser."""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import Browser  # noqa: E402
import driver  # noqa: E402
import webserver  # noqa: E402

# A fixed ride so that the desktop program and the page show the same moments.
RIDE = dict(autoplay="", touch_driver="page", rides=1, bus=0, weather="sunny", time="day",
            lang="en", fast="")


# The page shows the game (its loading cover gone).
PLAYING = "!!document.body && document.body.classList.contains('playing')"


def moments(console):
    return [line[len("autoplay: "):] for line in console if line.startswith("autoplay: ")]


def assert_whole_ride(test, browser):
    """The scripted child played from the splash through the ending of its ride."""
    play = moments(browser.console)
    test.assertNotIn("web: the scripted child got stuck", browser.console)
    for moment in ["scene splash", "scene consent", "consent accepted", "scene main",
                   "taps the start bar", "chooses bus 0", "taps the opening",
                   "boarding card 6", "cabin", "cabin card 6", "ending of ride 1"]:
        test.assertIn(moment, play)
    test.assertGreaterEqual(play.count("sounds the horn"), 6)


def ended(browser):
    return any(line in ("WebLoop: the app ended", "web: the scripted child got stuck")
               or line.startswith("web: aborted") for line in browser.console)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.server = webserver.Server()
        self.profile = tempfile.mkdtemp(prefix="busride-profile-")
        self.browser = Browser(profile=self.profile)

    def tearDown(self):
        self.browser.close()
        self.server.stop()
        shutil.rmtree(self.profile, ignore_errors=True)


class RideInTheBrowser(PageTest):
    def test_a_whole_ride_from_the_splash_to_the_ending(self):
        b = self.browser
        b.open(self.server.page(screenshots="/shots", **RIDE))
        audio = "window.Module && Module.SDL2 && Module.SDL2.audioContext ? " \
                "Module.SDL2.audioContext.state : 'none'"
        b.wait_for(lambda: b.evaluate(audio) != "none", 120, "the page's sound")
        # A phone's browser keeps the page's sound suspended until the child's first tap;
        # headless Chromium does not, so it is suspended here as a phone would have it.
        self.assertEqual(b.evaluate("Module.SDL2.audioContext.suspend()"
                                    ".then(() => Module.SDL2.audioContext.state)"), "suspended")
        self.assertNotIn("busride-touch", " ".join(b.console))  # no tap yet
        driver.play_until(b, lambda: "consent ticked" in moments(b.console), 120, "the consent")
        self.assertEqual(b.evaluate(audio), "running")
        sent = driver.play_until(b, lambda: ended(b), 420, "the end of the ride")
        assert_whole_ride(self, b)
        # Every tap went through the browser as a mouse event.
        self.assertGreater(sent, 20)
        # The init request and the header's and popups' shows reached the server.
        endpoints = [r["endpoint"] for r in self.server.reports()]
        self.assertEqual(endpoints[0], "/rpc/mobile/other/main/init/v2")
        self.assertIn("/rpc/mobile/advertise/show", endpoints)
        self.assertIn("/rpc/mobile/advertise/event", endpoints)
        # The page's frames at fixed moments are the desktop program's.
        shots = b.evaluate("""Object.fromEntries(Object.entries(window.busride.shots).map(
            ([name, bytes]) => {
              let text = '';
              for (let i = 0; i < bytes.length; i += 8192)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
              return [name, btoa(text)];
            }))""")
        compare_with_desktop(self, shots)
        # The ride's cards were kept with the settings in the page's IndexedDB: the page
        # started again in a new browser shows them in the card album.
        b.wait_for(lambda: (b.evaluate("window.busride.persisted") or 0) > 0, 20, "the copy")
        b.pump(1.0)
        b.close()
        self.browser = Browser(profile=self.profile)
        b = self.browser
        b.open(self.server.page(autoplay="", touch_driver="page", album="", rides=0, lang="en",
                                fast=""))
        driver.play_until(b, lambda: ended(b), 120, "the album")
        self.assertIn("album shows 8 of 12 cards, newest 2-", " | ".join(moments(b.console)))


class TouchRideOnAPhone(PageTest):
    """A phone's browser: a mobile page with touch input, landscape, fingers only."""

    def setUp(self):
        self.server = webserver.Server()
        self.profile = tempfile.mkdtemp(prefix="busride-profile-")
        self.browser = Browser(profile=self.profile, width=844, height=390, phone=True)

    def test_a_whole_ride_by_touch_events_alone(self):
        b = self.browser
        b.open(self.server.page(**RIDE))
        b.wait_for(lambda: b.evaluate(PLAYING), 120, "the game on the page")
        self.assertTrue(b.evaluate("navigator.maxTouchPoints > 0 && 'ontouchstart' in window"))
        self.assertEqual(b.evaluate("[innerWidth, innerHeight].join('x')"), "844x390")
        button = b.evaluate("(() => { const r = document.getElementById('fullscreen')"
                            ".getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()")
        sent = driver.play_until(b, lambda: ended(b), 420, "the end of the ride", touch=True)
        assert_whole_ride(self, b)
        self.assertGreater(sent, 20)
        # No finger of the child came down on the page's own button.
        left, top, right, bottom = button
        for line in b.console:
            if line.startswith(driver.PREFIX + "down "):
                x, y = map(float, line.split()[2:4])
                self.assertFalse(left <= x <= right and top <= y <= bottom, line)


class ThePageButtonCoversNoControl(PageTest):
    """The fullscreen button is either in a band beside the game's picture or within the
    rect of the design area that the game keeps free of controls (the game's test of it:
    tests/game/PageButtonAreaTest.cpp)."""
    AREA = (472, 552, 520, 614)  # design x from, x to, y from, y to (y up)
    SHAPES = [(1024, 614), (800, 600), (844, 390), (568, 320), (1480, 614), (2340, 1080),
              (1280, 1024)]

    def test_at_every_window_shape_in_both_fits(self):
        b = self.browser
        for fit in ("keep", "stretch"):
            b.open(self.server.page(lang="en", **({"fit": fit} if fit == "stretch" else {})))
            b.wait_for(lambda: b.evaluate(PLAYING), 120,
                       "the game on the page")
            for w, h in self.SHAPES:
                with self.subTest(fit=fit, shape="%dx%d" % (w, h)):
                    b.resize(w, h)
                    b.wait_for(lambda: b.evaluate("[canvas.width, canvas.height].join('x')")
                               == "%dx%d" % (w, h), 20, "the canvas at %dx%d" % (w, h))
                    left, top, right, bottom = b.evaluate(
                        "(() => { const r = document.getElementById('fullscreen')"
                        ".getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })()")
                    self.assertGreater(right - left, 0)
                    if fit == "keep":
                        sx = sy = min(w / 1024, h / 614)
                    else:
                        sx, sy = w / 1024, h / 614
                    ox, oy = (w - 1024 * sx) / 2, (h - 614 * sy) / 2
                    in_band = right <= ox or left >= w - ox or bottom <= oy or top >= h - oy
                    if in_band:
                        continue
                    x0, x1 = (left - ox) / sx, (right - ox) / sx
                    y0, y1 = 614 - (bottom - oy) / sy, 614 - (top - oy) / sy
                    ax0, ax1, ay0, ay1 = self.AREA
                    self.assertTrue(ax0 <= x0 and x1 <= ax1 and ay0 <= y0 and y1 <= ay1 + 1e-6,
                                    "the button covers design x %.0f..%.0f, y %.0f..%.0f"
                                    % (x0, x1, y0, y1))


class BackFromATabOpened(PageTest):
    """A link opens a new tab; the page's return delivers the host's resume once: the next
    event popup is offered, and the store page's pause of the menu is lifted. (The returns by
    focus or by the next press share the visibility's way in WebLoop; a tab opened in front
    hides the page in the browser, so this one comes back by its visibility.)"""

    def setUp(self):
        # The demo's events and cross-promotion, offered again at every start.
        demo = os.path.join(webserver.TOP, "server", "demo", "config.json")
        with open(demo) as f:
            text = f.read()
        text = text.replace('"interval": 3600000', '"interval": 0')
        text = text.replace('"popup_period": 1', '"popup_period": 0')
        self.config = tempfile.NamedTemporaryFile("w", suffix=".json", delete=False)
        self.config.write(text)
        self.config.close()
        self.server = webserver.Server(config=self.config.name)
        self.profile = tempfile.mkdtemp(prefix="busride-profile-")
        self.browser = Browser(profile=self.profile)

    def tearDown(self):
        super().tearDown()
        os.unlink(self.config.name)

    def frame(self):
        return self.browser.send("Page.captureScreenshot", {"format": "png"})["data"]

    def moving(self):
        """Whether the menu's pictures change within 10 s: its bus has still moments, and on a
        loaded machine the headless browser may draw only a few frames in 3 s."""
        first = self.frame()
        for _ in range(20):
            self.browser.pump(0.5)
            if self.frame() != first:
                return True
        return False

    def shows(self, name):
        fields = [{f["key"]: f["value"] for f in r["fields"]}
                  for r in self.server.reports("/rpc/mobile/advertise/event")]
        return sum(1 for f in fields if f.get("type") == "show" and f.get("event_name") == name)

    def returns(self):
        return [l for l in self.browser.console
                if l.startswith("WebLoop: back from the tab opened")]

    def test_the_next_popup_comes_and_the_menu_moves_again(self):
        # The first start's consent by the scripted child; then a page of the child's own.
        b = self.browser
        b.open(self.server.page(**RIDE))
        driver.play_until(b, lambda: "scene selection" in moments(b.console), 180,
                          "the ride selection")
        b.wait_for(lambda: (b.evaluate("window.busride.persisted") or 0) > 0, 20, "the copy")
        b.close()
        shown = self.shows("new_buses")
        self.browser = Browser(profile=self.profile)
        b = self.browser
        b.open(self.server.page(lang="en", no_parental_gate=""))
        b.wait_for(lambda: self.shows("summer_festival") == 2, 60, "the first event popup")
        b.pump(0.8)  # grown in
        tabs = len(b.tabs())
        b.tap(512, 542)  # its button: the event's page in a new tab
        b.wait_for(lambda: len(b.tabs()) == tabs + 1, 20, "the event's tab")
        # The tab is in front; the child comes back to the game's.
        b.wait_for(lambda: b.evaluate("document.visibilityState") == "hidden", 10, "the page hidden")
        b.send("Page.bringToFront")
        b.wait_for(lambda: self.shows("new_buses") == shown + 1, 20, "the next event popup")
        b.tap(980, 300)  # a press after the return is no second return
        b.pump(1.0)
        self.assertEqual(len(self.returns()), 1, self.returns())
        # The second event closed, the cross-promotion's store button opens the store's page;
        # the menu is held until the child is back, and moves again then.
        b.tap(852, 97)
        b.wait_for(lambda: len(self.server.reports("/rpc/mobile/advertise/show")) >= 4, 20,
                   "the cross-promotion")
        b.pump(0.8)
        self.assertTrue(self.moving())
        b.tap(512, 542)
        b.wait_for(lambda: len(b.tabs()) == tabs + 2, 20, "the store's tab")
        b.send("Page.bringToFront")
        b.wait_for(lambda: len(self.returns()) == 2, 20, "the return from the store")
        self.assertTrue(self.moving(), "the menu moves again")


class SettingsSurviveAReload(PageTest):
    def test_the_consent_is_not_asked_again(self):
        b = self.browser
        b.open(self.server.page(**RIDE))
        # A finger this time: touch events, not the mouse.
        driver.play_until(b, lambda: "scene main" in moments(b.console), 120, "the main menu",
                          touch=True)
        self.assertIn("consent accepted", moments(b.console))
        # The accepted terms were flushed and copied into the page's IndexedDB.
        b.wait_for(lambda: (b.evaluate("window.busride.persisted") or 0) > 0, 20, "the copy")
        b.close()
        self.browser = Browser(profile=self.profile)
        b = self.browser
        b.open(self.server.page(**RIDE))
        driver.play_until(b, lambda: "scene main" in moments(b.console), 120, "the main menu")
        self.assertEqual(moments(b.console)[:2], ["scene splash", "scene main"])
        # The browser's back gesture is the game's back key and does not leave the page.
        history = b.send("Page.getNavigationHistory")
        page_url = history["entries"][history["currentIndex"]]["url"]
        b.send("Page.navigateToHistoryEntry",
               {"entryId": history["entries"][history["currentIndex"] - 1]["id"]})
        b.wait_for_line("WebLoop: the browser's back is the back key", 20)
        b.pump(0.5)
        self.assertEqual(b.evaluate("location.href"), page_url)
        # The canvas fills the window and follows it when it changes.
        b.send("Emulation.setDeviceMetricsOverride",
               {"width": 800, "height": 480, "deviceScaleFactor": 1, "mobile": False})
        b.wait_for(lambda: b.evaluate("[canvas.width, canvas.height].join('x')") == "800x480",
                   20, "the canvas at the new window size")
        # The page's button (top centre) asks for fullscreen, as a tap on it would.
        b.tap(400, 28)
        b.wait_for(lambda: b.evaluate("document.fullscreenElement && document.fullscreenElement.id")
                   == "canvas", 20, "the canvas in fullscreen")


class OfflineAfterTheFirstVisit(PageTest):
    def test_a_reload_with_the_server_stopped_plays_a_whole_ride(self):
        b = self.browser
        # The scripted child's own taps (the page's touch events are the whole ride's test):
        # a ride in a fraction of the time.
        ride = {k: v for k, v in RIDE.items() if k != "touch_driver"}
        b.open(self.server.page(**ride))
        driver.play_until(b, lambda: "scene main" in moments(b.console), 120, "the main menu")
        # Behind the menu the rest of the language comes in, and the service worker, there
        # since the first frame, keeps it with what came before it.
        b.wait_for(lambda: b.evaluate("!!window.busride.filesIdle && window.busride.offlineReady"),
                   120, "the language's files")
        kept = ("caches.open('busride-' + busride.build).then((c) => c.keys()).then((k) => "
                "busride.files.fetched.every((a) => k.some((r) => r.url.endsWith('/' + a))))")
        b.wait_for(lambda: b.evaluate(kept), 60, "the service worker's copy")
        self.assertTrue(b.evaluate("!!navigator.serviceWorker.controller"))
        self.server.stop()
        with self.assertRaises(urllib.error.URLError):
            urllib.request.urlopen(self.server.url + "/", timeout=5)
        b.console.clear()
        b.touches_read = 0
        b.reload()
        # The page, the program and the asset tree come from the page's cache; the online
        # part answers as with no network, and the notice's button leads on to the ride.
        driver.play_until(b, lambda: ended(b), 420, "the end of the offline ride")
        play = moments(b.console)
        self.assertNotIn("web: the scripted child got stuck", b.console)
        for moment in ["scene splash", "scene main", "popup network-error",
                       "closes the network-error popup", "chooses bus 0", "cabin",
                       "ending of ride 1", "done after 1 ride, 1 offline"]:
            self.assertIn(moment, play)
        self.assertFalse([l for l in b.console if l.startswith("web: cannot fetch")])


class OneBuild(unittest.TestCase):
    """A page runs only its own build: files of another build (here the page folder's id
    changed under a loaded page, as by a rebuild) make it load once again from the
    network, and then stop rather than run them."""

    def setUp(self):
        self.page = tempfile.mkdtemp(prefix="busride-page-")
        shutil.rmtree(self.page)
        shutil.copytree(webserver.PAGE, self.page)
        self.server = webserver.Server(page=self.page)
        self.browser = Browser()

    def tearDown(self):
        self.browser.close()
        self.server.stop()
        shutil.rmtree(self.page, ignore_errors=True)

    def test_files_of_another_build_reload_the_page_once_then_stop_it(self):
        b = self.browser
        b.open(self.server.page(lang="en"))
        b.wait_for_line("web: first frame", 120)
        build = b.evaluate("busride.build")
        with open(os.path.join(self.page, "build-id.txt"), "w") as f:
            f.write("0123456789abcdef\n")
        b.console.clear()
        b.reload()
        b.wait_for_line(": stopped", 60)
        # The first file of the other build to arrive says so, once in each load.
        told = [l.split(", ", 1)[1] for l in b.console if "is of build 0123456789abcdef" in l]
        mine = "the page of build %s" % build
        self.assertEqual(told, [mine + ": loading the page again", mine + ": stopped"])
        b.pump(1.0)
        self.assertNotIn("web: first frame", b.console)


class FetchTransport(PageTest):
    """The engine's HTTP client and downloader over the page's fetch keep the desktop's
    contract: answers and statuses, the size cap, the time-out, http/https only, files
    written whole or not at all."""

    def test_the_transfer_contract(self):
        import socket
        # A peer that takes the connection and never answers.
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(4)
        silent_url = "http://127.0.0.1:%d/" % silent.getsockname()[1]
        base = self.server.url
        splash = os.path.getsize(os.path.join(webserver.ASSETS, "splash.png"))
        cases = [
            ("get", base + "/assets/splash.png", None, "status=200 succeeded=1 bytes=%d error=" % splash),
            ("get", base + "/nothing-here", None, "status=404 succeeded=0"),
            ("post", base + "/rpc/mobile/advertise/show", None, "status=200 succeeded=1"),
            ("capped", base + "/assets/splash.png", "1000",
             "status=200 succeeded=0 bytes=0 error=response larger than 1000 bytes"),
            ("timeout", silent_url, "300", "status=0 succeeded=0 bytes=0 error=timed out"),
            ("get", "file:///etc/passwd", None, "status=0 succeeded=0 bytes=0 error=only http and https"),
            ("download", base + "/assets/splash.png", "/tmp/splash.png", "success=1 size=%d" % splash),
            ("download", base + "/nothing-here", "/tmp/none.png", "success=0 code=2 internal=404"),
            ("download", base + "/assets/splash.png", "/no/such/folder/x.png", "success=0 code=3"),
        ]
        query = "&".join("case=" + ",".join(x for x in (kind, url, extra) if x)
                         for kind, url, extra, _ in cases)
        b = self.browser
        try:
            b.open(base + "/net-check.html?" + query)
            b.wait_for_line("net: done", 60)
        finally:
            silent.close()
        lines = [l for l in b.console if l.startswith("net: ") and l != "net: done"]
        self.assertEqual(len(lines), len(cases), lines)
        for (kind, url, extra, expected), line in zip(cases, lines):
            with self.subTest(kind=kind, url=url):
                self.assertTrue(line.startswith("net: %s %s" % (kind, expected)), line)
        # The POST reached the server with its body.
        shows = self.server.reports("/rpc/mobile/advertise/show")
        self.assertEqual(len(shows), 1)


class PageFilesFromTheServer(unittest.TestCase):
    def setUp(self):
        self.server = webserver.Server()

    def tearDown(self):
        self.server.stop()

    def get(self, path, headers=None):
        request = urllib.request.Request(self.server.url + path, headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=10) as r:
                return r.status, dict(r.headers), r.read()
        except urllib.error.HTTPError as e:
            return e.code, dict(e.headers), e.read()

    def test_types_revalidation_and_the_folders_bounds(self):
        with open(os.path.join(webserver.PAGE, "build-id.txt")) as f:
            build = f.read().strip()
        cases = [("/", "text/html; charset=utf-8"), ("/busride.wasm", "application/wasm"),
                 ("/busride.js", "text/javascript; charset=utf-8"),
                 ("/manifest.webmanifest", "application/manifest+json"),
                 ("/icon-192.png", "image/png"), ("/assets/splash.png", "image/png"),
                 ("/assets/manifest.txt", "text/plain; charset=utf-8")]
        for path, kind in cases:
            with self.subTest(path=path):
                status, headers, body = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], kind)
                self.assertEqual(headers["Cache-Control"], "no-cache")
                self.assertEqual(headers["X-Busride-Build"], build)
                self.assertGreater(len(body), 0)
                again, _, rest = self.get(path, {"If-None-Match": headers["ETag"]})
                self.assertEqual((again, rest), (304, b""))
        for path in ["/../CMakeCache.txt", "/assets/../../etc/passwd", "/assets/%2e%2e/run",
                     "/nothing-here.js"]:
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 404)
        # The server's own routes still answer beside the page.
        self.assertEqual(self.get("/dev/reports")[0], 200)


def compare_with_desktop(test, shots):
    """The desktop program's headless ride with the same choices, its screenshots against
    the page's: each moment both took must match within a small difference."""
    from PIL import Image, ImageChops, ImageStat  # Debian's python3-pil
    import base64
    desktop = os.environ.get("BUSRIDE_DESKTOP")
    test.assertTrue(desktop and os.path.exists(desktop), "no desktop program to compare with")
    folder = tempfile.mkdtemp(prefix="busride-desktop-shots-")
    shot_dir = os.path.join(folder, "shots")
    os.makedirs(shot_dir)
    try:
        server = webserver.Server()
        try:
            args = [desktop, "--headless", "--fast", "--server", server.url, "--data-dir",
                    os.path.join(folder, "data"), "--screenshots", shot_dir, "--assets",
                    webserver.ASSETS]
            for key, value in RIDE.items():
                if key in ("touch_driver", "fast"):
                    continue
                args += ["--" + key] + ([str(value)] if value != "" else [])
            # The moments compared come before the ride: the rest is not waited for.
            game = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                deadline = time.time() + 120
                while not any(n.endswith("-selection.png") for n in os.listdir(shot_dir)):
                    test.assertIsNone(game.poll(), "the desktop program ended early")
                    test.assertLess(time.time(), deadline, "no selection moment from the desktop")
                    time.sleep(0.2)
                time.sleep(0.5)  # the file is complete
            finally:
                game.kill()
                game.wait()
        finally:
            server.stop()
        # Numbered in the order taken ("03-main.png"): the moments are compared by name.
        mine = {name.split("-", 1)[1]: base64.b64decode(data) for name, data in shots.items()}
        theirs = {name.split("-", 1)[1]: os.path.join(shot_dir, name)
                  for name in os.listdir(shot_dir)}
        compared = 0
        # The main menu's moment is left out: its popups wait for the server's answer, which
        # comes after a different share of a fast ride's game time in each program.
        for name in ["splash.png", "consent.png", "consent-ticked.png", "selection.png"]:
            if name not in mine or name not in theirs:
                continue
            a = Image.open(io.BytesIO(mine[name])).convert("RGB")
            b = Image.open(theirs[name]).convert("RGB")
            keep = os.environ.get("BUSRIDE_WEB_SHOTS")  # a folder to look at them side by side
            if keep:
                a.save(os.path.join(keep, "web-" + name))
                b.save(os.path.join(keep, "desktop-" + name))
            test.assertEqual(a.size, b.size, name)
            difference = ImageStat.Stat(ImageChops.difference(a, b)).mean
            # Mean difference per channel on 0..255: filtering and rounding differ a little
            # between the browser's and the desktop's drawing, pictures do not.
            test.assertLess(max(difference), 2.0, "%s differs by %s" % (name, difference))
            compared += 1
        test.assertGreaterEqual(compared, 3, "moments in both: %s / %s" % (sorted(mine), sorted(theirs)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
