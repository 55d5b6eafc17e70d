/*
 * Checks the text conversion between UTF-8 and the UTF-16 that Java strings hold. The two table
 * tests need no JVM: well-formed text must convert both ways, and malformed text must turn into
 * U+FFFD. The last test sends text through a real Java string, using the environment from
 * testEnv(), which starts the JVM on first use. Without ENG_HAVE_JNI nothing here is compiled.
 */
#ifdef ENG_HAVE_JNI
#include "engine/platform/JniString.h"

#include <gtest/gtest.h>

#include "tests/engine/platform/TestJvm.h"

namespace eng {
namespace {

TEST(JniString, Utf8AndUtf16ConvertBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The NUL case gives its length, 3, explicitly: built from the bare literal, the string would
    // end at the NUL and hold only "a".
    const Case cases[] = {
        {"", u""},
        {"bus 1", u"bus 1"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xEB\xB2\x84\xEC\x8A\xA4", u"\uBC84\uC2A4"},  // Korean
        {"\xF0\x9F\x9A\x8C", u"\U0001F68C"},            // outside the BMP: a surrogate pair
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(jni::utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(JniString, MalformedTextBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Each undecodable byte gives its own U+FFFD, so the cut-short pair E2 82 gives two. The first
    // literal is split because a hex escape would take the following b as another digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                                      // not a lead byte
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},                    // cut short
        {"\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong NUL (Java's own form)
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2(\xA1", u"\uFFFD(\uFFFD"},                    // a bad continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.utf8));
        EXPECT_EQ(jni::utf8ToUtf16(c.utf8), c.utf16);
    }
    EXPECT_EQ(jni::utf16ToUtf8(std::u16string(1, u'\xD83D') + u"x"), "\xEF\xBF\xBDx");  // lone high
    EXPECT_EQ(jni::utf16ToUtf8(std::u16string(1, u'\xDE8C')), "\xEF\xBF\xBD");          // lone low
}

TEST(JniString, JavaStringsRoundTrip) {
    JNIEnv* env = test::testEnv();
    const std::string text = "\xEB\xB2\x84\xEC\x8A\xA4 \xF0\x9F\x9A\x8C";
    jstring java = jni::newJavaString(env, text);
    ASSERT_NE(java, nullptr);
    EXPECT_EQ(env->GetStringLength(java), 5);  // two syllables, a space, one surrogate pair
    EXPECT_EQ(jni::toUtf8(env, java), text);
    // The local reference is released here, as this thread stays attached after the test.
    env->DeleteLocalRef(java);
    EXPECT_EQ(jni::toUtf8(env, nullptr), "");
}

}  // namespace
}  // namespace eng
#endif
