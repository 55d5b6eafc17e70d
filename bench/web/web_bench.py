#!/usr/bin/python3
"""bench/run web: the browser build in headless Chromium (WebGL on its CPU rasteriser),
against the development server on loopback, everything pinned to the same CPUs:

  first-visit   bytes the browser downloaded before the first splash frame (the page, the
                program, the asset tree), and the time from navigation to that frame;
                median of --runs fresh profiles
  second-visit  the same for a reload in the same profile (the page's cache answers)
  road-frame    the road stage while driving (bus 2, rain, day), update + render on the
                page's clock, mean of 300 frames, beside the desktop program's own figure
                (bench_game, SDL software offscreen) measured in the same run, as a ratio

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
    measure = """(() => {
        const shown = window.busride.times.firstFrame;
        const nav = performance.getEntriesByType('navigation')[0];
        let bytes = nav ? nav.transferSize : 0;
        for (const e of performance.getEntriesByType('resource'))
            if (e.responseEnd <= shown) bytes += e.transferSize;
        return [bytes, shown];
    })()"""
    first, second = [], []
    try:
        for _ in range(a.runs):
            b = browser.Browser()
            try:
                for visits in (first, second):
                    if visits is first:
                        b.open(server.page(lang="en"))
                    else:
                        b.reload()
                        b.console.clear()
                    b.wait_for_line("web: first frame", 120)
                    b.wait_for(lambda: b.evaluate("!!(window.busride && window.busride.times.firstFrame)"),
                               30, "the page's clock")
                    visits.append(b.evaluate(measure))
                    if visits is first:  # the page's cache is filled before the reload
                        b.wait_for(lambda: b.evaluate("!!navigator.serviceWorker.controller"), 30,
                                   "the service worker")
            finally:
                b.close()

        b = browser.Browser()
        try:
            b.open(server.page(autoplay="", touch_driver="page", bench="", bus=2, weather="rain",
                               time="day", lang="en"))
            driver.play_until(b, lambda: any(l.startswith("bench: road-frame") for l in b.console),
                              300, "the road frames")
            web_road = float(re.search(r"mean ([0-9.]+) ms", next(
                l for l in b.console if l.startswith("bench: road-frame"))).group(1))
        finally:
            b.close()
    finally:
        server.stop()

    out = subprocess.run([a.bench_game, "--assets", a.assets, "--runs", "1", "--frames", "300"],
                         check=True, capture_output=True, text=True).stdout
    desktop_road = float(re.search(r"road-frame.*?mean ([0-9.]+) ms", out).group(1))

    def line(name, visits):
        bytes_ = statistics.median(v[0] for v in visits)
        ms = statistics.median(v[1] for v in visits)
        print("%-13s before the first splash frame: %.1f MB downloaded, %.0f ms from navigation "
              "(median of %d, fresh profiles)" % (name, bytes_ / 1e6, ms, len(visits)))

    line("first-visit", first)
    line("second-visit", second)
    print("road-frame    browser (WebGL, CPU rasteriser) mean %.2f ms, desktop (SDL software) "
          "%.2f ms in the same run: %.2fx; CPUs %s" % (web_road, desktop_road,
                                                      web_road / desktop_road, a.cpus))


if __name__ == "__main__":
    main()
