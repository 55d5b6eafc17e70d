// The lookup observer sees every name the reads and checks ask for, found or not, and
// nothing once it is removed.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/media/Files.h"
#include "tests/support/ScratchDir.h"

using eng::Files;

namespace {

// Gives each test one real file on the search path and an observer that records into the fixture.
class FilesLookupObserver : public ::testing::Test {
  protected:
    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // any lookup.
        std::ofstream(dir / "here.txt") << "x";
        Files::shared().setSearchPaths({dir.path()});
        Files::shared().setLookupObserver([this](const std::string& name, bool found) {
            // Lookups on several threads call the observer at the same time, and the list needs
            // guarding.
            std::lock_guard lock(mutex);
            seen.emplace_back(name, found);
        });
    }
    // Drops the observer, which holds a pointer to this fixture, before the members it writes to
    // are destroyed.
    void TearDown() override { Files::resetShared(); }

    testsupport::ScratchDir dir;
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> seen;
};

TEST_F(FilesLookupObserver, SeesEachLookupWithWhetherItWasFound) {
    Files& files = Files::shared();
    files.getStringFromFile("here.txt");
    files.isFileExist("gone.png");
    files.fullPathForFilename(dir / "here.txt");
    files.getDataFromFile("sub/gone.mp3");
    // Names are recorded as they were asked for, not as the path they resolved to, and in the
    // order of the calls.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"here.txt", true}, {"gone.png", false}, {dir / "here.txt", true}, {"sub/gone.mp3", false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(FilesLookupObserver, StopsWhenRemovedOrReset) {
    Files::shared().setLookupObserver(nullptr);
    Files::shared().isFileExist("here.txt");
    EXPECT_TRUE(seen.empty());
    // Set again so that the reset, not the earlier removal, is what has to silence it.
    Files::shared().setLookupObserver(
        [this](const std::string& name, bool found) { seen.emplace_back(name, found); });
    Files::resetShared();
    Files::shared().isFileExist("here.txt");
    EXPECT_TRUE(seen.empty());
}

TEST_F(FilesLookupObserver, IsCalledFromEveryLookingUpThread) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) Files::shared().isFileExist("here.txt");
        });
    for (auto& thread : threads) thread.join();
    // Four threads make 100 lookups each. Reading the list without the lock is fine once they are
    // joined.
    EXPECT_EQ(seen.size(), 400u);
}

}  // namespace
