// Makes outside bytes safe to show: as valid UTF-8 for JSON answers and as one printable
// line for the request log. Request bodies may hold any bytes; these keep them from
// breaking a JSON document or splitting a log line. Depends on nothing.
// Pure functions: any thread.
#pragma once

#include <string>
#include <string_view>

namespace devserver {

class SafeText {
  public:
    // Valid UTF-8 is kept; each byte of an invalid sequence becomes U+FFFD.
    static std::string validUtf8(std::string_view bytes);
    // Control bytes, DEL and backslash are written as \xNN (\\ for backslash), and the text is
    // cut after maxBytes with "..." appended, so a hostile body stays one readable line.
    static std::string logLine(std::string_view bytes, std::size_t maxBytes = 2048);
};

}  // namespace devserver
