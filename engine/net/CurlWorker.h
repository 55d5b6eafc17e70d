// One libcurl worker thread running any number of transfers side by side (curl multi).
// A transfer is set up on the caller's thread, then handed over: the worker owns it,
// drives it and tells it once when curl is done. Destroying the worker cancels what is
// still running (the transfers are destroyed without being told) and joins the thread.
// Internal to engine/net; depends on libcurl. add() from any thread, the rest from the owner.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/TransferOptions.h"

namespace eng {

class CurlWorker {
  public:
    class Transfer {
      public:
        Transfer(const std::string& url, const TransferOptions& options);
        virtual ~Transfer();
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;

        CURL* handle() const { return easy_; }
        // Worker thread, once, when curl has finished the transfer (never after a cancel).
        virtual void finish(CURLcode code) = 0;

      protected:
        // Worker thread: body bytes within the size cap; false aborts the transfer.
        virtual bool consume(const char* data, std::size_t size) = 0;
        // Worker thread: bytes received so far and expected (0 while unknown).
        virtual void progressed(curl_off_t received, curl_off_t expected) {}

        long responseCode() const;
        // Why a transfer ended with `code`: the size cap, or curl's own description.
        std::string failureText(CURLcode code) const;

      private:
        static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
        static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                              curl_off_t);

        CURL* easy_;
        std::size_t maxBytes_;
        std::size_t received_ = 0;
        bool exceeded_ = false;
        char errorBuffer_[CURL_ERROR_SIZE] = {};
    };

    CurlWorker();
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void add(std::unique_ptr<Transfer> transfer);

  private:
    void run();

    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace eng
