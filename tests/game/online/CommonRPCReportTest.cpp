// The show/click/event reports, as the development server records them, for each caller.
#include <rapidjson/document.h>

#include "OnlineTestSupport.h"

namespace online::test {
namespace {

// One report read back from the server: `body` is the raw text as it was sent, `fields` the pairs
// decoded from it in order, so a test can check the encoding and its meaning apart. A default-made
// one stands for no report at all.
struct Recorded {
    std::string endpoint;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
};

class CommonRPCReports : public OnlineTest {
  protected:
    // The RPC address is static and outlives the fixture, so it is set again for each test once
    // the new server knows its base URL. The tests count on that server starting with no reports.
    void SetUp() override {
        OnlineTest::SetUp();
        server_ = std::make_unique<devserver::test::RunningServer>("{}");
        CommonRPC::setRpcServer(server_->baseUrl());
    }
    void TearDown() override {
        // The client's kept-alive connections first, or the server waits them out.
        eng::HttpClient::destroyInstance();
        // The server goes before the base class takes down what was set up ahead of it, the
        // reverse of SetUp.
        server_.reset();
        OnlineTest::TearDown();
    }

    // A failed request, another status than 200 or a document without "reports" gives an empty
    // list, the same as no reports. sendAndWait's polling then just asks again.
    std::vector<Recorded> recorded() const {
        std::vector<Recorded> out;
        const auto answer = server_->get("/dev/reports");
        if (!answer || answer->status != 200) return out;
        rapidjson::Document doc;
        doc.Parse(answer->body.c_str());
        if (!doc.IsObject() || !doc.HasMember("reports")) return out;
        // The members are read unchecked: rapidjson asserts on a missing name or a wrong type, so
        // the server must write all four for each report.
        for (const auto& r : doc["reports"].GetArray()) {
            Recorded rec{r["endpoint"].GetString(), r["body"].GetString(), {}};
            for (const auto& f : r["fields"].GetArray()) {
                rec.fields.emplace_back(f["key"].GetString(), f["value"].GetString());
            }
            out.push_back(std::move(rec));
        }
        return out;
    }

    // Reports have no answer handler: waits until the server has recorded one more.
    Recorded sendAndWait(const std::function<void()>& send) {
        // Counted before sending, since a quick report may be in the list by the first poll. With
        // 2 recorded before, the wait ends at 3.
        const std::size_t before = recorded().size();
        send();
        std::vector<Recorded> now;
        // EXPECT rather than ASSERT, because ASSERT can only return from a void function and this
        // one has a value to give.
        EXPECT_TRUE(pumpUntil([&] {
            now = recorded();
            return now.size() > before;
        }));
        // After a timeout the last entry may be an older report, but the test has failed by then.
        // back() on an empty vector is undefined, hence the check.
        return now.empty() ? Recorded{} : now.back();
    }

    // Held by pointer so that a test can end this server and start another with a different
    // answer.
    std::unique_ptr<devserver::test::RunningServer> server_;
    CommonRPC rpc_;
};

// Compares raw bodies, so the order of the keys counts too: alphabetical, with the language pair
// appended last.
TEST_F(CommonRPCReports, BodiesForEveryCaller) {
    Util& util = *Util::getInstance();
    const std::string own = util.getPackageID();
    // "is_korean" never stored: the country reads it as Korean, the language pair as English.
    const std::string country = util.getLanguage();
    // Each expected body below spells out country=korean, so going on with another value would
    // only fail row after row.
    ASSERT_EQ(country, "korean");
    const std::string other = "com.other.app";
    // The four numbers turn up as home, banner and list, then popup: 1, 0, 0, 0 gives home=1 and
    // 0, 0, 0, 1 gives popup=1. The other app's package travels as popup_package for "show" and as
    // click_package for "click".
    const struct {
        const char* caller;
        std::function<void()> send;
        const char* endpoint;
        std::string body;
    } rows[] = {
        {"more-apps entry shown",
         [&] { rpc_.setUserAction("show", own, "android", country, 1, 0, 0, 0, other); },
         "/rpc/mobile/advertise/show",
         "banner=0&country=korean&home=1&list=0&os=android&package=" + own +
             "&popup=0&popup_package=com.other.app&language=english"},
        {"more-apps entry tapped",
         [&] { rpc_.setUserAction("click", own, "android", country, 1, 0, 0, 0, other); },
         "/rpc/mobile/advertise/click",
         "banner=0&click_package=com.other.app&country=korean&home=1&list=0&os=android&package=" +
             own + "&popup=0&language=english"},
        {"cross-promotion popup shown",
         [&] { rpc_.setUserAction("show", own, "android", country, 0, 0, 0, 1, other); },
         "/rpc/mobile/advertise/show",
         "banner=0&country=korean&home=0&list=0&os=android&package=" + own +
             "&popup=1&popup_package=com.other.app&language=english"},
        {"cross-promotion store button",
         [&] { rpc_.setUserAction("click", own, "android", country, 0, 0, 0, 1, other); },
         "/rpc/mobile/advertise/click",
         "banner=0&click_package=com.other.app&country=korean&home=0&list=0&os=android&package=" +
             own + "&popup=1&language=english"},
        {"event popup shown",
         [&] { rpc_.setEventAction(own, "android", country, "show", "Summer"); },
         "/rpc/mobile/advertise/event",
         "country=korean&event_name=Summer&os=android&package=" + own +
             "&type=show&language=english"},
        {"event popup action button",
         [&] { rpc_.setEventAction(own, "android", country, "click", "Summer"); },
         "/rpc/mobile/advertise/event",
         "country=korean&event_name=Summer&os=android&package=" + own +
             "&type=click&language=english"},
    };
    // The rows share one server whose list keeps growing, which is why sendAndWait compares counts
    // instead of expecting a single report.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caller);
        const Recorded rec = sendAndWait(row.send);
        EXPECT_EQ(rec.endpoint, row.endpoint);
        EXPECT_EQ(rec.body, row.body);
    }
}

TEST_F(CommonRPCReports, ValuesWithSeparatorsArriveAsOneField) {
    Util::getInstance();
    // With 1 stored the language pair reads korean, where the unset value in the test above gives
    // english.
    settings().setIntegerForKey("is_korean", 1);
    const Recorded rec =
        sendAndWait([&] { rpc_.setEventAction("pkg", "android", "korean", "show", "a&b=c d+e"); });
    // Inside the value & becomes %26, = becomes %3D, the space %20 and + becomes %2B. A bare &
    // would cut the event name in two.
    EXPECT_EQ(rec.body,
              "country=korean&event_name=a%26b%3Dc%20d%2Be&os=android&package=pkg&type=show&"
              "language=korean");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"country", "korean"}, {"event_name", "a&b=c d+e"}, {"os", "android"}, {"package", "pkg"},
        {"type", "show"},      {"language", "korean"}};
    EXPECT_EQ(rec.fields, expected);
}

