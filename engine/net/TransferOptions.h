// Limits of one network transfer (an HTTP request or a file download). The defaults are
// the engine's own, since the game sets none. No dependencies; a plain value type, usable
// from any thread.
#pragma once

#include <chrono>
#include <cstddef>

namespace eng {

struct TransferOptions {
    // Time allowed to establish the connection (0: the library's own limit).
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    // Time allowed for the whole transfer, connecting included (0: no limit).
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(60)};
    // Bytes of response body accepted; a larger answer fails the transfer.
    std::size_t maxResponseBytes = std::size_t{32} * 1024 * 1024;
    // A 3xx answer is delivered as it is unless this is set.
    bool followRedirects = false;
};

}  // namespace eng
