/*
 * Picks a compressed form for an answer and keeps the results in memory. choose() settles the
 * encoding from the file type and the Accept-Encoding header; get() then looks the body up by
 * entity tag plus encoding name and compresses it on a miss. The mutex guards the map and both
 * counters but is not held during compression, so a slow encode does not block other requests.
 * Callers share ownership of what they get, so a body being sent survives the cache being emptied.
 */
#include "server/EncodedBodies.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdlib>

namespace devserver {

namespace {

// Once per file version, so the smaller answer is worth a slower encoder; not brotli's
// slowest quality, which costs seconds for the program on a first request.
constexpr int kBrotliQuality = 9;
constexpr int kGzipLevel = 9;
// The whole page and asset tree fit many times over.
constexpr std::size_t kMaxCachedBytes = 256u << 20;

// Whether the header lists the coding, without q=0: "gzip, deflate, br" or "br;q=0.5".
bool token(std::string_view header, std::string_view coding) {
    auto trim = [](std::string_view v) {
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        return v;
    };
    // Takes one comma-separated item per round; the first one naming the coding decides. substr
    // with npos as its length takes the rest, which covers items without a comma or semicolon.
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semi = item.find(';');
        if (trim(item.substr(0, semi)) != coding) continue;
        if (semi == std::string_view::npos) return true;
        const std::string_view q = trim(item.substr(semi + 1));
        if (q.substr(0, 2) != "q=") return true;
        // "br;q=0" gives false and "br;q=0.5" true. The copy into a string is needed because
        // strtod reads up to a terminating zero, which a view lacks.
        return std::strtod(std::string(q.substr(2)).c_str(), nullptr) > 0;
    }
    return false;
}

// "text/" is matched as a prefix, so "text/html; charset=utf-8" counts; the other types must match
// exactly, without parameters.
bool shrinks(std::string_view type) {
    return type.substr(0, 5) == "text/" || type == "application/wasm" ||
           type == "application/json" || type == "application/xml" ||
           type == "application/manifest+json" || type == "font/ttf";
}

}  // namespace

// Brotli wins whenever it is accepted at all; q values are not ranked, so "gzip, br;q=0.1" still
// gives Brotli.
EncodedBodies::Encoding EncodedBodies::choose(std::string_view acceptEncoding,
                                              std::string_view contentType) {
    if (!shrinks(contentType)) return Encoding::Identity;
    if (token(acceptEncoding, "br")) return Encoding::Brotli;
    if (token(acceptEncoding, "gzip")) return Encoding::Gzip;
    return Encoding::Identity;
}

const char* EncodedBodies::name(Encoding encoding) {
    switch (encoding) {
        case Encoding::Brotli:
            return "br";
        case Encoding::Gzip:
            return "gzip";
        default:
            return "";
    }
}

// An empty result means failure. Whatever is not Brotli is made as gzip, so Identity must not be
// passed in.
std::string EncodedBodies::compress(Encoding encoding, const std::string& body) {
    if (encoding == Encoding::Brotli) {
        // The bound is 0 when it does not fit a size_t, hence the fallback size. The same variable
        // then carries the capacity into the encoder and the written length out.
        std::size_t size = BrotliEncoderMaxCompressedSize(body.size());
        std::string out(size ? size : body.size() + 1024, '\0');
        size = out.size();
        if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                   body.size(), reinterpret_cast<const uint8_t*>(body.data()),
                                   &size, reinterpret_cast<uint8_t*>(out.data())))
            return {};
        out.resize(size);
        return out;
    }
    z_stream z{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    if (deflateInit2(&z, kGzipLevel, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound covers the worst case for the settings above, so a single deflate call with
    // Z_FINISH can complete the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Runs on success and failure alike to free zlib's state, so the result is judged only
    // afterwards.
    deflateEnd(&z);
    return result == Z_STREAM_END ? out : std::string();
}

std::shared_ptr<const std::string> EncodedBodies::get(const std::string& etag, Encoding encoding,
                                                      const std::string& body) {
    const std::string key = etag + name(encoding);
    {
        std::lock_guard lock(mutex_);
        const auto it = bodies_.find(key);
        if (it != bodies_.end()) return it->second;
    }
    // Outside the lock: two first requests may both compress; either result is right.
    std::string encoded = compress(encoding, body);
    // A failure is not cached, so the next request tries again.
    if (encoded.empty() && !body.empty()) return nullptr;
    auto kept = std::make_shared<const std::string>(std::move(encoded));
    std::lock_guard lock(mutex_);
    ++made_;
    // Empties the whole cache rather than picking victims: with 250 MiB kept, a new 10 MiB body
    // leaves just those 10 MiB.
    if (bytes_ + kept->size() > kMaxCachedBytes) {
        bodies_.clear();
        bytes_ = 0;
    }
    // If another thread stored this key meanwhile, its body stays and is returned, and the size is
    // not counted twice.
    const auto [it, added] = bodies_.emplace(key, kept);
    if (added) bytes_ += kept->size();
    return it->second;
}

std::size_t EncodedBodies::made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

}  // namespace devserver
