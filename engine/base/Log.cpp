/*
 * Drops lines below the current level, formats the others once, and hands the text to stderr and
 * to each sink while holding the registry's mutex. The four printf-style functions differ only in
 * the level they pass to logv. LogCapture is one such sink, which stores lines in a state of its
 * own. A sink must not log or call the Log functions that take the mutex, since it is already held
 * and not recursive.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "engine/base/StringFormat.h"

namespace eng {
namespace {

// The mutex guards every field but level, which is atomic so that logv can filter before locking.
struct Registry {
    std::mutex mutex;
    std::map<int, std::shared_ptr<Log::Sink>> sinks;
    int nextId = 1;
    bool echo = true;
    std::atomic<LogLevel> level{LogLevel::Info};
};

Registry& registry() {
    static Registry* r = new Registry();  // never destroyed: logging may happen during exit
    return *r;
}

}  // namespace

void logv(LogLevel level, const char* format, va_list args) {
    Registry& r = registry();
    // Tested first, so a dropped line costs neither formatting nor the lock. The order of the enum
    // decides: at Info, Debug is dropped and Info itself passes.
    if (level < r.level.load(std::memory_order_relaxed)) return;
    const std::string line = formatv(format, args);
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.echo) std::fprintf(stderr, "%s\n", line.c_str());
    // The map is ordered by id, so sinks run in the order they were added.
    for (auto& [id, sink] : r.sinks) (*sink)(line);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Info, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Debug, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(LogLevel::Error, format, args);
    va_end(args);
}

int Log::addSink(Sink sink) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Ids count up from 1 and are not handed out again after removal, so a stale id cannot remove
    // a newer sink.
    int id = r.nextId++;
    r.sinks[id] = std::make_shared<Sink>(std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // An unknown id changes nothing. As logv calls sinks under the same mutex, the sink is not
    // running and will not be called again once this returns.
    r.sinks.erase(id);
}

void Log::setEchoToStderr(bool echo) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.echo = echo;
}

bool Log::echoesToStderr() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.echo;
}

void Log::setLevel(LogLevel level) {
    registry().level.store(level, std::memory_order_relaxed);
}

LogLevel Log::level() {
    return registry().level.load(std::memory_order_relaxed);
}

bool Log::parseLevel(const std::string& name, LogLevel& out) {
    static const std::pair<const char*, LogLevel> kNames[] = {{"debug", LogLevel::Debug},
                                                              {"info", LogLevel::Info},
                                                              {"warning", LogLevel::Warning},
                                                              {"error", LogLevel::Error}};
    for (const auto& [text, level] : kNames) {
        // The match is exact and case-sensitive: "Info" is not accepted.
        if (name == text) {
            out = level;
            return true;
        }
    }
    return false;
}

// Has its own mutex because readers of the capture do not hold the registry's while other threads
// may be adding lines.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(new State) {
    State* s = state_;
    sinkId_ = Log::addSink([s](const std::string& line) {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Must come before the delete: it waits for a line being delivered, after which nothing uses
    // the state.
    Log::removeSink(sinkId_);
    delete state_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // The copy is made before the lock is released, so the caller's list is unaffected by later
    // lines.
    return state_->lines;
}

bool LogCapture::contains(const std::string& line) const {
    // Takes no lock itself, because count locks the same non-recursive mutex.
    return count(line) > 0;
}

std::size_t LogCapture::count(const std::string& line) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return static_cast<std::size_t>(std::count(state_->lines.begin(), state_->lines.end(), line));
}

bool LogCapture::containsSubstring(const std::string& part) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // An empty part matches as soon as one line has been captured.
    return std::any_of(state_->lines.begin(), state_->lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace eng
