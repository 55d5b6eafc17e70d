// One file download of FileDownloader: where from, where to, and the caller's own id.
// Plain value type, usable from any thread.
#pragma once

#include <string>

namespace eng {

struct DownloadTask {
    std::string requestURL;
    // The file the download ends up in; its directory must exist.
    std::string storagePath;
    std::string identifier;
};

}  // namespace eng
