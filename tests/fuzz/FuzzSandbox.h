// Shared by the fuzz targets: a scratch folder (in memory when /dev/shm exists) that
// becomes the writable path and holds the settings store, a cap on the size of any file
// the process writes, and a check that aborts. A target frees within each input what it
// made in it: otherwise the fuzzer suspects a leak after every input and checks for one.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/store/SettingsStore.h"

namespace fuzzing {

// Made once per process and removed at exit; the writable path is <sandbox>/writable/.
inline const std::filesystem::path& sandbox() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "busride-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path made = pattern;
        std::filesystem::create_directories(made / "writable");
        eng::Files::shared().setWritablePath((made / "writable").string());
        eng::SettingsStore::resetShared();
        eng::Log::setEchoToStderr(false);
        // Lines below errors are not even formatted (an answer's log line is 16 KiB).
        eng::Log::setLevel(eng::LogLevel::Error);
        return made;
    }();
    // Gone when the run ends (a crash leaves it, beside its finding).
    static const bool cleanup = std::atexit([] {
                                    eng::SettingsStore::resetShared();
                                    std::error_code ec;
                                    std::filesystem::remove_all(sandbox(), ec);
                                }) == 0;
    (void)cleanup;
    return path;
}

inline std::string writablePath() {
    return (sandbox() / "writable").string() + "/";
}

// No file of the process may grow past `bytes`: a write beyond it raises SIGXFSZ, which
// the fuzzer reports as a finding instead of filling the disk. Only the soft limit is set,
// so that withoutFileSizeLimit can lift it for the target's own files.
inline bool limitFileSize(rlim_t bytes) {
    rlimit limit{bytes, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs `write` with no file-size limit (the input the target writes itself), then puts the
// limit back.
template <typename Write>
void withoutFileSizeLimit(Write write) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit lifted{RLIM_INFINITY, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lifted);
    write();
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A broken property is a finding, like a crash.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
