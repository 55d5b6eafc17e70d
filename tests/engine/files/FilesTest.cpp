/*
 * Runs the shared eng::Files object against real files and directories made inside a scratch
 * directory. The tests lay out their input with the small helpers below or with Files itself, call
 * one group of operations, then check both the return values and what is left on disk. The Files
 * object, the environment, the umask and the working directory belong to the whole process, so the
 * fixture resets the first around each test and scope guards or explicit calls put the others
 * back.
 */
#include "engine/media/Files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "tests/support/ScratchDir.h"

using eng::Files;

namespace {

// Writes without going through Files, so read tests do not depend on its writer. The temporary
// stream closes at the end of the statement, so the content can be read as soon as this returns.
void put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Gives a sorted set, so listings compare equal whatever order readdir yields. A directory that
// cannot be opened gives the same empty set as an empty one.
std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            // Copied at once because the next readdir may overwrite the entry.
            std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

// The mask drops the file type bits and keeps the permissions, so a result compares directly with
// a value such as 0644. A failed stat gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets an environment variable (or removes it) for one scope.
class EnvOverride {
  public:
    // Keeps the name as a bare pointer, so the string must outlive the guard; the callers pass
    // literals.
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value has to be copied before setenv, which may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvOverride() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    // Empty when the variable was not set at all, which the destructor restores differently from a
    // variable set to an empty string.
    std::optional<std::string> old_;
};

// Holds the process umask at a given value for one scope. umask() returns the mask it replaces, so
// a single call both sets the new one and saves the old.
class UmaskOverride {
  public:
    explicit UmaskOverride(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskOverride() { ::umask(old_); }

  private:
    mode_t old_;
};

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { Files::resetShared(); }
    void TearDown() override { Files::resetShared(); }
    // Bound while the fixture is constructed, before SetUp runs, so resetShared() must keep the
    // same object in place for this reference to stay valid.
    Files& files = Files::shared();
    testsupport::ScratchDir tmp;
};

}  // namespace

