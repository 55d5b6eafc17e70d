// What the server refuses of a request once its headers are read, before any route or body
// is read, and the one byte range it serves of a whole answer. A request may have a body
// only if its method takes one; the body's size is one Content-Length of decimal digits.
// Of a Range header only a single range is served (several get the whole answer), as a 206
// with its Content-Range, or 416 when it starts past the end. Revalidation follows
// If-None-Match as HTTP has it. Depends on cpp-httplib.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class RequestRules {
  public:
    struct Refusal {
        int status;
        std::string reason;
    };

    static bool takesBody(const std::string& method);
    // Nothing for a request the routes may read.
    static std::optional<Refusal> refusalOf(const httplib::Request& req);
    // For an answer with status 200 and a size known before it is sent (a body or a sized
    // provider); others are left whole.
    static void applyRange(const httplib::Range& range, httplib::Response& res);
    // Whether an If-None-Match header value names the entity tag: "*", or a list of tags
    // compared weakly (W/"x" and "x" are the same tag). A malformed list names nothing.
    static bool noneMatchNames(std::string_view ifNoneMatch, std::string_view etag);
    // The bytes [first, last] of a size-byte answer that the range asks for; nothing when it
    // cannot be satisfied.
    static std::optional<std::pair<std::size_t, std::size_t>> span(const httplib::Range& range,
                                                                   std::size_t size);
};

}  // namespace devserver
