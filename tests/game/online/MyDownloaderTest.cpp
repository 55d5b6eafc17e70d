/*
 * Drives MyDownloader against a scripted HTTP server and checks the files on disk, the log and the
 * calls its delegate gets. Tests take one of two routes: `unpack` puts an archive in the storage
 * directory and extracts it directly, while `download` and the tests written out in full run
 * transfer, worker and delegate, pumping the main thread until a result comes. Archives come from
 * ZipWriter, and static helpers patch their bytes where a damaged or lying one is needed. The
 * pause and unpacking flags are static, shared by all downloaders and reset when one is
 * constructed, so their checks depend on the order of construction.
 */
#include "Classes/MyDownloader.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "Classes/MyDownloaderDelegate.h"
#include "OnlineTestSupport.h"

namespace online::test {
namespace {

// Keeps what the downloader reports, in order, so a test can check counts as well as values. The
// downloader is given a plain pointer to it, so the delegate is declared first in each test and
// destroyed last.
struct RecordingDelegate : MyDownloaderDelegate {
    void onError(MyDownloader::ErrorCode code) override { errors.push_back(code); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override { ++successes; }
    // Success or a first error ends a run; progress calls alone do not.
    bool finished() const { return successes > 0 || !errors.empty(); }

    std::vector<MyDownloader::ErrorCode> errors;
    std::vector<int> progress;
    int successes = 0;
};

class MyDownloaderTest : public OnlineTest {
  protected:
    std::string archiveBytes(const std::function<void(ZipWriter&)>& fill) {
        // Built beside the storage directory and removed again below, so that it neither mixes
        // with unpacked files nor shows up in besideWritable.
        const fs::path path = root_ / "built.zip";
        {
            // The inner scope ends the writer before the file is read back.
            ZipWriter zip(path);
            fill(zip);
        }
        std::string bytes = readFile(path);
        fs::remove(path);
        return bytes;
    }

    // Puts the archive where a finished transfer leaves it and unpacks it as the worker does.
    bool unpack(const std::string& bytes) {
        // Nothing is transferred here: the URL only serves to construct the downloader. No
        // delegate is set either, so the return value is the whole result.
        writeFile(writable_ / "bundle.zip", bytes);
        MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
        return downloader.uncompress("bundle.zip");
    }

