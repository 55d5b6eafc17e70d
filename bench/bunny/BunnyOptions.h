// Command-line options and the measured figures of one bunny run, and the RESULT line.
#pragma once

#include <string>

namespace bunny {

struct Options {
    int n = 1000;
    int frames = 300;
    int warmup = 3;
    double maxSeconds = 5;
    std::string texture;
    std::string shot;
    std::string renderer = "software";  // software | opengl | none
    bool limit = false;
    // Who calls the motion step: each sprite's own scheduled update, or one scheduled
    // update of the scene that walks its sprites.
    std::string updates = "node";  // node | scene
};

struct Result {
    std::string driver;
    int frames = 0;       // timed frames
    int totalFrames = 0;  // warm-up included
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double mainCpuSeconds = 0;
    double checksum = 0;
    double check600 = 0;
};

// False (with a message on stderr) for unknown or malformed options.
bool parseOptions(int argc, char** argv, Options& out);
void printResult(const Options& options, const Result& result);

// Process and calling-thread CPU seconds (user + system).
double processCpuSeconds();
double threadCpuSeconds();
double monotonicSeconds();

// The two implementations of the scene; false when they cannot start.
bool runLimit(const Options& options, Result& result);
bool runEngine(const Options& options, Result& result);

}  // namespace bunny

#include <functional>

namespace bunny {

// Warm-up frames, then timed frames until the count or the time limit is reached; fills
// the timing fields of the result. frame(capture): capture asks to keep the frame's pixels
// (set on timed frames when a shot was asked for).
void timeFrames(const Options& options, Result& result,
                const std::function<void(bool capture)>& frame);

}  // namespace bunny
