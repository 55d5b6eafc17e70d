/*
 * Checks how paths are split by text alone, and how data is looked up relative to the running
 * program.
 */
#include "engine/base/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace eng {
namespace {

TEST(Paths, ParentFolderAndFolderPrefix) {
    struct Case {
        const char* path;
        const char* parent;
        const char* prefix;
    };
    // The prefix can be put straight before a file name, so a bare "a" gives "" while its parent
    // is ".". A trailing slash splits them too: "a/b/" has parent "a" but prefix "a/b/".
    const Case cases[] = {
        {"a/b", "a", "a/"},    {"a/b/c.plist", "a/b", "a/b/"},
        {"/a", "/", "/"},      {"a", ".", ""},
        {"a/b/", "a", "a/b/"}, {"a//b//", "a", "a//b//"},
        {"/", "/", "/"},       {"/var/data/settings.sqlite", "/var/data", "/var/data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::parentFolder(c.path), c.parent);
        EXPECT_EQ(Paths::folderPrefix(c.path), c.prefix);
    }
}

TEST(Paths, FindsDataBesideTheProgramBeforeTheFallback) {
    const std::string folder = Paths::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/test_engine_base"));
    // This needs the program to lie in a folder called tests: going up and into "../tests" then
    // leads back to the same folder.
    EXPECT_EQ(Paths::besideProgramOr("../tests", "fallback"),
              std::filesystem::path(folder).lexically_normal().string());
    EXPECT_EQ(Paths::besideProgramOr("no/such/data", "fallback"), "fallback");
}

}  // namespace
}  // namespace eng
