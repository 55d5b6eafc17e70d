/*
 * Splits path text, creates folders and finds data beside the running program. The two creation
 * methods ignore the result of the creating call and judge success by whether the path is a
 * directory afterwards, so a folder made meanwhile by another process counts as success.
 * Filesystem errors go into error codes and come back as false, an empty string or the fallback.
 */
#include "engine/base/Paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

std::string Paths::parentFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const fs::path parent = fs::path(trimmed).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string Paths::folderPrefix(const std::string& path) {
    // A trailing "/" is not trimmed here, unlike in parentFolder: "a/b/" comes back whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Paths::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path partial;
    // Builds the path level by level: "a/b" tries "a", then "a/b". A trailing "/" yields an empty
    // last part, which is skipped.
    for (const fs::path& part : fs::path(path)) {
        partial /= part;
        if (part.empty() || fs::is_directory(partial, ec)) continue;
        // std::filesystem creates with 0777; a process running with umask 0 would then make
        // folders anyone may write into, so each level is made with others' write bit off.
        ::mkdir(partial.c_str(), 0777 & ~S_IWOTH);
    }
    return fs::is_directory(path, ec);
}

bool Paths::createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
    return fs::is_directory(path, ec);
}

std::string Paths::programFolder() {
    std::error_code ec;
    // On Linux this link names the running executable, whatever the current directory is.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : program.parent_path().string();
}

std::string Paths::besideProgramOr(const std::string& relative, const std::string& fallback) {
    const std::string folder = programFolder();
    if (folder.empty()) return fallback;
    std::error_code ec;
    // Folds ".." as text: "/opt/x/bin" with "../share" gives "/opt/x/share".
    const fs::path beside = (fs::path(folder) / relative).lexically_normal();
    return fs::exists(beside, ec) ? beside.string() : fallback;
}

}  // namespace eng
