/*
 * Turns the program's arguments into a BusRideOptions or one line saying why they were refused.
 * commandLine() builds the table of options, whose handlers write straight into the struct it is
 * given and answer with an empty string for success or with the reason for refusal. parse() runs
 * that table, then checks the combinations no single handler can judge, and fills in the content
 * server last. usage() and versionText() build the same table over a throwaway struct, so the help
 * and the parser cannot list different options.
 */
#include "BusRideOptions.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "BusTable.h"
#include "engine/base/CommandLine.h"
#include "engine/base/Log.h"

namespace {

// The bus option's words, from the bus table: "0..3", "the bus (0 red, 1 green, ...)" and
// "expected 0, 1, 2 or 3".
std::string busRange() {
    // The numbers start at 0, hence the minus one; the count is read from the table, so another
    // bus changes the help and the error without an edit here.
    return "0.." + std::to_string(BusTable::count() - 1);
}

// The separator goes in front of each entry but the first, so the list never ends in a comma.
std::string busHelp() {
    std::string help = "the bus (";
    for (int i = 0; i < BusTable::count(); ++i)
        help += (i ? ", " : "") + std::to_string(i) + " " + BusTable::of(i).colour;
    return help + ")";
}

// With four buses, i = 0 adds no separator, 1 and 2 add a comma, and 3, where i + 1 equals the
// count, adds " or ".
std::string busExpected() {
    std::string text = "expected ";
    for (int i = 0; i < BusTable::count(); ++i)
        text += (i == 0 ? "" : i + 1 == BusTable::count() ? " or " : ", ") + std::to_string(i);
    return text;
}

// Accepts a decimal number only when it fills the whole text: "3x" stops before the end and is
// refused, as are "", " 3", "+3" and a number too big for int. A minus sign passes, so callers
// check the range themselves. For "3x" the 3 has already been written to out, which is why out
// means nothing after false.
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

// Every option, writing into o; parse and usage share it.
eng::CommandLine commandLine(BusRideOptions& o) {
    // The handlers keep references into o, so o must outlive the returned line and stay where it
    // is while the line parses.
    eng::CommandLine line("busride", BUSRIDE_VERSION);
    // These small factories return a handler bound to one field. The capture refers to the field
    // itself, not to the factory's parameter, so it stays valid after the factory has returned.
    const auto text = [](std::string& field) {
        return [&field](const std::string& v) {
            field = v;
            return std::string();
        };
    };
    // The check comes before the assignment, so a refused address leaves the field at its default.
    const auto webBase = [](std::string& field) {
        return [&field](const std::string& v) {
            if (!isWebBase(v)) return std::string("expected an http:// or https:// address");
            field = v;
            return std::string();
        };
    };
    // A flag has no value to refuse, so its handler takes and returns nothing; it can only switch
    // the field on.
    const auto set = [](bool& field) { return [&field] { field = true; }; };
    line.option("assets", "DIR",
                "asset tree (default: where the game is installed, else the\n"
                "tree the build generated)",
                text(o.assets));
    line.option("data-dir", "DIR", "writable directory and settings (default: XDG data home)",
                text(o.dataDir));
    line.option("server", "URL", "RPC server base (default http://127.0.0.1:2021)",
                webBase(o.server));
    line.option("content", "URL", "content server base (default: the RPC server)",
                webBase(o.content));
    line.option("policy", "URL", "policy web site base", webBase(o.policy));
    // Without this option lang stays empty, which main() takes as leaving the locale to the
    // environment.
    line.option("lang", "ko|en", "device language seen by the first start (default: LANG)",
                [&o](const std::string& v) {
                    if (v != "ko" && v != "en") return std::string("expected ko or en");
                    o.lang = v;
                    return std::string();
                });
    line.flag("headless", "offscreen drawing, recorded sound, no window", set(o.headless));
    line.flag("fast", "virtual time as fast as the CPU allows (with --headless)", set(o.fast));
    line.flag("draw-every-frame",
              "with --fast: draw every frame (by default only the frames\n"
              "saved as screenshots are drawn)",
              set(o.drawEveryFrame));
    line.flag("autoplay", "a scripted child plays", set(o.autoplay));
    // Zero passes here because --album may still follow on the command line; parse() judges the
    // pair once everything is read. A refused number may already be in o.rides, which does no
    // harm, since parse() then returns no options.
    line.option("rides", "N", "rides the autoplay plays before it ends the app (default 1)",
                [&o](const std::string& v) {
                    if (!parseInt(v, o.rides) || o.rides < 0)
                        return std::string("expected a whole number (0 with --album)");
                    return std::string();
                });
    // The table decides which numbers exist, so -1, the value for no choice, is expressed by
    // leaving the option out.
    line.option("bus", busRange(), busHelp(), [&o](const std::string& v) {
        if (!parseInt(v, o.bus) || !BusTable::has(o.bus)) return busExpected();
        return std::string();
    });
    line.option(
        "weather", "sunny|rain|snow", "instead of the game's draw", [&o](const std::string& v) {
            // The position in the list is the stored value, so the order must match the numbering
            // in the header: "snow" is third and gives 2. An unknown word gives -1 and is refused.
            o.weather = indexOf(v, {"sunny", "rain", "snow"});
            return o.weather < 0 ? std::string("expected sunny, rain or snow") : std::string();
        });
    line.option("time", "day|night", "instead of the game's draw", [&o](const std::string& v) {
        o.time = indexOf(v, {"day", "night"});
        return o.time < 0 ? std::string("expected day or night") : std::string();
    });
    line.option("screenshots", "DIR", "the autoplay saves a PNG at each moment of the ride",
                text(o.screenshots));
    line.flag("gate-tour",
              "the autoplay also shows the grown-ups' gate, once in each\n"
              "language (it switches the language in the settings)",
              set(o.gateTour));
    line.flag("fingers",
              "the autoplay's finger goes through SDL as touch-screen\n"
              "finger events, as a phone's would, instead of the mouse's id",
              set(o.fingers));
    line.flag("album",
              "the autoplay first looks through the card album on the\n"
              "main menu (with --rides 0, and nothing else)",
              set(o.album));
    line.flag("question-tour",
              "the autoplay also opens the quit question and the pause\n"
              "question once each and answers no",
              set(o.questionTour));
    line.option("window", "WxH", "window size in pixels (default 1024x614)",
                [&o](const std::string& v) {
                    // The trailing %c catches leftovers: "1024x614" converts two items and passes,
                    // "1024x614px" converts three and "1024" only one, so both are refused. Each
                    // side must lie within 64 to 16384, and the fields are written only when both
                    // do.
                    int w = 0, h = 0;
                    char extra = 0;
                    if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 ||
                        h < 64 || w > 16384 || h > 16384)
                        return std::string("expected WIDTHxHEIGHT, e.g. 1024x614");
                    o.width = w;
                    o.height = h;
                    return std::string();
                });
    line.flag("fullscreen", "start in fullscreen (F11 toggles)", set(o.fullscreen));
    line.flag("mute", "store the sound switch off", set(o.mute));
    line.option("ride-limit", "N",
                "store the grown-ups' rides a day: 0 (off), 1, 2, 3 or 5;\n"
                "once they are done the ending leads to the sleeping bus",
                [&o](const std::string& v) {
                    // Only the listed values pass, so 4 is refused, and so is -1, which main() can
                    // therefore read as "option not given".
                    if (!parseInt(v, o.rideLimit) ||
                        (o.rideLimit != 0 && o.rideLimit != 1 && o.rideLimit != 2 &&
                         o.rideLimit != 3 && o.rideLimit != 5))
                        return std::string("expected 0, 1, 2, 3 or 5");
                    return std::string();
                });
    line.flag("no-parental-gate",
              "open pages, stores and videos without the grown-ups'\n"
              "question (this run; the setting parental_gate=false\n"
              "turns it off for good)",
              set(o.noParentalGate));
    line.flag("quit-when-offline",
              "with no answer from the server the network notice\n"
              "ends the game (this run; the setting offline_play=false\n"
              "for good); by default the child plays on without it",
              set(o.quitWhenOffline));
    line.option("renderer", "auto|software|opengl",
                "in a window (default auto: OpenGL on a GPU,\n"
                "software where OpenGL itself runs in software)",
                [&o](const std::string& v) {
                    // The word is kept as text; main() maps it to a driver and takes whatever is
                    // neither opengl nor software as automatic choice.
                    if (v != "auto" && v != "software" && v != "opengl")
                        return std::string("expected auto, software or opengl");
                    o.renderer = v;
                    return std::string();
                });
    line.option("fit", "keep|stretch",
                "the picture in proportion, centred, its edges carried\n"
                "into the bands beside it (default keep), or stretched\n"
                "over the whole window",
                [&o](const std::string& v) {
                    if (v != "keep" && v != "stretch")
                        return std::string("expected keep or stretch");
                    o.stretch = v == "stretch";
                    return std::string();
                });
    line.flag("frame-report", "at the end, print the slowest frame and what it showed",
              set(o.frameReport));
    line.option("log-level", "LEVEL",
                "debug, info (default), warning or error: the log\n"
                "lines below it are left out",
                [&o](const std::string& v) {
                    // parseLevel() fills in the level itself; its result only says whether the
                    // word was known.
                    return eng::Log::parseLevel(v, o.logLevel)
                               ? std::string()
                               : std::string("expected debug, info, warning or error");
                });
    // The exit codes are repeated from main(), so a change there has to be made here too.
    line.setNotes(
        "In a window: mouse = finger, Escape/Backspace = back, F11 fullscreen,\n"
        "F12 screenshot into the data directory.\n"
        "Exit codes: 0 done, 1 cannot start, 2 bad command line, 3 the autoplay got stuck,\n"
        "4 the game ended before the autoplay's rides were done.\n");
    return line;
}

}  // namespace

