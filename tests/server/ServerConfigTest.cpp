/*
 * Checks how a configuration text turns into the JSON answer for a game's init request, without
 * starting a server. Most tests go through answerOf(), which parses the configuration, builds the
 * answer for a base URL, a time and a language, and parses that text again, so the checks see what
 * a client would read. The last two tests cover the failing side: parsing or loading throws a
 * ConfigError whose message starts with the source's name and, for a bad value, leads to the key.
 */
#include "server/ServerConfig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <set>

#include "ServerTestSupport.h"

namespace devserver {
namespace {

constexpr const char* kBase = "http://127.0.0.1:4321";

// "cfg" is only the source name for error messages. The default time needs more than 32 bits, so
// an answer that narrowed it would fail the comparison.
rapidjson::Document answerOf(const std::string& config, std::string_view language = "korean",
                             std::int64_t now = 1700000000123) {
    const std::string text = ServerConfig::parse(config, "cfg").initAnswer(kBase, now, language);
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // Has to be EXPECT: gtest's fatal ASSERT macros return without a value and so don't compile in
    // a function that returns one.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// Gives the names in the order they stand in the text, repeated ones included, because rapidjson
// keeps members as parsed. The order check and the duplicate check below both rely on this.
std::vector<std::string> keysOf(const rapidjson::Value& object) {
    std::vector<std::string> keys;
    for (const auto& m : object.GetObject()) keys.emplace_back(m.name.GetString());
    return keys;
}

TEST(ServerConfig, DemoAnswerHasEveryPartInApplyOrder) {
    const auto doc = answerOf(test::demoConfigJson());
    ASSERT_TRUE(doc.IsObject());
    // Comparing whole lists fails on a missing key, an extra key or a changed order alike.
    EXPECT_EQ(keysOf(doc),
              (std::vector<std::string>{"popup_period", "review_period", "time", "status_info",
                                        "youtube_info", "more_info", "event_info", "popup_list"}));
    EXPECT_EQ(doc["time"].GetInt64(), 1700000000123);
    EXPECT_EQ(doc["status_info"]["active"].GetInt(), 1);
    EXPECT_EQ(doc["status_info"]["version_code"].GetInt(), 1);
    EXPECT_TRUE(doc["popup_period"].IsInt());

    ASSERT_EQ(doc["event_info"].Size(), 2u);
    for (const auto& event : doc["event_info"].GetArray()) {
        for (const char* key : {"tbl_key", "event_name", "event_link", "img_url", "btn_text"}) {
            // Must stop the test on a wrong type, since rapidjson's string getters assert that the
            // value is a string.
            ASSERT_TRUE(event[key].IsString()) << key;
            EXPECT_NE(event[key].GetStringLength(), 0u) << key;
        }
        EXPECT_TRUE(event["interval"].IsNumber());
        EXPECT_GT(event["fix_date"].GetDouble(), 0.0);
    }
    ASSERT_EQ(doc["popup_list"].Size(), 1u);
    const auto& popup = doc["popup_list"][0];
    // A popup splits its picture address in two: "img_url" holds the folder and "img" the file
    // name. Joined they must give one full URL, while an event's "img_url" is already complete.
    EXPECT_EQ(std::string(popup["img_url"].GetString()) + popup["img"].GetString(),
              std::string(kBase) + "/pictures/popup_1.png");

    // Every picture URL points at this server's picture folder, under the generated names.
    const std::string pictures = std::string(kBase) + "/pictures/";
    EXPECT_EQ(doc["youtube_info"]["img"].GetString(), pictures + "icon_youtube.png");
    EXPECT_EQ(doc["more_info"]["icon"].GetString(), pictures + "icon_more.png");
    EXPECT_EQ(doc["event_info"][0]["img_url"].GetString(), pictures + "event_1.png");
    EXPECT_EQ(doc["event_info"][1]["img_url"].GetString(), pictures + "event_2.png");
    EXPECT_NE(doc["more_info"]["package"].GetStringLength(), 0u);
}

TEST(ServerConfig, LanguageOverridesReplaceWholeSectionsForThatLanguage) {
    // The English popup leaves out "img_text" on purpose. If sections were merged member by
    // member, the Korean text would show up in the English answer.
    const std::string config = R"({
        "popup_list": [{"img_url": "u/", "img": "ko.png", "img_text": "한국어"}],
        "more_info": {"package": "p"},
        "language_overrides": {"english": {"popup_list": [{"img_url": "u/", "img": "en.png"}]}}
    })";
    const auto korean = answerOf(config, "korean");
    const auto english = answerOf(config, "english");
    EXPECT_STREQ(korean["popup_list"][0]["img"].GetString(), "ko.png");
    EXPECT_STREQ(english["popup_list"][0]["img"].GetString(), "en.png");
    EXPECT_FALSE(english["popup_list"][0].HasMember("img_text"));
    // Sections the override does not name come from the common part.
    EXPECT_STREQ(english["more_info"]["package"].GetString(), "p");
    // An unknown language word gets the common part.
    EXPECT_STREQ(answerOf(config, "klingon")["popup_list"][0]["img"].GetString(), "ko.png");
}

TEST(ServerConfig, StatusKnobsWinOverStatusInfo) {
    struct Case {
        const char* config;
        int active;
        // -1 means that the answer must have no "version_code" at all.
        int versionCode;
    };
    // The knobs work independently. In the fourth case "version_code" 9 beats the section's 3,
    // while "active" stays 1 from the section because no "status" is given. With a knob alone, as
    // in the first case, the section is created holding just that member.
    const Case cases[] = {
        {R"({"status": "maintenance"})", 0, -1},
        {R"({"status": "active", "version_code": 7})", 1, 7},
        {R"({"status": "maintenance", "status_info": {"active": 1, "version_code": 3}})", 0, 3},
        {R"({"version_code": 9, "status_info": {"active": 1, "version_code": 3}})", 1, 9},
        {R"({"status_info": {"active": 0, "version_code": 3}})", 0, 3},
    };
    for (const Case& c : cases) {
        const auto doc = answerOf(c.config);
        ASSERT_TRUE(doc.HasMember("status_info")) << c.config;
        const auto& status = doc["status_info"];
        EXPECT_EQ(status["active"].GetInt(), c.active) << c.config;
        if (c.versionCode < 0) {
            EXPECT_FALSE(status.HasMember("version_code")) << c.config;
        } else {
            EXPECT_EQ(status["version_code"].GetInt(), c.versionCode) << c.config;
        }
        // The knob replaces the section's member instead of doubling it.
        const auto keys = keysOf(status);
        // Looking up a member by name finds only the first match, so the value checks above would
        // miss a second one. The set drops repeats: "active" twice gives 2 keys against a set of
        // 1.
        EXPECT_EQ(keys.size(), std::set<std::string>(keys.begin(), keys.end()).size()) << c.config;
    }
}

TEST(ServerConfig, MinimalConfigAnswersOnlyTheTime) {
    // What is not configured is not sent, so a test can check how the game treats absent keys.
    const auto doc = answerOf("{}", "korean", 42);
    // The time is the one member that comes from the caller and not from the configuration.
    EXPECT_EQ(keysOf(doc), std::vector<std::string>{"time"});
    EXPECT_EQ(doc["time"].GetInt64(), 42);
}

TEST(ServerConfig, BaseIsReplacedInEveryTextButNotInKeys) {
    // Covers two placeholders in one text, one inside an array's object, and one without its
    // closing brace, which stays as written. In "$${BASE}}" only the inner "${BASE}" is replaced,
    // so the outer "$" and "}" remain around the URL.
    const auto doc = answerOf(R"({
        "youtube_info": {"link": "${BASE}/a${BASE}/b", "img": "x${BASE"},
        "event_info": [{"event_link": "${BASE}", "btn_text": "$${BASE}}"}]
    })");
    EXPECT_EQ(std::string(doc["youtube_info"]["link"].GetString()),
              std::string(kBase) + "/a" + kBase + "/b");
    EXPECT_STREQ(doc["youtube_info"]["img"].GetString(), "x${BASE");
    EXPECT_STREQ(doc["event_info"][0]["event_link"].GetString(), kBase);
    EXPECT_EQ(std::string(doc["event_info"][0]["btn_text"].GetString()),
              std::string("$") + kBase + "}");
}

