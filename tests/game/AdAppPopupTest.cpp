// The cross-promotion popup: the rotation, a shortened list, the caption's scale, a missing
// picture, the store button and the reports.
#include "AdAppPopup.h"
#include "GateTaps.h"
#include "MainSceneTest.h"
#include "engine/action/Actions.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace game::test {
namespace {

// Each test fills the popup list, may put the picture in place, opens the popup through open(),
// and then reads the node tree, the settings and the host calls to see what it did. No picture is
// there unless a test calls downloadPicture().
class AdAppPopupTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        util().serverTime = 5.0e9f;
        util().popupSettingTime = 1000;
    }
    // Replaces the whole list, so a test can call it again for a new case. The entries share one
    // picture name. Without a caption they are told apart as "entry 0", "entry 1" and so on,
    // matching the packages app0, app1.
    void setPopups(int count, const std::string& picture = "popup_1.png",
                   const std::string& caption = "") {
        util().popupList.clear();
        for (int i = 0; i < count; ++i) {
            PopupInfo entry;
            entry.package = "com.example.app" + std::to_string(i);
            entry.img = picture;
            entry.img_text = caption.empty() ? "entry " + std::to_string(i) : caption;
            util().popupList.push_back(entry);
        }
    }
    // The picture as the download would have left it.
    void downloadPicture(const std::string& name) {
        // Some tests copy the same picture once per loop pass, and without overwrite_existing the
        // second copy would throw because the file is already there.
        std::filesystem::copy_file(kAssets + "server/" + name, writableDir() + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The tests read the returned popup only until one of its buttons closes it, and afterwards
    // look at the scene, the host or the cache instead.
    AdAppPopup* open() {
        AdAppPopup* popup = showOverButton(eng::make<AdAppPopup>());
        harness.advance(0.4);  // grown in
        return popup;
    }
    static eng::Sprite* pictureOf(AdAppPopup* popup) {
        return popup->getChildByTag(0)->getChildByTag<eng::Sprite>(AdAppPopup::kPictureTag);
    }
    // The caption is a child of the picture, so its position is in the picture's coordinates. The
    // picture must exist, as it is dereferenced here; a missing caption comes back as null for the
    // caller to check.
    static eng::Label* captionOf(AdAppPopup* popup) {
        return pictureOf(popup)->getChildByName<eng::Label>("caption");
    }
};

TEST_F(AdAppPopupTest, ThreeEntriesWithoutAStoredIndexShowInRotation) {
    setPopups(3);
    downloadPicture("popup_1.png");
    std::vector<std::string> shown;
    // No button is tapped between the four openings, so it is opening a popup that moves the
    // rotation on, not closing it.
    for (int i = 0; i < 4; ++i) shown.push_back(open()->getCaption());
    EXPECT_EQ(shown, (std::vector<std::string>{"entry 0", "entry 1", "entry 2", "entry 0"}));
    // The stored index names the entry to show next: the fourth opening wrapped round to entry 0
    // and left 1. The default of -1 would show that nothing was stored.
    EXPECT_EQ(settings().getIntegerForKey("popup_index", -1), 1);
    // Showing a popup stores the server time set in SetUp. 5.0e9 is 9765625 * 512, which a float
    // holds exactly, so nothing is lost to rounding.
    EXPECT_FLOAT_EQ(settings().getFloatForKey("interval_popup_time", 0), 5.0e9f);
}

TEST_F(AdAppPopupTest, AnIndexPastTheEndOfAShorterListShowsTheFirstEntry) {
    setPopups(2);
    // With two entries, wrapping 5 round by remainder would give entry 1 (5 % 2), so expecting
    // "entry 0" tells a restart at the front from a wrap.
    settings().setIntegerForKey("popup_index", 5);
    AdAppPopup* popup = open();
    EXPECT_EQ(popup->getCaption(), "entry 0");
    EXPECT_EQ(settings().getIntegerForKey("popup_index", -1), 1);
}

TEST_F(AdAppPopupTest, TheCaptionIsScaledDownToAtMost664PointsWide) {
    downloadPicture("popup_1.png");
    const struct {
        std::string caption;
        bool wide;
    } cases[] = {{"Short", false}, {std::string(70, 'W'), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        setPopups(1, "popup_1.png", c.caption);
        eng::Label* label = captionOf(open());
        ASSERT_NE(label, nullptr);
        const float width = label->getContentSize().width;
        // The real width depends on the font, so this first makes sure that the sample lies on the
        // intended side of 664. Otherwise the wide case could pass without any scaling.
        ASSERT_EQ(width > 664, c.wide) << width;
        EXPECT_FLOAT_EQ(width * label->getScale(), c.wide ? 664 : width);
        EXPECT_EQ(label->getPosition(), eng::Vec2(360, 396));  // the picture is 720 wide
    }
    // The fit itself: 1328 points wide shows at half scale, 600 at full scale.
    for (const auto& [width, scale] : {std::pair{1328.0f, 0.5f}, std::pair{600.0f, 1.0f}}) {
        // A bare node with a set size takes the font out of the sum: 664 / 1328 is 0.5, while 600
        // already fits and must stay at 1 rather than grow to 664 / 600.
        auto caption = eng::Node::create();
        caption->setContentSize({width, 40});
        AdAppPopup::fitWidth(caption.get(), 664);
        EXPECT_FLOAT_EQ(caption->getScale(), scale) << width;
    }
}

TEST_F(AdAppPopupTest, TheStoreButtonReportsOpensTheStoreAndCloses) {
    // The language is set before the popup opens, since the button's text is checked in English
    // below.
    setKorean(false);
    setPopups(1);
    downloadPicture("popup_1.png");
    AdAppPopup* popup = open();
    EXPECT_EQ(pictureOf(popup)->getScale(), 1.0f);
    eng::Node* store = itemUnder(popup, AdAppPopup::kMainButtonTag);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getChildByName<eng::Label>("label")->getString(), "Go to Store");
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kMainButtonTag));
    ASSERT_TRUE(answerGate(harness));
    EXPECT_TRUE(hostCalled("moveAppStore com.example.app0"));
    // The one child left is the scene's own content, so the popup has gone.
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);

    // Both waits must succeed before front() is used below, because front() on an empty list is
    // undefined; ASSERT leaves the test first.
    ASSERT_TRUE(waitForReports("show", 1));
    ASSERT_TRUE(waitForReports("click", 1));
    const std::string show = reports("show").front();
    EXPECT_TRUE(contains(show, "popup=1")) << show;
    EXPECT_TRUE(contains(show, "home=0")) << show;
    EXPECT_TRUE(contains(show, "popup_package=com.example.app0")) << show;
    EXPECT_TRUE(contains(reports("click").front(), "click_package=com.example.app0"));
    EXPECT_EQ(pressesBelow, 0);
}

