#include "server/ContentFolder.h"

#include <algorithm>

namespace devserver {

namespace fs = std::filesystem;

ContentFolder::ContentFolder(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> ContentFolder::resolve(std::string_view relative) const {
    if (relative.empty() || relative.front() == '/') return std::nullopt;
    if (relative.find('\\') != std::string_view::npos) return std::nullopt;
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        // "." and ".." too: a dot-file (a tool's state, an editor's swap file) is never content.
        if (part.empty() || part.front() == '.') return std::nullopt;
        start = end + 1;
    }

    // The lexical checks keep the request inside; canonical paths catch links that leave.
    std::error_code ec;
    const fs::path root = fs::canonical(root_, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(root / fs::path(std::string(relative)), ec);
    if (ec) return std::nullopt;
    const auto [rootEnd, fileIt] =
        std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileIt == file.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

}  // namespace devserver
