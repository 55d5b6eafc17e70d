// bench/bunny: the bunny scene drawn by the engine's nodes, or with --limit in plain SDL2.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bunny/BunnyOptions.h"

namespace bunny {

namespace {

// Seconds and microseconds are summed separately, so no carry is needed: 1.6 s user and 0.7 s
// system give 1 + 1300000e-6 = 2.3.
double seconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

// Covers all threads of the process, so over an interval it can exceed the wall time when a driver
// or worker thread is busy too.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u);
}

double threadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return seconds(u);
}

// The clock's starting point is arbitrary; only differences between two readings mean anything.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it, so the loop does not read it again as
        // an option. Returns null when nothing follows.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--limit") {
            o.limit = true;
        } else if ((a == "--n" || a == "--frames" || a == "--warmup" || a == "--maxsec" ||
                    a == "--tex" || a == "--shot" || a == "--renderer" || a == "--updates") &&
                   (v = value())) {
            // The name was matched before value() ran, so an unknown option consumes nothing, and
            // v is not null here.
            if (a == "--n") o.n = std::atoi(v);
            if (a == "--frames") o.frames = std::atoi(v);
            if (a == "--warmup") o.warmup = std::atoi(v);
            if (a == "--maxsec") o.maxSeconds = std::atof(v);
            if (a == "--tex") o.texture = v;
            if (a == "--shot") o.shot = v;
            if (a == "--renderer") o.renderer = v;
            if (a == "--updates") o.updates = v;
        } else {
            std::fprintf(stderr, "bunny: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    if (o.renderer != "software" && o.renderer != "opengl" && o.renderer != "none") {
        std::fprintf(stderr, "bunny: --renderer must be software, opengl or none\n");
        return false;
    }
    if (o.updates != "node" && o.updates != "scene") {
        std::fprintf(stderr, "bunny: --updates must be node or scene\n");
        return false;
    }
    // With renderer none nothing is drawn, so that run can do without a picture.
    if (o.texture.empty() && o.renderer != "none") {
        std::fprintf(stderr, "bunny: --tex /abs/path/bunny.png is required\n");
        return false;
    }
    return o.n >= 0 && o.frames > 0 && o.warmup >= 0;
}

void printResult(const Options& o, const Result& r) {
    // Keeps the per-frame divisions defined when no frame was timed. Otherwise 2.4 s over 300
    // frames prints as 8 ms per frame.
    const double frames = r.frames > 0 ? r.frames : 1;
    std::printf(
        "RESULT\tstack=engine\tvariant=%s\trenderer=%s\tdriver=%s\tN=%d\tframes=%d\twall_s=%.6f\t"
        "ms_per_frame=%.6f\tcpu_s=%.6f\tcpu_ms_per_frame=%.6f\tmain_cpu_ms_per_frame=%.6f\t"
        "total_frames=%d\tchecksum=%.6f\tcheck600=%.6f\n",
        o.limit ? "limit" : "nodes", o.renderer.c_str(), r.driver.c_str(), o.n, r.frames,
        r.wallSeconds, r.wallSeconds * 1000 / frames, r.cpuSeconds, r.cpuSeconds * 1000 / frames,
        r.mainCpuSeconds * 1000 / frames, r.totalFrames, r.checksum, r.check600);
    std::fflush(stdout);
}

// The warm-up runs before any clock is read and never captures. Capturing happens inside the timed
// frames, so asking for a shot adds its cost to the figures.
void timeFrames(const Options& o, Result& r, const std::function<void(bool)>& frame) {
    for (int i = 0; i < o.warmup; ++i) frame(false);
    const bool capture = !o.shot.empty();
    const double cpu0 = processCpuSeconds(), main0 = threadCpuSeconds(), start = monotonicSeconds();
    int timed = 0;
    double now = start;
    while (timed < o.frames) {
        frame(capture);
        ++timed;
        now = monotonicSeconds();
        // Checked after a whole frame, so at least one is timed and the last may overrun the
        // limit. At 20 ms a frame, a 5 s limit ends the run after about 250 frames even if 300
        // were asked for.
        if (now - start >= o.maxSeconds) break;
    }
    r.wallSeconds = now - start;
    r.cpuSeconds = processCpuSeconds() - cpu0;
    r.mainCpuSeconds = threadCpuSeconds() - main0;
    r.frames = timed;
    // The number of motion steps behind the final checksum, such as 3 + 300 = 303. Checksums of
    // two runs are comparable only when this and N agree, which a run cut short by time may upset.
    r.totalFrames = o.warmup + timed;
}

}  // namespace bunny

// Exits with 2 for bad options and 1 when the run fails; the RESULT line is printed only after a
// successful run.
int main(int argc, char** argv) {
    bunny::Options options;
    if (!bunny::parseOptions(argc, argv, options)) return 2;
    bunny::Result result;
    const bool ok =
        options.limit ? bunny::runLimit(options, result) : bunny::runEngine(options, result);
    if (!ok) return 1;
    bunny::printResult(options, result);
    return 0;
}
