/*
 * Exercises the shared HttpClient end to end against a real HTTP server on loopback. A request
 * goes out from the test thread, and its answer waits in the main-thread queue until a pump helper
 * drains it, so no callback runs while a test merely sleeps or blocks. The callback copies the
 * response into an optional Answer owned by the test, whose empty state means that nothing has
 * been delivered. The client is a process-wide instance, so it is destroyed and the queue emptied
 * after each test.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "tests/engine/net/LoopbackServer.h"

namespace eng {
namespace {

using namespace std::chrono_literals;
using test::pumpFor;
using test::pumpUntil;

// A copy of what the callback saw. The default code of -1 means that no answer came, while a
// failed connection is delivered with code 0.
struct Answer {
    long code = -1;
    std::string body;
    bool succeeded = false;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The client goes first, so that nothing new can be queued for it once the queue is
        // cleared. Clearing instead of draining matters because callbacks still hold pointers to
        // locals of the finished test.
        HttpClient::destroyInstance();
        MainThreadQueue::shared().clear();
    }

    RefPtr<HttpRequest> request(const std::string& url, std::optional<Answer>* into,
                                HttpRequest::Type type = HttpRequest::Type::Get) {
        auto r = make<HttpRequest>();
        r->setUrl(url);
        r->setRequestType(type);
        // The callback keeps a bare pointer to the caller's optional, which must therefore live
        // until the answer is delivered or the client is destroyed.
        r->setResponseCallback([into](HttpClient*, HttpResponse* res) {
            const auto& data = res->responseData();
            *into = Answer{res->responseCode(), std::string(data.begin(), data.end()),
                           res->succeeded(),    res->errorText(),
                           res->tag(),          std::this_thread::get_id()};
        });
        return r;
    }

    Answer fetch(RefPtr<HttpRequest> r, std::optional<Answer>& answer) {
        HttpClient::shared()->send(std::move(r));
        // ASSERT_TRUE cannot be used in a function that returns a value, so after a timeout the
        // default Answer is returned and the caller's own checks fail on its code of -1.
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        return answer.value_or(Answer{});
    }

    Answer get(const std::string& url, TransferOptions options = {}) {
        std::optional<Answer> answer;
        auto r = request(url, &answer);
        r->setOptions(options);
        return fetch(r, answer);
    }

    // Destroyed after TearDown, so the client is gone before the server stops. Its destructor also
    // releases handlers parked in /hold, which could otherwise wait up to 20 seconds.
    test::LoopbackServer server_;
};

TEST_F(HttpClientTest, GetDeliversStatusBodyAndTagOnTheMainThread) {
    std::optional<Answer> answer;
    auto r = request(server_.url("/ok"), &answer);
    r->setTag("init-data");
    std::vector<std::string> seen;
    HttpClient::shared()->setSendObserver([&](const HttpRequest& q) { seen.push_back(q.url()); });

    const Answer a = fetch(r, answer);
    EXPECT_EQ(a.code, 200);
    EXPECT_EQ(a.body, "hello");
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.tag, "init-data");
    // The test thread is the one that drains the queue, so it plays the part of the main thread.
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(seen, std::vector<std::string>{server_.url("/ok")});
    EXPECT_EQ(HttpClient::shared()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, PostSendsBodyBytesAndHeaderLines) {
    std::optional<Answer> answer;
    auto r = request(server_.url("/echo"), &answer, HttpRequest::Type::Post);
    // The length is given because the literal contains a NUL. Without it the string would end
    // after the 13 bytes of "os=android&x=" and the test would no longer cover binary bodies.
    const std::string body("os=android&x=\0y", 15);
    r->setRequestData(body.data(), body.size());
    r->setHeaders({"X-Test: bus"});
    const Answer a = fetch(r, answer);
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.body, body);
}

TEST_F(HttpClientTest, BodyWithNulBytesArrivesWhole) {
    const Answer a = get(server_.url("/nul"));
    EXPECT_TRUE(a.succeeded);
    EXPECT_EQ(a.body, std::string("a\0b\0\0c", 6));
}

TEST_F(HttpClientTest, StatusOutsideTwoHundredsFailsWithTheBodyKept) {
    const Answer missing = get(server_.url("/missing"));
    EXPECT_EQ(missing.code, 404);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.body, "no such page");
    EXPECT_EQ(missing.error, "HTTP status 404");

    // Redirects are delivered as they are unless the request asks to follow them.
    const Answer redirect = get(server_.url("/redirect"));
    // A redirect that is not followed is judged like other statuses: 302 lies outside the two
    // hundreds, so it counts as a failure.
    EXPECT_EQ(redirect.code, 302);
    EXPECT_FALSE(redirect.succeeded);
    TransferOptions follow;
    follow.followRedirects = true;
    const Answer followed = get(server_.url("/redirect"), follow);
    EXPECT_EQ(followed.code, 200);
    EXPECT_EQ(followed.body, "hello");
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutStatus) {
    const Answer a = get("http://127.0.0.1:" + std::to_string(test::closedPort()) + "/ok");
    EXPECT_FALSE(a.succeeded);
    // No status line was ever received, so the code is 0 and the reason is found only in the error
    // text.
    EXPECT_EQ(a.code, 0);
    EXPECT_NE(a.error, "");
}

TEST_F(HttpClientTest, OnlyWebAddressesAreFetched) {
    // The refusal still arrives through the callback, since get() would otherwise report a
    // timeout. The empty body shows that the local file was not read.
    const Answer a = get("file:///etc/hostname");
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.body, "");
}

TEST_F(HttpClientTest, SlowServerFailsAtTheRequestsTimeout) {
    TransferOptions quick;
    quick.transferTimeout = 300ms;
    const auto start = std::chrono::steady_clock::now();
    const Answer a = get(server_.url("/hold"), quick);
    // The bound is loose for slow machines, yet well below the 20 seconds for which /hold would
    // keep the request, so passing it means the 300 ms limit ended the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(a.succeeded);
    EXPECT_EQ(a.code, 0);
    EXPECT_NE(a.error.find("timed out"), std::string::npos) << a.error;
}

TEST_F(HttpClientTest, AnswerLargerThanTheCapFails) {
    // The cap is inclusive: a body of 4096 bytes passes with a cap of 4096 and fails with 1000.
    // The chunked route sends four pieces of 1024 bytes, so there the size is known only by
    // counting.
    struct Case {
        const char* path;
        std::size_t cap;
        bool succeeds;
    };
    // 4096-byte bodies, with and without an announced length.
    for (const Case& c : {Case{"/big", 1000, false}, Case{"/big-chunked", 1000, false},
                          Case{"/big", 4096, true}, Case{"/big-chunked", 4096, true}}) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        TransferOptions capped;
        capped.maxResponseBytes = c.cap;
        const Answer a = get(server_.url(c.path), capped);
        EXPECT_EQ(a.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(a.body.size(), 4096u);
        } else {
            EXPECT_EQ(a.error, "response larger than 1000 bytes");
        }
    }
}

TEST_F(HttpClientTest, RequestsRunSideBySide) {
    std::optional<Answer> held, quick;
    HttpClient::shared()->send(request(server_.url("/hold"), &held));
    // Waiting until the server has parked the first request proves that it is in progress before
    // the second is sent. If requests ran one after another, /ok would be stuck behind /hold
    // beyond the 15-second limit of pumpUntil.
    ASSERT_TRUE(pumpUntil([&] { return server_.heldCount() == 1; }));
    HttpClient::shared()->send(request(server_.url("/ok"), &quick));
    ASSERT_TRUE(pumpUntil([&] { return quick.has_value(); }));
    EXPECT_FALSE(held.has_value());
    server_.release();
    ASSERT_TRUE(pumpUntil([&] { return held.has_value(); }));
    EXPECT_EQ(held->body, "late");
}

TEST_F(HttpClientTest, DestroyingTheClientWithARequestInFlightRunsNoCallback) {
    std::optional<Answer> answer;
    HttpClient::shared()->send(request(server_.url("/hold"), &answer));
    ASSERT_TRUE(pumpUntil([&] { return server_.heldCount() == 1; }));
    HttpClient::destroyInstance();
    // The server is now free to answer, and the queue is pumped a while longer, so a late callback
    // would have its chance to run and be noticed.
    server_.release();
    pumpFor(300ms);
    EXPECT_FALSE(answer.has_value());

    // A later use gets a fresh, working client.
    EXPECT_TRUE(get(server_.url("/ok")).succeeded);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsAnswersAlreadyQueued) {
    std::optional<Answer> answer;
    HttpClient::shared()->send(request(server_.url("/ok"), &answer));
    // The worker has posted the answer; the main thread has not run it yet.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // This loop only watches the queue. pumpUntil would drain it and run the callback, and the
    // state under test, an answer posted but not yet run, would be lost.
    while (MainThreadQueue::shared().pendingCount() == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(MainThreadQueue::shared().pendingCount(), 1u);
    HttpClient::destroyInstance();
    // Draining after the client is gone must not reach the callback, even though its answer was
    // queued while the client was alive.
    MainThreadQueue::shared().drain();
    EXPECT_FALSE(answer.has_value());
}

TEST_F(HttpClientTest, CallbackMayDestroyTheClientWhileOthersAreInFlight) {
    std::optional<Answer> held;
    bool first = false;
    HttpClient::shared()->send(request(server_.url("/hold"), &held));
    auto r = make<HttpRequest>();
    r->setUrl(server_.url("/ok"));
    r->setResponseCallback([&](HttpClient* client, HttpResponse* res) {
        EXPECT_EQ(client, HttpClient::shared());
        first = true;
        // The client is destroyed from inside its own callback, so the code that called it has to
        // cope with the client being gone when the callback returns.
        HttpClient::destroyInstance();
    });
    HttpClient::shared()->send(r);
    ASSERT_TRUE(pumpUntil([&] { return first; }));
    server_.release();
    pumpFor(300ms);
    EXPECT_FALSE(held.has_value());
}

}  // namespace
}  // namespace eng
