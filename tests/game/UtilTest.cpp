/*
 * Exercises the Util singleton from outside: a test sets fields on util() or keys in settings(),
 * calls a method, then checks the return value, the stored keys or the calls recorded by
 * hostBridge. The popup rotation is kept in three stored keys, popup_index, interval_popup_time
 * and popup_setting_time, which savePopupInfo and setPopupIndex write from the fields of util().
 * The order of steps inside a test matters, because stored keys and fields carry over from one
 * step to the next.
 */
#include <climits>
#include <cmath>

#include "GameTestFixture.h"
#include "ParentalGate.h"
#include "engine/scene/SceneManager.h"

namespace game::test {
namespace {

using UtilTest = GameTest;

TEST_F(UtilTest, LoadsTheSoundSwitchAndAutoPlayOnceAtCreation) {
    EXPECT_TRUE(util().soundEnabled);
    EXPECT_FALSE(util().gameAutoPlay);
    EXPECT_EQ(util().openToastBox, nullptr);
    EXPECT_EQ(util().popupSettingTime, 0.0f);

    settings().setBoolForKey("isBackSound", false);
    settings().setBoolForKey("isGameAutoPlay", true);
    EXPECT_TRUE(util().soundEnabled) << "loaded once, not followed";
    // The switches are read when the instance is built, so dropping it makes the next util() call
    // pick up the values stored above.
    Util::resetInstance();
    EXPECT_FALSE(util().soundEnabled);
    EXPECT_TRUE(util().gameAutoPlay);
}

TEST_F(UtilTest, LanguageIsKoreanUntilEnglishIsStored) {
    EXPECT_EQ(util().getLanguage(), "korean");
    settings().setIntegerForKey("is_korean", 0);
    EXPECT_EQ(util().getLanguage(), "english");
    settings().setIntegerForKey("is_korean", 1);
    EXPECT_EQ(util().getLanguage(), "korean");
    // Values 0 and 1 alone would also pass a test for non-zero; -1 shows that a stored value must
    // be more than just non-zero to mean Korean.
    settings().setIntegerForKey("is_korean", -1);
    EXPECT_EQ(util().getLanguage(), "english");
    EXPECT_EQ(util().getOS(), "android");
}

// The name runs from the last slash before the first ".png" to the end of the text, query
// included. Without such a slash, or with a slash, backslash or control byte inside the name, the
// result is empty; bytes above 0x7f pass. The NUL row gives its length, 23, because the literal
// would otherwise end at the NUL.
TEST_F(UtilTest, ImageNameIsTheFileNameWithItsQueryOrEmptyWhenUnsafe) {
    const struct {
        std::string url;
        std::string name;
    } cases[] = {
        {"http://127.0.0.1:2021/img/icon_a.png", "icon_a.png"},
        {"http://127.0.0.1/a/b.png?v=2", "b.png?v=2"},
        {"http://host/x.png/y/z.png", ""},  // a separator after the first ".png"
        {"/b.png", "b.png"},
        {"", ""},
        {"http://host/img/icon.jpg", ""},
        {"icon.png", ""},
        {".png", ""},
        {"http://host/a/b.png?x=/../../settings.sqlite", ""},
        {"http://host/a/b.png?x=..\\..\\evil", ""},
        {"http://host/a/.png", ".png"},
        {std::string("http://host/a/evil\0.png", 23), ""},
        {"http://host/a/b.png?v=\n2", ""},
        {"http://host/a/b\x1b.png", ""},
        {"http://host/a/b\x7f.png", ""},
        {"http://host/a/b\xc3\xa9.png", "b\xc3\xa9.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(util().getImageName(c.url), c.name) << c.url;
}

TEST_F(UtilTest, SavePopupInfoRestartsTheRotationOnlyForANewConfigurationTime) {
    // Never stored, no index: the rotation starts at the first popup.
    util().popupSettingTime = 1000.0f;
    util().savePopupInfo();
    // The fallbacks -1 and -5 differ from the expected values, so a key that was never written
    // fails the check.
    EXPECT_EQ(settings().getIntegerForKey("popup_index", -1), 0);
    EXPECT_EQ(settings().getFloatForKey("interval_popup_time", -5), 0.0f);
    EXPECT_EQ(settings().getFloatForKey("popup_setting_time", -5), 1000.0f);

    // Same time stamp: nothing changes.
    util().setPopupIndex(0);
    // A restart would overwrite both values with 0, so finding 2 and 77 again proves that the
    // equal time stamp was recognised.
    settings().setIntegerForKey("popup_index", 2);
    settings().setFloatForKey("interval_popup_time", 77.0f);
    util().savePopupInfo();
    EXPECT_EQ(util().getPopupIndex(), 2);
    EXPECT_EQ(settings().getFloatForKey("interval_popup_time", -5), 77.0f);

    // A new time stamp: back to the first popup, due once the period has passed.
    util().popupSettingTime = 2000.0f;
    util().popupPeriod = 1;
    util().savePopupInfo();
    EXPECT_EQ(util().getPopupIndex(), 0);
    EXPECT_EQ(settings().getFloatForKey("interval_popup_time", -5), 0.0f);
    EXPECT_EQ(settings().getFloatForKey("popup_setting_time", -5), 2000.0f);
    // One hour is 3600000 ms and the stored start is 0, so 3600001 is the first whole millisecond
    // at which the popup is due.
    util().serverTime = 3600001.0f;
    EXPECT_TRUE(util().isTimeToShowPopup());

    // Dates of consecutive days are different time stamps.
    for (double date : {20270039.0, 20270040.0}) {
        // A float holds only even integers at this size and rounds 20270039 to 20270040, so the
        // second pass would see no change and keep index 2.
        util().popupSettingTime = date;
        settings().setIntegerForKey("popup_index", 2);
        util().savePopupInfo();
        EXPECT_EQ(util().getPopupIndex(), 0) << date;
        EXPECT_EQ(settings().getDoubleForKey("popup_setting_time", -5), date);
    }
}

TEST_F(UtilTest, SavePopupInfoWritesNothingWhenOnlyAnIndexWasStored) {
    // An index without a stored time stamp is neither a first run nor a changed configuration, so
    // the rotation is left alone.
    settings().setIntegerForKey("popup_index", 2);
    settings().flush();
    util().popupSettingTime = 1000.0f;
    util().savePopupInfo();
    EXPECT_EQ(util().getPopupIndex(), 2);
    EXPECT_FALSE(settings().hasKey("interval_popup_time"));
    EXPECT_FALSE(settings().hasKey("popup_setting_time"));
}

TEST_F(UtilTest, PopupIsDueStrictlyAfterThePeriodToTheMillisecond) {
    util().popupPeriod = 24;
    util().popupList.resize(1);
    util().serverTime = 1798000000123.0;  // late 2026
    // Stores the current serverTime as the start of the wait, so serverTime has to be set first.
    util().setPopupIndex(0);
    util().serverTime += 86400000.0;
    EXPECT_FALSE(util().isTimeToShowPopup());
    // The wait is now 86400001 ms against a period of 86400000. Near this time a float moves in
    // steps of 131072 ms and would lose the extra one.
    util().serverTime += 1.0;
    EXPECT_TRUE(util().isTimeToShowPopup());
}

// An index outside the list becomes 0 on both sides: -1 does not wrap round to the last entry.
TEST_F(UtilTest, SetPopupIndexWrapsOutsideTheListAndStampsTheTimes) {
    util().popupList.resize(3);
    util().serverTime = 5000.0f;
    util().popupSettingTime = 42.0f;
    const struct {
        int index;
        int stored;
    } cases[] = {{3, 0}, {-1, 0}, {2, 2}, {0, 0}, {1, 1}};
    for (const auto& c : cases) {
        util().setPopupIndex(c.index);
        EXPECT_EQ(util().getPopupIndex(), c.stored) << c.index;
    }
    EXPECT_EQ(settings().getFloatForKey("interval_popup_time", 0), 5000.0f);
    EXPECT_EQ(settings().getFloatForKey("popup_setting_time", 0), 42.0f);
}

TEST_F(UtilTest, HostCallsFallBackLikeAHostWithoutTheMethods) {
    EXPECT_FALSE(util().isWifiConnected());
    // The fallbacks point in opposite directions: an unknown Wi-Fi state counts as not connected,
    // an unknown network state as connected.
    EXPECT_TRUE(util().isNetWorkConnected());
    EXPECT_EQ(util().getPackageID(), "");
    EXPECT_EQ(util().getVersionCode(), INT_MAX) << "an unknown version never forces an update";

    hostBridge->setWifiConnected(true);
    hostBridge->setNetworkConnected(false);
    hostBridge->setVersionCode(7);
    hostBridge->setPackageID("com.example.busride");
    EXPECT_TRUE(util().isWifiConnected());
    EXPECT_FALSE(util().isNetWorkConnected());
    EXPECT_EQ(util().getVersionCode(), 7);
    EXPECT_EQ(util().getPackageID(), "com.example.busride");
}

TEST_F(UtilTest, PagesAndStoreAreOpenedWithTheAddressUnchanged) {
    settings().setBoolForKey(ParentalGate::kSettingsKey, false);  // no scene to ask over
    util().move_app("com.example.other");
    util().openNativeWebView("http://127.0.0.1/policy/kr/privacy/");
    util().moveEventWebView("http://127.0.0.1/event?id=1&x=a b");
    util().moveYoutube("https://video.example.org/c?list=1 2");
    const std::vector<std::string> expected = {"moveAppStore com.example.other",
                                               "showWebView http://127.0.0.1/policy/kr/privacy/",
                                               "moveWebView http://127.0.0.1/event?id=1&x=a b",
                                               "moveYoutube https://video.example.org/c?list=1 2"};
    // Comparing the whole list also checks the order and rules out extra calls; the spaces in two
    // of the addresses show that nothing is escaped.
    EXPECT_EQ(hostBridge->calls(), expected);
}

}  // namespace
}  // namespace game::test
