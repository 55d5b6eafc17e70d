// The init request and its answer: what is sent, each failure row, what each key does to
// the shared state and the picture queue.
#include <functional>

#include "OnlineTestSupport.h"
#include "engine/base/StringFormat.h"

namespace online::test {
namespace {

using CommonRPCInitData = RpcTest;

// The unstored case has to come first: once a row writes is_korean nothing removes it, so a later
// -1 row would read the value left behind. A missing setting and 0 both send english. The body is
// compared as one string, so the order of its fields counts too.
TEST_F(CommonRPCInitData, RequestIsAPostOfPackageOsAndLanguage) {
    const struct {
        int isKorean;  // -1: never stored
        const char* body;
    } cases[] = {
        {-1, "os=android&package_name=com.example.busride&language=english"},
        {1, "os=android&package_name=com.example.busride&language=korean"},
        {0, "os=android&package_name=com.example.busride&language=english"},
    };
    for (const auto& c : cases) {
        if (c.isKorean >= 0) settings().setIntegerForKey("is_korean", c.isKorean);
        // The server's record grows over the rows, so each row checks that it added exactly one
        // request to the count taken here.
        const std::size_t before = server_.seen().size();
        ASSERT_EQ(init("{ }"), true);
        const auto seen = server_.seen();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().method, "POST");
        EXPECT_EQ(seen.back().path, kInitPath);
        EXPECT_EQ(seen.back().body, c.body);
    }
}

// An empty string does not leave an empty address: each setter given "" makes its getter return
// the loopback default.
TEST_F(CommonRPCInitData, ServerAddressesAreSettingsWithTheLoopbackDefault) {
    CommonRPC::setRpcServer("");
    CommonRPC::setContentServer("");
    EXPECT_EQ(CommonRPC::rpcServer(), "http://127.0.0.1:2021");
    EXPECT_EQ(CommonRPC::contentServer(), "http://127.0.0.1:2021");

    // The base is given with an extra slash at its end, yet the path the server sees must still
    // equal kInitPath, so the join may not produce a double slash.
    CommonRPC::setRpcServer(server_.base() + "/");
    ASSERT_EQ(init("{ }"), true);
    EXPECT_EQ(server_.seenPaths(), std::vector<std::string>{kInitPath});
}

// The programs around the game are told each result after the callback, and whether the
// server answered at all.
TEST_F(CommonRPCInitData, TheResultListenerHearsEveryResultAndWhetherTheServerAnswered) {
    std::vector<CommonRPC::Result> heard;
    CommonRPC::setResultListener([&heard](const CommonRPC::Result& r) { heard.push_back(r); });
    // The rows separate the two flags of a result. A refused connection and a status 500 both
    // count as not answered, while the two bytes "{}" at status 200 were answered but still are no
    // usable result: answered is true and ok is false.
    const struct {
        const char* name;
        std::string answer;
        int status;
        bool refused;
        bool ok;
        bool answered;
    } cases[] = {
        {"nothing listening", "{ }", 200, true, false, false},
        {"server error", "{ }", 500, false, false, false},
        {"two bytes", "{}", 200, false, false, true},
        {"an answer", "{ }", 200, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // A refused row points the client at a port nobody listens on, so its answer and status
        // play no part in the result.
        CommonRPC::setRpcServer(c.refused ? "http://127.0.0.1:" + std::to_string(closedPort())
                                          : server_.base());
        EXPECT_EQ(init(c.answer, c.status), c.ok);
        // One start must give exactly one result, and heard is cleared for each row, so index 0
        // belongs to this row.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].ok, c.ok);
        EXPECT_EQ(heard[0].answered, c.answered);
    }
    // The listener holds a reference to the local heard, so it is taken out before heard goes
    // away. Passing nullptr must also be accepted as having no listener, which the successful init
    // below checks.
    CommonRPC::setResultListener(nullptr);
    heard.clear();
    CommonRPC::setRpcServer(server_.base());
    EXPECT_TRUE(init("{ }"));
    EXPECT_TRUE(heard.empty()) << "an empty listener is nobody";
}

TEST_F(CommonRPCInitData, FailureRowsReportAndKeepTheSharedState) {
    const std::string queued = picture("/p/queued.png", "queued");
    // Each row starts from the marker values 7, 8 and 9, so a kept state can be told from one that
    // was overwritten. An object without the keys, such as "{ }", gives 0, whereas text that is no
    // JSON object leaves the markers and still reports true. The last row has 20 bytes: 18 of a
    // complete object, a NUL and a stray brace. It yields 5 because reading stops at the NUL.
    const struct {
        const char* name;
        std::string answer;
        int status;
        bool refused;
        bool result;
        int popupPeriodAfter;  // 7 when the state is kept
        // Follows the result, not the parsing: wherever the row reports true, the queued picture
        // is fetched, even if the answer was not JSON.
        bool picturesFetched;
    } cases[] = {
        {"nothing listening", "{ }", 200, true, false, 7, false},
        {"server error", R"({"popup_period":3})", 500, false, false, 7, false},
        {"two bytes", "{}", 200, false, false, 7, false},
        {"three bytes: an object with a space", "{ }", 200, false, true, 0, true},
        {"not JSON: pictures still fetched", "not json", 200, false, true, 7, true},
        {"JSON but not an object", "[1,2]", 200, false, true, 7, true},
        {"three NUL bytes: counted in full, read as empty", std::string(3, '\0'), 200, false, true,
         7, true},
        {"the answer ends at its first NUL", std::string("{\"popup_period\":5}\0{", 20), 200, false,
         true, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        util().popupPeriod = 7;
        util().reviewPeriod = 8;
        util().serverTime = 9.0f;
        // A successful row empties the queue and a failed one keeps it, so the queue is filled
        // anew for each row.
        rpc_->downloadList = {queued};
        std::error_code ec;
        // A file left by an earlier row would make the picture count as already there and hide
        // whether this row fetched it. The error_code form keeps remove from throwing.
        fs::remove(writable_ / "queued.png", ec);
        CommonRPC::setRpcServer(c.refused ? "http://127.0.0.1:" + std::to_string(closedPort())
                                          : server_.base());

        EXPECT_EQ(init(c.answer, c.status), c.result);
        EXPECT_EQ(util().popupPeriod, c.popupPeriodAfter);
        // No row sends review_period or time, so these two are either kept at 8 and 9 together
        // with popup_period 7, or fall to 0 once an object was read. In the last row popup_period
        // becomes 5 while both of these become 0.
        EXPECT_EQ(util().reviewPeriod, c.popupPeriodAfter == 7 ? 8 : 0);
        EXPECT_EQ(util().serverTime, c.popupPeriodAfter == 7 ? 9.0f : 0.0f);
        EXPECT_EQ(fs::exists(writable_ / "queued.png"), c.picturesFetched);
        // After a failed init request the picture must still be waiting in the queue, ready for a
        // later run.
        EXPECT_EQ(rpc_->downloadList.empty(), c.picturesFetched);
    }
}

TEST_F(CommonRPCInitData, LogsTheAnswerText) {
    eng::LogCapture log;
    // The length 18 is given by hand because the text holds a NUL: 13 bytes of JSON, the NUL, and
    // the four of "tail". The logged line is expected to end with the JSON.
    ASSERT_EQ(init(std::string("{ \"time\": 1 }\0tail", 18)), true);
    EXPECT_TRUE(log.contains(">>>>> onHttpInitResultData , RPC_RESULT : { \"time\": 1 }"));
}

// Runs one complete answer through to the stored pictures. The popup splits its picture address
// over two fields, img_url being the folder and img the file name, while the other sections carry
// a whole URL.
TEST_F(CommonRPCInitData, FullAnswerFillsTheStateAndQueuesPicturesInOrder) {
    const std::string answer = R"({
        "popup_period": 24, "review_period": 3, "time": 1500.5,
        "status_info": {"use_banner": 1, "use_interstitial": 2, "language": "english",
                        "version_code": 12, "active": 1},
        "youtube_info": {"link": "https://video.example/channel", "img": ")" +
                               picture("/p/yt.png") + R"("},
        "more_info": {"view_order": 4, "package": "com.other.app", "apple_id": "id42",
                      "icon": ")" +
                               picture("/p/more.png") + R"("},
        "event_info": [{"tbl_key": "summer", "event_name": "Summer", "interval": 3600000,
                        "event_link": "https://event.example/", "img_url": ")" +
                               picture("/p/event.png", std::string("E\0V", 3)) + R"(",
                        "btn_text": "Go", "fix_date": 77}],
        "popup_list": [{"view_order": 1, "package": "com.promo.app", "apple_id": "id7",
                        "img_url": ")" +
                               server_.url("/p/") + R"(", "img": "popup.png",
                        "img_text": "New!", "fix_date": 88}]
    })";
    // The address in the answer is put together from two fields, so this picture is registered on
    // the server by its path instead of through picture().
    server_.answer("/p/popup.png", pictureBytes("POPUP"));
    ASSERT_EQ(init(answer), true);

    EXPECT_EQ(util().popupPeriod, 24);
    EXPECT_EQ(util().reviewPeriod, 3);
    EXPECT_EQ(util().serverTime, 1500.5f);
    EXPECT_EQ(util().useBanner, 1);
    EXPECT_EQ(util().useInterstitial, 2);
    EXPECT_EQ(util().serverLanguage, "english");
    EXPECT_EQ(util().serverVersionCode, 12);
    EXPECT_EQ(util().serviceActive, 1);
    EXPECT_EQ(util().youtubeInfo.link, "https://video.example/channel");
    EXPECT_EQ(util().moreInfo.view_order, 4);
    EXPECT_EQ(util().moreInfo.package, "com.other.app");
    EXPECT_EQ(util().moreInfo.apple_id, "id42");
    // Stops the test here if the list is empty, since the next line takes a reference to its first
    // entry.
    ASSERT_EQ(util().eventList.size(), 1u);
    const EventInfo& event = util().eventList[0];
    EXPECT_EQ(event.tbl_key, "summer");
    EXPECT_EQ(event.event_name, "Summer");
    EXPECT_EQ(event.interval, 3600000.0f);
    EXPECT_EQ(event.event_link, "https://event.example/");
    EXPECT_EQ(event.btn_text, "Go");
    EXPECT_EQ(event.fix_date, 77.0f);
    ASSERT_EQ(util().popupList.size(), 1u);
    const PopupInfo& popup = util().popupList[0];
    EXPECT_EQ(popup.view_order, 1);
    EXPECT_EQ(popup.package, "com.promo.app");
    EXPECT_EQ(popup.apple_id, "id7");
    EXPECT_EQ(popup.img, "popup.png");
    EXPECT_EQ(popup.img_text, "New!");
    EXPECT_EQ(popup.fix_date, 88.0f);
    // The event's 77 and the popup's 88 both qualify; the event's date is taken because events are
    // handled before popups.
    EXPECT_EQ(util().popupSettingTime, 77.0f) << "events come first";

    // The init request is left out of the list, so what remains is the order in which the pictures
    // were requested: youtube_info, more_info, event_info, popup_list.
    std::vector<std::string> pictures;
    for (const auto& r : server_.seen()) {
        if (r.path != kInitPath) pictures.push_back(r.method + " " + r.path);
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"GET /p/yt.png", "GET /p/more.png",
                                                  "GET /p/event.png", "GET /p/popup.png"}));
    // The content has a NUL in the middle, so it arrives complete only if the bytes are stored by
    // length and not as a C string.
    EXPECT_EQ(readFile(writable_ / "event.png"), pictureBytes(std::string("E\0V", 3)));
    EXPECT_EQ(readFile(writable_ / "popup.png"), pictureBytes("POPUP"));
    // Each stored picture also leaves a true flag in the settings under its bare file name,
    // without folder or URL.
    for (const char* name : {"yt.png", "more.png", "event.png", "popup.png"}) {
        EXPECT_TRUE(settings().getBoolForKey(name, false)) << name;
    }
    EXPECT_TRUE(rpc_->downloadList.empty());
}

