// The desktop's TransferWorker: one libcurl worker thread running any number of
// transfers side by side (curl multi). A transfer is set up on the caller's thread, then
// handed over: the worker owns it, drives it and tells it once when curl is done.
// Destroying the worker cancels what is still running (the transfers are destroyed
// without being told) and joins the thread.
// Internal to engine/net; depends on libcurl. add() from any thread, the rest from the owner.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/TransferWorker.h"

namespace eng {

class CurlWorker : public TransferWorker {
  public:
    CurlWorker();
    ~CurlWorker() override;
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void add(std::unique_ptr<Transfer> transfer) override;

  private:
    class Easy;
    void run();

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Easy>> incoming_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng
