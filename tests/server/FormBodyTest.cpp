#include "server/FormBody.h"

#include <gtest/gtest.h>

namespace devserver {
namespace {

using Fields = std::vector<FormField>;

TEST(FormBody, DecodesFieldsInArrivalOrder) {
    struct Case {
        const char* body;
        Fields expected;
    };
    const Case cases[] = {
        {"", {}},
        {"os=android&package_name=com.example.busride&language=korean",
         {{"os", "android"}, {"package_name", "com.example.busride"}, {"language", "korean"}}},
        // "&" and "=" that were percent-encoded stay inside their one value.
        {"event_name=a%26b%3Dc&type=show", {{"event_name", "a&b=c"}, {"type", "show"}}},
        {"k=x+y%20z", {{"k", "x y z"}}},
        {"k%3D1=v", {{"k=1", "v"}}},
        // Only the first "=" splits; later ones belong to the value.
        {"k=a=b", {{"k", "a=b"}}},
        {"flag&k=", {{"flag", ""}, {"k", ""}}},
        {"&&a=1&&", {{"a", "1"}}},
        {"=v", {{"", "v"}}},
        // Duplicates are kept as they came: the record shows what the game sent.
        {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
        {"name=%ED%95%9C%EA%B8%80", {{"name", "\xED\x95\x9C\xEA\xB8\x80"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormBody::parse(c.body), c.expected) << "body: " << c.body;
    }
}

TEST(FormBody, KeepsMalformedEscapesAsWritten) {
    struct Case {
        const char* encoded;
        const char* decoded;
    };
    const Case cases[] = {
        {"%", "%"},     {"%4", "%4"},     {"%zz", "%zz"}, {"%g1", "%g1"}, {"100%", "100%"},
        {"%%41", "%A"}, {"%4%41", "%4A"}, {"%41%", "A%"}, {"%2", "%2"},   {"a%2Gb", "a%2Gb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormBody::percentDecode(c.encoded), c.decoded) << "text: " << c.encoded;
    }
    EXPECT_EQ(FormBody::percentDecode("a%00b"), std::string("a\0b", 3));
}

}  // namespace
}  // namespace devserver
