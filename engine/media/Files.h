// File utilities: search paths for reading assets, whole-file reads, the per-app
// writable directory, and small file-system operations. Relative names are looked up
// in the search paths in order (then as given); absolute names are used as they are.
// Main thread, except that reads of whole files are safe from any thread.
#pragma once

#include <cstdint>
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

    // The full path of an existing file, or "" when no search path holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;

    // Whole-file reads; empty (and false) when the file is missing or unreadable.
    bool getContents(const std::string& name, std::vector<std::uint8_t>& out) const;
    std::string getStringFromFile(const std::string& name) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;

    // Ends with "/". Default: $XDG_DATA_HOME (or ~/.local/share) + "/<app name>/".
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    void setAppName(const std::string& name);

    // Writes atomically: a temporary file beside the target, then rename.
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Creates missing parents too; modes follow the process umask (never world-writable).
    bool createDirectory(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;
    long getFileSize(const std::string& path) const;
};

}  // namespace eng