    // What lies beside the storage directory (a staging folder left behind would).
    std::vector<std::string> besideWritable() const {
        std::vector<std::string> names;
        // Looks at the top level only. Directory order is unspecified, so the tests compare the
        // result with an empty list.
        for (const auto& entry : fs::directory_iterator(root_)) {
            if (entry.path() != writable_) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // The whole flow: transfer, worker, delegate on the main thread.
    RecordingDelegate download(const std::string& path, const std::string& storage) {
        RecordingDelegate delegate;
        MyDownloader downloader(server_.url(path), storage);
        downloader.setDelegate(&delegate);
        EXPECT_TRUE(downloader.download());
        // A timeout marks the test failed but still returns what was recorded so far, so the
        // caller's checks run on it.
        EXPECT_TRUE(pumpUntil([&] { return delegate.finished(); }));
        return delegate;
    }

    // The archive with its central record `index` listed `times` times in all, every copy
    // pointing at the same data.
    static std::string repeatedRecords(const std::string& bytes, std::size_t index, int times) {
        const auto records = centralRecords(bytes);
        // The end record closes the central directory, and the copies have to go in front of it.
        const std::size_t end = bytes.rfind("PK\x05\x06");
        // A central record has a variable length, so it is taken to run up to the next one, or to
        // the end record if it is the last.
        const std::size_t recordEnd = index + 1 < records.size() ? records[index + 1] : end;
        const std::string record = bytes.substr(records[index], recordEnd - records[index]);
        std::string out = bytes.substr(0, end);
        // Starts at 1 because the original is already in `out`: `times` of 4 adds three copies.
        for (int i = 1; i < times; ++i) out += record;
        std::string tail = bytes.substr(end);
        // Two records with one of them listed 4 times make 2 + 4 - 1 = 5.
        const auto count = static_cast<std::uint16_t>(records.size() + times - 1);
        const std::uint32_t size = static_cast<std::uint32_t>(out.size() - records.front());
        // The end record holds the entry count twice, at 8 and 10, and the directory's size at 12.
        // Its start offset stays valid, as the copies come after it. Zip numbers are
        // little-endian, so the plain memcpy needs a little-endian host.
        std::memcpy(&tail[8], &count, 2);
        std::memcpy(&tail[10], &count, 2);
        std::memcpy(&tail[12], &size, 4);
        return out + tail;
    }

    // The archive with entry `index`'s uncompressed size, in its local header and its
    // central record, set to `size`.
    static std::string withClaimedSize(std::string bytes, std::size_t index, std::uint32_t size) {
        // The uncompressed size sits 22 bytes into a local header and 24 into a central record.
        // Both get the same value, so the headers agree with each other and only the data
        // contradicts them.
        std::memcpy(&bytes[localHeaders(bytes)[index] + 22], &size, 4);
        std::memcpy(&bytes[centralRecords(bytes)[index] + 24], &size, 4);
        return bytes;
    }

    // Offsets of the central records, in directory order. This and localHeaders search for the
    // bare signature, so they are right only while no entry's data happens to contain those four
    // bytes.
    static std::vector<std::size_t> centralRecords(const std::string& bytes) {
        std::vector<std::size_t> offsets;
        for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos;
             at = bytes.find("PK\x01\x02", at + 1)) {
            offsets.push_back(at);
        }
        return offsets;
    }

    // Offsets of the local entry headers, in archive order.
    static std::vector<std::size_t> localHeaders(const std::string& bytes) {
        std::vector<std::size_t> offsets;
        for (auto at = bytes.find("PK\x03\x04"); at != std::string::npos;
             at = bytes.find("PK\x03\x04", at + 1)) {
            offsets.push_back(at);
        }
        return offsets;
    }

    ScriptedServer server_;
    // Captures for the whole life of the fixture, so a test that runs several cases must clear it
    // between them.
    eng::LogCapture log_;
};

// Two entries share "certs", and neither folder has an entry of its own: both must come from the
// file paths.
TEST_F(MyDownloaderTest, UnpacksNestedPathsMakingEachDirectoryOnceAndDeletesTheArchive) {
    server_.answer("/bundle.zip", archiveBytes([](ZipWriter& zip) {
                       zip.add("certs/deep/ca.pem", "PEM");
                       zip.add("certs/other.pem", "OTHER");
                       zip.add("VERSION", "7");
                   }));
    const RecordingDelegate delegate = download("/bundle.zip", writablePath());

    EXPECT_EQ(delegate.successes, 1);
    EXPECT_TRUE(delegate.errors.empty());
    EXPECT_EQ(readFile(writable_ / "certs/deep/ca.pem"), "PEM");
    EXPECT_EQ(readFile(writable_ / "certs/other.pem"), "OTHER");
    EXPECT_EQ(readFile(writable_ / "VERSION"), "7");
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
    EXPECT_TRUE(log_.contains("start uncompressing"));
    // Counts whole messages: the line for "certs/deep" also starts with this text, and would make
    // it 2 if parts counted.
    EXPECT_EQ(log_.count("create directory " + writablePath() + "certs"), 1u);
    EXPECT_EQ(log_.count("create directory " + writablePath() + "certs/deep"), 1u);
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back(), 100);
    // Progress may repeat a value but must not fall back.
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
}

TEST_F(MyDownloaderTest, MakesAMissingStorageDirectoryAndAcceptsAnExistingOne) {
    server_.answer("/bundle.zip", archiveBytes([](ZipWriter& zip) { zip.add("a.txt", "A"); }));
    // Only the last folder of this path is missing; its parent is there already.
    const std::string fresh = (writable_ / "fresh").string() + "/";
    EXPECT_EQ(download("/bundle.zip", fresh).successes, 1);
    EXPECT_EQ(readFile(fresh + "a.txt"), "A");
    // The second run also unpacks over the a.txt left by the first.
    EXPECT_EQ(download("/bundle.zip", fresh).successes, 1) << "the directory exists now";
}

TEST_F(MyDownloaderTest, StorageDirectoryThatCannotBeMadeStartsNothing) {
    // Here the parents are missing as well, and the downloader makes just the storage directory
    // itself, not the path leading to it.
    const std::string storage = (writable_ / "no/such/parent").string() + "/";
    RecordingDelegate delegate;
    MyDownloader downloader(server_.url("/bundle.zip"), storage);
    downloader.setDelegate(&delegate);
    EXPECT_FALSE(downloader.download());
    // Gives a late request or delegate call time to show before the checks that there was none.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(delegate.finished());
    EXPECT_TRUE(log_.contains("can not create directory " + storage));
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(MyDownloaderTest, FailedTransferReportsDownloadFailed) {
    // No answer is scripted for this path, so the transfer itself fails and unpacking is never
    // reached.
    const RecordingDelegate delegate = download("/missing.zip", writablePath());
    // Comparing the whole vector also proves that the error came exactly once.
    EXPECT_EQ(delegate.errors, std::vector{MyDownloader::DOWNLOAD_FAILED});
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_FALSE(fs::exists(writable_ / "missing.zip"));
}

TEST_F(MyDownloaderTest, FileThatIsNotAZipReportsUnzipFailedAndIsDeleted) {
    // The transfer succeeds here, so the failure belongs to the unpacking, and the useless file
    // must still be deleted.
    server_.answer("/bundle.zip", "this is not an archive");
    const RecordingDelegate delegate = download("/bundle.zip", writablePath());
    EXPECT_EQ(delegate.errors, std::vector{MyDownloader::UNZIP_FAILED});
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
    EXPECT_TRUE(log_.contains("can not open downloaded zip file " + writablePath() + "bundle.zip"));
}

// Staging names are no names an entry can have: entries named like another entry's staged
// copy, at the top and inside folders, each end up holding their own data.
TEST_F(MyDownloaderTest, EntriesNamedLikeStagedCopiesKeepTheirOwnData) {
    // The number in x~1.part is the zero-based position of "x" in this list, and the one in
    // d/y~3.part that of "d/y". The entries "0" and "1" are bare positions. A staging scheme built
    // on such names would make one entry overwrite another.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"x~1.part", "FIRST"}, {"x", "SECOND"}, {"d/y~3.part", "THIRD"}, {"d/y", "FOURTH"},
        {"0", "ZERO"},         {"1", "ONE"},    {"d/x.tmp.1.0", "TMP"},  {"e/.part-1-0", "DOT"},
    };
    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        for (const auto& [name, data] : entries) zip.add(name, data);
    })));
    // Checked only after the whole archive is unpacked, so an entry damaged by a later one is
    // noticed.
    for (const auto& [name, data] : entries) EXPECT_EQ(readFile(writable_ / name), data) << name;
    EXPECT_EQ(besideWritable(), std::vector<std::string>{}) << "no staging folder left";
}

