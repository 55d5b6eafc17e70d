// printf-style formatting into a std::string of whatever length the result needs (asset
// paths, captions). Depends on nothing. Any thread.
#pragma once

#include <string>

namespace eng {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
