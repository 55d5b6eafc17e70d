/*
 * Checks the text Parameter builds for a request body: pairs sorted by key, percent-encoded,
 * joined with "&" and closed by a language pair. Most of it is driven by a table: a row sets the
 * stored is_korean value, fills a new Parameter through its function and compares what
 * makeParameters returns. The settings store is shared between rows, so each row sets or deletes
 * the key before it builds. Two smaller tests cover the encoder on its own and the line written to
 * the log.
 */
#include "Classes/Parameter.h"

#include <functional>

#include "OnlineTestSupport.h"

namespace online::test {
namespace {

using ParameterTest = OnlineTest;

struct BodyCase {
    const char* name;
    int isKorean;  // -2: the key never stored
    std::function<void(Parameter&)> fill;
    const char* expected;
};

TEST_F(ParameterTest, BodiesFollowKeyOrderFirstValueAndNumberFormats) {
    const BodyCase cases[] = {
        {"empty, language never stored", -2, [](Parameter&) {}, "language=english"},
        {"empty, Korean", 1, [](Parameter&) {}, "language=korean"},
        {"empty, English", 0, [](Parameter&) {}, "language=english"},
        {"any value but 1 is English", 2, [](Parameter&) {}, "language=english"},
        {"sorted by key, not by insertion", 1,
         [](Parameter& p) {
             p.putData("os", "android");
             p.putData("country", "korean");
             p.putData("event_name", "summer");
         },
         "country=korean&event_name=summer&os=android&language=korean"},
        {"the first value stays", 0,
         [](Parameter& p) {
             // Three puts to one key: "android" stays, and neither a second string nor a number
             // replaces it.
             p.putData("os", "android");
             p.putData("os", "ios");
             p.putData("os", 7);
         },
         "os=android&language=english"},
        {"number formats", 0,
         [](Parameter& p) {
             p.putData("a_float", 0.5f);
             p.putData("b_int", -1);
             // Larger than 32 bits can hold, so a value narrowed to int on its way into the text
             // would show here.
             p.putData("c_long", 1797983918048L);
             p.putData("d_double", -2.25);
         },
         "a_float=0.500000&b_int=-1&c_long=1797983918048&d_double=-2.250000&language=english"},
        {"keys compare by bytes: upper case before lower", 0,
         [](Parameter& p) {
             p.putData("b", 1);
             p.putData("B", 2);
             p.putData("a", 3);
         },
         "B=2&a=3&b=1&language=english"},
        {"a caller's own language entry keeps its place and the pair still ends the body", 1,
         [](Parameter& p) {
             p.putData("os", "android");
             p.putData("language", "english");
             p.putData("country", "korean");
         },
         "country=korean&language=english&os=android&language=korean"},
        {"package example", 1,
         [](Parameter& p) {
             p.putData("package_name", "com.example.app");
             p.putData("os", "android");
         },
         "os=android&package_name=com.example.app&language=korean"},
        {"separators inside keys and values stay one pair", 0,
         [](Parameter& p) {
             p.putData("event_name", "a&b=c");
             p.putData("k=1&x", "v");
         },
         "event_name=a%26b%3Dc&k%3D1%26x=v&language=english"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the key instead of relying on a fresh store, so the row gives the same result
        // wherever it stands in the table.
        if (c.isKorean == -2) {
            settings().deleteValueForKey("is_korean");
        } else {
            settings().setIntegerForKey("is_korean", c.isKorean);
        }
        Parameter parameter;
        c.fill(parameter);
        EXPECT_EQ(parameter.makeParameters(), c.expected);
        // Building the text must leave the stored pairs alone; a call that added the language pair
        // to them, for example, could change the next result.
        EXPECT_EQ(parameter.makeParameters(), c.expected) << "a second call gives the same text";
    }
}

TEST_F(ParameterTest, EncodesEveryByteOutsideLettersDigitsAndUnreservedMarks) {
    const struct {
        // A std::string, not a char pointer, so that the row with a zero byte keeps all three
        // bytes and must come out as a%00b.
        std::string in;
        const char* out;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b+c", "a%20b%2Bc"},
        {"/?#%", "%2F%3F%23%25"},
        {"\xED\x95\x9C", "%ED%95%9C"},  // a Korean syllable in UTF-8
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Parameter::encode(c.in), c.out) << c.in;
}

TEST_F(ParameterTest, LogsTheFinishedBody) {
    settings().setIntegerForKey("is_korean", 1);
    eng::LogCapture log;
    Parameter parameter;
    parameter.putData("os", "android");
    parameter.makeParameters();
    EXPECT_TRUE(log.contains("____ makeParameters, Make Parametar :: os=android&language=korean"));
}

}  // namespace
}  // namespace online::test
