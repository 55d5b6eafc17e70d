/*
 * Cuts first and escapes byte by byte afterwards, so maxBytes limits the input and the result can
 * be up to four times as long, plus the dots.
 */
#include "server/SafeText.h"

#include <cstdio>

namespace devserver {

std::string SafeText::logLine(std::string_view bytes, std::size_t maxBytes) {
    const bool cut = bytes.size() > maxBytes;
    if (cut) bytes = bytes.substr(0, maxBytes);
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would otherwise compare below 0x20 and be
        // escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (cut) out += "...";
    return out;
}

}  // namespace devserver
