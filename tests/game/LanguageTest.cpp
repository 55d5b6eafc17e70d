// The language setting "is_korean": 1 is Korean, any other stored value English, and the
// reader's named default while nothing is stored; the names that follow from it.
#include <optional>

#include "GameTestFixture.h"
#include "Language.h"

namespace game::test {
namespace {

using LanguageTest = GameTest;

// Each row is read with both defaults. A stored number must give the same answer twice, while
// nothing stored must give two different ones, as only then does the default decide.
TEST_F(LanguageTest, OneIsKoreanAnyOtherStoredValueEnglishAndNothingStoredTheDefault) {
    using Default = Language::Default;
    const struct {
        std::optional<int> stored;
        bool koreanWhenDefaultKorean;
        bool koreanWhenDefaultEnglish;
        // This is a separate question from the language: -1 reads as English under both defaults
        // and yet does not count as stored.
        bool decided;
    } cases[] = {
        {std::nullopt, true, false, false},
        {1, true, true, true},
        {0, false, false, true},
        {-1, false, false, false},  // "not decided yet", and not 1
        {2, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing");
        // The value of the row before is removed first, so that the row without a number really
        // finds nothing.
        settings().deleteValueForKey("is_korean");
        if (c.stored) settings().setIntegerForKey("is_korean", *c.stored);
        EXPECT_EQ(Language::current(Default::Korean).isKorean(), c.koreanWhenDefaultKorean);
        EXPECT_EQ(Language::current(Default::English).isKorean(), c.koreanWhenDefaultEnglish);
        EXPECT_EQ(Language::isStored(), c.decided);
    }

    // Text that is no number behaves like nothing stored, not like a number other than 1, so the
    // two defaults differ again.
    settings().setStringForKey("is_korean", "not a number");
    EXPECT_TRUE(Language::current(Default::Korean).isKorean()) << "unreadable: the default";
    EXPECT_FALSE(Language::current(Default::English).isKorean());
}

// Each read names the default opposite to the stored language, so a reader that ignored the store
// would give the wrong answer.
TEST_F(LanguageTest, StoringSwitchesEveryReader) {
    Language::store(false);
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 0);
    EXPECT_FALSE(Language::current(Language::Default::Korean).isKorean());
    // Reads English, flips it and stores the result, so the setting goes from 0 to 1.
    Language::store(Language::current(Language::Default::Korean).other().isKorean());
    EXPECT_TRUE(Language::current(Language::Default::English).isKorean());
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 1);
}

// Needs no fixture, since a Language made from a bool is asked only for its names. The sound
// folder follows neither the suffix nor the code: Korean has "sound/kr/" but the code "ko".
TEST(Language, TheNamesOfEachLanguage) {
    const Language korean(true);
    const Language english(false);
    EXPECT_STREQ(korean.suffix(), "");
    EXPECT_STREQ(english.suffix(), "_en");
    EXPECT_EQ(korean.resourceFolder(), "game0_0/");
    EXPECT_EQ(english.resourceFolder(), "game0_0_en/");
    EXPECT_EQ(korean.soundFolder(), "sound/kr/");
    EXPECT_EQ(english.soundFolder(), "sound/en/");
    EXPECT_STREQ(korean.code(), "ko");
    EXPECT_STREQ(english.code(), "en");
    EXPECT_STREQ(korean.name(), "korean");
    EXPECT_STREQ(english.name(), "english");
    EXPECT_STREQ(korean.pick("확인", "OK"), "확인");
    EXPECT_STREQ(english.pick("확인", "OK"), "OK");
    EXPECT_FALSE(korean.other().isKorean());
}

}  // namespace
}  // namespace game::test
