#!/usr/bin/python3
"""bench/run web: the browser build in headless Chromium (WebGL on its CPU rasteriser),
against the development server on loopback, everything pinned to the same CPUs:

  first-visit   bytes the browser downloaded before the first splash frame (the page, the
                program, the asset tree), and the time from navigation to that frame;
                median of --runs fresh profiles
  second-visit  the same for a reload in the same profile (the page's cache answers);
                both times also as a ratio to the desktop program's launch to its first
                splash frame (bench_game's startup line) measured in the same run
  road-frame    the road stage while driving (bus 2, rain, day), update + render on the
                page's clock, mean of 300 frames, in the page's two drawings: WebGL (the
                main thread only queues the drawing; the GPU process rasterises on the
                CPU here) and SDL's software renderer compiled to wasm (the same work as
                the desktop's), each beside the desktop program's own figure (bench_game,
                SDL software offscreen) measured in the same run, as a ratio; and how often
                the page got to step a frame meanwhile
  first-ride    bytes the server sent from navigation to the end of the first ride
                (autoplay, fast, a fresh profile): the scenes' files, and the rest of the
                language the page fetches behind the menu
  bytes are what the development server sent (its log), so that the service worker's
  own fetches count too. Targets: second visit <= 10x the desktop launch, first visit
  <= 25x, <= 1.5 MB sent before the splash

    web_bench.py --server BIN --bench-game BIN --page DIR --assets DIR [--runs N] [--cpus L]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--bench-game", required=True)
    p.add_argument("--page", required=True)
    p.add_argument("--assets", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--cpus", default="2,3")
    a = p.parse_args()
    os.environ.update(BUSRIDE_SERVER=a.server, BUSRIDE_WEB_PAGE=a.page, BUSRIDE_ASSETS=a.assets)
    # Every process started from here on (server, Chromium and its helpers) stays on these.
    os.sched_setaffinity(0, {int(c) for c in a.cpus.split(",")})
    import browser  # noqa: E402  (after the environment is set)
    import driver  # noqa: E402
    import webserver  # noqa: E402

    server = webserver.Server()
    log = os.path.join(server.work, "server.log")

    def bytes_sent():
        total = 0
        with open(log, errors="replace") as f:
            for line in f:
                found = re.search(r"-> \d+ \(\d+ bytes in, (\d+) out\)", line)
                if found:
                    total += int(found.group(1))
        return total

    first, second = [], []
    try:
        for _ in range(a.runs):
            b = browser.Browser()
            try:
                for visits in (first, second):
                    before = bytes_sent()
                    if visits is first:
                        b.open(server.page(lang="en"))
                    else:
                        b.console.clear()
                        b.reload()
                    b.wait_for_line("web: first frame", 120)
                    b.wait_for(lambda: b.evaluate("!!(window.busride && window.busride.times.firstFrame)"),
                               30, "the page's clock")
                    visits.append((bytes_sent() - before,
                                   b.evaluate("window.busride.times.firstFrame")))
                    if visits is first:  # the page's cache is filled before the reload
                        b.wait_for(lambda: b.evaluate("!!navigator.serviceWorker.controller"), 30,
                                   "the service worker")
            finally:
                b.close()

        b = browser.Browser()
        try:
            before = bytes_sent()
            b.open(server.page(autoplay="", touch_driver="page", rides=1, bus=0, lang="en",
                               fast=""))
            driver.play_until(b, lambda: any(l.startswith("autoplay: done after") for l in b.console),
                              600, "the end of the first ride")
            ride_bytes = bytes_sent() - before
        finally:
            b.close()

        road = {}
        for renderer in ("opengl", "software"):
            b = browser.Browser()
            try:
                b.open(server.page(autoplay="", touch_driver="page", bench="", bus=2,
                                   weather="rain", time="day", lang="en", renderer=renderer))
                driver.play_until(b, lambda: any(l.startswith("bench: road-frame") for l in b.console),
                                  300, "the road frames")
                line = next(l for l in b.console if l.startswith("bench: road-frame"))
                found = re.search(r"mean ([0-9.]+) ms, one step every ([0-9.]+) ms", line)
                road[renderer] = (float(found.group(1)), float(found.group(2)))
            finally:
                b.close()
    finally:
        server.stop()

    out = subprocess.run([a.bench_game, "--assets", a.assets, "--runs", "1", "--frames", "300"],
                         check=True, capture_output=True, text=True).stdout
    desktop_road = float(re.search(r"road-frame.*?mean ([0-9.]+) ms", out).group(1))
    desktop_start = float(re.search(r"startup.*?: ([0-9.]+) ms", out).group(1))

    def met(ok):
        return "met" if ok else "MISSED"

    def line(name, visits, target):
        bytes_ = statistics.median(v[0] for v in visits)
        ms = statistics.median(v[1] for v in visits)
        ratio = ms / desktop_start
        print("%-13s before the first splash frame: %.2f MB sent by the server, %.0f ms from "
              "navigation (median of %d, each in a fresh profile), %.1fx the desktop program's "
              "launch to its first splash frame (%.1f ms) in the same run (target <= %dx: %s)"
              % (name, bytes_ / 1e6, ms, len(visits), ratio, desktop_start, target,
                 met(ratio <= target)))
        return bytes_

    first_bytes = line("first-visit", first, 25)
    line("second-visit", second, 10)
    print("splash-bytes  %.2f MB sent before the first splash frame on a first visit (target "
          "<= 1.5 MB: %s)" % (first_bytes / 1e6, met(first_bytes <= 1.5e6)))
    print("first-ride    %.1f MB sent by the server from navigation to the end of the first "
          "ride (bus 0, English, fast; the scenes' files and the language's behind the menu)"
          % (ride_bytes / 1e6))
    for renderer, name in (("opengl", "WebGL"), ("software", "wasm software")):
        ms, every = road[renderer]
        print("road-frame    browser (%s) mean %.2f ms, desktop (SDL software) %.2f ms in the same "
              "run: %.2fx; a step every %.1f ms; CPUs %s" % (name, ms, desktop_road,
                                                          ms / desktop_road, every, a.cpus))


if __name__ == "__main__":
    main()
