#include "BusRideOptions.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace {

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool isWebBase(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

// Index of `word` in `words`, -1 when absent.
int indexOf(const std::string& word, std::initializer_list<const char*> words) {
    int i = 0;
    for (const char* w : words) {
        if (word == w) return i;
        ++i;
    }
    return -1;
}

}  // namespace

BusRideParse BusRideOptions::parse(const std::vector<std::string>& args) {
    BusRideOptions o;
    auto fail = [](std::string message) { return BusRideParse{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        static const std::pair<const char*, bool BusRideOptions::*> kFlags[] = {
            {"--help", &BusRideOptions::help},
            {"-h", &BusRideOptions::help},
            {"--headless", &BusRideOptions::headless},
            {"--fast", &BusRideOptions::fast},
            {"--autoplay", &BusRideOptions::autoplay},
            {"--fullscreen", &BusRideOptions::fullscreen},
            {"--mute", &BusRideOptions::mute},
            {"--no-parental-gate", &BusRideOptions::noParentalGate},
            {"--gate-tour", &BusRideOptions::gateTour},
            {"--frame-report", &BusRideOptions::frameReport},
        };
        bool flag = false;
        for (const auto& [name, member] : kFlags) {
            if (a == name) {
                o.*member = flag = true;
                break;
            }
        }
        if (flag) continue;
        static const char* const kWithValue[] = {
            "--assets",      "--data-dir", "--server",  "--content", "--policy",
            "--lang",        "--rides",    "--bus",     "--weather", "--time",
            "--screenshots", "--window",   "--renderer"};
        bool known = false;
        for (const char* name : kWithValue) known = known || a == name;
        if (!known) return fail("unknown option '" + a + "' (see --help)");
        if (i + 1 >= args.size()) return fail(a + " needs a value (see --help)");
        const std::string& v = args[++i];
        if (a == "--assets") {
            o.assets = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--server" || a == "--content" || a == "--policy") {
            if (!isWebBase(v))
                return fail(a + " '" + v + "': expected an http:// or https:// address");
            (a == "--server" ? o.server : a == "--content" ? o.content : o.policy) = v;
        } else if (a == "--lang") {
            if (v != "ko" && v != "en") return fail("--lang '" + v + "': expected ko or en");
            o.lang = v;
        } else if (a == "--rides") {
            if (!parseInt(v, o.rides) || o.rides < 1)
                return fail("--rides '" + v + "': expected a whole number of at least 1");
        } else if (a == "--bus") {
            if (!parseInt(v, o.bus) || o.bus < 0 || o.bus > 3)
                return fail("--bus '" + v + "': expected 0, 1, 2 or 3");
        } else if (a == "--weather") {
            o.weather = indexOf(v, {"sunny", "rain", "snow"});
            if (o.weather < 0) return fail("--weather '" + v + "': expected sunny, rain or snow");
        } else if (a == "--time") {
            o.time = indexOf(v, {"day", "night"});
            if (o.time < 0) return fail("--time '" + v + "': expected day or night");
        } else if (a == "--screenshots") {
            o.screenshots = v;
        } else if (a == "--renderer") {
            if (v != "auto" && v != "software" && v != "opengl")
                return fail("--renderer '" + v + "': expected auto, software or opengl");
            o.renderer = v;
        } else if (a == "--window") {
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 ||
                w > 16384 || h > 16384)
                return fail("--window '" + v + "': expected WIDTHxHEIGHT, e.g. 1024x614");
            o.width = w;
            o.height = h;
        }
    }
    if (o.fast && !o.headless) return fail("--fast runs on virtual time and needs --headless");
    if (o.gateTour && !o.autoplay)
        return fail("--gate-tour is the scripted child's; add --autoplay");
    if (o.headless && o.fullscreen) return fail("--fullscreen needs a window (not --headless)");
    if (o.content.empty()) o.content = o.server;
    return BusRideParse{o, ""};
}

const char* BusRideOptions::usage() {
    return "usage: busride [options]\n"
           "  --assets DIR        asset tree (default: the generated tree of the build)\n"
           "  --data-dir DIR      writable directory and settings (default: XDG data home)\n"
           "  --server URL        RPC server base (default http://127.0.0.1:2021)\n"
           "  --content URL       content server base (default: the RPC server)\n"
           "  --policy URL        policy web site base\n"
           "  --lang ko|en        device language seen by the first start (default: LANG)\n"
           "  --headless          offscreen drawing, recorded sound, no window\n"
           "  --fast              virtual time as fast as the CPU allows (with --headless)\n"
           "  --autoplay          a scripted child plays\n"
           "  --rides N           rides the autoplay plays before it ends the app (default 1)\n"
           "  --bus 0..3          the bus (0 red, 1 green, 2 blue, 3 yellow)\n"
           "  --weather sunny|rain|snow, --time day|night   instead of the game's draw\n"
           "  --screenshots DIR   the autoplay saves a PNG at each moment of the ride\n"
           "  --gate-tour         the autoplay also shows the grown-ups' gate, once in each\n"
           "                      language (it switches the language in the settings)\n"
           "  --window WxH        window size in pixels (default 1024x614)\n"
           "  --fullscreen        start in fullscreen (F11 toggles)\n"
           "  --mute              store the sound switch off\n"
           "  --no-parental-gate  open pages, stores and videos without the grown-ups'\n"
           "                      question (this run; the setting parental_gate=false\n"
           "                      turns it off for good)\n"
           "  --renderer auto|software|opengl   in a window (default auto: OpenGL on a GPU,\n"
           "                      software where OpenGL itself runs in software)\n"
           "  --frame-report      at the end, print the slowest frame and what it showed\n"
           "  --help              this list\n"
           "In a window: mouse = finger, Escape/Backspace = back, F11 fullscreen,\n"
           "F12 screenshot into the data directory.\n"
           "Exit codes: 0 done, 1 cannot start, 2 bad command line, 3 the autoplay got stuck,\n"
           "4 the game ended before the autoplay's rides were done.\n";
}
