// The browser build's files on the server's own origin: the page folder (the web build:
// index.html, page.js, sw.js, busride.js, busride.wasm, the manifest and icons) at "/",
// the game's asset tree under "/assets/". Paths resolve as ContentFolder resolves them
// (nothing outside the folders). Every answer names its type and is revalidated on each
// use (no-cache with an entity tag from size and time), so a rebuilt page is seen at once
// and an unchanged one costs a 304. Depends on ContentFolder, cpp-httplib (inside the
// .cpp). Immutable after construction: any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace devserver {

class StaticSite {
  public:
    struct Answer {
        int status = 404;
        std::string type;
        std::string body;
        std::string etag;  // empty with a 404
    };

    StaticSite(std::filesystem::path pageDir, std::filesystem::path assetDir);

    // path as requested (decoded, starting with '/'); ifNoneMatch the request's header.
    Answer answer(std::string_view path, std::string_view ifNoneMatch) const;
    // GET and HEAD of every path the server has no other route for.
    void mount(httplib::Server& http) const;

    static std::string contentTypeOf(const std::filesystem::path& file);

  private:
    std::filesystem::path pageDir_;
    std::filesystem::path assetDir_;
};

}  // namespace devserver
