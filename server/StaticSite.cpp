/*
 * Turns a GET path into an HTTP reply read from disk. The handler that mount registers passes the
 * path and If-None-Match to answer, which picks a folder, builds a tag from the file's metadata
 * and reads the body only when the client's tag differs. An Answer starts as a 404, so each early
 * return means "not found". Nothing is cached between requests: every one looks at the disk again.
 */
#include "server/StaticSite.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "server/ContentFolder.h"

namespace devserver {

namespace {

// The closing slash matters: "/assets/a.png" leaves the relative "a.png", while "/assets" or
// "/assetsx" falls through to the page folder.
constexpr std::string_view kAssetPrefix = "/assets/";

// Gives nothing only when the file cannot be opened; an empty file gives an empty string, which is
// still served as a 200.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

StaticSite::StaticSite(std::filesystem::path pageDir, std::filesystem::path assetDir)
    : pageDir_(std::move(pageDir)), assetDir_(std::move(assetDir)) {}

std::string StaticSite::contentTypeOf(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    struct Type {
        const char* ext;
        const char* type;
    };
    static const Type types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".ttf", "font/ttf"},
        {".xml", "application/xml"},
        {".plist", "application/xml"},
        {".atlas", "text/plain; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    // The comparison is case-sensitive and sees only the last extension, so "a.min.js" is script
    // but "A.PNG" gets the fallback type.
    for (const Type& t : types)
        if (ext == t.ext) return t.type;
    return "application/octet-stream";
}

StaticSite::Answer StaticSite::answer(std::string_view path, std::string_view ifNoneMatch) const {
    Answer a;
    if (path.empty() || path.front() != '/') return a;
    std::optional<std::filesystem::path> file;
    if (path.substr(0, kAssetPrefix.size()) == kAssetPrefix) {
        file = ContentFolder(assetDir_).resolve(path.substr(kAssetPrefix.size()));
    } else {
        // "/" leaves an empty name, which stands for index.html.
        std::string_view relative = path.substr(1);
        file = ContentFolder(pageDir_).resolve(relative.empty() ? "index.html" : relative);
    }
    if (!file) return a;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*file, ec);
    const auto time = std::filesystem::last_write_time(*file, ec);
    if (ec) return a;
    // Appended piece by piece: GCC 12 warns falsely about a chain of + on a literal.
    a.etag = "\"";
    // A size of 1200 and a time count of 55 give "1200-55", with the quotes as part of the tag.
    a.etag += std::to_string(size);
    a.etag += '-';
    a.etag += std::to_string(time.time_since_epoch().count());
    a.etag += '"';
    a.type = contentTypeOf(*file);
    // Tested before the file is read, so an unchanged file costs no read. A request without the
    // header passes an empty string, which cannot equal a tag that has quotes.
    if (ifNoneMatch == a.etag) {
        a.status = 304;
        return a;
    }
    auto body = readWhole(*file);
    if (!body) {
        // Clears the tag and type set above, so this 404 carries neither.
        a = Answer{};
        return a;
    }
    a.status = 200;
    a.body = std::move(*body);
    return a;
}

void StaticSite::mount(httplib::Server& http) const {
    // The handler shares ownership of a copy, so it stays valid after this object is gone.
    auto site = std::make_shared<StaticSite>(*this);
    auto serve = [site](const httplib::Request& req, httplib::Response& res) {
        const Answer a = site->answer(req.path, req.get_header_value("If-None-Match"));
        res.status = a.status;
        if (a.status == 404) return;
        res.set_header("ETag", a.etag);
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        if (a.status == 200) res.set_content(a.body, a.type);
    };
    // Registered last: the server's own routes match first.
    http.Get(R"(/.*)", serve);
}

}  // namespace devserver
