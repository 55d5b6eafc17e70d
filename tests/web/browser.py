"""Headless Chromium driven through its DevTools protocol: pages are opened and played
with real input events (Input.dispatch*), read through the console and Runtime.evaluate,
and photographed with Page.captureScreenshot. Used by the web tests and benchmarks.
"""
import base64
import ctypes
import json
import signal
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class BrowserError(RuntimeError):
    pass


def die_with_parent():
    """In the child before it runs: it gets SIGTERM when the process that started it ends,
    so a test killed at its time-out leaves no browser or server behind."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Browser:
    """One Chromium process with one page. A profile folder given by the caller outlives the
    browser (a reload in a new browser then finds the same IndexedDB and caches)."""

    def __init__(self, profile=None, width=1024, height=614, extra_args=(), phone=False):
        """phone: a mobile page with touch input, as a phone's browser shows it."""
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="busride-chromium-")
        self.width, self.height = width, height
        args = [CHROMIUM, "--headless=new", "--remote-debugging-port=0",
                "--remote-debugging-address=127.0.0.1", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height), "--no-first-run",
                "--no-default-browser-check", "--disable-gpu-sandbox",
                "--autoplay-policy=user-gesture-required", "--mute-audio",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", *extra_args, "about:blank"]
        # The sandbox cannot start as root; elsewhere it stays on.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.unlink(port_file)
        self._log = open(os.path.join(self.profile, "chromium.log"), "ab")
        self.process = subprocess.Popen(args, stdout=self._log, stderr=self._log,
                                        stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        deadline = time.time() + 30
        while not self._read(port_file):
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise BrowserError("chromium did not start (see %s)" % self._log.name)
            time.sleep(0.05)
        self.port = int(self._read(port_file).split()[0])
        pages = [t for t in self._targets() if t["type"] == "page"]
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self._next = 0
        self._held = False
        self._lock = threading.Lock()
        self.console = []  # every console line of the page, in order
        self.events = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Network.enable")
        self.phone = phone
        self.resize(width, height)
        if phone:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def resize(self, width, height):
        self.width, self.height = width, height
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": self.phone})

    @staticmethod
    def _read(path):
        try:
            with open(path) as f:
                return f.read().strip()
        except OSError:
            return ""

    def _targets(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10) as r:
            return json.load(r)

    def tabs(self):
        """Addresses of the browser's open pages."""
        return [t["url"] for t in self._targets() if t["type"] == "page"]

    def _handle(self, message):
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in message["params"]["args"])
            self.console.append(text)
        elif method:
            self.events.append(message)

    def send(self, method, params=None, timeout=60):
        self._next += 1
        mine = self._next
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params or {}}))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._handle(message)
            if time.time() > deadline:
                raise BrowserError(method + " timed out")

    def pump(self, seconds=0.0):
        """Reads the events that arrived (for up to `seconds`)."""
        deadline = time.time() + seconds
        while True:
            self.ws.settimeout(max(0.01, deadline - time.time()))
            try:
                self._handle(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
            if time.time() >= deadline:
                return

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def open(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def wait_for(self, predicate, timeout, what):
        """Pumps events until predicate() is true; BrowserError after `timeout` seconds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if predicate():
                return
            self.pump(0.1)
        raise BrowserError("timed out after %.0f s waiting for %s; console tail:\n  %s"
                           % (timeout, what, "\n  ".join(self.console[-15:])))

    def wait_for_line(self, text, timeout):
        self.wait_for(lambda: any(text in line for line in self.console), timeout, repr(text))

    # --- real input ------------------------------------------------------------------
    def mouse(self, kind, x, y):
        held = kind == "mousePressed" or (kind == "mouseMoved" and self._held)
        self._held = held
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                               "button": "left" if kind != "mouseMoved" or held else "none",
                                               "buttons": 1 if held else 0, "clickCount": 1})

    def tap(self, x, y):
        # As a real mouse does: it is over the point before it presses there.
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def touch(self, kind, points):
        """kind touchStart/touchMove/touchEnd; points [(x, y, id), ...]."""
        self.send("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for x, y, i in points]})

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": keycode,
                                                 "nativeVirtualKeyCode": keycode})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self._log.close()
            if self._own_profile:
                shutil.rmtree(self.profile, ignore_errors=True)
