#include "ZipExtraction.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace {

constexpr std::size_t kNameBufferSize = 512;
constexpr std::size_t kCopyBufferSize = 8192;
constexpr unsigned long kMadeByUnix = 3;

// Names that stay below the storage directory by their text alone: relative, and no ".."
// that climbs above it at any point ("a/./b/../c.txt" stays, "a/../../c.txt" leaves).
bool isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    long depth = 0;
    for (std::size_t start = 0; start <= name.size();) {
        const auto end = std::min(name.find('/', start), name.size());
        const std::string_view part = std::string_view(name).substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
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

bool canOpenDirectory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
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

enum class EntryResult { Next, Damaged, OverLimits };

// A folder beside the storage directory, never inside it: every entry lands below the
// storage directory, so none can carry the staging folder's name or one of its files'.
// Named like the engine's part files, so that one left by a kill goes at the next start.
std::string makeStagingFolder(const std::string& storagePath) {
    static std::atomic<unsigned> serial{0};
    std::string base = storagePath;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string folder = base + ".tmp." + std::to_string(::getpid()) + "." +
                               std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
    return ::mkdir(folder.c_str(), 0700) == 0 ? folder + "/" : std::string();
}

// One archive's unpacking: what it has written (under temporary names) and made so far.
class Unpacking {
  public:
    Unpacking(const std::string& storagePath, const ZipExtraction::Limits& limits,
              const std::atomic<bool>* cancel)
        : storagePath_(storagePath),
          rootReal_(realPathOf(storagePath)),
          limits_(limits),
          cancel_(cancel),
          staging_(makeStagingFolder(storagePath)) {}

    bool ready() const { return !staging_.empty(); }

    // One entry at the current position of the archive.
    EntryResult entry(unzFile zip, std::uint64_t index) {
        if (cancelled()) return EntryResult::OverLimits;
        char name[kNameBufferSize];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            eng::log("can not read file info");
            return EntryResult::Damaged;
        }
        if (info.size_filename >= sizeof name) {
            // minizip leaves a cut name unterminated; a cut name is another file's name anyway.
            eng::log("skip zip entry with a name of %lu bytes",
                     static_cast<unsigned long>(info.size_filename));
            return EntryResult::Next;
        }
        const std::string entry(name);
        if (!isContainedName(entry)) return skipOutside(name);
        if (isSymbolicLink(info)) {
            eng::log("skip symbolic link zip entry %s", name);
            return EntryResult::Next;
        }
        const std::string fullPath = storagePath_ + entry;
        if (entry.back() == '/') return directoryEntry(entry, fullPath);

        if (const auto made = makeParents(entry); made != EntryResult::Next) return made;
        struct stat existing {};
        if (!resolvesInside(rootReal_, eng::Paths::parentFolder(fullPath)) ||
            (::lstat(fullPath.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))) {
            return skipOutside(name);
        }
        if (info.uncompressed_size > limits_.entryBytes ||
            info.uncompressed_size > limits_.totalBytes - total_) {
            return overLimits(name);
        }
        return fileEntry(zip, name, fullPath, info.uncompressed_size, index);
    }

    // Moves every written file to its name, in archive order (a later entry of the same
    // name wins).
    void commit() {
        for (const auto& [temp, final] : staged_) {
            if (std::rename(temp.c_str(), final.c_str()) != 0) {
                eng::log("can not open destination file %s", final.c_str());
                std::remove(temp.c_str());
            }
        }
        ::rmdir(staging_.c_str());
    }

    // Removes what was written and the directories made, deepest first.
    void rollback() {
        for (const auto& staged : staged_) std::remove(staged.first.c_str());
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
        if (ready()) ::rmdir(staging_.c_str());
    }

  private:
    bool cancelled() const { return cancel_ && cancel_->load(); }

    EntryResult skipOutside(const char* name) {
        eng::log("skip zip entry outside the storage directory %s", name);
        return EntryResult::Next;
    }

    EntryResult overLimits(const char* name) {
        eng::log("zip entry %s goes over the unpacking limits (%llu bytes in all, %llu a file)",
                 name, static_cast<unsigned long long>(limits_.totalBytes),
                 static_cast<unsigned long long>(limits_.entryBytes));
        return EntryResult::OverLimits;
    }

    EntryResult liar(const char* name) {
        eng::log("zip entry %s does not inflate to what it claims", name);
        return EntryResult::OverLimits;
    }

    // Makes a directory that is not there yet, after checking where its parent resolves.
    EntryResult makeInside(const std::string& dir, const std::string& name, bool announce) {
        if (!resolvesInside(rootReal_, eng::Paths::parentFolder(dir)))
            return skipOutside(name.c_str());
        const bool existed = canOpenDirectory(dir);
        // Each name may imply a chain of directories; their count is held to the entries'.
        if (!existed && made_.size() >= limits_.entries) return overLimits(name.c_str());
        if (!eng::Paths::createDirectory(dir)) {
            eng::log("can not create directory %s", dir.c_str());
            return EntryResult::Damaged;
        }
        if (!existed) {
            made_.push_back(dir);
            if (announce) eng::log("create directory %s", dir.c_str());
        }
        return EntryResult::Next;
    }

    // Every directory on the way to the entry's last component, from the left.
    EntryResult makeParents(const std::string& entry) {
        const std::size_t last = entry.back() == '/' ? entry.size() - 1 : entry.size();
        for (auto slash = entry.find('/'); slash != std::string::npos && slash < last;
             slash = entry.find('/', slash + 1)) {
            const std::string dir = storagePath_ + entry.substr(0, slash);
            if (canOpenDirectory(dir)) continue;
            if (const auto made = makeInside(dir, entry, true); made != EntryResult::Next)
                return made;
        }
        return EntryResult::Next;
    }

    EntryResult directoryEntry(const std::string& entry, const std::string& fullPath) {
        if (const auto made = makeParents(entry); made != EntryResult::Next) return made;
        return makeInside(fullPath, entry, false);
    }

    EntryResult fileEntry(unzFile zip, const char* name, const std::string& fullPath,
                          std::uint64_t claimed, std::uint64_t index) {
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            eng::log("can not open file %s", name);
            return EntryResult::Damaged;
        }
        const std::string temp = staging_ + std::to_string(index);
        std::FILE* out = openDestination(temp);
        if (!out) {
            eng::log("can not open destination file %s", fullPath.c_str());
            unzCloseCurrentFile(zip);
            return EntryResult::Damaged;
        }
        staged_.emplace_back(temp, fullPath);
        EntryResult copied = copy(zip, out, name, claimed);
        if (std::fclose(out) != 0 && copied == EntryResult::Next) {
            eng::log("can not write destination file %s", fullPath.c_str());
            copied = EntryResult::Damaged;
        }
        // minizip stops at the claimed size; data that goes on beyond it fails the checksum.
        if (unzCloseCurrentFile(zip) == UNZ_CRCERROR && copied == EntryResult::Next)
            return liar(name);
        return copied;
    }

    // A read or write error, going over a limit, inflating to another size than claimed or
    // a cancel ends the whole extraction.
    EntryResult copy(unzFile zip, std::FILE* out, const char* name, std::uint64_t claimed) {
        char buffer[kCopyBufferSize];
        std::uint64_t written = 0;
        for (;;) {
            if (cancelled()) return EntryResult::OverLimits;
            const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
            if (n < 0) {
                eng::log("can not read zip file %s, error code is %d", name, n);
                return EntryResult::Damaged;
            }
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
            total_ += static_cast<std::uint64_t>(n);
            if (written > claimed) break;
            if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) !=
                static_cast<std::size_t>(n)) {
                eng::log("can not write zip file %s", name);
                return EntryResult::Damaged;
            }
        }
        return written == claimed ? EntryResult::Next : liar(name);
    }

    const std::string& storagePath_;
    const std::string rootReal_;
    const ZipExtraction::Limits& limits_;
    const std::atomic<bool>* cancel_;
    const std::string staging_;  // ends with "/"; empty when it could not be made
    std::uint64_t total_ = 0;
    std::vector<std::pair<std::string, std::string>> staged_;  // temporary name, final name
    std::vector<std::string> made_;
};

}  // namespace