TEST_F(FilesTest, LooksNamesUpInSearchPathOrderThenAsGiven) {
    ASSERT_TRUE(files.createDirectory(tmp / "a/sub"));
    ASSERT_TRUE(files.createDirectory(tmp / "b"));
    put(tmp / "a/both.txt", "from a");
    put(tmp / "b/both.txt", "from b");
    put(tmp / "b/only_b.txt", "b");
    put(tmp / "here.txt", "cwd");

    // One path is given without a closing slash and one with it; both read back with exactly one.
    files.setSearchPaths({tmp / "a", tmp / "b/"});
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{tmp / "a/", tmp / "b/"}));
    EXPECT_EQ(files.fullPathForFilename("both.txt"), tmp / "a/both.txt");
    EXPECT_EQ(files.fullPathForFilename("only_b.txt"), tmp / "b/only_b.txt");
    EXPECT_EQ(files.fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(files.fullPathForFilename(""), "");
    // Directories are not files, but are found as directories.
    EXPECT_EQ(files.fullPathForFilename("sub"), "");
    // "sub" exists only below a/, so this lookup has to go through the search paths too.
    EXPECT_TRUE(files.isDirectoryExist("sub"));
    EXPECT_FALSE(files.isDirectoryExist("both.txt"));

    // b/ is already second in the list; adding it again at the front must make its both.txt win
    // over the one in a/.
    files.addSearchPath(tmp / "b", /*front=*/true);
    EXPECT_EQ(files.fullPathForFilename("both.txt"), tmp / "b/both.txt");

    // Absolute names are used as they are.
    EXPECT_EQ(files.fullPathForFilename(tmp / "a/both.txt"), tmp / "a/both.txt");
    // The name exists in b/, but an absolute name must not fall back to the search paths.
    EXPECT_FALSE(files.isFileExist(tmp / "a/only_b.txt"));

    // Finally relative to the working directory.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
    // here.txt lies in neither a/ nor b/, so only the working directory can supply it.
    EXPECT_TRUE(files.isFileExist("here.txt"));
    EXPECT_EQ(files.getStringFromFile("here.txt"), "cwd");
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(FilesTest, ReadsWholeFilesByteForByte) {
    std::string binary;
    // 7 and 256 share no factor, so the bytes run through all 256 values, including NUL and line
    // endings, before repeating.
    for (int i = 0; i < 300000; ++i) binary.push_back(static_cast<char>((i * 7) % 256));
    put(tmp / "blob.bin", binary);
    put(tmp / "empty", "");
    files.addSearchPath(tmp.path());

    std::vector<std::uint8_t> data;
    ASSERT_TRUE(files.getContents("blob.bin", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);
    EXPECT_EQ(files.getStringFromFile("blob.bin"), binary);
    EXPECT_EQ(files.getDataFromFile("blob.bin"), data);
    EXPECT_EQ(files.getFileSize("blob.bin"), 300000);

    // data still holds the 300000 bytes of the blob, so this also shows that a read replaces the
    // old content. An empty file is a success of size 0, unlike a missing one, which fails with
    // size -1.
    EXPECT_TRUE(files.getContents("empty", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(files.getFileSize("empty"), 0);

    // Filled beforehand to show that a failed read clears the output.
    data = {1, 2, 3};
    EXPECT_FALSE(files.getContents("missing", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(files.getFileSize("missing"), -1);
    EXPECT_FALSE(files.getContents(tmp.path(), data));  // a directory
    EXPECT_EQ(files.getStringFromFile("missing"), "");
}

TEST_F(FilesTest, WritablePathIsOneDirectoryPerAppUnderTheDataHome) {
    // Points HOME into the scratch directory for the whole test, so the fallback paths stay inside
    // it.
    EnvOverride home("HOME", tmp / "home");
    {
        EnvOverride xdg("XDG_DATA_HOME", tmp / "xdg");
        files.setAppName("demo");
        EXPECT_EQ(files.getWritablePath(), tmp / "xdg/demo/");
        EXPECT_TRUE(files.isDirectoryExist(tmp / "xdg/demo"));
        // An empty app name selects the default name, not the data home itself.
        files.setAppName("");
        EXPECT_EQ(files.getWritablePath(), tmp / "xdg/test_engine_files/");
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
        files.setAppName("demo");
        EXPECT_EQ(files.getWritablePath(), tmp / "home/.local/share/demo/");
    }
    {
        // A relative XDG_DATA_HOME is treated as if unset, so the path under HOME comes back.
        EnvOverride xdg("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(files.getWritablePath(), tmp / "home/.local/share/demo/");
    }

    EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
    files.setWritablePath(tmp / "custom");
    EXPECT_EQ(files.getWritablePath(), tmp / "custom/");
    EXPECT_TRUE(files.isDirectoryExist(tmp / "custom"));
    // An empty path drops the explicit choice; the derived path returns with the app name "demo"
    // set earlier.
    files.setWritablePath("");
    EXPECT_EQ(files.getWritablePath(), tmp / "home/.local/share/demo/");
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    // Fixes the mode checked below: 0666 without the bits of 022 is 0644.
    UmaskOverride mask(022);
    std::string target = tmp / "save.dat";
    // Longer than what follows, so an overwrite that did not shorten the file would leave a
    // visible tail.
    ASSERT_TRUE(files.writeStringToFile("a much longer first content", target));
    EXPECT_EQ(modeOf(target), 0644u);
    ASSERT_TRUE(files.writeDataToFile({'n', 0, 'w'}, target));
    // The length 3 is needed because the literal alone would end at the NUL and give just "n".
    EXPECT_EQ(files.getStringFromFile(target), std::string("n\0w", 3));
    ASSERT_TRUE(files.writeStringToFile("", target));
    EXPECT_EQ(files.getFileSize(target), 0);
    EXPECT_EQ(entries(tmp.path()), std::set<std::string>{"save.dat"});

    // Failures leave nothing behind and report false.
    EXPECT_FALSE(files.writeStringToFile("x", tmp / "no/such/dir/file"));
    ASSERT_TRUE(files.createDirectory(tmp / "dir"));
    EXPECT_FALSE(files.writeStringToFile("x", tmp / "dir"));
    EXPECT_FALSE(files.writeStringToFile("x", tmp / "dir/"));
    // Comparing the full listing also shows that the failed write did not create "no" as a parent.
    EXPECT_EQ(entries(tmp.path()), (std::set<std::string>{"save.dat", "dir"}));
    EXPECT_TRUE(entries(tmp / "dir").empty());
}

TEST_F(FilesTest, ReadersNeverSeeAHalfWrittenFile) {
    // The two contents differ in letter and length, so a mixture or a cut-off piece of either
    // equals neither.
    const std::string big(200000, 'a');
    const std::string small(5000, 'b');
    std::string target = tmp / "state";
    // The file must exist before the reader starts, since a missing file reads as "" and would
    // count as torn.
    ASSERT_TRUE(files.writeStringToFile(big, target));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread reader([&] {
        while (!done) {
            std::string seen = files.getStringFromFile(target);
            if (seen != big && seen != small) ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 200; ++i) files.writeStringToFile(i % 2 ? big : small, target);
    done = true;
    reader.join();
    // Without at least one read, a torn count of 0 would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(FilesTest, CreatesParentsWithModesFromTheUmaskNeverWorldWritable) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    // The results equal 0775 without the umask bits: 027 gives 0750, and 0 gives 0775 rather than
    // 0777.
    for (Case c : {Case{022, 0755}, Case{027, 0750}, Case{077, 0700}, Case{0, 0775}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        UmaskOverride mask(c.umask);
        // to_string prints decimal, so umask 022 gives "u18"; each case gets a fresh tree whose
        // levels all have to be created.
        std::string top = tmp / ("u" + std::to_string(c.umask));
        ASSERT_TRUE(files.createDirectory(top + "/a//b/c/"));
        // The empty string stands for the top directory, so the parents are checked as well as the
        // last level.
        for (const char* level : {"", "/a", "/a/b", "/a/b/c"}) {
            EXPECT_EQ(modeOf(top + level), c.expected) << level;
        }
        EXPECT_TRUE(files.createDirectory(top + "/a/b"));  // already there
    }

    put(tmp / "plain", "");
    // An existing path counts as success only when it is a directory; a plain file fails, as does
    // anything below it.
    EXPECT_FALSE(files.createDirectory(tmp / "plain"));
    EXPECT_FALSE(files.createDirectory(tmp / "plain/below"));
    EXPECT_FALSE(files.createDirectory(""));
}

TEST_F(FilesTest, RemovesFilesAndWholeTreesWithoutFollowingLinks) {
    ASSERT_TRUE(files.createDirectory(tmp / "outside"));
    put(tmp / "outside/keep.txt", "keep");
    ASSERT_TRUE(files.createDirectory(tmp / "tree/deep/er"));
    put(tmp / "tree/deep/er/f", "x");
    put(tmp / "tree/g", "y");
    // The link sits inside the tree that is removed, so the removal must delete the link and leave
    // keep.txt behind it.
    ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "tree/link").c_str()), 0);

    EXPECT_FALSE(files.removeFile(tmp / "tree"));  // a directory
    EXPECT_TRUE(files.removeFile(tmp / "tree/g"));
    EXPECT_FALSE(files.removeFile(tmp / "tree/g"));
    EXPECT_FALSE(files.isFileExist(tmp / "tree/g"));

    EXPECT_FALSE(files.removeDirectory(tmp / "outside/keep.txt"));  // a file
    EXPECT_TRUE(files.removeDirectory(tmp / "tree"));
    EXPECT_FALSE(files.isDirectoryExist(tmp / "tree"));
    EXPECT_EQ(files.getStringFromFile(tmp / "outside/keep.txt"), "keep");
    EXPECT_FALSE(files.removeDirectory(tmp / "tree"));
}

TEST_F(FilesTest, ReadsFromWorkersAreSafeWhileSearchPathsChange) {
    ASSERT_TRUE(files.createDirectory(tmp / "assets"));
    ASSERT_TRUE(files.createDirectory(tmp / "other"));
    put(tmp / "assets/frame.plist", "frames");
    files.setSearchPaths({tmp / "assets"});

    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            while (!done) {
                // A failed lookup reads as "", so a moment in which assets is absent from the list
                // counts as a miss.
                if (files.getStringFromFile("frame.plist") != "frames") ++misses;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        // Even rounds add at the front and odd ones at the back; every 50th round replaces the
        // whole list. assets belongs to each list set here, so the file should be found
        // throughout.
        files.addSearchPath(tmp / "other", i % 2 == 0);
        if (i % 50 == 0) files.setSearchPaths({tmp / "other", tmp / "assets"});
    }
    done = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(misses.load(), 0);
}

// What runs killed while writing left: the atomic writer's "<name>.tmp.PID.N" files and
// staging folders and the downloader's "<name>.part-PID-N", at any depth; this process's
// own, names that only look alike, and whatever a link leads to stay.
TEST_F(FilesTest, RemovesThePartFilesOfEarlierRunsOnly) {
    const std::string own = std::to_string(::getpid());
    ASSERT_TRUE(files.createDirectory(tmp / "data/ssl/certs"));
    ASSERT_TRUE(files.createDirectory(tmp / "data/ssl.tmp.4242.0/deep"));
    put(tmp / "data/ssl.tmp.4242.0/deep/3", "staged");
    ASSERT_TRUE(files.createDirectory(tmp / "outside"));
    put(tmp / "outside/x.png.tmp.4242.1", "not ours to remove");
    ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "data/link").c_str()), 0);
    // Each name ends in two numbers, the first being a process id other than ours. The last entry
    // is a folder that must go with its content.
    const std::vector<std::string> gone = {"pic.png.tmp.4242.7", "ssl/ssl.zip.part-4242-0",
                                           "ssl/certs/ca.pem.tmp.1.12", "ssl.tmp.4242.0"};
    // Near misses: "a.tmp.12" has one number, "a.tmp..1" an empty id, "b.part-x-1" an id that is
    // not a number, and ".tmp.1.2" nothing before the suffix.
    const std::vector<std::string> kept = {"pic.png",
                                           "settings.sqlite-journal",
                                           "own.png.tmp." + own + ".0",
                                           "ssl/ssl.zip.part-" + own + "-3",
                                           "notes.tmp.txt",
                                           "a.tmp.12",
                                           "a.tmp..1",
                                           "b.part-x-1",
                                           ".tmp.1.2",
                                           "ssl/certs/ca.pem"};
    for (const auto& name : gone)
        if (name != "ssl.tmp.4242.0") put(tmp / ("data/" + name), "part");  // a folder
    for (const auto& name : kept) put(tmp / ("data/" + name), "kept");

    // The staging folder counts once, whatever it holds, so the total is 4.
    EXPECT_EQ(files.removeLeftoverParts(tmp / "data"), gone.size());
    for (const auto& name : gone) EXPECT_FALSE(files.isFileExist(tmp / ("data/" + name))) << name;
    // Needs its own check because isFileExist is false for a directory even while it is still
    // there.
    EXPECT_FALSE(files.isDirectoryExist(tmp / "data/ssl.tmp.4242.0"));
    for (const auto& name : kept)
        EXPECT_EQ(files.getStringFromFile(tmp / ("data/" + name)), "kept") << name;
    EXPECT_EQ(files.getStringFromFile(tmp / "outside/x.png.tmp.4242.1"), "not ours to remove");
    EXPECT_EQ(files.removeLeftoverParts(tmp / "data"), 0u) << "nothing left the second time";
}
