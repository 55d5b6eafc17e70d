// Compressed forms of the static files, made once per file version (its entity tag) and
// kept, so that no request pays for compression: brotli where the client takes it, else
// gzip. Only types that shrink are encoded (text, the program, fonts); pictures and
// sounds are already compressed. Depends on brotli's encoder and zlib. Any thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace devserver {

class EncodedBodies {
  public:
    enum class Encoding { Identity, Gzip, Brotli };

    // The encoding a request's Accept-Encoding header allows for a file of this type.
    static Encoding choose(std::string_view acceptEncoding, std::string_view contentType);
    static const char* name(Encoding encoding);  // "br", "gzip" or ""

    // The body in that encoding, made on first use of this tag and kept; null when the
    // encoding fails. Bodies of tags no longer asked for are dropped when the cache is full.
    std::shared_ptr<const std::string> get(const std::string& etag, Encoding encoding,
                                           const std::string& body);
    // How many bodies were compressed so far.
    std::size_t made() const;

  private:
    static std::string compress(Encoding encoding, const std::string& body);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>> bodies_;
    std::size_t bytes_ = 0;
    std::size_t made_ = 0;
};

}  // namespace devserver
