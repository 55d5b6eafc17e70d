// The zip extraction: archive bytes in (any length), unpacked under small limits into a
// folder whose files the process cannot grow past the per-file limit (a larger write is a
// finding). The extraction runs as the downloader's worker runs it, without the downloader
// itself (whose transfer thread each input would start and stop).
// Nothing may be written outside the storage folder, no link may be made, the archive is
// gone afterwards, and the folder holds no more than the total limit (nothing at all when
// the extraction failed).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/ZipExtraction.h"
#include "FuzzSandbox.h"

namespace fs = std::filesystem;

namespace {

constexpr ZipExtraction::Limits kLimits{1 << 20, 256 << 10, 64};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path storage = fuzzing::sandbox() / "writable" / "unzip";
    static const bool budget = fuzzing::limitFileSize(kLimits.entryBytes + 1);
    (void)budget;
    fs::create_directories(storage);
    fuzzing::withoutFileSizeLimit([&] {
        std::ofstream out(storage / "bundle.zip", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    });
    const bool unpacked =
        ZipExtraction(storage.string() + "/", kLimits, nullptr).run("bundle.zip") ==
        ZipExtraction::Result::Done;

    fuzzing::check(!fs::exists(storage / "bundle.zip"), "the archive is deleted");
    for (const auto& entry : fs::directory_iterator(fuzzing::sandbox())) {
        fuzzing::check(entry.path().filename() == "writable", "nothing beside the writable folder");
    }
    for (const auto& entry : fs::directory_iterator(fuzzing::sandbox() / "writable")) {
        const auto name = entry.path().filename().string();
        fuzzing::check(name == "unzip" || name.rfind("settings.sqlite", 0) == 0,
                       "nothing beside the storage folder");
    }
    std::uintmax_t bytes = 0;
    std::size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(storage)) {
        fuzzing::check(!entry.is_symlink(), "no link is made");
        if (entry.is_regular_file()) bytes += entry.file_size();
        ++entries;
    }
    fuzzing::check(bytes <= kLimits.totalBytes, "no more than the total limit on disk");
    fuzzing::check(entries <= 2 * kLimits.entries, "no more files and folders than the limits");
    fuzzing::check(unpacked || entries == 0, "a failed extraction leaves nothing");
    fs::remove_all(storage);
    return 0;
}