// The seeds differ from the defaults on purpose, so a field that is kept can be told from one that
// was reset.
TEST_F(CommonRPCInitData, AbsentKeysKeepValuesAndPresentOnesUseTheirDefaults) {
    util().serviceActive = 1;
    util().serverVersionCode = 5;
    util().serverLanguage = "english";
    util().youtubeInfo = {"link", "img"};
    util().moreInfo = {3, "pkg", "apple", "icon"};
    util().eventList = {EventInfo{"k", "kept event", 0, "", "u", "", 1}};
    util().popupList = {PopupInfo{1, "kept popup", "", "", "u", "i", 1}};
    util().popupSettingTime = 1.0f;  // keeps savePopupInfo from resetting anything here

    // A null section counts as absent. An empty youtube_info also leaves the old link in place,
    // unlike the empty status_info in the second answer, which resets its fields.
    ASSERT_EQ(init(R"({"time": 5, "youtube_info": {}, "more_info": null, "status_info": null})"),
              true);
    EXPECT_EQ(util().serviceActive, 1);
    EXPECT_EQ(util().serverVersionCode, 5);
    EXPECT_EQ(util().youtubeInfo.link, "link");
    EXPECT_EQ(util().moreInfo.package, "pkg");
    ASSERT_EQ(util().eventList.size(), 1u);
    EXPECT_EQ(util().eventList[0].event_name, "kept event");
    ASSERT_EQ(util().popupList.size(), 1u);
    EXPECT_EQ(util().serverTime, 5.0f);

    // Present but empty: the five status fields take their defaults.
    ASSERT_EQ(init(R"({"status_info": {}, "event_info": []})"), true);
    EXPECT_EQ(util().serviceActive, 0);
    EXPECT_EQ(util().serverVersionCode, 0);
    EXPECT_EQ(util().serverLanguage, "korean");
    EXPECT_TRUE(util().eventList.empty()) << "an event list replaces the old one";
    EXPECT_EQ(util().popupList.size(), 1u) << "no popup_list: the popups stay";
    // The numbers at the top level do not follow the rule for sections: time is missing from the
    // second answer, and the 5 from the first one falls to 0.
    EXPECT_EQ(util().serverTime, 0.0f);
}

