// The browser's TransferWorker: each transfer is one fetch() of the page, streamed body
// piece by piece into the transfer (which keeps the size cap), with the connect time-out
// running until the answer's headers arrive and the transfer time-out over the whole.
// Only http and https addresses are fetched. The page calls back on the main thread
// between frames; transfers hand their results on through the main-thread queue as they
// do on the desktop. Destroying the worker aborts its fetches, and none reports after.
// A redirect is not followed unless asked: the browser does not show it, so it ends the
// transfer as a failure. Internal to engine/net; emscripten builds only. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/net/TransferWorker.h"

namespace eng {

class FetchWorker : public TransferWorker {
  public:
    FetchWorker() = default;
    ~FetchWorker() override;
    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    void add(std::unique_ptr<Transfer> transfer) override;

    // From the page: a body piece (false stops the fetch), and the end of a fetch.
    static bool onData(int id, const char* data, std::size_t size, double expected);
    static void onEnd(int id, bool completed, long status, int code, const char* text);

  private:
    struct Live {
        std::unique_ptr<Transfer> transfer;
        std::int64_t received = 0;
    };
    std::map<int, Live> live_;
};

}  // namespace eng
