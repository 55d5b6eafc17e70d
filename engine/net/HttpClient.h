// The process-wide HTTP client: sends HttpRequests through the platform's transport (a
// libcurl worker thread; the browser's fetch) and calls each request's callback on the
// main thread through MainThreadQueue::shared(), never inside send().
// Destroying the client cancels what is in flight; no callback of it runs afterwards.
// Depends on engine/base, engine/time (MainThreadQueue), net/TransferWorker. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace eng {

class TransferWorker;
class HttpTransfer;

class HttpClient {
  public:
    // Watches every request handed to send (test harnesses list what a scene sent).
    using SendObserver = std::function<void(const HttpRequest& request)>;

    // Created on first use; after destroyInstance a later use creates a fresh client.
    static HttpClient* shared();
    static void destroyInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Takes a reference to the request until its callback has run (or the client is gone).
    void send(RefPtr<HttpRequest> request);
    void setSendObserver(SendObserver observer);
    // Requests sent and not yet answered on the main thread.
    std::size_t pendingCount() const;

  private:
    friend class HttpTransfer;
    struct Core;
    std::shared_ptr<Core> core_;
    std::unique_ptr<TransferWorker> worker_;
};

}  // namespace eng
