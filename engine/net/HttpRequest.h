// One HTTP request for HttpClient: method, URL, body bytes, header lines, a tag that comes
// back on the response, the response callback and the transfer limits.
// Depends on engine/base (Ref). Main thread: build it there and hand it to HttpClient::send.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/TransferOptions.h"

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
  public:
    enum class Type { Get, Post };
    // Runs on the main thread; the response lives at least for the duration of the call.
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    void setRequestType(Type type) { type_ = type; }
    Type requestType() const { return type_; }

    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }

    // The body sent with a POST, byte for byte (NUL bytes included).
    void setRequestData(const char* data, std::size_t size) { body_.assign(data, size); }
    void setRequestData(std::string body) { body_ = std::move(body); }
    const std::string& requestData() const { return body_; }

    // Whole header lines such as "Content-Type: application/json".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& headers() const { return headers_; }

    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& tag() const { return tag_; }

    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& responseCallback() const { return callback_; }

    void setOptions(const TransferOptions& options) { options_ = options; }
    TransferOptions& options() { return options_; }
    const TransferOptions& options() const { return options_; }

  private:
    Type type_ = Type::Get;
    std::string url_;
    std::string body_;
    std::vector<std::string> headers_;
    std::string tag_;
    Callback callback_;
    TransferOptions options_;
};

}  // namespace eng
