// File utilities: search paths for reading assets, whole-file reads, the per-app
// writable directory, and small file-system operations. Relative names are looked up
// in the search paths in order (then as given); absolute names are used as they are.
// POSIX only. Main thread, except that lookups and whole-file reads are safe from any
// thread, also while the main thread changes the search paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace eng {

class Files {
  public:
    static Files& shared();
    // Back to defaults (no search paths, default writable path); for test isolation.
    static void resetShared();

    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& searchPaths() const;

    // Called with every name looked up (reads, existence checks, full paths) and whether it
    // was found; for tools that list what a program asks for. Null (the default) turns it
    // off. It runs on the looking-up thread (outside the lock, so it may use Files), so
    // it must be thread-safe.
    using LookupObserver = std::function<void(const std::string& name, bool found)>;
    void setLookupObserver(LookupObserver observer);

    // The full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    // Whole-file reads; empty (and false) when the file is missing or unreadable.
    bool getContents(const std::string& name, std::vector<std::uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;

    // Ends with "/". Default: $XDG_DATA_HOME (or ~/.local/share) + "/<app name>/", the
    // app name defaulting to the program's name. Created (with parents) when asked for.
    std::string getWritablePath() const;
    // Whether the path, as given, starts with the writable directory (made or not).
    bool isBelowWritablePath(const std::string& path) const;
    // "" goes back to the default; a missing trailing "/" is added.
    void setWritablePath(const std::string& path);
    void setAppName(const std::string& name);

    // Paths below are used as given (not looked up in the search paths), except that
    // getFileSize looks a relative name up like the reads do.

    // Writes atomically: a temporary file beside the target, fsync, then rename, so a
    // reader or a crash sees the old content or the new, never a torn file.
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    // Regular files and symbolic links only; false when nothing was removed.
    bool removeFile(const std::string& path) const;
    // Creates missing parents too; modes follow the process umask (never world-writable).
    // True when the directory exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Removes the directory and everything in it; links inside are removed, never followed.
    bool removeDirectory(const std::string& path) const;
    // Removes, below the folder, the part files (and staging folders) that runs killed
    // while writing left behind; those of this process stay. One log line when any went.
    std::size_t removeLeftoverParts(const std::string& folder) const;
    // Bytes, or -1 when there is no such file.
    long getFileSize(const std::string& path) const;

  private:
    enum class Kind { File, Directory };
    std::string resolve(const std::string& name, Kind kind) const;
    std::string find(const std::string& name, unsigned type) const;  // type: S_IFREG/S_IFDIR
    std::string writablePathText() const;

    mutable std::shared_mutex mutex_;  // guards the members below
    std::vector<std::string> searchPaths_;
    std::string writablePath_;  // "" means the default
    std::string appName_;       // "" means the program's name
    LookupObserver observer_;
};

}  // namespace eng