// Values are not converted. 2.5 is not cut to 2, "3" is not parsed, true is not 1, and 4.0 is no
// integer because it is written with a decimal point. Each field gets the same default as if its
// key were missing, which for language is "korean".
TEST_F(CommonRPCInitData, KeysOfAnotherTypeReadAsAbsent) {
    ASSERT_EQ(init(R"({"popup_period": 2.5, "review_period": "3", "time": "9",
                       "status_info": {"active": true, "version_code": 4.0, "language": 1},
                       "more_info": {"package": 7, "view_order": "1"}})"),
              true);
    EXPECT_EQ(util().popupPeriod, 0);
    EXPECT_EQ(util().reviewPeriod, 0);
    EXPECT_EQ(util().serverTime, 0.0f);
    EXPECT_EQ(util().serviceActive, 0);
    EXPECT_EQ(util().serverVersionCode, 0);
    EXPECT_EQ(util().serverLanguage, "korean");
    EXPECT_EQ(util().moreInfo.package, "");
    EXPECT_EQ(util().moreInfo.view_order, 0);
}

// The fallback applies when apple_id is missing or null. An empty string is a value of its own and
// stays empty.
TEST_F(CommonRPCInitData, AppleIdFallsBackToThePackage) {
    const struct {
        const char* appleField;  // inserted into both records
        const char* expected;
    } cases[] = {
        {"", "com.promo.app"},
        {R"("apple_id": null,)", "com.promo.app"},
        {R"("apple_id": "",)", ""},
        {R"("apple_id": "id9",)", "id9"},
    };
    // With the file already on disk the popup's made-up host is never contacted, so init can
    // finish with true.
    writeFile(writable_ / "pop.png", "on disk");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appleField);
        // The same fragment, with its trailing comma, goes into more_info and into the popup, so
        // both readers are held to one rule.
        const std::string answer = std::string(R"({"more_info": {)") + c.appleField +
                                   R"("package": "com.promo.app"}, "popup_list": [{)" +
                                   c.appleField +
                                   R"("package": "com.promo.app", "img_url": "http://h/",
                                   "img": "pop.png"}]})";
        ASSERT_EQ(init(answer), true);
        EXPECT_EQ(util().moreInfo.apple_id, c.expected);
        ASSERT_EQ(util().popupList.size(), 1u);
        EXPECT_EQ(util().popupList[0].apple_id, c.expected);
    }
}

