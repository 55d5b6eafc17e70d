// The command line of the desktop game: where the assets, the data and the servers are,
// the device language, headless and fast running, the scripted child (autoplay) and its
// ride choices, screenshots, the window, the log level. parse() never exits; it reports one
// line. Read with eng::CommandLine; main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

struct BusRideParse;

struct BusRideOptions {
    std::string assets;   // asset tree; empty: the generated tree of the build
    std::string dataDir;  // writable directory and settings store; empty: XDG data home
    std::string server = "http://127.0.0.1:2021";
    std::string content;  // empty: the same as server
    std::string policy;   // empty: the game's default policy site
    std::string lang;     // "ko", "en" or empty (from the environment)
    bool headless = false;
    bool fast = false;
    bool drawEveryFrame = false;  // fast runs draw every frame, not only the screenshots'
    bool autoplay = false;
    int rides = 1;
    int bus = -1;             // 0..3, -1: the child's (or a random) choice
    int weather = -1;         // 0 sunny, 1 rain, 2 snow; -1: drawn by the game
    int time = -1;            // 0 day, 1 night; -1: drawn by the game
    std::string screenshots;  // folder for the autoplay's PNGs; empty: none
    int width = 1024;
    int height = 614;
    bool fullscreen = false;
    bool mute = false;
    int rideLimit = -1;            // stored as the grown-ups' rides a day (0 off); -1: as stored
    bool noParentalGate = false;   // this run opens pages without asking a grown-up
    bool quitWhenOffline = false;  // this run ends at the network notice (OfflinePlay)
    bool gateTour = false;         // the autoplay shows the gate once in each language
    bool album = false;            // the autoplay looks through the card album first
    bool fingers = false;          // the autoplay's taps go through SDL as finger events
    bool questionTour = false;     // the autoplay opens the quit and pause questions once
    bool help = false;
    bool version = false;
    std::string renderer = "auto";  // auto, software or opengl
    bool stretch = false;           // --fit stretch: the design area over the whole window
    bool frameReport = false;       // print the slowest frame at the end
    eng::LogLevel logLevel = eng::LogLevel::Info;

    // The arguments after the program name.
    static BusRideParse parse(const std::vector<std::string>& args);
    static std::string usage();
    static std::string versionText();
};

struct BusRideParse {
    std::optional<BusRideOptions> options;
    std::string error;  // one line, when options is empty
};
