/*
 * Answers the game's HTTP requests from one Impl object, whose constructor opens the store and
 * folders and registers the routes, and whose accept loop runs on a thread of its own. An init
 * request or a report is parsed, logged, recorded in the store and only then answered; an
 * exception on the way becomes a 500 in the exception handler. /dev/reports reads the same store
 * back in pages while its answer is being sent. start() binds, sets the port and launches the
 * loop; stop() waits until that loop can be stopped, then joins it. The destructor calls stop(),
 * so the loop never outlives the Impl it refers to.
 */
#include "server/DevServer.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "server/BoundedServer.h"
#include "server/CertificateBundle.h"
#include "server/ContentFolder.h"
#include "server/FormBody.h"
#include "server/ReportStore.h"
#include "server/SafeText.h"
#include "server/StaticSite.h"

namespace devserver {

namespace {

constexpr const char* kInitPath = "/rpc/mobile/other/main/init/v2";
// One handler is registered per entry, and it keeps the bare pointer; that works because string
// literals live as long as the program.
constexpr const char* kReportPaths[] = {
    "/rpc/mobile/advertise/show",
    "/rpc/mobile/advertise/click",
    "/rpc/mobile/advertise/event",
};

// Wall-clock time, as Report::timeMs expects, so it can jump when the system clock is set. Reports
// are ordered by id, not by this value.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// rfind with position 0 is a starts-with test. The "::ffff:127." form is how an IPv4 loopback
// client appears on an IPv6 socket that also takes IPv4.
bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" ||
           address.rfind("::ffff:127.", 0) == 0;
}

// Reads in binary so that pictures and zips keep their bytes. An empty file gives an empty string
// rather than nullopt, so serveFile answers it as a found file and not with 404.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

// The extension is compared as written, lower case only; whatever is not listed goes out as plain
// bytes.
std::string contentTypeOf(const std::filesystem::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".zip") return "application/zip";
    return "application/octet-stream";
}

// Joins the decoded fields first and escapes the whole afterwards, so logLine's length limit
// applies to the full line and not to each field. For example "a=1&b=x%0Ay" becomes a=1 b=x\x0Ay.
std::string fieldsForLog(const std::vector<FormField>& fields) {
    std::string line;
    for (const FormField& f : fields) {
        if (!line.empty()) line += ' ';
        line += f.key + "=" + f.value;
    }
    return SafeText::logLine(line);
}

// Makes text fit for HTML content and quoted attributes. The pattern of the /pages route admits
// none of these five characters, so its names pass unchanged; the escaping starts to matter if
// that pattern is widened.
std::string htmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One report as a JSON object.
std::string reportJson(const Report& r) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // Request bytes need not be UTF-8 but JSON must be, so each text is sanitized first; a body
    // shown here can therefore differ from the stored one. The explicit length keeps zero bytes
    // inside the text.
    const auto text = [&w](const std::string& bytes) {
        const std::string valid = eng::utf8::sanitize(bytes);
        w.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    };
    w.StartObject();
    w.Key("id");
    w.Int64(r.id);
    w.Key("endpoint");
    text(r.endpoint);
    w.Key("time");
    w.Int64(r.timeMs);
    w.Key("body");
    text(r.body);
    w.Key("fields");
    // An array of key/value objects instead of one JSON object, because a form may repeat a key
    // and the order of its fields counts.
    w.StartArray();
    for (const FormField& f : r.fields) {
        w.StartObject();
        w.Key("key");
        text(f.key);
        w.Key("value");
        text(f.value);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

// Reports read from the store a few at a time and sent one by one as the answer goes out,
// so neither the answer nor the database ever sits in memory.
constexpr std::size_t kReportsPage = 8;

// Only sets up the answer: the library calls the provider again and again after the handler has
// returned. The provider therefore owns its copy of the query, while the store is held by
// reference and must outlive the response.
void streamReports(const ReportStore& store, ReportQuery query, httplib::Response& res) {
    query.limit = kReportsPage;
    res.set_chunked_content_provider(
        "application/json", [&store, query, first = true](size_t, httplib::DataSink& sink) mutable {
            // Each call reads one page, starting after the last id sent. With 20 reports the pages
            // hold 8, 8 and 4, and the short one ends the answer; with exactly 8, a second call
            // finds an empty page and writes just the closing "]}".
            const std::vector<Report> page = store.reports(query);
            for (const Report& r : page) {
                const std::string text = (first ? "{\"reports\":[" : ",") + reportJson(r);
                first = false;
                // Moves the cursor that the next call's query starts from. Without it every call
                // would send the same page again.
                query.afterId = r.id;
                if (!sink.write(text.data(), text.size())) return false;
            }
            if (page.size() < kReportsPage) {
                // If nothing was sent yet, the opening is still missing too, so an empty result is
                // written as one complete object.
                const std::string end = first ? "{\"reports\":[]}" : "]}";
                if (!sink.write(end.data(), end.size())) return false;
                sink.done();
            }
            return true;
        });
}

}  // namespace

