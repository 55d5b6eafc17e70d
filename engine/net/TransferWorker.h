// Runs Transfers side by side: the platform's transport (CurlWorker on the desktop, a
// libcurl worker thread; FetchWorker in the browser, the page's fetch on the main
// thread). A transfer handed to add() belongs to the worker, which tells it once how it
// ended; destroying the worker cancels what is still running, without telling.
// Internal to engine/net. add() and the destructor from the owner's thread.
#pragma once

#include <memory>

#include "engine/net/Transfer.h"

namespace eng {

class TransferWorker {
  public:
    // The platform's worker.
    static std::unique_ptr<TransferWorker> create();

    virtual ~TransferWorker() = default;
    virtual void add(std::unique_ptr<Transfer> transfer) = 0;
};

}  // namespace eng