// An event is hidden while its stored wake time is at or past the server time: stored 500 against
// 400 or 500 hides it, against 600 lists it. A missing, zero or negative value never hides it.
TEST_F(CommonRPCInitData, EventsAreListedUnlessTheirStoredWakeTimeIsStillAhead) {
    writeFile(writable_ / "ev.png", "on disk");
    const struct {
        const char* name;
        std::optional<float> stored;
        float serverTime;
        bool listed;
    } cases[] = {
        {"never stored", std::nullopt, 400, true},
        {"stored 0", 0.0f, 400, true},
        {"stored negative", -5.0f, 400, true},
        {"wake time passed", 500.0f, 600, true},
        {"wake time ahead", 500.0f, 400, false},
        {"wake time equal to the server time", 500.0f, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is made of tbl_key and fix_date printed with six decimals, so 123 becomes
        // "123.000000". It is deleted first so that no row sees the value of the one before.
        settings().deleteValueForKey("event_summer_123.000000");
        if (c.stored) settings().setFloatForKey("event_summer_123.000000", *c.stored);
        const std::string answer =
            R"({"time": )" + std::to_string(c.serverTime) +
            R"(, "event_info": [{"tbl_key": "summer", "img_url": "http://h/ev.png", "fix_date": 123}]})";
        ASSERT_EQ(init(answer), true);
        EXPECT_EQ(util().eventList.size(), c.listed ? 1u : 0u);
    }
}

// Answers shaped to exhaust the game: each is read within its bounds (long lists up to
// their caps, the status after them still read), or, nested too deep, handled as an answer
// that does not parse (state kept, the result still true).
TEST_F(CommonRPCInitData, HostileAnswersAreReadWithinTheirBoundsOrNotAtAll) {
    writeFile(writable_ / "ev.png", "on disk");
    const std::string event = R"({"tbl_key":"k","img_url":"http://h/ev.png","fix_date":1})";
    // The status comes after the list on purpose: active can be read as 1 only if the entries past
    // the cap are skipped without giving up the rest of the answer.
    const auto withEvents = [&](std::size_t n) {
        std::string answer = R"({"popup_period":3,"event_info":[)";
        for (std::size_t i = 0; i < n; ++i) answer += (i ? "," : "") + event;
        return answer + R"(],"status_info":{"active":1}})";
    };
    // The outer object is the first level, so depth - 1 arrays bring the total to exactly depth.
    // The popup_period in front and the status behind show whether the answer was read as a whole
    // or not at all.
    const auto nested = [](int depth) {
        return R"({"popup_period":3,"x":)" + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + R"(,"status_info":{"active":1}})";
    };
    const std::size_t cap = CommonRPC::kMaxListEntries;
    // The rows sit on both sides of each bound: depth at the limit and one past it, 64 events
    // uncut and 65 cut with a log line. The text with brackets begins with an escaped quote, so a
    // depth count that takes this quote for the end of the text would wrongly see thousands of
    // levels.
    const struct {
        const char* what;
        std::string answer;
        bool read;
        std::size_t events;
        const char* cutLine;  // the one line about the entries left unread
    } cases[] = {
        {"24 MiB of [", std::string(24u << 20, '['), false, 0, nullptr},
        {"nested one level past the limit", nested(CommonRPC::kMaxAnswerDepth + 1), false, 0,
         nullptr},
        {"nested to the limit", nested(CommonRPC::kMaxAnswerDepth), true, 0, nullptr},
        {"brackets inside a text do not nest",
         R"({"popup_period":3,"status_info":{"active":1},"x":"\"[)" + std::string(5000, '[') +
             "\"}",
         true, 0, nullptr},
        {"a MiB of spaces", "{" + std::string(1u << 20, ' ') + withEvents(1).substr(1), true, 1,
         nullptr},
        {"64 events", withEvents(64), true, cap, nullptr},
        {"65 events", withEvents(65), true, cap,
         "____ applyInitData, event_info: 65 entries, only the first 64 read"},
        {"1,000 events", withEvents(1000), true, cap,
         "____ applyInitData, event_info: 1000 entries, only the first 64 read"},
        {"100,000 events", withEvents(100000), true, cap,
         "____ applyInitData, event_info: 100000 entries, only the first 64 read"},
        {"a picture name cut by a NUL",
         R"({"popup_period":3,"status_info":{"active":1},"event_info":[{"tbl_key":"n","img_url":"http://h/evil\u0000.png"}]})",
         true, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither marker equals what a readable answer sends, 3 and 1, so both checks below can
        // tell read from unread.
        util().popupPeriod = 7;
        util().serviceActive = 0;
        util().eventList.clear();
        rpc_->downloadList.clear();
        eng::LogCapture log;
        const std::size_t before = server_.seen().size();

        // Even an answer that is refused for its depth reports true, just like text that does not
        // parse.
        EXPECT_EQ(init(c.answer), true);
        EXPECT_EQ(util().popupPeriod, c.read ? 3 : 7);
        EXPECT_EQ(util().serviceActive, c.read ? 1 : 0) << "the status after the rest";
        EXPECT_EQ(util().eventList.size(), c.events);
        EXPECT_EQ(log.containsSubstring("levels deep: not read"), !c.read);
        EXPECT_EQ(log.containsSubstring("only the first"), c.cutLine != nullptr);
        if (c.cutLine) {
            // The cut is logged once for the whole list, not once for each entry left out.
            EXPECT_EQ(log.count(c.cutLine), 1u);
        }
        EXPECT_TRUE(rpc_->downloadList.empty());
        // For most rows the picture is on disk already. The name with the NUL must not cause a
        // request either, although its event is listed.
        EXPECT_EQ(server_.seen().size(), before + 1) << "no picture fetched";
    }
    // If the name were cut at the NUL, a file called "evil" would appear here. Searching backwards
    // from position 0 tests for that prefix alone.
    for (const auto& entry : fs::directory_iterator(writable_)) {
        EXPECT_EQ(entry.path().filename().string().rfind("evil", 0), std::string::npos);
    }

    // The picture queue grows by at most the list bound for a long list.
    rpc_->applyInitData(withEvents(4000));
    // applyInitData is called directly, so no download run empties the queue. The 64 entries all
    // carry the same URL of a picture already on disk, which shows that queuing neither merges
    // duplicates nor looks at the disk.
    EXPECT_EQ(rpc_->downloadList.size(), CommonRPC::kMaxListEntries);
}

// These values need double precision. Near 1.8e12 neighbouring floats are 131072 apart, so one or
// two seconds in milliseconds would vanish. Near 20270040 floats go in steps of 2, and 20270039,
// 20270040 and 20270041 would all become 20270040 and share one wake time key.
TEST_F(CommonRPCInitData, ServerTimesAndDatesCountToTheUnit) {
    writeFile(writable_ / "ev.png", "on disk");
    // The first key wakes at now + 1000, so it hides the event at now and shows it at now + 2000.
    // The second holds 4.0e12, far ahead of now, and keeps its event hidden. No wake time is
    // stored for 20270041, so that event is listed.
    const double now = 1798000000123.0;  // milliseconds, late 2026
    // An event put to sleep for a second on 2027-00-39 (a date a float rounds to the next).
    settings().setDoubleForKey("event_summer_20270039.000000", now + 1000);
    // Written as a float by earlier versions; the key of a date a float holds is the same.
    settings().setFloatForKey("event_summer_20270040.000000", 4.0e12f);
    const struct {
        const char* name;
        double time;
        int fixDate;
        bool listed;
    } cases[] = {
        {"asleep for one more second", now, 20270039, false},
        {"awake two seconds later", now + 2000, 20270039, true},
        {"the next day is another event", now, 20270041, true},
        {"a key stored earlier still holds", now, 20270040, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The time is printed without decimals and without an exponent, so the exact number of
        // milliseconds reaches the parser.
        const std::string answer = eng::format(
            R"({"time": %.0f, "event_info": [{"tbl_key": "summer", "img_url": "http://h/ev.png",
                "fix_date": %d}]})",
            c.time, c.fixDate);
        ASSERT_EQ(init(answer), true);
        EXPECT_EQ(util().serverTime, c.time);
        EXPECT_EQ(util().eventList.size(), c.listed ? 1u : 0u);
        for (const EventInfo& event : util().eventList) EXPECT_EQ(event.fix_date, c.fixDate);
    }
    // The first row's event was hidden and still set this value, and the later rows with other
    // dates did not replace it.
    EXPECT_EQ(util().popupSettingTime, 20270039.0) << "the first date, as sent";
}

