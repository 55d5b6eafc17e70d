/*
 * Checks that control bytes and backslashes come out escaped, and that only text longer than the
 * limit is cut and dotted.
 */
#include "server/SafeText.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

TEST(SafeText, LogLineStaysOneLineAndIsCut) {
    EXPECT_EQ(SafeText::logLine("a\nb\r\tc\x7F\\"), "a\\x0Ab\\x0D\\x09c\\x7F\\\\");
    EXPECT_EQ(SafeText::logLine(std::string(10, 'x'), 4), "xxxx...");
    EXPECT_EQ(SafeText::logLine("exact", 5), "exact");
}

}  // namespace
}  // namespace devserver
