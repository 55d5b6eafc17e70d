/*
 * Checks how text tables are parsed from XML and what happens when a text file is missing or
 * damaged. Parsing is tested on strings in memory, loading on files written to a folder that is
 * searched ahead of the real assets. The log is captured alongside, because a damaged file gives
 * an empty table plus a single line naming it, however often it is read. The last test follows the
 * same rule through a whole play scene.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "GameTestFixture.h"
#include "TestGame.h"
#include "TextTable.h"
#include "engine/base/Log.h"

namespace game::test {
namespace {

using Table = std::map<std::string, std::string>;

// The whole map is compared, so extra pairs fail too. Another root element, or a document whose
// root is never closed, gives an empty table even when a complete pair was read before the break.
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

// A missing file also gives an empty table but, unlike a damaged one, is not reported as damaged.
TEST(TextTable, MissingFileGivesAnEmptyTable) {
    eng::LogCapture log;
    EXPECT_TRUE(TextTable::load("no/such/strings.xml").empty());
    EXPECT_FALSE(log.containsSubstring("damaged"));
}

// Damaged text files put in front of the asset tree.
class DamagedTextFiles : public GameTest {
  protected:
    // Writes the file and returns its full path, the form in which the log names it. The temporary
    // stream closes at the end of its statement, so the text is on disk before anything reads it.
    std::string put(const std::string& name, const std::string& text) {
        const std::string dir = writableDir() + "front/";
        eng::Files::shared().createDirectory(dir + "game0_0");
        std::ofstream(dir + name, std::ios::binary) << text;
        eng::Files::shared().setSearchPaths({dir, kAssets});
        return dir + name;
    }
    // Both the path and the word "damaged" must be on the same line for it to count.
    static std::size_t linesNaming(const eng::LogCapture& log, const std::string& path) {
        std::size_t n = 0;
        for (const auto& line : log.lines())
            n += line.find(path) != std::string::npos && line.find("damaged") != std::string::npos;
        return n;
    }
};

TEST_F(DamagedTextFiles, ADamagedTableIsEmptyAndNamedInOneLine) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut.xml", "<dict><key>ask_exit</key><string>Leave the ga"},
        {"prose.xml", "not a table at all"},
        {"other.xml", "<plist><key>a</key><string>1</string></plist>"},
        {"empty.xml", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The four cases use different names, since a path already reported would stay silent in a
        // later case.
        const std::string path = put(c.name, c.text);
        eng::LogCapture log;
        EXPECT_TRUE(TextTable::load(c.name).empty());
        // The second load must be just as empty but add no further line.
        EXPECT_TRUE(TextTable::load(c.name).empty());
        EXPECT_EQ(linesNaming(log, path), 1u) << "once";
    }
}

TEST_F(DamagedTextFiles, APlaySceneWithDamagedTextsNamesEachFileOnce) {
    settings().setIntegerForKey("is_korean", 1);
    const std::string table = put("strings_game.xml", "<dict><key>ask_exit</key><str");
    // Cut off inside a JSON string, so neither caption can be read and both stay empty.
    const std::string captions = put("game0_0/strings.json", R"({"opText": "Hel)");
    eng::LogCapture log;
    TestGame* game = runTestGame(harness);
    EXPECT_TRUE(game->stringTable.empty());
    EXPECT_EQ(game->opText, "");
    EXPECT_EQ(game->edText, "");
    runTestGame(harness);  // the next ride reads them again
    EXPECT_EQ(linesNaming(log, table), 1u);
    EXPECT_EQ(linesNaming(log, captions), 1u);

    // Mended, the caption file reads without a line.
    put("game0_0/strings.json", R"({"opText": "Hello", "edText": "Bye"})");
    // The table file is still cut at this point, so the new capture is checked for the caption
    // path alone.
    eng::LogCapture later;
    TestGame* next = runTestGame(harness);
    EXPECT_EQ(next->opText, "Hello");
    EXPECT_FALSE(later.containsSubstring(captions));
}

}  // namespace
}  // namespace game::test