// Each entry lacks a part of its picture address: an empty or missing img_url for the events, an
// empty img or a missing img_url for the popups. The date 0 of the first event does not count, so
// 111 from the second is taken before the popups are looked at.
TEST_F(CommonRPCInitData, EntriesWithoutPicturesAreDroppedButStillSetTheSettingTime) {
    ASSERT_EQ(init(R"({"event_info": [{"tbl_key": "a", "img_url": "", "fix_date": 0},
                                      {"tbl_key": "b", "fix_date": 111}],
                       "popup_list": [{"package": "p1", "img_url": "http://h/", "img": "",
                                       "fix_date": 222},
                                      {"package": "p2", "img": "x.png", "fix_date": 333}]})"),
              true);
    EXPECT_TRUE(util().eventList.empty());
    EXPECT_TRUE(util().popupList.empty());
    EXPECT_EQ(util().popupSettingTime, 111.0f) << "the first non-zero fix_date";
    EXPECT_TRUE(server_.seenPaths() == std::vector<std::string>{kInitPath}) << "nothing queued";
    EXPECT_FALSE(settings().hasKey("popup_setting_time")) << "no popups: no rotation restart";
}

// The 500 comes from an event that has no picture and is not listed. Once it is set, neither the
// 700 in the same answer nor the 900 in the next one replaces it.
TEST_F(CommonRPCInitData, PopupSettingTimeIsSetOncePerProcess) {
    writeFile(writable_ / "pop.png", "on disk");
    ASSERT_EQ(init(R"({"event_info": [{"tbl_key": "a", "fix_date": 500},
                                      {"tbl_key": "b", "fix_date": 600}],
                       "popup_list": [{"package": "p", "img_url": "http://h/", "img": "pop.png",
                                       "fix_date": 700}]})"),
              true);
    EXPECT_EQ(util().popupSettingTime, 500.0f);
    ASSERT_EQ(init(R"({"popup_list": [{"package": "p", "img_url": "http://h/", "img": "pop.png",
                                       "fix_date": 900}]})"),
              true);
    EXPECT_EQ(util().popupSettingTime, 500.0f);
}

