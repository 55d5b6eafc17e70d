// The browser build's files on the server's own origin: the page folder (the web build:
// index.html, page.js, sw.js, busride.js, busride.wasm, the manifest and icons) at "/",
// the game's asset tree under "/assets/". Paths resolve as ContentFolder resolves them
// (nothing outside the folders). Every answer names its type and is revalidated on each
// use (no-cache with an entity tag from size and time), so a rebuilt page is seen at once
// and an unchanged one costs a 304. Text, the program and fonts go compressed where the
// client takes it, each version compressed once (EncodedBodies), never per request.
// Depends on ContentFolder, EncodedBodies, cpp-httplib (inside the .cpp). Any thread
// (copies share their compressed bodies). Every file names the build of the page folder
// (its build-id.txt, written by the web build) in X-Busride-Build, so that a page never
// runs a program or an asset tree of another build.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/EncodedBodies.h"

namespace httplib {
class Server;
}

namespace devserver {

class StaticSite {
  public:
    struct Answer {
        int status = 404;
        std::string type;
        std::shared_ptr<const std::string> body;  // with a 200
        std::string etag;                         // empty with a 404
        std::string encoding;                     // "br", "gzip" or "" (as it is)
        std::string build;  // the page folder's build id (build-id.txt), or ""
    };

    StaticSite(std::filesystem::path pageDir, std::filesystem::path assetDir);

    // path as requested (decoded, starting with '/'); ifNoneMatch and acceptEncoding the
    // request's headers. Each encoding of a file has its own entity tag.
    Answer answer(std::string_view path, std::string_view ifNoneMatch,
                  std::string_view acceptEncoding = {}) const;
    // Bodies compressed so far (by this site and its copies).
    std::size_t compressedBodies() const { return encoded_->made(); }
    // GET and HEAD of every path the server has no other route for.
    void mount(httplib::Server& http) const;

    static std::string contentTypeOf(const std::filesystem::path& file);

  private:
    std::filesystem::path pageDir_;
    std::filesystem::path assetDir_;
    std::shared_ptr<EncodedBodies> encoded_ = std::make_shared<EncodedBodies>();
};

}  // namespace devserver
