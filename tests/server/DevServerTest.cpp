/*
 * Tests the development server over real HTTP on loopback: the init answer, the report log with
 * its filters and paging, pictures, the certificate bundle, pages, starting and stopping, and how
 * it copes with malformed input. Most tests start a RunningServer from a JSON config, post form
 * bodies as the game does, then read back what was stored through /dev/reports. parseJson,
 * reportsOf and fieldsOf carry that read-back from raw answer to comparable values. Tests about
 * the server's own lifetime build a DevServer directly. Report ids and order matter throughout, so
 * sequential posts are made in the order the checks expect.
 */
#include "server/DevServer.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <rapidjson/document.h>

#include <map>
#include <thread>

#include "ServerTestSupport.h"
#include "engine/base/Log.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;
using test::RunningServer;

// Answers to POST; a GET on the same path gets 404.
constexpr const char* kInit = "/rpc/mobile/other/main/init/v2";
// The language pair stands last, as in the bodies the game sends. The log test counts this
// string's length, 59 bytes, as the request size.
constexpr const char* kGameInitBody = "os=android&package_name=com.example.busride&language=korean";

// Uses EXPECT, since gtest's ASSERT macros need a function returning void. After a parse error the
// caller still gets a document, a null one, so a test that goes on to index into it should assert
// IsObject() first.
rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// Reads the stored reports back through the server itself, so the database is checked by way of
// its JSON output. Without an answer it returns a null document; with a status other than 200 it
// records the failure and still parses the body.
rapidjson::Document reportsOf(const RunningServer& server) {
    const auto res = server.get("/dev/reports");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200);
    return parseJson(res->body);
}

// Turns a report's list of key/value objects into a map for lookup by name. emplace keeps the
// first value of a repeated key and the map sorts its keys, so a check on order or on repeats must
// read the "fields" array directly. The explicit lengths keep NUL bytes inside a value.
std::map<std::string, std::string> fieldsOf(const rapidjson::Value& report) {
    std::map<std::string, std::string> fields;
    for (const auto& f : report["fields"].GetArray()) {
        fields.emplace(std::string(f["key"].GetString(), f["key"].GetStringLength()),
                       std::string(f["value"].GetString(), f["value"].GetStringLength()));
    }
    return fields;
}

TEST(DevServer, InitAnswersTheDemoDataWithTheRealClockAndItsOwnBase) {
    eng::Log::setEchoToStderr(false);
    eng::LogCapture log;
    const RunningServer server(test::demoConfigJson());
    // The server's time is bracketed by two readings of the wall clock, so the check needs no
    // tolerance, and a fixed time from the demo data would fail it.
    const std::int64_t before = test::wallClockMs();
    const auto res = server.post(kInit, kGameInitBody);
    const std::int64_t after = test::wallClockMs();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const auto doc = parseJson(res->body);
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc["time"].IsInt64());
    EXPECT_GE(doc["time"].GetInt64(), before);
    EXPECT_LE(doc["time"].GetInt64(), after);
    EXPECT_EQ(doc["status_info"]["active"].GetInt(), 1);
    EXPECT_EQ(doc["event_info"].Size(), 2u);
    EXPECT_EQ(doc["popup_list"].Size(), 1u);
    // The picture URL must carry the port this server listens on, or a client following it would
    // ask somewhere else.
    EXPECT_EQ(std::string(doc["more_info"]["icon"].GetString()),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/pictures/icon_more.png");
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    // The decoded body is logged, and the request on its own line.
    EXPECT_TRUE(
        log.contains("init request: os=android package_name=com.example.busride language=korean"));
    // The line holds the size of the answer and may be written after the client already has that
    // answer, so the test waits for it instead of looking once.
    EXPECT_TRUE(test::waitForLogLine(log, "127.0.0.1 POST " + std::string(kInit) + " -> 200 (" +
                                              std::to_string(std::string(kGameInitBody).size()) +
                                              " bytes in, " + std::to_string(res->body.size()) +
                                              " out)"));
}

