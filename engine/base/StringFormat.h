// printf-style formatting into a std::string of whatever length the result needs (asset
// paths, captions, log lines). Depends on nothing. Any thread.
#pragma once

#include <cstdarg>
#include <string>

namespace eng {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The same over a va_list, which it leaves for the caller to end.
std::string formatv(const char* pattern, va_list args);

}  // namespace eng
