#include "engine/base/StringFormat.h"

#include <cstdio>

namespace eng {

std::string formatv(const char* pattern, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, measure);
    va_end(measure);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        // Writing the terminator into the string's own one past the end is allowed.
        std::vsnprintf(out.data(), out.size() + 1, pattern, args);
    }
    return out;
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string out = formatv(pattern, args);
    va_end(args);
    return out;
}

}  // namespace eng
