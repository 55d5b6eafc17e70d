/*
 * Checks that eng::format fills in printf conversions and returns the whole text, however long.
 */
#include "engine/base/StringFormat.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringFormat, FormatsLikePrintfWithoutCuttingLongResults) {
    EXPECT_EQ(eng::format("%sanimal_%c.json", "bus/", 'b'), "bus/animal_b.json");
    EXPECT_EQ(eng::format("%d-%d%s", 2, 5, ""), "2-5");
    EXPECT_EQ(eng::format("%s", ""), "");
    // Longer than any fixed buffer a caller might have guessed.
    const std::string folder(3000, 'x');
    const std::string path = eng::format("%s/snd_%d.mp3", folder.c_str(), 7);
    // "/snd_7.mp3" has 10 characters, so the full path has 3000 + 10.
    EXPECT_EQ(path.size(), folder.size() + 10);
    EXPECT_EQ(path.substr(path.size() - 10), "/snd_7.mp3");
}