TEST_F(AdAppPopupTest, TheGameWaitsForTheStoreOnlyWhenItsPageReallyOpened) {
    // Paused until the app is back in the foreground, which only a page that opened brings.
    GameApp app;
    downloadPicture("popup_1.png");
    for (bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "the store page opened" : "nothing opened");
        hostBridge->setOpensPages(opens);
        setPopups(1);
        AdAppPopup* popup = open();
        int ticks = 0;
        // A tick every 0.1 s makes a pause visible: about ten are added in a second while the
        // scene runs, and none while it is paused.
        harness.runningScene()->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(0.1f), eng::CallFunc::create([&ticks] { ++ticks; })})));
        ASSERT_TRUE(tapItem(popup, AdAppPopup::kMainButtonTag));
        ASSERT_TRUE(answerGate(harness));
        ASSERT_TRUE(hostCalled("moveAppStore com.example.app0"));
        EXPECT_EQ(eng::SceneManager::shared().isPaused(), opens);
        int before = ticks;
        harness.advance(1.0);
        EXPECT_EQ(ticks > before, !opens) << "the scene runs on unless the store covers it";

        // The trip to the background and back is made in both cases: it must end the pause when
        // the page opened, and must not start one when nothing did.
        app.applicationDidEnterBackground();
        app.applicationWillEnterForeground();
        EXPECT_FALSE(eng::SceneManager::shared().isPaused());
        before = ticks;
        harness.advance(1.0);
        EXPECT_GT(ticks, before);
    }
}

TEST_F(AdAppPopupTest, AMissingPictureStillShowsItsButtonsAndCloses) {
    setPopups(1, "never_downloaded.png");
    AdAppPopup* popup = open();
    eng::Sprite* picture = pictureOf(popup);
    EXPECT_FALSE(picture->hasTexture());
    EXPECT_NE(picture->getChildByName("missing"), nullptr);  // a plain card instead
    eng::Node* close = itemUnder(popup, AdAppPopup::kCloseTag);
    eng::Node* store = itemUnder(popup, AdAppPopup::kMainButtonTag);
    ASSERT_TRUE(close && store);
    EXPECT_TRUE(harness.isVisibleOnScreen(close));
    EXPECT_TRUE(harness.isVisibleOnScreen(store));
    // Apart, inside the window.
    const eng::Rect closeBox = eng::Harness::worldBoundingBox(close);
    const eng::Rect storeBox = eng::Harness::worldBoundingBox(store);
    // Without a picture to give the layout its size, the two buttons could fall on top of each
    // other, and a tap could then reach the wrong one.
    EXPECT_FALSE(closeBox.intersectsRect(storeBox));
    EXPECT_TRUE(eng::Rect(0, 0, 1024, 614).containsPoint(eng::Harness::worldCentre(close)));
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
    EXPECT_FALSE(hostCalled("moveAppStore com.example.app0"));
}

// A popup's picture is its own: cached while it shows, let go of as it closes (by either
// button), so that a run of many popups does not keep all their pictures.
TEST_F(AdAppPopupTest, ThePictureIsLetGoOfWhenThePopupCloses) {
    for (int button : {AdAppPopup::kCloseTag, AdAppPopup::kMainButtonTag}) {
        SCOPED_TRACE(button);
        setPopups(1);
        downloadPicture("popup_1.png");
        // The cache is asked by the full path of the copy in the writable directory, not by the
        // bare name in the popup entry.
        const std::string path = writableDir() + "popup_1.png";
        AdAppPopup* popup = open();
        ASSERT_TRUE(pictureOf(popup)->hasTexture());
        // This must hold while the popup is open, or the null expected after closing would prove
        // nothing.
        EXPECT_NE(eng::TextureCache::shared().textureForKey(path), nullptr);
        ASSERT_TRUE(tapItem(popup, button));
        // Only the store button is followed by the gate, which has to be answered before the popup
        // closes.
        if (button == AdAppPopup::kMainButtonTag) {
            ASSERT_TRUE(answerGate(harness));
        }
        harness.advance(0.5);
        EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
        EXPECT_EQ(eng::TextureCache::shared().textureForKey(path), nullptr);
    }
}

TEST_F(AdAppPopupTest, TheStoreButtonSpeaksKoreanWhileTheLanguageIsUndecided) {
    // No language is set here, unlike in the English store button test, and no picture is
    // downloaded, as the label does not depend on one.
    setPopups(1);
    AdAppPopup* popup = open();
    EXPECT_EQ(itemUnder(popup, AdAppPopup::kMainButtonTag)
                  ->getChildByName<eng::Label>("label")
                  ->getString(),
              "앱스토어 가기");
}

}  // namespace
}  // namespace game::test