BusRideParse BusRideOptions::parse(const std::vector<std::string>& args) {
    BusRideOptions o;
    auto fail = [](std::string message) { return BusRideParse{std::nullopt, std::move(message)}; };
    // The line writes into the local o; the returns below copy o, so the result does not depend on
    // the line's references.
    eng::CommandLine line = commandLine(o);
    switch (line.parse(args)) {
        case eng::CommandLine::Result::Refused:
            return fail(line.error());
        // Help and version return before the combination checks, so a request for help is not
        // turned down because, say, --fast lacks --headless.
        case eng::CommandLine::Result::Help:
            o.help = true;
            return BusRideParse{o, ""};
        case eng::CommandLine::Result::Version:
            o.version = true;
            return BusRideParse{o, ""};
        case eng::CommandLine::Result::Run:
            break;
    }
    // These checks run after all arguments are read, so the order of options does not matter, and
    // the first that fails is the one reported. They also build on each other: --draw-every-frame
    // asks for --fast, which in turn asks for --headless.
    if (o.fast && !o.headless) return fail("--fast runs on virtual time and needs --headless");
    if (o.drawEveryFrame && !o.fast) return fail("--draw-every-frame goes with --fast");
    if (o.album && !o.autoplay) return fail("--album is the scripted child's; add --autoplay");
    // The default is 1, so only an explicit 0 gets here. As --album has already been tied to
    // --autoplay, rides of 0 imply the scripted child as well.
    if (o.rides == 0 && !o.album) return fail("--rides '0' only looks at the album; add --album");
    if (o.gateTour && !o.autoplay)
        return fail("--gate-tour is the scripted child's; add --autoplay");
    if (o.fingers && !o.autoplay) return fail("--fingers is the scripted child's; add --autoplay");
    if (o.questionTour && !o.autoplay)
        return fail("--question-tour is the scripted child's; add --autoplay");
    if (o.headless && o.fullscreen) return fail("--fullscreen needs a window (not --headless)");
    // Done last, so that --server alone moves both servers, wherever it stands among the
    // arguments.
    if (o.content.empty()) o.content = o.server;
    return BusRideParse{o, ""};
}

// Nothing is parsed here; the struct only gives the handlers something to bind to. The defaults in
// the help are plain text, so 1024x614 and the like must be kept equal to the header's initial
// values by hand.
std::string BusRideOptions::usage() {
    BusRideOptions o;
    return commandLine(o).usage();
}

std::string BusRideOptions::versionText() {
    BusRideOptions o;
    return commandLine(o).versionText();
}
