// Part files that a killed run left behind: written beside their targets under names made
// of the writer's process id and a serial ("<name>.tmp.PID.N" by writeDataToFile and the zip
// staging folders, "<name>.part-PID-N" by the file downloader), never renamed into place.
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/media/Files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Digits, then `separator`, then digits, to the end of the text; the first digits are the
// process id.
bool endsWithIdAndSerial(std::string_view tail, char separator, long& pid) {
    const auto split = tail.find(separator);
    if (split == 0 || split == std::string_view::npos || split + 1 == tail.size()) return false;
    const auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(tail.substr(0, split)) || !digits(tail.substr(split + 1)) || split > 9)
        return false;
    pid = std::stol(std::string(tail.substr(0, split)));
    return true;
}

bool isPartName(std::string_view name) {
    long pid = 0;
    bool matched = false;
    for (const auto& [marker, separator] :
         {std::pair<std::string_view, char>{".tmp.", '.'}, {".part-", '-'}}) {
        const auto at = name.rfind(marker);
        if (at != std::string_view::npos && at > 0 &&
            endsWithIdAndSerial(name.substr(at + marker.size()), separator, pid))
            matched = true;
    }
    // This run's own are still being written.
    return matched && pid != long(::getpid());
}

}  // namespace

std::size_t Files::removeLeftoverParts(const std::string& folder) const {
    std::error_code ec;
    std::vector<fs::path> found;
    // Links are not followed: only what lies in the folder itself goes.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!isPartName(it->path().filename().string())) continue;
        found.push_back(it->path());
        if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
    }
    std::size_t removed = 0;
    for (const fs::path& path : found) {
        if (fs::remove_all(path, ec) > 0 && !ec) ++removed;
    }
    if (removed > 0) log("removed %zu part files left by earlier runs", removed);
    return removed;
}

}  // namespace eng
