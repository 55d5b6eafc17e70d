// The zip extraction: archive bytes in. Nothing may be written outside the storage folder,
// no link may be made, and the archive is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/MyDownloader.h"
#include "FuzzSandbox.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path storage = fuzzing::sandbox() / "writable" / "unzip";
    fs::create_directories(storage);
    {
        std::ofstream out(storage / "bundle.zip", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MyDownloader downloader("http://127.0.0.1/bundle.zip", storage.string() + "/");
    downloader.uncompress("bundle.zip");

    fuzzing::check(!fs::exists(storage / "bundle.zip"), "the archive is deleted");
    for (const auto& entry : fs::directory_iterator(fuzzing::sandbox())) {
        fuzzing::check(entry.path().filename() == "writable", "nothing beside the writable folder");
    }
    for (const auto& entry : fs::directory_iterator(fuzzing::sandbox() / "writable")) {
        const auto name = entry.path().filename().string();
        fuzzing::check(name == "unzip" || name.rfind("settings.sqlite", 0) == 0,
                       "nothing beside the storage folder");
    }
    for (const auto& entry : fs::recursive_directory_iterator(storage)) {
        fuzzing::check(!entry.is_symlink(), "no link is made");
    }
    fs::remove_all(storage);
    return 0;
}
