// The outcome of one HttpRequest: HTTP status, the body bytes exactly as received (NUL
// bytes kept), whether it succeeded, why not, and the request it answers (with its tag).
// Depends on engine/base (Ref). Main thread: made by HttpClient for the response callback.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"

namespace eng {

class HttpResponse : public Ref {
  public:
    HttpResponse(RefPtr<HttpRequest> request, long responseCode, std::vector<char> data,
                 bool succeeded, std::string errorText)
        : request_(std::move(request)),
          responseCode_(responseCode),
          data_(std::move(data)),
          succeeded_(succeeded),
          errorText_(std::move(errorText)) {}

    HttpRequest* request() const { return request_.get(); }
    const std::string& tag() const { return request_->tag(); }

    // 0 when no HTTP answer arrived (refused, timed out, ...).
    long responseCode() const { return responseCode_; }
    // Whatever body arrived, also for failed answers such as a 404 page.
    const std::vector<char>& responseData() const { return data_; }
    // The transfer completed and the status is 2xx.
    bool succeeded() const { return succeeded_; }
    // Empty on success.
    const std::string& errorText() const { return errorText_; }

  private:
    RefPtr<HttpRequest> request_;
    long responseCode_;
    std::vector<char> data_;
    bool succeeded_;
    std::string errorText_;
};

}  // namespace eng
