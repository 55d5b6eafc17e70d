#include "MyDownloader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "MyDownloaderDelegate.h"
#include "engine/base/Log.h"
#include "engine/net/FileDownloader.h"
#include "engine/time/MainThreadQueue.h"

std::atomic<bool> MyDownloader::isPause{false};
std::atomic<bool> MyDownloader::isCompress{false};

// What the worker shares with the object: the two texts, fixed before the worker starts,
// and the main-thread-only reporting state, so that a released object is never reached.
struct MyDownloader::Job {
    Job(std::string u, std::string s) : url(std::move(u)), storagePath(std::move(s)) {}
    const std::string url;
    const std::string storagePath;
    MyDownloaderDelegate* delegate = nullptr;  // main thread
    bool alive = true;                         // main thread; false once the object is gone
};

namespace {

constexpr std::size_t kNameBufferSize = 512;
constexpr std::size_t kCopyBufferSize = 8192;
constexpr unsigned long kMadeByUnix = 3;

// The part after the last "/", the whole URL when it has none.
std::string fileNameOf(const std::string& url) {
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Names that stay below the storage directory by their text alone: relative, and no ".."
// component.
bool isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool isSymbolicLink(const unz_file_info64& info) {
    return (info.version >> 8) == kMadeByUnix && S_ISLNK((info.external_fa >> 16) & 0xFFFF);
}

std::string realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Whether an existing directory resolves (links followed) to root or below it; catches
// links that were already in the storage directory before the archive came.
bool resolvesInside(const std::string& rootReal, const std::string& dir) {
    const std::string real = realPathOf(dir.empty() ? "." : dir);
    if (real.empty() || rootReal.empty()) return false;
    if (real == rootReal) return true;
    const std::string prefix = rootReal.back() == '/' ? rootReal : rootReal + "/";
    return real.compare(0, prefix.size(), prefix) == 0;
}

std::string parentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
}

bool canOpenDirectory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

// Copies the open entry into the file; a read error ends the copy (the partial file stays).
void copyEntry(unzFile zip, std::FILE* out, const char* entryName) {
    char buffer[kCopyBufferSize];
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            eng::log("can not read zip file %s, error code is %d", entryName, n);
            break;
        }
        if (n == 0) break;
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n))
            break;
    }
}

// Opens the output without following a link already sitting at its name.
std::FILE* openDestination(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

enum class EntryResult { Next, Stop };

// One entry at the current position; the archive is positioned on it.
EntryResult extractEntry(unzFile zip, const std::string& storagePath, const std::string& rootReal) {
    char name[kNameBufferSize];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        eng::log("can not read file info");
        return EntryResult::Stop;
    }
    if (info.size_filename >= sizeof name) {
        // minizip leaves a cut name unterminated; a cut name is another file's name anyway.
        eng::log("skip zip entry with a name of %lu bytes",
                 static_cast<unsigned long>(info.size_filename));
        return EntryResult::Next;
    }
    const std::string entry(name);
    const auto skipOutside = [&name] {
        eng::log("skip zip entry outside the storage directory %s", name);
        return EntryResult::Next;
    };
    if (!isContainedName(entry)) return skipOutside();
    if (isSymbolicLink(info)) {
        eng::log("skip symbolic link zip entry %s", name);
        return EntryResult::Next;
    }
    const std::string fullPath = storagePath + entry;

    if (entry.back() == '/') {
        if (!resolvesInside(rootReal, parentOf(fullPath))) return skipOutside();
        if (!MyDownloader::createDirectory(fullPath)) {
            eng::log("can not create directory %s", fullPath.c_str());
            return EntryResult::Stop;
        }
        return EntryResult::Next;
    }

    for (auto slash = entry.find('/'); slash != std::string::npos;
         slash = entry.find('/', slash + 1)) {
        const std::string dir = storagePath + entry.substr(0, slash);
        if (canOpenDirectory(dir)) continue;
        if (!resolvesInside(rootReal, parentOf(dir))) return skipOutside();
        if (!MyDownloader::createDirectory(dir)) {
            eng::log("can not create directory %s", dir.c_str());
            return EntryResult::Stop;
        }
        eng::log("create directory %s", dir.c_str());
    }
    struct stat existing {};
    if (!resolvesInside(rootReal, parentOf(fullPath)) ||
        (::lstat(fullPath.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))) {
        return skipOutside();
    }

    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        eng::log("can not open file %s", name);
        return EntryResult::Stop;
    }
    std::FILE* out = openDestination(fullPath);
    if (!out) {
        eng::log("can not open destination file %s", fullPath.c_str());
        unzCloseCurrentFile(zip);
        return EntryResult::Stop;
    }
    copyEntry(zip, out, name);
    std::fclose(out);
    unzCloseCurrentFile(zip);
    return EntryResult::Next;
}