TEST_F(MyDownloaderTest, EntriesLeavingTheStorageDirectoryAreSkipped) {
    const fs::path absolute = root_ / "absolute.txt";
    // Skipping an entry is no failure: the result stays true and the last entry is still unpacked.
    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        zip.add("../escape.txt", "x");
        zip.add(absolute.string(), "x");
        // Goes into "a", back to the storage directory and then one level above it, so looking
        // only at the start of the name would miss it.
        zip.add("a/../../escape2.txt", "x");
        zip.add("..", "x");
        // Directory entries go through the same check as files.
        zip.add("../outside_dir/", "");
        zip.add("ok/kept.txt", "kept");
    })));
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(root_ / "escape2.txt"));
    EXPECT_FALSE(fs::exists(root_ / "outside_dir"));
    EXPECT_EQ(readFile(writable_ / "ok/kept.txt"), "kept");
    EXPECT_TRUE(log_.contains("skip zip entry outside the storage directory ../escape.txt"));
    EXPECT_TRUE(log_.contains("skip zip entry outside the storage directory " + absolute.string()));
    EXPECT_TRUE(log_.contains("skip zip entry outside the storage directory ../outside_dir/"));
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
}

// Names that stay inside, however they are spelled, are unpacked: a directory entry whose
// parents are not there yet gets them made, "." and ".." that stay below the directory are
// followed.
TEST_F(MyDownloaderTest, InsideNamesOfAnyShapeAreUnpacked) {
    EXPECT_TRUE(unpack(archiveBytes([](ZipWriter& zip) {
        zip.add("x/y/z/", "");
        // Resolves to a/c.txt: "." stays in "a", and ".." undoes "b".
        zip.add("a/./b/../c.txt", "C");
        zip.add("sub/../inside.txt", "I");
    })));
    EXPECT_TRUE(fs::is_directory(writable_ / "x/y/z"));
    EXPECT_EQ(readFile(writable_ / "a/c.txt"), "C");
    EXPECT_EQ(readFile(writable_ / "inside.txt"), "I");
    // The archive lists just x/y/z/, so these lines show its parents being made one by one.
    EXPECT_TRUE(log_.contains("create directory " + writablePath() + "x"));
    EXPECT_TRUE(log_.contains("create directory " + writablePath() + "x/y"));
    EXPECT_FALSE(log_.containsSubstring("outside the storage directory"));
}

