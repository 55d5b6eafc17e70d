// The one-button service notices: texts by language and window width, the button, the
// touch shield.
#include "CommonPopup.h"
#include "MainSceneTest.h"
#include "SettingsKeys.h"
#include "engine/scene/Label.h"

namespace game::test {
namespace {

// Opens each notice above a button that counts its presses, then reads the notice's labels or taps
// it. Button reports collect in one list and presses that get through in a counter, so a test can
// tell whether a touch was taken by the notice or reached what lies below. Language, offline play
// and design width are set before a notice is opened, since its texts and sizes are checked
// straight after it is built.
class CommonPopupTest : public MenuTest {
  protected:
    CommonPopup* open(int variant) {
        return showOverButton(
            eng::make<CommonPopup>(variant, [this](int index) { reported.push_back(index); }));
    }
    // The panel hangs two levels down, under the child tagged 0. An unknown variant has no
    // children, so this must not be used on one.
    static eng::Node* panelOf(CommonPopup* popup) {
        return popup->getChildByTag(0)->getChildByTag(CommonPopup::kPanelTag);
    }
    static eng::Label* labelOf(CommonPopup* popup, const std::string& name) {
        eng::Node* panel = panelOf(popup);
        // The caption belongs to the button item, while the other labels hang directly on the
        // panel. A label that isn't there comes back as null, which the date check relies on.
        if (name == "caption")
            return itemUnder(panel, CommonPopup::kButtonTag)->getChildByName<eng::Label>(name);
        return panel->getChildByName<eng::Label>(name);
    }
    // Keeps every report in order, so a double report would show as two entries instead of one.
    std::vector<int> reported;
};

// Each notice says the same in both languages; the network notice says what its button
// does: play on without the internet (offline play, the default) or restart the app.
TEST_F(CommonPopupTest, TextsFollowTheLanguage) {
    struct Case {
        int variant;
        // Only 1 is expected to give Korean; 0 and -1 both give English.
        int isKorean;
        // Changes the expected text of the network notice only; the other notices are listed just
        // with it on.
        bool offlinePlay;
        const char* message;
        const char* button;
    };
    const Case cases[] = {
        {CommonPopup::NETWORK_ERROR, 1, true,
         "인터넷에 연결되지 않았어요.\n인터넷 없이도 놀 수 있어요.", "확인"},
        {CommonPopup::NETWORK_ERROR, 0, true,
         "There is no internet connection.\nYou can play without it.", "OK"},
        {CommonPopup::NETWORK_ERROR, -1, true,
         "There is no internet connection.\nYou can play without it.", "OK"},
        {CommonPopup::NETWORK_ERROR, 1, false, "네트워크 연결이 불안정해요.\n앱을 재실행해 주세요.",
         "확인"},
        {CommonPopup::NETWORK_ERROR, 0, false,
         "The network connection is unstable.\nPlease restart the app.", "OK"},
        {CommonPopup::MAINTENANCE, 1, true, "서비스 점검 중이에요.", "확인"},
        {CommonPopup::MAINTENANCE, 0, true, "The app is current under\nmaintenance.", "OK"},
        {CommonPopup::RPC_EXCEPTION, 1, true, "에러가 발생했어요.\n앱을 재실행해 주세요.", "확인"},
        {CommonPopup::RPC_EXCEPTION, 0, true, "Something went wrong.\nPlease restart the app.",
         "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.isKorean) +
                     (c.offlinePlay ? " offline play" : " no offline play"));
        settings().setIntegerForKey("is_korean", c.isKorean);
        settings().setBoolForKey(SettingsKeys::kOfflinePlay, c.offlinePlay);
        CommonPopup* popup = open(c.variant);
        EXPECT_EQ(labelOf(popup, "message")->getString(), c.message);
        EXPECT_EQ(labelOf(popup, "caption")->getString(), c.button);
        eng::Label* date = labelOf(popup, "date");
        // Only the maintenance notice may carry a date, so its absence is checked on the others as
        // well.
        EXPECT_EQ(date != nullptr, c.variant == CommonPopup::MAINTENANCE);
        // The line is expected to be the same Korean text in both languages.
        if (date) {
            EXPECT_EQ(date->getString(), "(점검 일시 : 2021/02/03))");
        }
    }
}

TEST_F(CommonPopupTest, TheCompactFontSizesApplyOnlyAtWidth1024) {
    struct Case {
        float width;
        float message, date, button;
    };
    for (const Case c : {Case{1024, 26, 22, 23}, Case{1136, 36, 32, 32}}) {
        SCOPED_TRACE(c.width);
        // The width has to be in place before the notice is opened, as the font sizes depend on
        // it.
        eng::SceneManager::shared().setDesignResolutionSize(c.width, 614,
                                                            eng::ResolutionPolicy::ExactFit);
        // Maintenance is the variant with a date, so all three font sizes can be read from one
        // notice.
        CommonPopup* popup = open(CommonPopup::MAINTENANCE);
        EXPECT_EQ(popup->isCompact(), c.width == 1024);
        EXPECT_EQ(labelOf(popup, "message")->getFontSize(), c.message);
        EXPECT_EQ(labelOf(popup, "date")->getFontSize(), c.date);
        EXPECT_EQ(labelOf(popup, "caption")->getFontSize(), c.button);
        // The panel sits in the middle of the design area: x is 512 at width 1024 and 568 at 1136,
        // and 307 is half of 614.
        EXPECT_EQ(panelOf(popup)->getPosition(), eng::Vec2(c.width / 2, 307));
    }
}

TEST_F(CommonPopupTest, TheButtonReportsZeroOnceAndTheNoticeGoes) {
    CommonPopup* popup = open(CommonPopup::NETWORK_ERROR);
    eng::Node* button = itemUnder(popup, CommonPopup::kButtonTag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), eng::Vec2(panelOf(popup)->getContentSize().width / 2, 73));
    ASSERT_TRUE(tapItem(popup, CommonPopup::kButtonTag));
    // Exactly one entry, with index 0, for the single button.
    EXPECT_EQ(reported, std::vector<int>{0});
    // One child left on the scene means the notice has removed itself.
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 1);
    // The tap that closes the notice must not also press the button beneath it.
    EXPECT_EQ(pressesBelow, 0);
}

TEST_F(CommonPopupTest, TouchesOutsideTheButtonReachNothingBelow) {
    CommonPopup* popup = open(CommonPopup::MAINTENANCE);
    // These taps miss the notice's own button, so they must neither report, nor close the notice,
    // nor pass through it.
    tapAround(itemUnder(popup, CommonPopup::kButtonTag));
    EXPECT_EQ(pressesBelow, 0);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(harness.runningScene()->hasChild(popup));
}

TEST_F(CommonPopupTest, AnUnknownVariantBuildsAnEmptyLayer) {
    CommonPopup* popup = open(7);
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    harness.tap({512, 307});
    harness.step();
    // With no panel built there is no touch shield either, so the tap reaches the button below.
    EXPECT_EQ(pressesBelow, 1);
}

}  // namespace
}  // namespace game::test