// Compares the same field in two languages, so that the texts themselves must differ and not just
// the language label.
TEST(DevServer, InitAnswersInTheRequestedLanguage) {
    const RunningServer server(test::demoConfigJson());
    const auto korean = parseJson(server.post(kInit, kGameInitBody)->body);
    const auto english = parseJson(
        server.post(kInit, "os=android&package_name=com.example.busride&language=english")->body);
    EXPECT_STREQ(korean["status_info"]["language"].GetString(), "korean");
    EXPECT_STREQ(english["status_info"]["language"].GetString(), "english");
    EXPECT_STRNE(korean["event_info"][0]["btn_text"].GetString(),
                 english["event_info"][0]["btn_text"].GetString());
    // A caller's own "language" entry comes in key order; the language pair ends the body.
    const auto last =
        parseJson(server.post(kInit, "language=korean&os=android&language=english")->body);
    // Of two pairs with the same key the later one decides: korean comes first here and english
    // last, so the answer is in English.
    EXPECT_STREQ(last["status_info"]["language"].GetString(), "english");
}

// Maintenance turns "active" to 0 and leaves event_info out altogether instead of sending an empty
// list. The other settings still come through, version_code inside status_info and popup_period at
// the top level.
TEST(DevServer, MaintenanceConfigAnswersInactiveService) {
    const RunningServer server(
        R"({"status": "maintenance", "version_code": 3, "popup_period": 2})");
    const auto doc = parseJson(server.post(kInit, kGameInitBody)->body);
    EXPECT_EQ(doc["status_info"]["active"].GetInt(), 0);
    EXPECT_EQ(doc["status_info"]["version_code"].GetInt(), 3);
    EXPECT_EQ(doc["popup_period"].GetInt(), 2);
    EXPECT_FALSE(doc.HasMember("event_info"));
}