// The route handlers and the worker thread hold this object's address, so it must stay in place;
// DevServer keeps it behind a unique_ptr for its whole life.
struct DevServer::Impl {
    ServerConfig config;
    // Declared before the store, folders and server, because members are built in declaration
    // order and those read their settings from here.
    ServerOptions options;
    ReportStore store;
    ContentFolder pictures;
    CertificateBundle bundle;
    BoundedServer http;
    std::thread worker;
    // Set by the worker once the accept loop has returned, so that stop() does not wait forever
    // for a loop that already ended by itself.
    std::atomic<bool> loopEnded{false};
    // Stays -1 until start() has bound. It is written before the worker thread is created, so the
    // handlers can read it without a lock.
    int port = -1;

    Impl(ServerConfig c, ServerOptions o)
        : config(std::move(c)),
          options(std::move(o)),
          store(options.dbPath),
          pictures(options.picturesDir),
          bundle(options.sslDir),
          http(limitsOf(options)) {
        // The error_code overload makes a failed lookup count as missing instead of throwing.
        // Pictures are optional, so this warns and the server still comes up.
        std::error_code ec;
        if (!std::filesystem::is_directory(options.picturesDir, ec)) {
            eng::logWarning("pictures folder %s is missing: picture requests will answer 404",
                            options.picturesDir.c_str());
        }
        routes();
    }

    std::string baseUrl() const {
        const bool wildcard =
            options.bind == "0.0.0.0" || options.bind == "::" || options.bind.empty();
        const std::string host = wildcard ? "127.0.0.1" : options.bind;
        const bool ipv6 = host.find(':') != std::string::npos;
        return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    }

    // Static because it runs in the initializer list, before http exists. A worker count of 0 is
    // raised to 1, so there is a thread to answer requests.
    static BoundedServer::Limits limitsOf(const ServerOptions& options) {
        BoundedServer::Limits limits;
        limits.workers = std::max<std::size_t>(options.workers, 1);
        limits.bodyBytes = options.maxBodyBytes;
        return limits;
    }

