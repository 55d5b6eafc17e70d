// A fresh directory (under the system's temporary folder unless told otherwise) for one
// test, removed with all it holds when the test ends: the one scratch folder of the tests. The
// prefix names the suite, so leftovers of a crash are easy to trace.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace testsupport {

class ScratchDir {
  public:
    // Inside base (the system's temporary folder when empty).
    explicit ScratchDir(const std::string& prefix = "busride-test",
                        const std::filesystem::path& base = {}) {
        std::string pattern =
            ((base.empty() ? std::filesystem::temp_directory_path() : base) / (prefix + "-XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The path of name inside, as text (a trailing "/" of name is kept).
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace testsupport