TEST(DevServer, RecordsEachReportWithDecodedFields) {
    const RunningServer server(test::demoConfigJson());
    // The bodies the game sends for a cross-promotion show and click and an event show;
    // the event name holds "&" and "=" percent-encoded, which must stay one value.
    const std::string show =
        "banner=0&country=korean&home=0&list=0&os=android&package=com.example.busride&popup=1&"
        "popup_package=com.example.puzzle&language=korean";
    const std::string click =
        "banner=0&click_package=com.example.puzzle&country=english&home=1&list=0&"
        "os=android&package=com.example.busride&popup=0&language=english";
    const std::string event =
        "country=korean&event_name=summer%26sale%3D50%25+off&os=android&"
        "package=com.example.busride&type=show&language=korean";
    const std::int64_t before = test::wallClockMs();
    // Each post is answered before the next is sent, which fixes the order the checks below rely
    // on: show, click, event.
    for (const auto& [path, body] : {std::pair{"/rpc/mobile/advertise/show", show},
                                     std::pair{"/rpc/mobile/advertise/click", click},
                                     std::pair{"/rpc/mobile/advertise/event", event}}) {
        const auto res = server.post(path, body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
    }
    const std::int64_t after = test::wallClockMs();

    const auto doc = reportsOf(server);
    const auto& reports = doc["reports"];
    ASSERT_EQ(reports.Size(), 3u);
    EXPECT_STREQ(reports[0]["endpoint"].GetString(), "/rpc/mobile/advertise/show");
    EXPECT_STREQ(reports[1]["endpoint"].GetString(), "/rpc/mobile/advertise/click");
    EXPECT_STREQ(reports[2]["endpoint"].GetString(), "/rpc/mobile/advertise/event");
    // The body is kept exactly as sent, still percent-encoded, next to the decoded fields.
    EXPECT_EQ(reports[0]["body"].GetString(), show);
    EXPECT_EQ(reports[2]["body"].GetString(), event);
    for (const auto& r : reports.GetArray()) {
        EXPECT_GE(r["time"].GetInt64(), before);
        EXPECT_LE(r["time"].GetInt64(), after);
    }
    // Ids grow with arrival, which is what lets a reader ask for the reports after a given id.
    EXPECT_LT(reports[0]["id"].GetInt64(), reports[1]["id"].GetInt64());

    const auto showFields = fieldsOf(reports[0]);
    EXPECT_EQ(showFields.at("popup"), "1");
    EXPECT_EQ(showFields.at("home"), "0");
    EXPECT_EQ(showFields.at("popup_package"), "com.example.puzzle");
    // Counted on the array, not the map: the show body has nine pairs, and index 8 being
    // "language" shows that they keep the order they were sent in.
    EXPECT_EQ(reports[0]["fields"].Size(), 9u);
    EXPECT_STREQ(reports[0]["fields"][8]["key"].GetString(), "language");

    const auto eventFields = fieldsOf(reports[2]);
    // %26, %3D and %25 become "&", "=" and "%", and "+" becomes a space.
    EXPECT_EQ(eventFields.at("event_name"), "summer&sale=50% off");
    EXPECT_EQ(eventFields.at("type"), "show");
    // Six pairs were sent. Decoding before splitting would cut the event name at its "&" and make
    // "sale" a seventh field.
    EXPECT_EQ(eventFields.size(), 6u);
}

// The init request is recorded as well and takes id 1, so n=1, n=2 and n=3 have ids 2, 3 and 4.
// The "after" numbers below count on this.
TEST(DevServer, ReportsCanBeReadByEndpointAndAfterAnId) {
    const RunningServer server("{}");
    server.post(kInit, kGameInitBody);
    server.post("/rpc/mobile/advertise/click", "n=1");
    server.post("/rpc/mobile/advertise/show", "n=2");
    server.post("/rpc/mobile/advertise/click", "n=3");
    // Reduces an answer to the list of report bodies. A failed request becomes a single "status N"
    // entry, with 0 for no answer, so that refusals can be compared in the same way as results.
    const auto bodies = [&server](const std::string& query) {
        const auto res = server.get("/dev/reports" + query);
        std::vector<std::string> out;
        if (!res || res->status != 200)
            return std::vector<std::string>{"status " + std::to_string(res ? res->status : 0)};
        const auto doc = parseJson(res->body);
        for (const auto& r : doc["reports"].GetArray()) out.emplace_back(r["body"].GetString());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(bodies("?endpoint=/rpc/mobile/advertise/click"), (V{"n=1", "n=3"}));
    // The endpoint is percent-decoded before it is compared with the stored paths.
    EXPECT_EQ(bodies("?endpoint=%2Frpc%2Fmobile%2Fadvertise%2Fshow"), (V{"n=2"}));
    // The bound is exclusive: the report with id 2, n=1, is left out and those with ids 3 and 4
    // remain.
    EXPECT_EQ(bodies("?after=2"), (V{"n=2", "n=3"}));
    EXPECT_EQ(bodies("?after=2&endpoint=/rpc/mobile/advertise/click"), (V{"n=3"}));
    EXPECT_EQ(bodies("?endpoint=/nothing"), V{});
    // The whole value is compared as text. Taken as part of an SQL condition, '1'='1' would select
    // stored reports and the list would not be empty.
    EXPECT_EQ(bodies("?endpoint=x'%20OR%20'1'='1"), V{});
    // The highest id is 4, so this is an empty list with status 200, unlike the malformed values
    // below.
    EXPECT_EQ(bodies("?after=4"), V{});
    // A value that is not a number, or is empty, is refused with 400 instead of being read as 0,
    // which would return the full list.
    EXPECT_EQ(bodies("?after=two"), V{"status 400"});
    EXPECT_EQ(bodies("?after="), V{"status 400"});
}

// The answer is sent a page at a time as it is read from the database; every report
// arrives, in order, across page ends.
TEST(DevServer, LongReportListsAreStreamedWhole) {
    const RunningServer server("{}");
    for (int i = 1; i <= 40; ++i)
        server.post("/rpc/mobile/advertise/show", "n=" + std::to_string(i));
    for (const std::string query : {"", "?after=7", "?endpoint=/rpc/mobile/advertise/show"}) {
        const auto res = server.get("/dev/reports" + query);
        ASSERT_TRUE(res);
        // Chunked encoding shows that the answer went out without a total length announced
        // beforehand.
        EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
        const auto doc = parseJson(res->body);
        // Report n=i has id i here, since no init request comes first. After id 7 the list starts
        // at n=8 and holds 41 - 8 = 33 reports; the other two queries give 40.
        const int first = query == "?after=7" ? 8 : 1;
        ASSERT_EQ(doc["reports"].Size(), static_cast<unsigned>(41 - first)) << query;
        for (const auto& r : doc["reports"].GetArray()) {
            // The elements of a RapidJSON array are contiguous, so the pointer difference is the
            // index. With after=7, index 0 must be n=8 and index 32 must be n=40; a report lost,
            // repeated or swapped at a page end breaks the match.
            EXPECT_EQ(std::string(r["body"].GetString()),
                      "n=" + std::to_string(first + (&r - &doc["reports"][0])));
        }
    }
}

TEST(DevServer, InitRequestsAreRecordedToo) {
    const RunningServer server(test::demoConfigJson());
    server.post(kInit, kGameInitBody);
    const auto doc = reportsOf(server);
    ASSERT_EQ(doc["reports"].Size(), 1u);
    EXPECT_STREQ(doc["reports"][0]["endpoint"].GetString(), kInit);
    EXPECT_EQ(fieldsOf(doc["reports"][0]).at("package_name"), "com.example.busride");
}

TEST(DevServer, ReportsSurviveARestartWithTheSameDatabase) {
    test::TempDir dir;
    ServerOptions options;
    // A named database file, so that the second server can open what the first one wrote.
    options.dbPath = (dir.path() / "reports.db").string();
    {
        // The inner scope ends the first server before the second one opens the same file.
        const RunningServer first("{}", options);
        first.post("/rpc/mobile/advertise/click", "a=1");
    }
    const RunningServer second("{}", options);
    second.post("/rpc/mobile/advertise/event", "b=2");
    const auto doc = reportsOf(second);
    // The old report comes first and the new one is added behind it, so a restart neither clears
    // the table nor puts new reports ahead of old ones.
    ASSERT_EQ(doc["reports"].Size(), 2u);
    EXPECT_STREQ(doc["reports"][0]["body"].GetString(), "a=1");
    EXPECT_STREQ(doc["reports"][1]["body"].GetString(), "b=2");
}

// Eight threads send ten reports each, with sender and n making the 80 bodies distinct. Answers
// are not checked in the threads; a lost report shows in the final count.
TEST(DevServer, ConcurrentReportsAreAllRecorded) {
    const RunningServer server("{}");
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&server, t] {
            for (int i = 0; i < 10; ++i) {
                server.post("/rpc/mobile/advertise/show",
                            "sender=" + std::to_string(t) + "&n=" + std::to_string(i));
            }
        });
    }
    // The senders must be finished before the list is read, or late reports would be missing from
    // it. The threads also hold a reference to the server.
    for (auto& s : senders) s.join();
    const auto doc = reportsOf(server);
    // A set, because the order in which the threads' reports arrive is not fixed.
    std::set<std::string> bodies;
    for (const auto& r : doc["reports"].GetArray()) bodies.insert(r["body"].GetString());
    EXPECT_EQ(bodies.size(), 80u);
}

