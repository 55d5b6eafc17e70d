// The settings store opened from a damaged file (as the browser build restores it from the
// page's storage): any bytes as the database file, the first byte choosing whether the rest
// is split into the file and its write-ahead log. The store opens it or starts afresh, and
// either way a value set and flushed is there after the store is opened again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSandbox.h"
#include "engine/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = fuzzing::sandbox() / "store";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "settings.sqlite").string();
    const std::size_t split = size > 1 && (data[0] & 1) ? 1 + (size - 1) / 2 : size;
    write(path, data + (size > 0 ? 1 : 0), split - (size > 0 ? 1 : 0));
    if (split < size) write(path + "-wal", data + split, size - split);

    {
        eng::SettingsStore store;
        fuzzing::check(store.open(path), "a damaged file still leaves a store that saves");
        (void)store.getStringForKey("current_ssl_version", "0");
        (void)store.getIntegerForKey("is_korean", -1);
        store.setIntegerForKey("fuzz_saved", 7);
        fuzzing::check(store.flush(), "the store saves");
    }
    eng::SettingsStore again;
    fuzzing::check(again.open(path), "the saved file opens");
    fuzzing::check(again.getIntegerForKey("fuzz_saved", 0) == 7, "what was saved is read back");
    return 0;
}
