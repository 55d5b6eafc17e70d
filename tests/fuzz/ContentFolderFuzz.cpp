// The server's request paths: any decoded path resolved in a folder holding files, a
// subfolder, dot-files and links that lead out. A resolved path is always a regular file
// inside the folder, reached through no dot-named component, and never the file outside.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "FuzzSandbox.h"
#include "server/ContentFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path root = [] {
        const fs::path base = fuzzing::sandbox() / "content";
        fs::create_directories(base / "served" / "sub");
        fs::create_directories(base / "served" / ".git");
        fs::create_directories(base / "outside");
        for (const char* name : {"served/a.png", "served/sub/b.png", "served/.hidden",
                                 "served/.git/config", "outside/secret"})
            std::ofstream(base / name) << name;
        fs::create_symlink(base / "outside", base / "served" / "out");
        fs::create_symlink(base / "outside" / "secret", base / "served" / "secret.png");
        return base / "served";
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const devserver::ContentFolder content(folder());
    const auto file = content.resolve(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!file) return 0;
    std::error_code ec;
    const fs::path root = fs::canonical(folder(), ec);
    fuzzing::check(fs::is_regular_file(*file, ec), "a regular file");
    const fs::path relative = file->lexically_relative(root);
    fuzzing::check(!relative.empty() && *relative.begin() != "..", "inside the folder");
    for (const fs::path& part : relative)
        fuzzing::check(part.string().front() != '.', "no dot-named component");
    return 0;
}