TEST(DevServer, ServesPicturesAndRefusesPathsOutOfTheFolder) {
    const RunningServer server("{}");
    // The zero bytes after the signature check that the file is sent by its length and not cut at
    // the first NUL.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\0');
    test::writeFile(server.pictures() / "event_1.png", png);
    test::writeFile(server.pictures() / "nested" / "icon_more.png", "icon");
    // Placed in the scratch folder and not in the pictures folder, so its text in an answer would
    // show that a path had left the served folder.
    test::writeFile(server.scratch() / "secret.txt", "secret");

    const auto res = server.get("/pictures/event_1.png");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, png);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(server.get("/pictures/nested/icon_more.png")->body, "icon");
    EXPECT_EQ(server.get("/pictures/missing.png")->status, 404);

    // Raw requests, since a client library might tidy these paths before sending.
    const char* const attacks[] = {
        "/pictures/../secret.txt",
        "/pictures/%2e%2e/secret.txt",
        "/pictures/%2E%2E%2Fsecret.txt",
        "/pictures/nested/../../secret.txt",
        "/pictures/..%5csecret.txt",
        "/pictures//etc/passwd",
        "/pictures/%2Fetc%2Fpasswd",
        "/pictures/event_1.png%00.txt",
        "/pictures/",
        "/pictures/nested",
    };
    for (const char* path : attacks) {
        const std::string answer = test::rawExchange(
            server.port(),
            std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // rfind with position 0 matches at the very start only, so this tests the status line's
        // prefix.
        EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u)
            << path << " answered: " << answer.substr(0, 60);
        // Several of these paths contain the word "secret" themselves, so a 404 page that repeats
        // the requested path would fail here too.
        EXPECT_EQ(answer.find("secret"), std::string::npos) << path;
        EXPECT_EQ(answer.find("root:"), std::string::npos) << path;
    }
}

struct ZipEntry {
    std::string name;
    std::string bytes;
};