TEST_F(CommonRPCInitData, PopupsRestartTheRotationThroughSavePopupInfo) {
    writeFile(writable_ / "pop.png", "on disk");
    // Stands for a rotation in progress under an older setting time, 100. The popup's fix_date of
    // 4096 must set the index and the interval back to 0 and be stored as the new setting time.
    settings().setIntegerForKey("popup_index", 3);
    settings().setFloatForKey("popup_setting_time", 100.0f);
    settings().setFloatForKey("interval_popup_time", 55.0f);
    ASSERT_EQ(init(R"({"popup_list": [{"package": "p", "img_url": "http://h/", "img": "pop.png",
                                       "fix_date": 4096}]})"),
              true);
    // The fallback of -1 tells a stored 0 from a key that was removed.
    EXPECT_EQ(settings().getIntegerForKey("popup_index", -1), 0);
    EXPECT_EQ(settings().getFloatForKey("interval_popup_time", -1.0f), 0.0f);
    EXPECT_EQ(settings().getFloatForKey("popup_setting_time", -1.0f), 4096.0f);
}

// Both requests go out and both answers arrive, but there is one callback slot: the second
// function is called twice and the first not at all.
TEST_F(CommonRPCInitData, SecondStartBeforeTheAnswerReplacesTheCallback) {
    server_.answer(kInitPath, "{ }");
    int first = 0;
    int second = 0;
    rpc_->startNetwork([&](bool) { ++first; });
    rpc_->startNetwork([&](bool) { ++second; });
    ASSERT_TRUE(pumpUntil([&] { return second == 2; }));
    // Gives a surplus result time to show up, so the counts below are final and not just the first
    // moment at which second reached 2.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(CommonRPCInitData, AnswersForAGoneObjectAreDropped) {
    server_.answer(kInitPath, "{ }");
    bool called = false;
    rpc_->startNetwork([&](bool) { called = true; });
    // The request is already under way when its owner is destroyed. Pumping afterwards lets the
    // answer come in, and it must find nobody to call.
    rpc_.reset();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace online::test
