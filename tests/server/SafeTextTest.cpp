#include "server/SafeText.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(SafeText, ReplacesEachByteOfAnInvalidSequence) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const std::string bad = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xED\x95\x9C", "\xED\x95\x9C"},          // a Korean syllable
        {"\xF0\x9F\x9A\x8C", "\xF0\x9F\x9A\x8C"},  // a four-byte code point
        {"a\xFF"
         "b",
         "a" + bad + "b"},
        {"\xC0\xAF", bad + bad},                      // overlong "/"
        {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
        {"\xE0\x80\x80", bad + bad + bad},            // overlong three-byte form
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
        {"\xE2\x82", bad + bad},                      // cut short at the end
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeText::validUtf8(c.bytes), c.expected);
}

TEST(SafeText, LogLineStaysOneLineAndIsCut) {
    EXPECT_EQ(SafeText::logLine("a\nb\r\tc\x7F\\"), "a\\x0Ab\\x0D\\x09c\\x7F\\\\");
    EXPECT_EQ(SafeText::logLine(std::string(10, 'x'), 4), "xxxx...");
    EXPECT_EQ(SafeText::logLine("exact", 5), "exact");
}

}  // namespace
}  // namespace devserver