// Returns the entries in the order of the archive's directory, which the caller compares by index.
// An archive that does not open is recorded as a failure and gives an empty list.
std::vector<ZipEntry> unzipAll(const fs::path& file) {
    std::vector<ZipEntry> entries;
    unzFile zip = unzOpen64(file.c_str());
    EXPECT_NE(zip, nullptr) << file;
    if (!zip) return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        // Names must be shorter than the buffer, since minizip adds the terminating NUL only when
        // there is room for it.
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        std::string bytes(info.uncompressed_size, '\0');
        // The buffer has the entry's full uncompressed size, so one read must return all of it; a
        // shorter count or a negative error code fails the comparison.
        const int read = unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(read, static_cast<int>(bytes.size()));
        unzCloseCurrentFile(zip);
        entries.push_back({name, bytes});
    }
    unzClose(zip);
    return entries;
}

TEST(DevServer, ServesTheCertificateBundleAndItsVersion) {
    const RunningServer server("{}");
    const auto version = server.get("/ssl_version.html");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_EQ(version->body, "1");  // no trailing newline: the game compares it byte for byte

    const auto bundle = server.get("/ssl.zip");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->status, 200);
    EXPECT_EQ(bundle->get_header_value("Content-Type"), "application/zip");
    const fs::path downloaded = server.scratch() / "downloaded.zip";
    // The archive goes to disk first because unzOpen64 takes a path, not a buffer.
    test::writeFile(downloaded, bundle->body);
    const auto entries = unzipAll(downloaded);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "certs/ca-bundle.pem");
    EXPECT_EQ(entries[1].name, "VERSION");
    // The version inside the bundle must agree with the one served at /ssl_version.html.
    EXPECT_EQ(entries[1].bytes, "1");

    // The files are read on every request: a test can publish a new version or take the
    // bundle away while the server runs.
    test::writeFile(server.sslDir() / "ssl_version.html", "2\n");
    // The newline comes back too: the file is served as it stands, without trimming.
    EXPECT_EQ(server.get("/ssl_version.html")->body, "2\n");
    fs::remove(server.sslDir() / "ssl.zip");
    EXPECT_EQ(server.get("/ssl.zip")->status, 404);
}

// A folder that already has both files is served unchanged. The contents are deliberately no valid
// bundle, so a server that generated its own over them would be noticed.
TEST(DevServer, KeepsAnExistingCertificateFolder) {
    test::TempDir dir;
    test::writeFile(dir.path() / "ssl_version.html", "v7");
    test::writeFile(dir.path() / "ssl.zip", "not really a zip");
    ServerOptions options;
    options.sslDir = dir.path().string();
    const RunningServer server("{}", options);
    EXPECT_EQ(server.get("/ssl_version.html")->body, "v7");
    EXPECT_EQ(server.get("/ssl.zip")->body, "not really a zip");
}

TEST(DevServer, TemporaryCertificateFolderGoesWithTheServer) {
    fs::path folder;
    {
        // Built without RunningServer so that the test decides when the server is destroyed. No
        // sslDir is set, which makes the server create a folder of its own, and port 0 lets the
        // system pick a free port.
        DevServer server(ServerConfig::parse("{}", "t"), [] {
            ServerOptions o;
            o.port = 0;
            return o;
        }());
        server.start();
        httplib::Client client("127.0.0.1", server.port());
        EXPECT_EQ(client.Get("/ssl_version.html")->body, "1");
        // The path is copied out while the server lives, to be checked after its destructor has
        // run.
        folder = server.certificateFolder();
        EXPECT_TRUE(fs::exists(folder / "ssl.zip"));
    }
    // fs::exists is false for an empty path, so without this the last check would pass even if no
    // folder had been reported.
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(fs::exists(folder));
}

TEST(DevServer, InspectionAndPagesAnswerOnlyWhatTheyShould) {
    const RunningServer server("{}");
    EXPECT_EQ(server.get("/pages/summer_festival")->status, 200);
    EXPECT_NE(server.get("/pages/channel")->body.find("<h1>channel</h1>"), std::string::npos);
    // The name decodes to "<script>". Page names end up in the HTML, as the heading above shows,
    // so one holding markup gets 404 instead of a page.
    EXPECT_EQ(server.get("/pages/%3Cscript%3E")->status, 404);
    EXPECT_EQ(server.get(kInit)->status, 404);  // the init data is a POST
    EXPECT_EQ(server.post("/dev/reports", "")->status, 404);
    EXPECT_EQ(server.post("/rpc/mobile/advertise/other", "a=1")->status, 404);
    // None of the refused requests above may leave a report behind.
    EXPECT_EQ(reportsOf(server)["reports"].Size(), 0u);
}