// Archives built to fill the device, and damaged ones: each ends the extraction as a failure
// and leaves the folder as it was (nothing written, nothing replaced, no directory made,
// no staging folder beside it).
TEST_F(MyDownloaderTest, HostileArchivesFailWithinTheirLimitsAndLeaveNothing) {
    // In order: 64 KiB for all files together, 32 KiB for one file, and 8 entries.
    const MyDownloader::Limits limits{64 * 1024, 32 * 1024, 8};
    // 30 KiB fits the per-file limit, and two such files make 60 KiB, still under the total. A
    // third makes 90 KiB and goes over.
    const std::string zeros30k(30 * 1024, '\0');
    // The archive is a function so that each one is built in its own turn of the loop. `logged` is
    // part of a message that pins down which check stopped the extraction.
    struct Case {
        const char* what;
        std::function<std::string()> archive;
        const char* logged;
    };
    // Each archive begins with a sound made/keep.txt, so the failure comes after there is
    // something to undo: a file and a new folder.
    const std::vector<Case> cases = {
        {"one file past the per-file limit",
         [&] {
             return archiveBytes([](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 // 40 KiB is over the 32 KiB for one file but under the 64 KiB total, so only the
                 // per-file limit can stop it.
                 zip.add("big.bin", std::string(40 * 1024, '\0'));
             });
         },
         "zip entry big.bin goes over the unpacking limits"},
        {"files together past the total limit",
         [&] {
             return archiveBytes([&](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 for (const char* name : {"1.bin", "2.bin", "3.bin"}) zip.add(name, zeros30k);
             });
         },
         "zip entry 3.bin goes over the unpacking limits"},
        {"more entries than the limit",
         [&] {
             return archiveBytes([](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 // With made/keep.txt these are 9 entries, one more than allowed.
                 for (int i = 0; i < 8; ++i) zip.add("f" + std::to_string(i), "x");
             });
         },
         "more than 8"},
        {"directories nested as deep as the names allow",
         [&] {
             return archiveBytes([](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 std::string deep;
                 // Only two entries and a few bytes, but 30 folders to make: folders implied by a
                 // name count against the limits too.
                 for (int i = 0; i < 30; ++i) deep += "d/";
                 zip.add(deep + "leaf.txt", "x");
             });
         },
         "leaf.txt goes over the unpacking limits"},
        {"one record listed again and again, all over the same data",
         [&] {
             // Record 1, same.bin, is listed 4 times over data stored once. Each listing alone is
             // within the per-file limit, so the total has to be added up per listing, not per
             // stored byte.
             return repeatedRecords(archiveBytes([&](ZipWriter& zip) {
                                        zip.add("made/keep.txt", "new");
                                        zip.add("same.bin", zeros30k);
                                    }),
                                    1, 4);
         },
         "zip entry same.bin goes over the unpacking limits"},
        {"a size claimed larger than the data inflates to",
         [&] {
             // 100 bytes of data claim to be 1000. Both sizes are far below the limits, so only
             // comparing the claim with the inflated data finds this.
             return withClaimedSize(archiveBytes([](ZipWriter& zip) {
                                        zip.add("made/keep.txt", "new");
                                        zip.add("liar.txt", std::string(100, 'l'));
                                    }),
                                    1, 1000);
         },
         "zip entry liar.txt does not inflate to what it claims"},
        {"a damaged second entry header",
         [&] {
             // third.txt is intact, yet it must not be unpacked either: one bad entry fails the
             // whole archive.
             std::string bytes = archiveBytes([](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 zip.add("second.txt", "two");
                 zip.add("third.txt", "three");
             });
             bytes[localHeaders(bytes)[1]] = 'X';  // no longer reads as a local header
             return bytes;
         },
         "can not open file second.txt"},
        {"an entry whose data cannot be inflated",
         [&] {
             // The deflate data follows the 30 fixed bytes of the local header and the name, so
             // for ca.pem it starts at 36. This holds only for a header without an extra field.
             // The expected message stops at the minus sign, leaving the exact error code open.
             std::string bytes = archiveBytes([](ZipWriter& zip) {
                 zip.add("made/keep.txt", "new");
                 zip.add("ca.pem", std::string(4000, 'c'));
                 zip.add("third.txt", "three");
             });
             // The first byte of the deflate data: final block of the reserved (invalid) type.
             bytes[localHeaders(bytes)[1] + 30 + std::string("ca.pem").size()] =
                 static_cast<char>(0xFF);
             return bytes;
         },
         "can not read zip file ca.pem, error code is -"},
        {"a size claimed smaller than the data inflates to",
         [&] {
             // The reverse of the larger claim: 1000 bytes behind a claim of 100, so inflating
             // must not run on past the claimed size unnoticed.
             return withClaimedSize(archiveBytes([](ZipWriter& zip) {
                                        zip.add("made/keep.txt", "new");
                                        zip.add("liar.txt", std::string(1000, 'l'));
                                    }),
                                    1, 100);
         },
         "zip entry liar.txt does not inflate to what it claims"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a folder holding only an old keep.txt, so leftovers of one cannot
        // pass for results of the next.
        fs::remove_all(writable_);
        fs::create_directories(writable_);
        writeFile(writable_ / "keep.txt", "old");
        const std::string archive = c.archive();
        // The archives are small; what they would unpack to is not.
        ASSERT_LT(archive.size(), 8u * 1024);
        server_.answer("/bundle.zip", archive);
        // Both liar.txt cases expect the same message, so without this the first would satisfy the
        // second.
        log_.clear();

        RecordingDelegate delegate;
        MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
        downloader.setDelegate(&delegate);
        // Set before download(), because the worker unpacks as soon as the transfer is done.
        downloader.setLimits(limits);
        ASSERT_TRUE(downloader.download());
        ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));

        EXPECT_EQ(delegate.errors, std::vector{MyDownloader::UNZIP_FAILED});
        EXPECT_EQ(delegate.successes, 0);
        EXPECT_TRUE(log_.containsSubstring(c.logged)) << c.logged;
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(writable_)) {
            // rfind with position 0 tests for a prefix, which leaves out the settings database and
            // any file whose name extends its name.
            if (entry.path().filename().string().rfind("settings.sqlite", 0) != 0)
                left.push_back(fs::relative(entry.path(), writable_).string());
        }
        // This also proves that the downloaded bundle.zip and the folder "made" are gone.
        EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(readFile(writable_ / "keep.txt"), "old");
        EXPECT_EQ(besideWritable(), std::vector<std::string>{});
    }
}

