/*
 * Checks which relative paths ContentFolder turns into a file and which it refuses. SetUp lays out
 * a new tree for each test, with files and symbolic links on both sides of the served folder, and
 * the tests ask resolve for paths in it. An accepted path comes back canonical, with its links
 * followed; a refused one comes back without a value.
 */
#include "server/ContentFolder.h"

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

// root/pictures holds the served files; root/secret.txt lies just outside.
class ContentFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = root_.path() / "pictures";
        test::writeFile(folder_ / "event_1.png", "png");
        test::writeFile(folder_ / "sub" / "icon.png", "icon");
        test::writeFile(root_.path() / "secret.txt", "secret");
        // The sibling's name begins with "pictures", so a check that only compared path text by
        // prefix would take it for the served folder.
        test::writeFile(root_.path() / "pictures-evil" / "x.png", "sibling");
        fs::create_symlink(root_.path() / "secret.txt", folder_ / "leak.png");
        fs::create_symlink(root_.path(), folder_ / "up");
        fs::create_symlink(folder_ / "event_1.png", folder_ / "alias.png");
    }
    test::TempDir root_;
    fs::path folder_;
};

TEST_F(ContentFolderTest, ResolvesFilesInsideTheFolder) {
    const ContentFolder folder(folder_);
    EXPECT_EQ(folder.resolve("event_1.png"), fs::canonical(folder_ / "event_1.png"));
    EXPECT_EQ(folder.resolve("sub/icon.png"), fs::canonical(folder_ / "sub" / "icon.png"));
    // A link that stays inside is fine.
    EXPECT_EQ(folder.resolve("alias.png"), fs::canonical(folder_ / "event_1.png"));
}

TEST_F(ContentFolderTest, RefusesEverythingThatIsNotAFileInside) {
    const ContentFolder folder(folder_);
    const std::string absolute = (root_.path() / "secret.txt").string();
    const char* const refused[] = {
        "",
        "/",
        "../secret.txt",
        "sub/../../secret.txt",
        "sub/../event_1.png",
        "./event_1.png",
        "sub//icon.png",
        "sub/",
        "..",
        ".",
        "..\\secret.txt",
        "sub\\icon.png",
        "missing.png",
        "sub",
        "leak.png",
        "up/secret.txt",
        "../pictures-evil/x.png",
    };
    for (const char* path : refused) EXPECT_FALSE(folder.resolve(path)) << path;
    // A link out and back in lands inside, which is fine.
    EXPECT_TRUE(folder.resolve("up/pictures/event_1.png"));
    EXPECT_FALSE(folder.resolve(absolute));
    // The explicit length of 16 keeps the zero byte and ".txt" after it; cut at the zero, the name
    // would be that of an existing file.
    EXPECT_FALSE(folder.resolve(std::string("event_1.png\0.txt", 16)));
}

TEST_F(ContentFolderTest, MissingFolderServesNothing) {
    const ContentFolder folder(root_.path() / "absent");
    EXPECT_FALSE(folder.resolve("event_1.png"));
}

}  // namespace
}  // namespace devserver