TEST(DevServer, InspectionIsRefusedOffLoopback) {
    // Reach the server through a non-loopback address of this machine, when there is one.
    ServerOptions options;
    // Listens on all interfaces; bound to loopback alone, the server could not be reached by the
    // address found below.
    options.bind = "0.0.0.0";
    const RunningServer server("{}", options);
    std::string address;
    {
        // Connecting a UDP socket makes the system choose a route and with it a local address,
        // which getsockname then reads. If there is no route, connect fails and the address stays
        // empty, which leads to the skip below.
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in probe{};
        probe.sin_family = AF_INET;
        probe.sin_port = htons(9);
        inet_pton(AF_INET, "192.0.2.1", &probe.sin_addr);  // no packet is sent by connect
        if (connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof probe) == 0) {
            sockaddr_in local{};
            socklen_t length = sizeof local;
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
            address = text;
        }
        close(fd);
    }
    if (address.empty() || address.rfind("127.", 0) == 0 || address == "0.0.0.0") {
        GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
    }
    httplib::Client client(address, server.port());
    client.set_connection_timeout(5);
    const auto res = client.Get("/dev/reports");
    ASSERT_TRUE(res) << "could not reach " << address;
    EXPECT_EQ(res->status, 403);
    // The refusal depends on the address used and not on the bind option: the same server still
    // answers the fixture's own client.
    EXPECT_EQ(server.get("/dev/reports")->status, 200);
}

// Bodies that no game sends; each must get an answer, and the server must go on serving.
TEST(DevServer, NastyBodiesNeverBreakTheServer) {
    ServerOptions options;
    options.maxBodyBytes = 64 * 1024;
    const RunningServer server(test::demoConfigJson(), options);
    std::string random(4096, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the top byte is taken because the low bits of such a
    // generator repeat after short periods.
    std::uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    // Form bodies (the game's content type) are capped at 8 KiB by the HTTP library; other
    // bodies at --max-body.
    const std::string form = "application/x-www-form-urlencoded";
    const std::string binary = "application/octet-stream";
    // Sizes stay just under the caps: 8000 bytes for forms against 8192, and 60 KiB for binary
    // against 64 KiB. The body with a NUL is built with its length, 4, because a plain literal
    // would end at the NUL.
    const std::pair<std::string, std::string> nasty[] = {
        {form, ""},
        {form, "&"},
        {form, "="},
        {form, "%"},
        {form, "%%%%"},
        {form, "%zz=%4"},
        {form, "a=%E0%80&b=%FF%FE%00"},
        {form, std::string("k=\0v", 4)},
        {form, random},
        {form, std::string(8000, '&')},
        {form, std::string(8000, '%')},
        {form, "a=" + std::string(8000, 'x')},
        {form, "\r\n\r\nGET / HTTP/1.1\r\n"},
        {"application/json", "{\"json\": true}"},
        {binary, std::string(60 * 1024, '&')},
        {binary, random + random},
    };
    for (const char* path : {kInit, "/rpc/mobile/advertise/show", "/rpc/mobile/advertise/event"}) {
        for (const auto& [type, body] : nasty) {
            const auto res = server.client()->Post(path, body, type.c_str());
            // ASSERT and not EXPECT, since the next line dereferences the result.
            ASSERT_TRUE(res) << path << " body of " << body.size() << " bytes";
            EXPECT_EQ(res->status, 200) << path << " body of " << body.size() << " bytes";
        }
    }
    // Over a cap: refused, not stored.
    const auto bigForm = server.post("/rpc/mobile/advertise/click", std::string(9000, 'a'));
    ASSERT_TRUE(bigForm);
    EXPECT_EQ(bigForm->status, 413);
    // 65 KiB is just over the 64 KiB set in maxBodyBytes, and the binary type keeps the smaller
    // form cap out of play.
    const auto big = server.client()->Post("/rpc/mobile/advertise/click",
                                           std::string(65 * 1024, 'a'), binary.c_str());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);

    // Malformed requests on a raw socket.
    const std::string raw[] = {
        "garbage\r\n\r\n",
        "POST /rpc/mobile/advertise/show HTTP/1.1\r\nContent-Length: 100\r\n\r\nshort",
        "POST /rpc/mobile/advertise/show HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST /rpc/mobile/advertise/show HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "POST /rpc/mobile/advertise/show HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        "POST /rpc/mobile/advertise/show HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
        "FFFFFFFF\r\nabc\r\n",
        "GET /%%%%%zz HTTP/1.1\r\n\r\n",
        "GET /pictures/%ff%fe HTTP/1.1\r\n\r\n",
        std::string("GET /\0 HTTP/1.1\r\n\r\n", 19),
        "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
    };
    // The answers are not looked at, as some of these requests are cut short. What counts is the
    // state of the server afterwards.
    for (const std::string& request : raw) test::rawExchange(server.port(), request, true);

    // Still serving, and /dev/reports is still valid JSON after storing invalid UTF-8.
    const auto doc = reportsOf(server);
    ASSERT_TRUE(doc.IsObject());
    // Three paths times 16 bodies make 48 reports. Neither the two bodies over a cap nor the
    // malformed raw requests may add to that, and the count is taken before the next init request,
    // which would be recorded as well.
    EXPECT_EQ(doc["reports"].Size(), 3 * std::size(nasty));
    const auto again = server.post(kInit, kGameInitBody);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

TEST(DevServer, StopsAndStartsCleanly) {
    DevServer server(ServerConfig::parse("{}", "t"), [] {
        ServerOptions o;
        o.port = 0;
        return o;
    }());
    server.stop();  // before start: nothing to do
    // The port is kept in a local because it is needed after the server has stopped. A second
    // start returns the same number instead of binding again.
    const int port = server.start();
    EXPECT_GT(port, 0);
    EXPECT_EQ(server.start(), port);  // already running
    server.stop();
    server.stop();
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    // No answer at all is expected here: a stopped server must have closed its listening socket.
    EXPECT_FALSE(client.Get("/ssl_version.html"));
}

TEST(DevServer, BusyPortIsReported) {
    // Must stay alive to the end of the test, since it is what keeps the port taken.
    const RunningServer first("{}");
    ServerOptions options;
    options.port = first.port();
    DevServer second(ServerConfig::parse("{}", "t"), options);
    EXPECT_THROW(second.start(), std::runtime_error);
}

}  // namespace
}  // namespace devserver