TEST_F(MyDownloaderTest, NameTooLongForTheNameBufferIsSkipped) {
    // 600 letters and ".txt" give the 604 bytes named in the log.
    const std::string longName = std::string(600, 'n') + ".txt";
    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        zip.add(longName, "long");
        zip.add("after.txt", "after");
    })));
    EXPECT_TRUE(log_.contains("skip zip entry with a name of 604 bytes"));
    EXPECT_EQ(readFile(writable_ / "after.txt"), "after");
    // A name cut to fit a buffer would still begin with "n", and nothing else here does.
    for (const auto& entry : fs::directory_iterator(writable_)) {
        EXPECT_NE(entry.path().filename().string().front(), 'n') << "a cut name was written";
    }
}

TEST_F(MyDownloaderTest, SymbolicLinksAreNeitherMadeNorFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    // Links that were in the directory before the archive came.
    fs::create_directory_symlink(outside, writable_ / "old_link");
    // The file that a write through file_link.txt would change.
    writeFile(outside / "victim.txt", "untouched");
    fs::create_symlink(outside / "victim.txt", writable_ / "file_link.txt");

    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        // This link entry is skipped, so the next entry finds no "link" and gets a plain folder of
        // that name.
        zip.addSymlink("link", outside.string());
        zip.add("link/through.txt", "x");
        zip.add("old_link/through.txt", "x");
        // Checks the making of folders as well: "deeper" must not appear behind the old link.
        zip.add("old_link/deeper/through.txt", "x");
        // Only the target's content is checked afterwards, not what becomes of the link itself.
        zip.add("file_link.txt", "overwritten");
        zip.add("after.txt", "after");
    })));
    EXPECT_TRUE(log_.contains("skip symbolic link zip entry link"));
    EXPECT_FALSE(fs::is_symlink(writable_ / "link"));
    EXPECT_TRUE(fs::is_regular_file(writable_ / "link/through.txt")) << "a plain folder instead";
    EXPECT_FALSE(fs::exists(outside / "through.txt"));
    EXPECT_FALSE(fs::exists(outside / "deeper"));
    EXPECT_EQ(readFile(outside / "victim.txt"), "untouched");
    EXPECT_EQ(readFile(writable_ / "after.txt"), "after");
}