bool unpackArchive(const std::string& storagePath, const std::string& name) {
    MyDownloader::isCompress = true;
    const std::string archivePath = storagePath + name;
    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) {
        eng::log("can not open downloaded zip file %s", archivePath.c_str());
        std::remove(archivePath.c_str());
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        eng::log("can not read file global info of %s", archivePath.c_str());
        unzClose(zip);
        std::remove(archivePath.c_str());
        return false;
    }
    eng::log("start uncompressing");
    const std::string rootReal = realPathOf(storagePath);
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (extractEntry(zip, storagePath, rootReal) == EntryResult::Stop) break;
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            eng::log("can not read next file");
            break;
        }
    }
    unzClose(zip);
    std::remove(archivePath.c_str());
    return true;
}

}  // namespace

MyDownloader::MyDownloader(const std::string& url, const std::string& storagePath)
    : downloader_(std::make_unique<eng::FileDownloader>()),
      job_(std::make_shared<Job>(url, storagePath)) {
    isPause = false;
    isCompress = false;
}

MyDownloader::~MyDownloader() {
    job_->alive = false;
    downloader_.reset();
}

void MyDownloader::setDelegate(MyDownloaderDelegate* delegate) {
    job_->delegate = delegate;
}

bool MyDownloader::createDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MyDownloader::download() {
    if (!downloader_) return false;
    if (!createDirectory(job_->storagePath)) {
        eng::log("can not create directory %s", job_->storagePath.c_str());
        return false;
    }
    const std::string target = job_->storagePath + fileNameOf(job_->url);
    const std::shared_ptr<Job> job = job_;
    downloader_->setProgressCallback([job](const eng::DownloadTask&, std::int64_t,
                                           std::int64_t received, std::int64_t expected) {
        // Nothing to report while the size is unknown.
        if (!job->delegate || expected <= 0) return;
        job->delegate->onProgress(
            static_cast<int>(static_cast<float>(received * 100) / static_cast<float>(expected)));
    });
    downloader_->setSuccessCallback([job](const eng::DownloadTask&) {
        isCompress = true;  // from here on pause() changes nothing
        std::thread(&MyDownloader::runWorker, job).detach();
    });
    downloader_->setErrorCallback(
        [job](const eng::DownloadTask&, eng::FileDownloader::ErrorCode, int, const std::string&) {
            if (job->delegate) job->delegate->onError(DOWNLOAD_FAILED);
        });
    downloader_->createDownloadFileTask(job_->url, target, "");
    return true;
}

void MyDownloader::runWorker(const std::shared_ptr<Job>& job) {
    const bool unpacked = unpackArchive(job->storagePath, fileNameOf(job->url));
    eng::MainThreadQueue::shared().post([job, unpacked] {
        if (!job->alive || !job->delegate) return;
        if (unpacked) {
            job->delegate->onSuccess();
        } else {
            job->delegate->onError(UNZIP_FAILED);
        }
    });
}

void MyDownloader::downloadAndUncompress() {
    runWorker(job_);
}

bool MyDownloader::uncompress(const std::string& name) {
    return unpackArchive(job_->storagePath, name);
}

bool MyDownloader::pause() {
    if (isCompress) return isPause;
    downloader_.reset();  // cancels the transfer; none of its callbacks runs afterwards
    isPause = true;
    return true;
}