namespace devserver {
namespace {

// Every picture the demo content names is served from the generated asset folder. Needs the
// generated tree (tools/assetgen), so it is skipped when that is absent.
TEST(DevServer, DemoPicturesComeFromTheGeneratedFolder) {
    if (!fs::is_directory(BUSRIDE_SOURCE_DIR "/assets/server")) {
        GTEST_SKIP() << BUSRIDE_SOURCE_DIR "/assets/server not generated";
    }
    ServerOptions options;
    // The trailing slash keeps RunningServer from swapping in its own empty folder, which it
    // does for the default path.
    options.picturesDir = BUSRIDE_SOURCE_DIR "/assets/server/";
    const RunningServer server(test::demoConfigJson(), options);
    const auto doc = parseJson(server.post(kInit, kGameInitBody)->body);
    std::vector<std::string> urls = {doc["youtube_info"]["img"].GetString(),
                                     doc["more_info"]["icon"].GetString()};
    for (const auto& e : doc["event_info"].GetArray()) urls.emplace_back(e["img_url"].GetString());
    for (const auto& p : doc["popup_list"].GetArray()) {
        // A popup's address comes in two parts, the base in img_url and the file name in img,
        // while an event's img_url is complete.
        urls.push_back(std::string(p["img_url"].GetString()) + p["img"].GetString());
    }
    // The video picture, the "more" icon, two events and one popup. A change to the demo data's
    // lists changes this number.
    ASSERT_EQ(urls.size(), 5u);
    for (const std::string& url : urls) {
        // Must hold before the prefix is cut off below, which turns the full URL into a path such
        // as /pictures/icon_more.png for the fixture's client.
        ASSERT_EQ(url.rfind(server.baseUrl(), 0), 0u) << url;
        const auto res = server.get(url.substr(server.baseUrl().size()));
        ASSERT_TRUE(res) << url;
        EXPECT_EQ(res->status, 200) << url;
        // Checks the PNG signature, so that a text page or an empty file sent with status 200 does
        // not pass for a picture.
        EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << url;
    }
}

}  // namespace
}  // namespace devserver