TEST_F(MyDownloaderTest, DirectoriesFollowTheProcessUmask) {
    // The umask belongs to the whole process, so it is put back before any ASSERT can leave the
    // test early.
    const mode_t previous = ::umask(027);
    const bool unpacked = unpack(archiveBytes([](ZipWriter& zip) {
        zip.add("listed/", "");
        // "listed" has an entry of its own while "implied" exists only in a file's path; both ways
        // of making a folder must give the same mode.
        zip.add("implied/file.txt", "x");
    }));
    ::umask(previous);
    ASSERT_TRUE(unpacked);
    for (const char* dir : {"listed", "implied"}) {
        struct stat st {};
        ASSERT_EQ(::stat((writable_ / dir).c_str(), &st), 0) << dir;
        // 0777 without the bits of 027 leaves 0750.
        EXPECT_EQ(st.st_mode & 0777, 0750u) << dir;
    }
}

TEST_F(MyDownloaderTest, PauseDuringTheTransferCancelsIt) {
    server_.stall("/slow.zip", std::string(256 * 1024, 'z'));
    RecordingDelegate delegate;
    MyDownloader downloader(server_.url("/slow.zip"), writablePath());
    downloader.setDelegate(&delegate);
    ASSERT_TRUE(downloader.download());
    // The first progress call shows that the transfer is under way, so the pause falls in the
    // middle of it.
    ASSERT_TRUE(pumpUntil([&] { return !delegate.progress.empty(); }));

    EXPECT_TRUE(downloader.pause());
    EXPECT_TRUE(MyDownloader::isPause);
    pumpFor(std::chrono::milliseconds(300));
    // A cancelled transfer counts as neither success nor error: the delegate hears nothing more.
    EXPECT_FALSE(delegate.finished());
    for (const auto& entry : fs::directory_iterator(writable_)) {
        // Matches by prefix, so a partial file with something added to its name is found too.
        EXPECT_EQ(entry.path().filename().string().rfind("slow.zip", 0), std::string::npos)
            << "left behind: " << entry.path();
    }
    EXPECT_FALSE(downloader.download()) << "a paused downloader cannot start again";
}

