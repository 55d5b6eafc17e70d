/*
 * Stateless checks on a request's headers and the rewriting of a finished answer for a byte range.
 * refusalOf() decides from method, Content-Length and Transfer-Encoding whether the end of the
 * request is certain, which keeps a reused connection in step. applyRange() asks span() for the
 * bytes wanted and turns a 200 into a 206 or 416. noneMatchNames() stands apart and only compares
 * entity tags.
 */
#include "server/RequestRules.h"

#include <memory>

namespace devserver {

namespace {

// At most 18 digits: every such number fits the library's 64-bit sizes.
bool isByteCount(const std::string& value) {
    // Signs and blanks fail the digit test below, and leading zeros count towards the 18.
    if (value.empty() || value.size() > 18) return false;
    for (const char c : value)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view withoutWeakMark(std::string_view tag) {
    return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag;
}

}  // namespace

// Scans tag by tag, from quote to quote, so a comma inside a tag does not split it. For the list
// "a", W/"b" and the entity tag "b", the second item matches once its W/ is skipped. Scanning
// stops at the first malformed item, but tags before it have already been compared.
bool RequestRules::noneMatchNames(std::string_view ifNoneMatch, std::string_view etag) {
    const std::string_view list = trimmed(ifNoneMatch);
    // "*" stands for any current version, so it matches only if there is a tag at all.
    if (list == "*") return !etag.empty();
    const std::string_view wanted = withoutWeakMark(etag);
    std::size_t i = 0;
    while (i < list.size()) {
        if (list[i] == ' ' || list[i] == '\t' || list[i] == ',') {
            ++i;
            continue;
        }
        if (list.substr(i, 2) == "W/") i += 2;
        if (i >= list.size() || list[i] != '"') return false;
        const std::size_t close = list.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        if (list.substr(i, close + 1 - i) == wanted) return true;
        i = close + 1;
    }
    return false;
}

// refusalOf() relies on this list: a method left out is treated as one whose body nobody reads,
// and is refused if it announces one.
bool RequestRules::takesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" ||
           method == "PRI";
}

std::optional<RequestRules::Refusal> RequestRules::refusalOf(const httplib::Request& req) {
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    const bool encoded = req.has_header("Transfer-Encoding");
    // Two lengths, or one the library would read a prefix of: the body's end is not known,
    // and what follows it would be read as the next request.
    if (lengths > 1) return Refusal{400, "a request states one Content-Length"};
    // Gives an empty string when the header is absent, so the check below applies only if one was
    // sent.
    const std::string length = req.get_header_value("Content-Length");
    if (lengths == 1 && !isByteCount(length))
        return Refusal{400, "Content-Length is not a number of bytes"};
    // A GET with "Content-Length: 0" passes, since nothing follows it; with 5 it gets 400. Methods
    // that take a body must state a length even for an empty one.
    if (!takesBody(req.method)) {
        // Never read, its body would be taken for the next request.
        if (encoded || (lengths == 1 && length.find_first_not_of('0') != std::string::npos))
            return Refusal{400, "a " + req.method + " request has no body"};
        return std::nullopt;
    }
    // A body that does not state its size could only be read to its end to be judged.
    if (encoded || lengths == 0) return Refusal{411, "a body needs its Content-Length"};
    return std::nullopt;
}

// A negative first means a suffix, a negative last an open end. For 1000 bytes, (-1, 500) gives
// 500 to 999, (900, 2000) is cut to 900 to 999, and (1000, -1) gives nothing.
std::optional<std::pair<std::size_t, std::size_t>> RequestRules::span(const httplib::Range& range,
                                                                      std::size_t size) {
    const auto [first, last] = range;
    // Without this, size - 1 would wrap around for an empty answer.
    if (size == 0) return std::nullopt;
    if (first < 0) {  // the last `last` bytes
        if (last <= 0) return std::nullopt;
        const auto count = static_cast<std::size_t>(last);
        return std::make_pair(count >= size ? 0 : size - count, size - 1);
    }
    const auto from = static_cast<std::size_t>(first);
    if (from >= size || (last >= 0 && last < first)) return std::nullopt;
    const std::size_t to = last < 0 ? size - 1 : std::min(static_cast<std::size_t>(last), size - 1);
    return std::make_pair(from, to);
}

void RequestRules::applyRange(const httplib::Range& range, httplib::Response& res) {
    if (res.status != 200) return;
    const bool sized = !res.body.empty() || (res.content_provider_ && res.content_length_ > 0 &&
                                             !res.is_chunked_content_provider_);
    if (!sized && res.content_provider_) return;  // streamed: sent whole
    const std::size_t size = res.body.empty() ? res.content_length_ : res.body.size();
    const auto part = span(range, size);
    // set_header adds a header instead of replacing it, so an old length would otherwise go out
    // beside the new one.
    res.headers.erase("Content-Length");
    if (!part) {
        res.status = 416;
        res.body.clear();
        res.content_provider_ = nullptr;
        res.content_length_ = 0;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_header("Content-Length", "0");
        return;
    }
    const auto [from, to] = *part;
    // Both ends are inclusive: 0 to 99 is 100 bytes.
    const std::size_t count = to - from + 1;
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) +
                                        "/" + std::to_string(size));
    res.set_header("Content-Length", std::to_string(count));
    if (!res.body.empty()) {
        res.body = res.body.substr(from, count);
        return;
    }
    res.content_length_ = count;
    // The library counts offsets from 0 within the part, while the original provider counts from
    // the start of the whole. With from = 500, a request for offset 0 is passed on as 500.
    res.content_provider_ = [whole = std::move(res.content_provider_), start = from](
                                std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return whole(start + offset, length, sink);
    };
}

}  // namespace devserver
