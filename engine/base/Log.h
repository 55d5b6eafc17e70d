// The engine log: printf-style lines, written to stderr and to any attached sinks.
// A line is formatted exactly as given (no prefix, one trailing newline added on
// stderr only), so tests can compare the game's diagnostic lines byte for byte.
// Each line has a level; lines below the chosen one (Info by default) are dropped.
// Thread-safe: workers may log; sinks run on the calling thread under a lock.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

// Info: the game's own diagnostic lines.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(LogLevel level, const char* format, va_list args);

class Log {
  public:
    using Sink = std::function<void(const std::string& line)>;
    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Whether lines also go to stderr (on by default; tests may quieten it).
    static void setEchoToStderr(bool echo);
    static bool echoesToStderr();
    // Lines below level are dropped, from stderr and sinks alike.
    static void setLevel(LogLevel level);
    static LogLevel level();
    // "debug", "info", "warning" or "error"; false (out untouched) for anything else.
    static bool parseLevel(const std::string& name, LogLevel& out);
};

// Collects every line logged while it lives (RAII); for tests and the autoplay driver.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;  // an exact whole line
    std::size_t count(const std::string& line) const;
    bool containsSubstring(const std::string& part) const;
    void clear();

  private:
    struct State;
    State* state_;
    int sinkId_;
};

}  // namespace eng
