"""The development server serving the browser build on loopback, for the web tests and
benchmarks: BUSRIDE_SERVER (the busride-server program), BUSRIDE_WEB_PAGE (the page folder
of web/build.sh), BUSRIDE_ASSETS (the asset tree) come from the environment (ctest sets
them)."""
import json
import os
import re
import subprocess
import tempfile
import time
import urllib.request

import browser

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))


def setting(name, default):
    return os.environ.get(name) or default


SERVER = setting("BUSRIDE_SERVER", os.path.join(TOP, "build", "dev", "server", "busride-server"))
PAGE = setting("BUSRIDE_WEB_PAGE", os.path.join(TOP, "build", "web", "web"))
ASSETS = setting("BUSRIDE_ASSETS", os.path.join(TOP, "assets"))


class Server:
    """One busride-server with the page; stop() and start() again keep its port, so a page
    that was loaded from it finds it again (or, stopped, does not)."""

    def __init__(self, port=0, config=None, page=None):
        """config: a JSON configuration file instead of the server's demo one; page: a page
        folder instead of the web build's."""
        self.work = tempfile.mkdtemp(prefix="busride-web-server-")
        self.port = port
        self.config = config
        self.page_dir = page or PAGE
        self.process = None
        self.start()

    def start(self):
        out_path = os.path.join(self.work, "server.out")
        err_path = os.path.join(self.work, "server.log")
        with open(out_path, "w") as out, open(err_path, "a") as err:
            self.process = subprocess.Popen(
                [SERVER, "--port", str(self.port), "--web", self.page_dir, "--assets", ASSETS,
                 "--pictures", os.path.join(ASSETS, "server"),
                 "--db", os.path.join(self.work, "reports.db")]
                + (["--config", self.config] if self.config else []),
                stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                preexec_fn=browser.die_with_parent)
        deadline = time.time() + 20
        while time.time() < deadline:
            with open(out_path) as f:
                found = re.search(r"http://127\.0\.0\.1:(\d+)", f.read())
            if found:
                self.port = int(found.group(1))
                self.url = "http://127.0.0.1:%d" % self.port
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        with open(err_path) as f:
            raise RuntimeError("the development server did not start: " + f.read())

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process = None

    def reports(self, endpoint=None):
        url = self.url + "/dev/reports" + ("?endpoint=" + endpoint if endpoint else "")
        with urllib.request.urlopen(url, timeout=10) as r:
            return json.load(r)["reports"]

    def page(self, **params):
        """The page's address with options: page(autoplay="", rides=1) -> /?autoplay&rides=1."""
        query = "&".join(k.replace("_", "-") + ("=" + str(v) if v != "" else "")
                         for k, v in params.items())
        return self.url + "/" + ("?" + query if query else "")