ZipExtraction::ZipExtraction(std::string storagePath, Limits limits,
                             const std::atomic<bool>* cancel)
    : storagePath_(std::move(storagePath)), limits_(limits), cancel_(cancel) {}

ZipExtraction::Result ZipExtraction::run(const std::string& archiveName) {
    const std::string archivePath = storagePath_ + archiveName;
    unzFile zip = unzOpen64(archivePath.c_str());
    if (!zip) {
        eng::log("can not open downloaded zip file %s", archivePath.c_str());
        std::remove(archivePath.c_str());
        return Result::Unreadable;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        eng::log("can not read file global info of %s", archivePath.c_str());
        unzClose(zip);
        std::remove(archivePath.c_str());
        return Result::Unreadable;
    }
    eng::log("start uncompressing");
    Unpacking unpacking(storagePath_, limits_, cancel_);
    EntryResult last = EntryResult::Next;
    if (!unpacking.ready()) {
        eng::log("can not make a staging folder beside %s", storagePath_.c_str());
        last = EntryResult::Damaged;
    } else if (global.number_entry > limits_.entries) {
        eng::log("zip archive %s lists %llu entries, more than %llu", archivePath.c_str(),
                 static_cast<unsigned long long>(global.number_entry),
                 static_cast<unsigned long long>(limits_.entries));
        last = EntryResult::OverLimits;
    }
    for (ZPOS64_T i = 0; last == EntryResult::Next && i < global.number_entry; ++i) {
        last = unpacking.entry(zip, i);
        if (last == EntryResult::Next && i + 1 < global.number_entry &&
            unzGoToNextFile(zip) != UNZ_OK) {
            eng::log("can not read next file");
            last = EntryResult::Damaged;
        }
    }
    unzClose(zip);
    if (last == EntryResult::Next) {
        unpacking.commit();
    } else {
        unpacking.rollback();
    }
    // After the commit, so that an entry named like the archive goes with it.
    std::remove(archivePath.c_str());
    switch (last) {
        case EntryResult::Next:
            return Result::Done;
        case EntryResult::Damaged:
            return Result::Damaged;
        case EntryResult::OverLimits:
            break;
    }
    return Result::OverLimits;
}
