// Makes outside bytes safe to show as one printable line of the request log: request bodies
// and paths may hold any bytes, and these keep them from splitting a log line (JSON answers
// make them valid UTF-8 with eng::utf8::sanitize). Depends on nothing.
// Pure functions: any thread.
#pragma once

#include <string>
#include <string_view>

namespace devserver {

class SafeText {
  public:
    // Control bytes, DEL and backslash are written as \xNN (\\ for backslash), and the text is
    // cut after maxBytes with "..." appended, so a hostile body stays one readable line.
    static std::string logLine(std::string_view bytes, std::size_t maxBytes = 2048);
};

}  // namespace devserver