TEST_F(CommonRPCReports, UnknownActionIsNotSent) {
    eng::LogCapture log;
    rpc_.setUserAction("hover", "pkg", "android", "korean", 0, 0, 0, 1, "other");
    // There is no report to wait for, so a wrongly sent one gets 200 ms to arrive. The log line
    // then shows that the action was refused, not merely slow.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(log.containsSubstring("unknown action hover"));
}

// The whole init flow against the development server: answer, state, pictures.
TEST_F(CommonRPCReports, InitAgainstTheDevelopmentServer) {
    // The same order as in TearDown: client connections first, then the server they lead to.
    eng::HttpClient::destroyInstance();
    server_.reset();
    server_ = std::make_unique<devserver::test::RunningServer>(R"({
        "status": "active", "version_code": 3, "popup_period": 2,
        "youtube_info": {"link": "${BASE}/pages/channel", "img": "${BASE}/pictures/yt.png"},
        "more_info": {"view_order": 1, "package": "com.other.app",
                      "icon": "${BASE}/pictures/more.png"},
        "event_info": [{"tbl_key": "e1", "event_name": "One", "interval": 3600000,
                        "event_link": "${BASE}/pages/e1", "img_url": "${BASE}/pictures/e1.png",
                        "btn_text": "Go", "fix_date": 10}],
        "popup_list": [{"view_order": 1, "package": "com.promo.app", "img_url": "${BASE}/pictures/",
                        "img": "pop.png", "img_text": "Try", "fix_date": 20}]
    })");
    // The new server has its own base URL, so the client must be pointed at it before
    // startNetwork.
    CommonRPC::setRpcServer(server_->baseUrl());
    // The pictures must be in place before the flow starts, as it fetches them itself. Each holds
    // its own name, so two swapped files would show.
    for (const char* name : {"yt.png", "more.png", "e1.png", "pop.png"}) {
        writeFile(server_->pictures() / name, pictureBytes(std::string("picture ") + name));
    }
    // Empty until the callback runs, which tells "not called yet" from "called with false".
    std::optional<bool> result;
    rpc_.startNetwork([&](bool r) { result = r; });
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, true);

    Util& util = *Util::getInstance();
    EXPECT_EQ(util.serviceActive, 1);
    EXPECT_EQ(util.serverVersionCode, 3);
    EXPECT_EQ(util.popupPeriod, 2);
    // Milliseconds since 1970 are about 1.7e12, seconds only about 1.7e9, so the bound catches a
    // wrong unit.
    EXPECT_GT(util.serverTime, 1.0e12f) << "the server's clock in milliseconds";
    EXPECT_EQ(util.moreInfo.apple_id, "com.other.app");
    EXPECT_EQ(util.eventList.size(), 1u);
    EXPECT_EQ(util.popupList.size(), 1u);
    // Read without further pumping: the files must be complete by the time the callback reports
    // success.
    for (const char* name : {"yt.png", "more.png", "e1.png", "pop.png"}) {
        EXPECT_EQ(readFile(writable_ / name), pictureBytes(std::string("picture ") + name));
    }
    // The init request is recorded like a report, while the four picture fetches add nothing to
    // the list.
    const auto reports = recorded();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].endpoint, "/rpc/mobile/other/main/init/v2");
    EXPECT_EQ(reports[0].body, "os=android&package_name=com.example.busride&language=english");
}

}  // namespace
}  // namespace online::test
