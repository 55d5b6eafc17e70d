// Unpacks one zip archive (minizip) into a storage directory for MyDownloader, within size
// limits. Entries that would land outside the directory (absolute names, ".." climbing above
// it, symbolic links, links already in the directory) are skipped. Files are written into a
// staging folder beside the directory (a name no entry can reach) and renamed into place
// when the whole archive is done, so an extraction that fails (over a limit, a damaged
// entry, cancelled) removes what it wrote and made, and replaces nothing.
// Depends on minizip and engine/base (Log). Any one thread; touches only the file system.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class ZipExtraction {
  public:
    // What one archive may unpack to. A certificate bundle is a few hundred KB; the defaults
    // leave it ample room and keep a hostile archive from filling the device.
    struct Limits {
        std::uint64_t totalBytes = std::uint64_t{16} << 20;  // all files together
        std::uint64_t entryBytes = std::uint64_t{8} << 20;   // one file
        std::uint64_t entries = 1024;  // entries the archive lists, and directories made
    };

    enum class Result {
        Done,        // every entry unpacked (those that would land outside skipped)
        Unreadable,  // the archive cannot be opened or its global information read
        OverLimits,  // over a limit, sizes that lie, or cancelled: nothing is left behind
        Damaged,     // an entry that cannot be read or written: nothing is left behind
    };

    // storagePath ends with "/". `cancel` (may be null) is polled between pieces.
    ZipExtraction(std::string storagePath, Limits limits, const std::atomic<bool>* cancel);

    // Unpacks storage path + archiveName and deletes the archive on every path.
    Result run(const std::string& archiveName);

  private:
    std::string storagePath_;
    Limits limits_;
    const std::atomic<bool>* cancel_;
};
