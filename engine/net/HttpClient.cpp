/*
 * Matches answers to requests by number. send() gives the worker a transfer holding copies of the
 * request's data and a weak pointer to Core, and keeps the request itself in a pending table.
 * finish() sorts the outcome into success or failure and posts it to the main-thread queue, where
 * deliver() takes the request back out of the table and runs its callback. Since the table is
 * touched only on the main thread, it needs no lock.
 */
#include "engine/net/HttpClient.h"

#include <cstdint>
#include <unordered_map>

#include "engine/net/TransferWorker.h"
#include "engine/time/MainThreadQueue.h"

namespace eng {

// Main-thread side of the client. Workers hold it only weakly: a result that arrives
// after the client is gone finds nothing to call.
struct HttpClient::Core {
    struct Result {
        std::uint64_t id = 0;
        long responseCode = 0;
        std::vector<char> data;
        bool succeeded = false;
        std::string errorText;
    };

    void deliver(Result result) {
        auto it = pending.find(result.id);
        if (it == pending.end()) return;
        RefPtr<HttpRequest> request = std::move(it->second);
        // Erased before the callback runs, so pendingCount() no longer counts this request, and a
        // callback that sends another may grow the table with no iterator still in use.
        pending.erase(it);
        // A copy: the callback may replace the request's callback or destroy the client.
        HttpRequest::Callback callback = request->responseCallback();
        if (!callback) return;
        auto response = make<HttpResponse>(request, result.responseCode, std::move(result.data),
                                           result.succeeded, std::move(result.errorText));
        callback(client, response.get());
    }

    HttpClient* client = nullptr;
    std::uint64_t nextId = 1;
    std::unordered_map<std::uint64_t, RefPtr<HttpRequest>> pending;
    SendObserver observer;
};

// Worker-side copy of a request: nothing reference-counted crosses the thread.
class HttpTransfer : public Transfer {
  public:
    HttpTransfer(const HttpRequest& request, std::uint64_t id, std::weak_ptr<HttpClient::Core> core)
        : Transfer({request.url(), request.requestType() == HttpRequest::Type::Post,
                    request.requestData(), request.headers(), request.options()}),
          core_(std::move(core)) {
        result_.id = id;
    }

    void finish(const TransferOutcome& outcome) override {
        result_.responseCode = outcome.status;
        if (!outcome.completed) {
            result_.errorText = outcome.errorText;
        } else if (result_.responseCode < 200 || result_.responseCode > 299) {
            // A complete answer can still be a failure: a 404 page gives succeeded false and the
            // text "HTTP status 404", while its body stays in the result.
            result_.errorText = "HTTP status " + std::to_string(result_.responseCode);
        } else {
            result_.succeeded = true;
        }
        MainThreadQueue::shared().post(
            [core = std::move(core_), result = std::move(result_)]() mutable {
                // The locked pointer keeps Core alive until deliver() returns, even when the
                // callback destroys the client. If the client went first, the result is dropped.
                if (auto c = core.lock()) c->deliver(std::move(result));
            });
    }

  protected:
    bool consume(const char* data, std::size_t size) override {
        result_.data.insert(result_.data.end(), data, data + size);
        return true;
    }

  private:
    std::weak_ptr<HttpClient::Core> core_;
    HttpClient::Core::Result result_;
};

namespace {

std::unique_ptr<HttpClient>& instance() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

}  // namespace

HttpClient* HttpClient::shared() {
    auto& client = instance();
    if (!client) client = std::make_unique<HttpClient>();
    return client.get();
}

void HttpClient::destroyInstance() {
    instance().reset();
}

HttpClient::HttpClient() : core_(std::make_shared<Core>()), worker_(TransferWorker::create()) {
    core_->client = this;
}

HttpClient::~HttpClient() {
    worker_.reset();  // cancels and joins: nothing runs on the worker past this line
    core_.reset();
}

void HttpClient::send(RefPtr<HttpRequest> request) {
    if (!request) return;
    if (core_->observer) core_->observer(*request);
    const std::uint64_t id = core_->nextId++;
    // The transfer copies from *request, so it is built before the pointer is moved into the
    // table. Filing the id after add() loses no answer, because deliver() runs from the queue and
    // not inside this call.
    worker_->add(std::make_unique<HttpTransfer>(*request, id, core_));
    core_->pending.emplace(id, std::move(request));
}

void HttpClient::setSendObserver(SendObserver observer) {
    core_->observer = std::move(observer);
}

std::size_t HttpClient::pendingCount() const {
    return core_->pending.size();
}

}  // namespace eng
