#include "Classes/MyDownloader.h"

#include <sys/stat.h>

#include "Classes/MyDownloaderDelegate.h"
#include "OnlineTestSupport.h"

namespace online::test {
namespace {

struct RecordingDelegate : MyDownloaderDelegate {
    void onError(MyDownloader::ErrorCode code) override { errors.push_back(code); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override { ++successes; }
    bool finished() const { return successes > 0 || !errors.empty(); }

    std::vector<MyDownloader::ErrorCode> errors;
    std::vector<int> progress;
    int successes = 0;
};

class MyDownloaderTest : public OnlineTest {
  protected:
    std::string archiveBytes(const std::function<void(ZipWriter&)>& fill) {
        const fs::path path = root_ / "built.zip";
        {
            ZipWriter zip(path);
            fill(zip);
        }
        std::string bytes = readFile(path);
        fs::remove(path);
        return bytes;
    }

    // Puts the archive where a finished transfer leaves it and unpacks it as the worker does.
    bool unpack(const std::string& bytes) {
        writeFile(writable_ / "bundle.zip", bytes);
        MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
        return downloader.uncompress("bundle.zip");
    }

    // The whole flow: transfer, worker, delegate on the main thread.
    RecordingDelegate download(const std::string& path, const std::string& storage) {
        RecordingDelegate delegate;
        MyDownloader downloader(server_.url(path), storage);
        downloader.setDelegate(&delegate);
        EXPECT_TRUE(downloader.download());
        EXPECT_TRUE(pumpUntil([&] { return delegate.finished(); }));
        return delegate;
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
    eng::LogCapture log_;
};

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
    EXPECT_EQ(log_.count("create directory " + writablePath() + "certs"), 1u);
    EXPECT_EQ(log_.count("create directory " + writablePath() + "certs/deep"), 1u);
    ASSERT_FALSE(delegate.progress.empty());
    EXPECT_EQ(delegate.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
}

TEST_F(MyDownloaderTest, MakesAMissingStorageDirectoryAndAcceptsAnExistingOne) {
    server_.answer("/bundle.zip", archiveBytes([](ZipWriter& zip) { zip.add("a.txt", "A"); }));
    const std::string fresh = (writable_ / "fresh").string() + "/";
    EXPECT_EQ(download("/bundle.zip", fresh).successes, 1);
    EXPECT_EQ(readFile(fresh + "a.txt"), "A");
    EXPECT_EQ(download("/bundle.zip", fresh).successes, 1) << "the directory exists now";
}

TEST_F(MyDownloaderTest, StorageDirectoryThatCannotBeMadeStartsNothing) {
    const std::string storage = (writable_ / "no/such/parent").string() + "/";
    RecordingDelegate delegate;
    MyDownloader downloader(server_.url("/bundle.zip"), storage);
    downloader.setDelegate(&delegate);
    EXPECT_FALSE(downloader.download());
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(delegate.finished());
    EXPECT_TRUE(log_.contains("can not create directory " + storage));
    EXPECT_TRUE(server_.seen().empty());
}

TEST_F(MyDownloaderTest, FailedTransferReportsDownloadFailed) {
    const RecordingDelegate delegate = download("/missing.zip", writablePath());
    EXPECT_EQ(delegate.errors, std::vector{MyDownloader::DOWNLOAD_FAILED});
    EXPECT_EQ(delegate.successes, 0);
    EXPECT_FALSE(fs::exists(writable_ / "missing.zip"));
}

TEST_F(MyDownloaderTest, FileThatIsNotAZipReportsUnzipFailedAndIsDeleted) {
    server_.answer("/bundle.zip", "this is not an archive");
    const RecordingDelegate delegate = download("/bundle.zip", writablePath());
    EXPECT_EQ(delegate.errors, std::vector{MyDownloader::UNZIP_FAILED});
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
    EXPECT_TRUE(log_.contains("can not open downloaded zip file " + writablePath() + "bundle.zip"));
}

TEST_F(MyDownloaderTest, DamagedSecondEntryEndsTheExtractionButStillSucceeds) {
    std::string bytes = archiveBytes([](ZipWriter& zip) {
        zip.add("first.txt", "one");
        zip.add("second.txt", "two");
        zip.add("third.txt", "three");
    });
    const auto headers = localHeaders(bytes);
    ASSERT_EQ(headers.size(), 3u);
    bytes[headers[1]] = 'X';  // the second entry's header no longer reads as one
    server_.answer("/bundle.zip", bytes);

    const RecordingDelegate delegate = download("/bundle.zip", writablePath());
    EXPECT_EQ(delegate.successes, 1);
    EXPECT_EQ(readFile(writable_ / "first.txt"), "one");
    EXPECT_FALSE(fs::exists(writable_ / "second.txt"));
    EXPECT_FALSE(fs::exists(writable_ / "third.txt"));
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
    EXPECT_TRUE(log_.contains("can not open file second.txt"));
}

TEST_F(MyDownloaderTest, ReadErrorInsideAnEntryKeepsThePartAndGoesOnWithTheNext) {
    std::string bytes = archiveBytes([](ZipWriter& zip) {
        zip.add("first.txt", "one");
        zip.add("second.txt", std::string(5000, 's'));
        zip.add("third.txt", "three");
    });
    const auto headers = localHeaders(bytes);
    ASSERT_EQ(headers.size(), 3u);
    // The first byte of the deflate data: final block of the reserved (invalid) type.
    bytes[headers[1] + 30 + std::string("second.txt").size()] = static_cast<char>(0xFF);

    EXPECT_TRUE(unpack(bytes));
    EXPECT_TRUE(log_.containsSubstring("can not read zip file second.txt, error code is -"));
    EXPECT_TRUE(fs::exists(writable_ / "second.txt")) << "the partly written file stays";
    EXPECT_EQ(readFile(writable_ / "third.txt"), "three");
}

TEST_F(MyDownloaderTest, EntriesLeavingTheStorageDirectoryAreSkipped) {
    const fs::path absolute = root_ / "absolute.txt";
    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        zip.add("../escape.txt", "x");
        zip.add(absolute.string(), "x");
        zip.add("a/../../escape2.txt", "x");
        zip.add("sub/../inside.txt", "x");
        zip.add("..", "x");
        zip.add("ok/kept.txt", "kept");
    })));
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(root_ / "escape2.txt"));
    EXPECT_FALSE(fs::exists(writable_ / "inside.txt"));
    EXPECT_EQ(readFile(writable_ / "ok/kept.txt"), "kept");
    EXPECT_TRUE(log_.contains("skip zip entry outside the storage directory ../escape.txt"));
    EXPECT_TRUE(log_.contains("skip zip entry outside the storage directory " + absolute.string()));
    EXPECT_FALSE(fs::exists(writable_ / "bundle.zip"));
}

