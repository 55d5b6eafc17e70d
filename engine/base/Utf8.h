// UTF-8 decoding and encoding, one strict reading for the whole program: overlong forms,
// encoded surrogates, code points above U+10FFFF and cut-short sequences are malformed, and
// each byte of a malformed sequence reads as U+FFFD so the rest of the text still comes
// through. Depends on nothing. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at text[i] (1 to 4), or 0 when it is malformed.
std::size_t sequenceLength(std::string_view text, std::size_t i);
// The code point at text[i]; advances i past it, or by one byte (giving U+FFFD) when malformed.
char32_t decode(std::string_view text, std::size_t& i);
std::u32string decodeAll(std::string_view text);
// Appends cp encoded; surrogates and values above U+10FFFF are written as U+FFFD.
void append(std::string& out, char32_t cp);
// Well-formed sequences kept, each byte of a malformed one replaced by U+FFFD.
std::string sanitize(std::string_view bytes);

}  // namespace eng::utf8
