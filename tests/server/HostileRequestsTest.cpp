// Requests built against the development server's promises, sent on real loopback sockets to
// the program in its own process: many ranges, ranges past the end, oversized headers, bodies
// a GET cannot have, lengths that are no lengths, revalidation lists and weak tags, dot-files.
// Each gets its documented answer at once, and the server's peak memory stays near its size
// at rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "RawClient.h"
#include "ServerProgram.h"
#include "ServerTestSupport.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::RawClient;

struct Answer {
    int status = 0;
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::size_t statusLines = 0;  // answers on the connection
    bool closed = false;          // the server closed the connection after them
    std::size_t bytes = 0;

    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Sends the bytes and reads until the server closes; a server that keeps the connection
// open (or waits for more) shows as not closed after ten quiet seconds (a loaded machine
// may take seconds to answer at all; every row expects the server to close).
Answer roundTrip(int port, const std::string& request) {
    RawClient client(port, 10);
    Answer a;
    if (!client.connected() || !client.send(request)) return a;
    const std::string raw = client.receiveAll(&a.closed);
    a.bytes = raw.size();
    for (std::size_t at = raw.find("HTTP/1.1 "); at != std::string::npos;
         at = raw.find("\r\nHTTP/1.1 ", at + 1))
        ++a.statusLines;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return a;
    a.status = std::stoi(raw.substr(9, 3));
    for (std::size_t line = raw.find("\r\n") + 2; line < headEnd;) {
        const std::size_t end = raw.find("\r\n", line);
        const std::string text = raw.substr(line, end - line);
        const std::size_t colon = text.find(':');
        std::string name = text.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        a.headers.emplace(name, text.substr(text.find_first_not_of(' ', colon + 1)));
        line = end + 2;
    }
    const std::string length = a.header("content-length");
    a.body = raw.substr(headEnd + 4, length.empty() ? std::string::npos : std::stoul(length));
    return a;
}

std::string getRequest(const std::string& path, const std::string& headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
}

std::string postRequest(const std::string& headers, const std::string& body = "") {
    return "POST /rpc/mobile/advertise/show HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
           "Content-Type: application/octet-stream\r\n" +
           headers + "\r\n" + body;
}

// Peak resident memory of a process, in KiB.
long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(HostileRequests, GetTheReadmesAnswersAtOnceInBoundedMemory) {
    test::TempDir dir;
    const fs::path web = dir.path() / "web", assets = dir.path() / "assets",
                   pictures = dir.path() / "pictures";
    for (const fs::path& folder : {web / ".git", assets / "sub", pictures})
        fs::create_directories(folder);
    const std::string big = pattern(5u << 20), picture = pattern(84u << 10);
    test::writeFile(web / "big.bin", big);
    test::writeFile(web / "index.html", "<!doctype html>");
    test::writeFile(web / ".secret", "secret");
    test::writeFile(web / ".git/config", "secret");
    test::writeFile(assets / "sub/a.txt", "0123456789");
    test::writeFile(assets / ".hidden", "secret");
    test::writeFile(pictures / "p.png", picture);
    test::writeFile(pictures / ".hidden.png", "secret");

    Program program({"--port", "0", "--web", web.string(), "--assets", assets.string(),
                     "--pictures", pictures.string(), "--ssl-dir", (dir.path() / "ssl").string(),
                     "--log-level", "warning"});
    const int port = program.awaitPort();
    ASSERT_GT(port, 0) << program.stderrText();
    const long atRest = peakKb(program.pid());
    ASSERT_GT(atRest, 0);

    const Answer first = roundTrip(port, getRequest("/big.bin"));
    ASSERT_EQ(first.status, 200);
    const std::string etag = first.header("etag");
    ASSERT_FALSE(etag.empty());
    const std::string weak = "W/" + etag;

    std::string ranges = "bytes=0-";
    for (int i = 1; i < 1000; ++i) ranges += ",0-";
    std::string pictureRanges = "bytes=0-";
    while (pictureRanges.size() < 3000) pictureRanges += ",0-";
    // In lines of 1 KiB: the library takes at most 8 KiB in one line.
    const auto padding = [](std::size_t kib) {
        std::string lines;
        for (std::size_t i = 0; i < kib; ++i) lines += "X-Pad: " + std::string(1015, 'h') + "\r\n";
        return lines;
    };
    const std::string headers63k = padding(63), headers65k = padding(65);
    const std::string smuggled = "GET /pages/SMUGGLED HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string chunk = "2c\r\n" + smuggled + "\r\n0\r\n\r\n";

    struct Case {
        const char* what;
        std::string request;
        int status;
        std::string body;            // expected whole body, unless empty
        std::string contentRange;    // expected, unless empty
        bool closedAfterOne = true;  // one answer, then the server closes
    };
    const std::vector<Case> cases = {
        // Ranges: one at most, checked against the answer's size, on every route.
        {"1,000 ranges of a 5 MB file get it once",
         getRequest("/big.bin", "Range: " + ranges + "\r\n"), 200, big, ""},
        {"3 KB of ranges of a picture get it once",
         getRequest("/pictures/p.png", "Range: " + pictureRanges + "\r\n"), 200, picture, ""},
        {"a range of a page file", getRequest("/big.bin", "Range: bytes=10-19\r\n"), 206,
         big.substr(10, 10), "bytes 10-19/5242880"},
        {"the last bytes of an asset", getRequest("/assets/sub/a.txt", "Range: bytes=-4\r\n"), 206,
         "6789", "bytes 6-9/10"},
        {"a range running past the end is cut at it",
         getRequest("/assets/sub/a.txt", "Range: bytes=5-99999999\r\n"), 206, "56789",
         "bytes 5-9/10"},
        {"a range of a picture", getRequest("/pictures/p.png", "Range: bytes=0-0\r\n"), 206, "a",
         "bytes 0-0/86016"},
        {"a range of the certificate version",
         getRequest("/ssl_version.html", "Range: bytes=0-\r\n"), 206, "1", "bytes 0-0/1"},
        {"a range of a generated page", getRequest("/pages/p", "Range: bytes=0-14\r\n"), 206,
         "<!doctype html>", "bytes 0-14/"},
        {"a range starting past the end", getRequest("/pictures/p.png", "Range: bytes=86016-\r\n"),
         416, "", "bytes */86016"},
        // Headers: 64 KiB of them.
        {"63 KiB of headers", getRequest("/index.html", headers63k), 200, "<!doctype html>", ""},
        {"65 KiB of headers", getRequest("/index.html", headers65k), 400, "", ""},
        {"a header line over 8 KiB",
         getRequest("/index.html", "X-Pad: " + std::string(9000, 'h') + "\r\n"), 400, "", ""},
        // Bodies a request cannot have, lengths that are none.
        {"a GET with a body", getRequest("/index.html", "Content-Length: 42\r\n") + smuggled, 400,
         "", ""},
        {"a GET with a chunked body",
         getRequest("/index.html", "Transfer-Encoding: chunked\r\n") + chunk, 400, "", ""},
        {"a GET stating no body", getRequest("/index.html", "Content-Length: 0\r\n"), 200,
         "<!doctype html>", ""},
        {"a negative length", postRequest("Content-Length: -5\r\n"), 400, "", ""},
        {"a length with letters", postRequest("Content-Length: 12abc\r\n"), 400, "", ""},
        {"a length past any size", postRequest("Content-Length: 99999999999999999999999\r\n"), 400,
         "", ""},
        {"two different lengths",
         postRequest("Content-Length: 3\r\nContent-Length: 300\r\n", "a=b"), 400, "", ""},
        {"two equal lengths", postRequest("Content-Length: 3\r\nContent-Length: 3\r\n", "a=b"), 400,
         "", ""},
        // Revalidation as HTTP has it.
        {"If-None-Match: *", getRequest("/big.bin", "If-None-Match: *\r\n"), 304, "", ""},
        {"a list naming the tag", getRequest("/big.bin", "If-None-Match: \"x\", " + etag + "\r\n"),
         304, "", ""},
        {"the weak form of the tag", getRequest("/big.bin", "If-None-Match: " + weak + "\r\n"), 304,
         "", ""},
        {"a list of other tags", getRequest("/big.bin", "If-None-Match: \"x\", W/\"y\"\r\n"), 200,
         big, ""},
        // Nothing whose name starts with a dot.
        {"a dot-file of the page", getRequest("/.secret"), 404, "", ""},
        {"a file in a dot-folder", getRequest("/.git/config"), 404, "", ""},
        {"an encoded dot-file", getRequest("/%2esecret"), 404, "", ""},
        {"a dot-file of the assets", getRequest("/assets/.hidden"), 404, "", ""},
        {"a dot-file of the pictures", getRequest("/pictures/.hidden.png"), 404, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = roundTrip(port, c.request);
        EXPECT_EQ(a.status, c.status);
        if (!c.body.empty()) {
            EXPECT_EQ(a.body.size(), c.body.size());
            EXPECT_TRUE(a.body == c.body);
        }
        if (!c.contentRange.empty()) {
            EXPECT_EQ(a.header("content-range").rfind(c.contentRange, 0), 0u)
                << a.header("content-range");
        }
        if (c.status == 304 || c.status == 404 || c.status == 416) {
            EXPECT_EQ(a.body, "");
        }
        EXPECT_TRUE(a.closed) << "answered and closed at once";
        EXPECT_EQ(a.statusLines, 1u) << "nothing read as a second request";
    }
    const long peak = peakKb(program.pid());
    // A 5 MB file is read whole for each answer (about 30 MiB more at the peak, 80 MiB
    // under AddressSanitizer, which keeps freed memory a while); nothing is built per range
    // (the 1,000 ranges alone took 5 GB when they were).
    EXPECT_LT(peak - atRest, 160 * 1024) << "peak " << peak << " KiB, " << atRest << " at rest";
    EXPECT_EQ(program.stderrText().find("SMUGGLED"), std::string::npos);
}

}  // namespace
}  // namespace devserver
