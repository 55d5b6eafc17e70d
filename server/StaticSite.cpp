/*
 * Answers requests for the page folder and the asset tree. answer() does the work without touching
 * HTTP types: it maps the path to a file, builds the entity tag from the file's metadata, and then
 * settles on a 304, a compressed or plain body, or the 404 it started with. mount() wraps it in
 * one catch-all GET route that copies the Answer into headers and a body. Copies of a site share
 * the store of compressed bodies, so the mounted copy and the original count the same work.
 */
#include "server/StaticSite.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "server/ContentFolder.h"
#include "server/RequestRules.h"

namespace devserver {

namespace {

constexpr std::string_view kAssetPrefix = "/assets/";

// An empty file gives an empty string, which callers can tell from the nullopt of one that does
// not open.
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
    // The comparison is case-sensitive: "a.png" is an image, "a.PNG" falls through to the general
    // binary type.
    for (const Type& t : types)
        if (ext == t.ext) return t.type;
    return "application/octet-stream";
}

StaticSite::Answer StaticSite::answer(std::string_view path, std::string_view ifNoneMatch,
                                      std::string_view acceptEncoding) const {
    Answer a;
    if (path.empty() || path.front() != '/') return a;
    std::optional<std::filesystem::path> file;
    // The prefix includes its final slash, so "/assets/img/a.png" looks up "img/a.png" in the
    // asset tree, while a bare "/assets" is looked up in the page folder.
    if (path.substr(0, kAssetPrefix.size()) == kAssetPrefix) {
        file = ContentFolder(assetDir_).resolve(path.substr(kAssetPrefix.size()));
    } else {
        std::string_view relative = path.substr(1);
        file = ContentFolder(pageDir_).resolve(relative.empty() ? "index.html" : relative);
    }
    if (!file) return a;
    // Read again for every file found, so a rebuilt page folder is named correctly without a
    // restart.
    if (auto id = readWhole(pageDir_ / "build-id.txt")) {
        while (!id->empty() && (id->back() == '\n' || id->back() == '\r')) id->pop_back();
        // The id ends up in a response header, so it is taken only as at most 64 lower-case hex
        // digits. Anything else leaves build empty and the header out.
        if (id->size() <= 64 && id->find_first_not_of("0123456789abcdef") == std::string::npos)
            a.build = *id;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*file, ec);
    const auto time = std::filesystem::last_write_time(*file, ec);
    if (ec) return a;
    a.type = contentTypeOf(*file);
    const EncodedBodies::Encoding encoding = EncodedBodies::choose(acceptEncoding, a.type);
    a.encoding = EncodedBodies::name(encoding);
    // Appended piece by piece: GCC 12 warns falsely about a chain of + on a literal.
    a.etag = "\"";
    // A 1200-byte file with time count 5 gets "1200-5" as it is and "1200-5-gzip" compressed,
    // quotes included.
    a.etag += std::to_string(size);
    a.etag += '-';
    a.etag += std::to_string(time.time_since_epoch().count());
    if (!a.encoding.empty()) {
        a.etag += '-';
        a.etag += a.encoding;
    }
    a.etag += '"';
    // Tested before the file is read, so a match costs neither the read nor a compression.
    if (RequestRules::noneMatchNames(ifNoneMatch, a.etag)) {
        a.status = 304;
        return a;
    }
    auto body = readWhole(*file);
    // Starting over also clears the type, tag and encoding already filled in.
    if (!body) {
        a = Answer{};
        return a;
    }
    if (encoding != EncodedBodies::Encoding::Identity) {
        a.body = encoded_->get(a.etag, encoding, *body);
        if (!a.body) {  // sent as it is rather than not at all
            a.encoding.clear();
            // Cutting at the last dash takes the encoding and the closing quote with it:
            // "1200-5-gzip" becomes "1200-5" again once the quote is put back.
            a.etag.erase(a.etag.rfind('-'));
            a.etag += '"';
        }
    }
    // The text is moved out only here, after the compression above has had its use of it.
    if (!a.body) a.body = std::make_shared<const std::string>(std::move(*body));
    a.status = 200;
    return a;
}

void StaticSite::mount(httplib::Server& http) const {
    // The route holds its own copy, so this object may go away before the server does.
    auto site = std::make_shared<StaticSite>(*this);
    auto serve = [site](const httplib::Request& req, httplib::Response& res) {
        const Answer a = site->answer(req.path, req.get_header_value("If-None-Match"),
                                      req.get_header_value("Accept-Encoding"));
        res.status = a.status;
        if (a.status == 404) return;
        res.set_header("ETag", a.etag);
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Vary", "Accept-Encoding");
        if (!a.build.empty()) res.set_header("X-Busride-Build", a.build);
        if (a.status != 200) return;
        if (!a.encoding.empty()) res.set_header("Content-Encoding", a.encoding);
        // A sized provider: the library sends it as given and compresses nothing itself.
        std::shared_ptr<const std::string> body = a.body;
        // The provider runs after the handler has returned; its captured pointer keeps the bytes
        // alive until then.
        res.set_content_provider(
            body->size(), a.type,
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(body->data() + offset, length);
            });
    };
    // Registered last: the server's own routes match first.
    http.Get(R"(/.*)", serve);
}

}  // namespace devserver