TEST_F(MyDownloaderTest, NameTooLongForTheNameBufferIsSkipped) {
    const std::string longName = std::string(600, 'n') + ".txt";
    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        zip.add(longName, "long");
        zip.add("after.txt", "after");
    })));
    EXPECT_TRUE(log_.contains("skip zip entry with a name of 604 bytes"));
    EXPECT_EQ(readFile(writable_ / "after.txt"), "after");
    for (const auto& entry : fs::directory_iterator(writable_)) {
        EXPECT_NE(entry.path().filename().string().front(), 'n') << "a cut name was written";
    }
}

TEST_F(MyDownloaderTest, SymbolicLinksAreNeitherMadeNorFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    // Links that were in the directory before the archive came.
    fs::create_directory_symlink(outside, writable_ / "old_link");
    writeFile(outside / "victim.txt", "untouched");
    fs::create_symlink(outside / "victim.txt", writable_ / "file_link.txt");

    EXPECT_TRUE(unpack(archiveBytes([&](ZipWriter& zip) {
        zip.addSymlink("link", outside.string());
        zip.add("link/through.txt", "x");
        zip.add("old_link/through.txt", "x");
        zip.add("old_link/deeper/through.txt", "x");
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
    const mode_t previous = ::umask(027);
    const bool unpacked = unpack(archiveBytes([](ZipWriter& zip) {
        zip.add("listed/", "");
        zip.add("implied/file.txt", "x");
    }));
    ::umask(previous);
    ASSERT_TRUE(unpacked);
    for (const char* dir : {"listed", "implied"}) {
        struct stat st {};
        ASSERT_EQ(::stat((writable_ / dir).c_str(), &st), 0) << dir;
        EXPECT_EQ(st.st_mode & 0777, 0750u) << dir;
    }
}

TEST_F(MyDownloaderTest, PauseDuringTheTransferCancelsIt) {
    server_.stall("/slow.zip", std::string(256 * 1024, 'z'));
    RecordingDelegate delegate;
    MyDownloader downloader(server_.url("/slow.zip"), writablePath());
    downloader.setDelegate(&delegate);
    ASSERT_TRUE(downloader.download());
    ASSERT_TRUE(pumpUntil([&] { return !delegate.progress.empty(); }));

    EXPECT_TRUE(downloader.pause());
    EXPECT_TRUE(MyDownloader::isPause);
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(delegate.finished());
    for (const auto& entry : fs::directory_iterator(writable_)) {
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

    EXPECT_TRUE(MyDownloader::isCompress);
    EXPECT_FALSE(downloader.pause());
    EXPECT_FALSE(MyDownloader::isPause);

    MyDownloader next(server_.url("/bundle.zip"), writablePath());
    EXPECT_FALSE(MyDownloader::isCompress) << "a new downloader resets both flags";
}

TEST_F(MyDownloaderTest, ReleasedDownloaderReportsNothing) {
    server_.answer("/bundle.zip", archiveBytes([](ZipWriter& zip) { zip.add("a.txt", "A"); }));
    RecordingDelegate delegate;
    {
        MyDownloader downloader(server_.url("/bundle.zip"), writablePath());
        downloader.setDelegate(&delegate);
        ASSERT_TRUE(downloader.download());
        // Released once the transfer is done and the worker runs (or before).
        pumpUntil([&] { return MyDownloader::isCompress.load(); }, std::chrono::seconds(5));
    }
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(delegate.finished());
}

}  // namespace
}  // namespace online::test