TEST(ServerConfig, NullSectionsAreSentAsNull) {
    // Null is a third state besides a value and an absent key: it passes the type checks and
    // reaches the game as null.
    const auto doc = answerOf(R"({"event_info": null, "popup_period": null})");
    EXPECT_TRUE(doc["event_info"].IsNull());
    EXPECT_TRUE(doc["popup_period"].IsNull());
}

TEST(ServerConfig, RejectsBadConfigurationsNamingTheKey) {
    struct Case {
        const char* config;
        const char* messagePart;
    };
    // The expected parts spell the path from the top level, with array positions counted from 0:
    // in [{}, 3] the bad element is event_info[1]. 4294967296 is 2^32, one more than 32 bits can
    // hold. "time" is refused because the answer takes it from the caller, and "status" is a knob
    // of the top level only, so an override may not contain it.
    const Case cases[] = {
        {"", "invalid JSON"},
        {"{\"popup_period\": 1,}", "invalid JSON at byte"},
        {"[]", "(top level): expected an object"},
        {"{\"popup_list\": [{\"img_text\": \"\xFF\"}]}", "Invalid encoding in string"},
        {R"({"popup_period": 1.5})", "popup_period: expected an integer"},
        {R"({"popup_period": 4294967296})", "popup_period: expected an integer"},
        {R"({"popup_peroid": 1})", "popup_peroid: unknown key"},
        {R"({"time": 5})", "time: unknown key"},
        {R"({"status": "down"})", "status: expected \"active\" or \"maintenance\""},
        {R"({"status": 1})", "status: expected a string"},
        {R"({"version_code": "1"})", "version_code: expected an integer"},
        {R"({"status_info": []})", "status_info: expected an object"},
        {R"({"status_info": {"active": true}})", "status_info.active: expected an integer"},
        {R"({"youtube_info": {"img": 3}})", "youtube_info.img: expected a string"},
        {R"({"more_info": {"icons": ""}})", "more_info.icons: unknown key"},
        {R"({"event_info": {}})", "event_info: expected an array of objects"},
        {R"({"event_info": [{}, 3]})", "event_info[1]: expected an object"},
        {R"({"event_info": [{"interval": "1h"}]})", "event_info[0].interval: expected a number"},
        {R"({"popup_list": [{"fix_date": 1}, {"img": []}]})",
         "popup_list[1].img: expected a string"},
        {R"({"language_overrides": {"french": {}}})", "language_overrides.french: expected"},
        {R"({"language_overrides": {"english": 1}})",
         "language_overrides.english: expected an object"},
        {R"({"language_overrides": {"english": {"status": "active"}}})",
         "language_overrides.english.status: unknown key"},
        {R"({"language_overrides": {"english": {"event_info": [{"fix_date": "x"}]}}})",
         "language_overrides.english.event_info[0].fix_date: expected a number"},
    };
    for (const Case& c : cases) {
        try {
            ServerConfig::parse(c.config, "my.json");
            // Reached only when parse() did not throw; the failure is noted and the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.config;
        } catch (const ConfigError& e) {
            const std::string message = e.what();
            // rfind with position 0 matches only at the very start, so this tests for a prefix.
            EXPECT_EQ(message.rfind("my.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos)
                << c.config << " gave: " << message;
        }
    }
}

TEST(ServerConfig, LoadReportsAnUnreadableFile) {
    try {
        ServerConfig::load("/nonexistent/config.json");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const ConfigError& e) {
        // load() uses the path itself as the source name, and the whole message is compared here,
        // not just a part.
        EXPECT_STREQ(e.what(), "/nonexistent/config.json: cannot be read");
    }
}

}  // namespace
}  // namespace devserver
