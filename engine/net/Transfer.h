// One network transfer as a TransferWorker runs it: what to send (TransferRequest), the
// body bytes as they arrive (within the response size cap), progress, and how it ended
// (TransferOutcome). HttpClient and FileDownloader derive their transfers from it; the
// worker that runs them is the platform's (libcurl on the desktop, fetch in the browser).
// No dependencies beyond TransferOptions. Called on the worker's thread once handed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/TransferOptions.h"

namespace eng {

struct TransferRequest {
    std::string url;
    bool post = false;
    std::string body;
    std::vector<std::string> headers;  // whole lines, "Name: value"
    TransferOptions options;
};

struct TransferOutcome {
    // The whole answer arrived (any status); false: refused, timed out, too large, ...
    bool completed = false;
    long status = 0;  // the HTTP status, 0 when no answer arrived
    // Why it did not complete: the transport's code (libcurl's numbering, which the
    // browser's transport follows for the same causes) and a description.
    int errorCode = 0;
    std::string errorText;
};

// Transport codes shared by every worker (libcurl's values).
enum TransferError : int {
    kTransferUnsupportedProtocol = 1,
    kTransferCouldNotConnect = 7,
    kTransferWriteFailed = 23,
    kTransferTimedOut = 28,
    kTransferTooLarge = 63,
};

class Transfer {
  public:
    explicit Transfer(TransferRequest request) : request_(std::move(request)) {}
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    const TransferRequest& request() const { return request_; }

    // Workers hand every body piece here; false stops the transfer (the cap was passed
    // or the consumer refused), after which tooLarge() tells which.
    bool accept(const char* data, std::size_t size) {
        if (size > request_.options.maxResponseBytes - received_) {
            tooLarge_ = true;
            return false;
        }
        received_ += size;
        return consume(data, size);
    }
    void markTooLarge() { tooLarge_ = true; }
    bool tooLarge() const { return tooLarge_; }
    std::string tooLargeText() const {
        return "response larger than " + std::to_string(request_.options.maxResponseBytes) +
               " bytes";
    }

    // Bytes received so far and expected (0 while unknown).
    virtual void progressed(std::int64_t received, std::int64_t expected) {}
    // Once, when the worker is done with it (never after a cancel).
    virtual void finish(const TransferOutcome& outcome) = 0;

  protected:
    virtual bool consume(const char* data, std::size_t size) = 0;

  private:
    TransferRequest request_;
    std::size_t received_ = 0;
    bool tooLarge_ = false;
};

}  // namespace eng
