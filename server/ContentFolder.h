// A folder whose files are served by request path. A path resolves only to a regular file
// inside the folder: absolute paths, components starting with a dot (".", ".." and every
// dot-file or dot-folder), backslashes, NUL bytes and symbolic links leading out of the
// folder are refused. Depends on std::filesystem.
// Immutable after construction: any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace devserver {

class ContentFolder {
  public:
    explicit ContentFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // relative is the decoded request path below the folder's URL prefix, e.g. "event_1.png".
    std::optional<std::filesystem::path> resolve(std::string_view relative) const;

  private:
    std::filesystem::path root_;
};

}  // namespace devserver
