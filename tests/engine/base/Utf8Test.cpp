#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Utf8, DecodesEveryLengthOfSequence) {
    EXPECT_EQ(utf8::decodeAll("a\xC3\xA9\xEB\xB2\x84\xF0\x9F\x9A\x8C"), U"a\u00E9\uBC84\U0001F68C");
    EXPECT_EQ(utf8::decodeAll(std::string("a\0b", 3)), std::u32string(U"a\0b", 3));
    EXPECT_EQ(utf8::decodeAll("\xF4\x8F\xBF\xBF"), U"\U0010FFFF");  // the highest code point
}

// Each case in both readings: decoded, and made valid for a JSON answer.
TEST(Utf8, EachByteOfAMalformedSequenceReadsAsTheReplacement) {
    struct Case {
        std::string bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         U"a\uFFFDb"},                                      // not a lead byte
        {"b\xE2\x82", U"b\uFFFD\uFFFD"},                    // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong "/"
        {"\xC0\x80", U"\uFFFD\uFFFD"},                      // overlong NUL (Java's own form)
        {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong four-byte form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2(\xA1", U"\uFFFD(\uFFFD"},                    // a bad continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8::decodeAll(c.bytes), c.decoded);
        std::string encoded;
        for (const char32_t cp : c.decoded) utf8::append(encoded, cp);
        EXPECT_EQ(utf8::sanitize(c.bytes), encoded);
    }
}

TEST(Utf8, SanitizeKeepsWellFormedTextByteForByte) {
    const std::string texts[] = {"plain ascii", "\xED\x95\x9C", "\xF0\x9F\x9A\x8C",
                                 std::string("nul\0inside", 10)};
    for (const std::string& text : texts) {
        EXPECT_EQ(utf8::sanitize(text), text);
    }
}

TEST(Utf8, AppendEncodesAndReplacesWhatIsNoCodePoint) {
    std::string out;
    for (const char32_t cp : {U'a', U'\u00E9', U'\uBC84', U'\U0001F68C'}) utf8::append(out, cp);
    EXPECT_EQ(out, "a\xC3\xA9\xEB\xB2\x84\xF0\x9F\x9A\x8C");
    out.clear();
    utf8::append(out, char32_t(0xD800));
    utf8::append(out, char32_t(0x110000));
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace eng
