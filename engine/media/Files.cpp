/*
 * Turns asset names into paths, reads and replaces whole files, and works out where the program
 * may write. Name-based reads, existence checks and getFileSize go through resolve, which lets
 * find probe the disk and then tells the observer. Writes and removals bypass that lookup and take
 * the path as given. The settings sit behind one shared_mutex that is not recursive, so a method
 * holding it must not call another that locks it. Files replaced by writeDataToFile reach their
 * final name only by rename.
 */
#include "engine/media/Files.h"

#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>  // also program_invocation_short_name
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"

namespace eng {
namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// An empty string stays empty instead of becoming "/": as a search path it means the working
// directory, as a writable path it selects the default.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// stat follows links, so a link to a file counts as a file. The type is compared under S_IFMT
// because the types are values, not single flags: a socket's bits include those of a regular file.
bool exists(const std::string& path, mode_t type) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && isAbsolute(home)) return home;
    // getpwuid_r puts the strings that pw points to in this buffer, so it must live until pw_dir
    // has been copied into the returned string.
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && isAbsolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return {};
}

std::string defaultDataHome() {
    // Relative values are invalid for the XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && isAbsolute(xdg)) {
        return xdg;
    }
    std::string home = homeDirectory();
    return home.empty() ? std::string("/tmp") : home + "/.local/share";
}

bool readAll(int fd, std::vector<std::uint8_t>& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.clear();
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // grows or shrinks meanwhile still comes out right.
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), chunk, chunk + n);
    }
}

// write may take only part of the data, so the loop advances by what was accepted. Empty data
// succeeds at once.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename is durable only once the directory entry itself is on disk.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Called by nftw for each entry. FTW_DP marks a directory whose contents were already visited, so
// rmdir finds it empty; a non-zero result stops the walk.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

}  // namespace

Files& Files::shared() {
    static Files files;
    return files;
}

void Files::resetShared() {
    Files& files = shared();
    std::unique_lock lock(files.mutex_);
    files.searchPaths_.clear();
    files.writablePath_.clear();
    files.appName_.clear();
    files.observer_ = nullptr;
}

void Files::setSearchPaths(std::vector<std::string> paths) {
    // Every stored path gets its slash here, since find joins directory and name by plain
    // concatenation.
    for (auto& path : paths) path = withTrailingSlash(std::move(path));
    std::unique_lock lock(mutex_);
    searchPaths_ = std::move(paths);
}

void Files::addSearchPath(const std::string& path, bool front) {
    std::string entry = withTrailingSlash(path);
    std::unique_lock lock(mutex_);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), std::move(entry));
    } else {
        searchPaths_.push_back(std::move(entry));
    }
}

const std::vector<std::string>& Files::searchPaths() const {
    return searchPaths_;
}

void Files::setLookupObserver(LookupObserver observer) {
    std::unique_lock lock(mutex_);
    observer_ = std::move(observer);
}

std::string Files::resolve(const std::string& name, Kind kind) const {
    if (name.empty()) return {};
    std::string found = find(name, kind == Kind::File ? S_IFREG : S_IFDIR);
    LookupObserver observer;
    {
        // The observer is copied under the lock and called after its release; a callback that
        // changed the settings would otherwise deadlock.
        std::shared_lock lock(mutex_);
        observer = observer_;
    }
    if (observer) observer(name, !found.empty());
    return found;
}

std::string Files::find(const std::string& name, unsigned type) const {
    if (!isAbsolute(name)) {
        std::shared_lock lock(mutex_);
        // The first match wins: with "a/" and "b/" stored, "x.png" tries "a/x.png", then
        // "b/x.png", then "x.png" itself below.
        for (const auto& dir : searchPaths_) {
            std::string candidate = dir + name;
            if (exists(candidate, type)) return candidate;
        }
    }
    return exists(name, type) ? name : std::string();
}

std::string Files::fullPathForFilename(const std::string& name) const {
    return resolve(name, Kind::File);
}

bool Files::isFileExist(const std::string& name) const {
    return !resolve(name, Kind::File).empty();
}

bool Files::isDirectoryExist(const std::string& path) const {
    return !resolve(path, Kind::Directory).empty();
}

bool Files::getContents(const std::string& name, std::vector<std::uint8_t>& out) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = readAll(fd, out);
    ::close(fd);
    // Drops the bytes read before a failure, so callers that ignore the result, such as
    // getStringFromFile, never see partial content.
    if (!ok) out.clear();
    return ok;
}

std::string Files::getStringFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data;
    getContents(name, data);
    return {data.begin(), data.end()};
}

std::vector<std::uint8_t> Files::getDataFromFile(const std::string& name) const {
    std::vector<std::uint8_t> data;
    getContents(name, data);
    return data;
}

// Builds the path without touching the disk. With HOME=/home/u, no XDG_DATA_HOME and app name
// "game" it gives "/home/u/.local/share/game/".
std::string Files::writablePathText() const {
    std::shared_lock lock(mutex_);
    if (!writablePath_.empty()) return writablePath_;
    std::string app = appName_.empty() ? program_invocation_short_name : appName_;
    return withTrailingSlash(defaultDataHome()) + (app.empty() ? "app" : app) + "/";
}

// A failed creation is only logged; the path is returned all the same, and later writes to it
// report the failure.
std::string Files::getWritablePath() const {
    std::string path = writablePathText();
    if (!createDirectory(path)) logError("can not create writable directory %s", path.c_str());
    return path;
}

bool Files::isBelowWritablePath(const std::string& path) const {
    const std::string writable = writablePathText();
    // The trailing slash in writable keeps siblings out: "/d/game2/x" is not below "/d/game/".
    return path.compare(0, writable.size(), writable) == 0;
}

void Files::setWritablePath(const std::string& path) {
    std::unique_lock lock(mutex_);
    writablePath_ = withTrailingSlash(path);
}

void Files::setAppName(const std::string& name) {
    std::unique_lock lock(mutex_);
    appName_ = name;
}

bool Files::writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path) const {
    if (path.empty() || path.back() == '/') return false;
    static std::atomic<unsigned> serial{0};
    // Process id and serial keep concurrent writers apart: "a.json" may become "a.json.tmp.812.0".
    // removeLeftoverParts recognises this pattern, so change both together.
    std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." +
                       std::to_string(serial.fetch_add(1, std::memory_order_relaxed));
    // 0666 & ~umask, as any newly created file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // close comes first in the expression so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
        syncDirectory(Paths::parentFolder(path));
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

bool Files::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(std::vector<std::uint8_t>(text.begin(), text.end()), path);
}

bool Files::removeFile(const std::string& path) const {
    struct stat st {};
    // lstat looks at a link itself, so a link to a directory passes this test and only the link is
    // removed.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool Files::createDirectory(const std::string& path) const {
    return Paths::createDirectories(path);
}

bool Files::removeDirectory(const std::string& path) const {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // FTW_DEPTH visits contents before their directory, as rmdir needs; FTW_PHYS reports links
    // instead of following them. At most 16 directories are held open at once.
    return ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

long Files::getFileSize(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    struct stat st {};
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

}  // namespace eng