TEST_F(MyDownloaderTest, PauseAfterUnpackingBeganChangesNothing) {
    server_.answer("/bundle.zip", archiveBytes([](ZipWriter& zip) { zip.add("a.txt", "A"); }));
    RecordingDelegate delegate;
    MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
    downloader.setDelegate(&delegate);
    ASSERT_TRUE(downloader.download());
    ASSERT_TRUE(pumpUntil([&] { return delegate.finished(); }));

    // The flag stays set after the work is done, and this is why the pause below is refused and
    // leaves isPause alone.
    EXPECT_TRUE(MyDownloader::isCompress);
    EXPECT_FALSE(downloader.pause());
    EXPECT_FALSE(MyDownloader::isPause);

    // The flags are static, so constructing this one clears them for the finished downloader as
    // well.
    MyDownloader next(server_.url("/bundle.zip"), writablePath());
    EXPECT_FALSE(MyDownloader::isCompress) << "a new downloader resets both flags";
}

// Released while it may still be unpacking: the worker is stopped and waited for, so the
// folder holds the whole archive or nothing of it, and the delegate hears nothing.
TEST_F(MyDownloaderTest, ReleasedDownloaderReportsNothing) {
    // 6 MiB keep the worker busy long enough that the release can fall into the unpacking. Where
    // exactly it falls is open, so the checks accept either outcome.
    const std::string big(6u << 20, 'z');
    server_.answer("/bundle.zip", archiveBytes([&](ZipWriter& zip) {
                       zip.add("a.txt", "A");
                       zip.add("big.bin", big);
                   }));
    RecordingDelegate delegate;
    {
        // The inner scope destroys the downloader while the delegate lives on, so a late call
        // would be recorded.
        MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
        downloader.setDelegate(&delegate);
        ASSERT_TRUE(downloader.download());
        // Released once the transfer is done and the worker has started.
        ASSERT_TRUE(pumpUntil([&] { return MyDownloader::isCompress.load(); }));
    }
    // The worker ended with the object: the archive is gone before anything more runs.
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
    const fs::path bigFile = writable_ / "big.bin";
    // Both files or neither: one without the other would be half an archive.
    EXPECT_EQ(fs::exists(bigFile), fs::exists(writable_ / "a.txt"));
    // If the big file is there, it must have its full size.
    EXPECT_TRUE(!fs::exists(bigFile) || fs::file_size(bigFile) == big.size());
    for (const auto& entry : fs::directory_iterator(writable_)) {
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos)
            << "left half-written: " << entry.path();
    }
    // A call already queued for the main thread would be delivered during this pumping.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(delegate.finished());
}

}  // namespace
}  // namespace online::test