    void routes() {
        // Sends small answers at once instead of holding them back to be merged with later data.
        http.set_tcp_nodelay(true);
        // The library closes a keep-alive connection after 5 requests by default; the game and
        // test clients reuse theirs for a whole session.
        http.set_keep_alive_max_count(1000);
        // Without the library's SO_REUSEPORT, a second server on a busy port fails to bind
        // instead of silently sharing the game's requests with the first.
        http.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            eng::log("%s %s %s -> %d (%zu bytes in, %zu out)", req.remote_addr.c_str(),
                     req.method.c_str(), SafeText::logLine(req.path, 512).c_str(), res.status,
                     req.body.size(),
                     // The static files go through a sized provider, not the body.
                     res.body.empty() ? res.content_length_ : res.body.size());
        });
        http.set_exception_handler([](const httplib::Request& req, httplib::Response& res,
                                      std::exception_ptr ep) {
            // Rethrowing is the way to get at the message behind the exception_ptr; anything not
            // derived from std::exception keeps "unknown error". The text goes to the log only,
            // and the client gets a fixed answer.
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            eng::logError("error while answering %s: %s", SafeText::logLine(req.path, 512).c_str(),
                          SafeText::logLine(what).c_str());
            res.status = 500;
            res.set_content("{\"result\":\"error\"}", "application/json");
        });

        http.Post(kInitPath, [this](const httplib::Request& req, httplib::Response& res) {
            const auto fields = FormBody::parse(req.body);
            eng::log("init request: %s", fieldsForLog(fields).c_str());
            // Recorded before the answer is built: a failed write throws, and the client then gets
            // the 500 instead of init data.
            store.record(kInitPath, nowMs(), req.body, fields);
            // The language pair always comes last, after any caller entry of the same name.
            std::string language = "english";
            // Runs to the end without a break so that the last entry wins:
            // "language=german&language=french" gives french, and no entry at all leaves english.
            for (const FormField& f : fields) {
                if (f.key == "language") language = f.value;
            }
            res.set_content(config.initAnswer(baseUrl(), nowMs(), language), "application/json");
        });
        for (const char* path : kReportPaths) {
            http.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
                const auto fields = FormBody::parse(req.body);
                eng::log("report %s: %s", path, fieldsForLog(fields).c_str());
                // As with init, "ok" is sent only after the write has succeeded.
                store.record(path, nowMs(), req.body, fields);
                res.set_content("{\"result\":\"ok\"}", "application/json");
            });
        }
        http.Get(R"(/pictures/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // The capture takes everything after /pictures/, slashes included, so resolve()
            // decides which paths are served. The client sees the same 404 for a refused and a
            // missing picture.
            const auto file = pictures.resolve(req.matches[1].str());
            if (!file) {
                eng::logWarning("picture refused or missing: %s",
                                SafeText::logLine(req.matches[1].str(), 512).c_str());
                res.status = 404;
                return;
            }
            serveFile(*file, res);
        });
        // The file name comes from these constants and not from the request, so no other file of
        // the bundle folder is reachable through these routes.
        for (const char* name : {CertificateBundle::kVersionFile, CertificateBundle::kBundleFile}) {
            http.Get(std::string("/") + name,
                     [this, name](const httplib::Request&, httplib::Response& res) {
                         serveFile(bundle.folder() / name, res);
                     });
        }
        // The demo's event and channel links point here, so a followed link shows a page.
        http.Get(R"(/pages/([A-Za-z0-9_.-]+))",
                 [](const httplib::Request& req, httplib::Response& res) {
                     const std::string name = htmlEscape(req.matches[1].str());
                     res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
                                         name + "</title></head><body><h1>" + name +
                                         "</h1><p>Development server page.</p></body></html>",
                                     "text/html; charset=utf-8");
                 });
        http.Get("/dev/reports", [this](const httplib::Request& req, httplib::Response& res) {
            if (!isLoopback(req.remote_addr)) {
                res.status = 403;
                return;
            }
            ReportQuery query;
            // An absent parameter gives an empty string, which ReportQuery takes as every
            // endpoint.
            query.endpoint = req.get_param_value("endpoint");
            if (req.has_param("after")) {
                const std::string after = req.get_param_value("after");
                // from_chars stops at the first character that is not part of the number, so the
                // end is checked as well: "12x" parses 12 but leaves "x" and gets 400. An empty
                // value or one too large for 64 bits is refused through ec.
                const auto [end, ec] =
                    std::from_chars(after.data(), after.data() + after.size(), query.afterId);
                if (ec != std::errc() || end != after.data() + after.size()) {
                    res.status = 400;
                    res.set_content("{\"error\":\"after expects a report id\"}",
                                    "application/json");
                    return;
                }
            }
            streamReports(store, query, res);
        });
        // The browser build and the asset tree, when given, behind every other route.
        if (!options.webDir.empty()) StaticSite(options.webDir, options.assetsDir).mount(http);
    }

    // Reads the whole file into memory on each request, so a replaced file is served from the next
    // request on. A file that cannot be opened gives a 404 without a body.
    void serveFile(const std::filesystem::path& path, httplib::Response& res) {
        const auto bytes = readFile(path);
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.set_content(*bytes, contentTypeOf(path));
    }
};

DevServer::DevServer(ServerConfig config, ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(options))) {}

DevServer::~DevServer() {
    stop();
}

// Calling it while the worker exists returns the current port and binds nothing. After a failed
// bind the port is -1 and no thread was created, so stop() has nothing to do.
int DevServer::start() {
    Impl& d = *impl_;
    if (d.worker.joinable()) return d.port;
    if (d.options.port == 0) {
        d.port = d.http.bind_to_any_port(d.options.bind);
    } else {
        d.port = d.http.bind_to_port(d.options.bind, d.options.port) ? d.options.port : -1;
    }
    if (d.port < 0) {
        throw std::runtime_error("cannot listen on " + d.options.bind + ":" +
                                 std::to_string(d.options.port));
    }
    d.http.widenBacklog();
    // The socket already listens, so clients may connect before the loop below runs.
    d.loopEnded = false;
    // The reference stays valid because stop() joins this thread before impl_ is released.
    d.worker = std::thread([&d] {
        d.http.listen_after_bind();
        d.loopEnded = true;
    });
    return d.port;
}

// Does nothing when there is no worker, so an explicit stop followed by the destructor's is fine.
// There is no lock around the thread object, which is why start and stop belong to one owning
// thread.
void DevServer::stop() {
    Impl& d = *impl_;
    if (!d.worker.joinable()) return;
    // A stop before the accept loop has begun would be lost, and the loop would run on.
    while (!d.http.is_running() && !d.loopEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d.http.stop();
    d.worker.join();
}

// Returns -1 before a successful start; stop() does not reset it, so afterwards it still gives the
// last bound port.
int DevServer::port() const {
    return impl_->port;
}

std::string DevServer::baseUrl() const {
    return impl_->baseUrl();
}

std::filesystem::path DevServer::certificateFolder() const {
    return impl_->bundle.folder();
}

}  // namespace devserver

// Under ThreadSanitizer: Debian's HTTP library is built without instrumentation, so the
// synchronisation between its worker threads is partly invisible and its own memcpy/memcmp
// calls are reported as races. Only calls made from inside that library are silenced. Weak,
// so a test program that links this library may define its own list (and should keep this line).
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
