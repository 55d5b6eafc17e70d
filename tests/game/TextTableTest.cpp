#include <gtest/gtest.h>

#include "TextTable.h"

namespace game::test {
namespace {

using Table = std::map<std::string, std::string>;

TEST(TextTable, ReadsPairsFromTheFirstKeyOnAndLaterPairsWin) {
    const struct {
        const char* xml;
        Table expected;
    } cases[] = {
        {"<dict><key>yes</key><string>Yes</string><key>no</key><string>No</string></dict>",
         {{"yes", "Yes"}, {"no", "No"}}},
        // The pair starts at the first "key"; what follows a value starts the next pair.
        {"<dict><string>lost</string><key>a</key><string>1</string><other>b</other><x>2</x></dict>",
         {{"a", "1"}, {"b", "2"}}},
        {"<dict><key>a</key><string>1</string><key>a</key><integer>2</integer></dict>",
         {{"a", "2"}}},
        // A key without a value ends the table.
        {"<dict><key>a</key><string>1</string><key>dangling</key></dict>", {{"a", "1"}}},
        {"<?xml version=\"1.0\"?><dict>\n  <key>s</key>\n  <string>two words &amp; more</string>\n"
         "</dict>",
         {{"s", "two words & more"}}},
        {"<dict><key>e</key><string/></dict>", {{"e", ""}}},
        {"<plist><key>a</key><string>1</string></plist>", {}},
        {"<dict><key>a</key><string>1</string>", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextTable::parse(c.xml), c.expected) << c.xml;
}

TEST(TextTable, MissingFileGivesAnEmptyTable) {
    EXPECT_TRUE(TextTable::load("no/such/strings.xml").empty());
}

}  // namespace
}  // namespace game::test
