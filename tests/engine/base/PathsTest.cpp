#include "engine/base/Paths.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Paths, ParentFolderAndFolderPrefix) {
    struct Case {
        const char* path;
        const char* parent;
        const char* prefix;
    };
    const Case cases[] = {
        {"a/b", "a", "a/"},      {"a/b/c.plist", "a/b", "a/b/"},
        {"/a", "/", "/"},        {"a", ".", ""},
        {"a/b/", "a/b", "a/b/"}, {"/var/data/settings.sqlite", "/var/data", "/var/data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Paths::parentFolder(c.path), c.parent);
        EXPECT_EQ(Paths::folderPrefix(c.path), c.prefix);
    }
}

}  // namespace
}  // namespace eng
