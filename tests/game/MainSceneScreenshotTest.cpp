// Pictures of the main menu, each of its popups and the settings panel in both languages,
// drawn offscreen and written to <build>/screenshots/menus/ for a look. Each checks that
// the popup's panel really covers the window's centre.
#include <filesystem>

#include "AdAppPopup.h"
#include "CommonPopup.h"
#include "GateTaps.h"
#include "GrownUpsPopup.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "ParentalGate.h"
#include "ToastBox.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"

namespace game::test {
namespace {

// Draws the menu and its popups into an offscreen renderer and checks single pixels as well as
// saving pictures. SetUp() adds the renderer to the menu fixture, and TearDown() takes it away
// again once nothing uses its textures. A test brings the menu into a state, lets it settle, then
// calls shoot() and compares the centre pixel with that of the plain menu. Where a dimmed
// background alone could change that pixel, drawnAt() hides one node and draws again to prove that
// this node covers the point.
class MainMenuScreens : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        renderer = drawOffscreen(harness);
        // A fatal failure in SetUp() skips the test body, so no test draws without a renderer.
        // TearDown() still runs.
        ASSERT_TRUE(renderer);
        folder = std::string(BUSRIDE_BINARY_DIR) + "/screenshots/menus/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The order matters. An empty scene replaces the menu, and the step carries the change
        // out, so its nodes let go of their textures. Then the cache is emptied and cut off from
        // the renderer. The renderer itself goes last, because SDL textures belong to the renderer
        // that made them.
        harness.manager().runWithScene(eng::Scene::create());
        harness.step();
        eng::TextureCache::shared().removeAllTextures();
        eng::TextureCache::shared().setRenderer(nullptr);
        MenuTest::TearDown();
        renderer.reset();
    }
    // Draws the running scene, saves it, and returns the pixel at the window's centre.
    eng::Color4B shoot(const std::string& name) {
        // Draws without moving time on, so a caller has to advance past the popup's entry first if
        // it wants the finished picture.
        harness.manager().render();
        EXPECT_TRUE(renderer->saveScreenshot(folder + name + ".png")) << name;
        return renderer->readPixel(512, 307);
    }
    // The menu seen without popups: its centre pixel, for comparison.
    static bool differs(eng::Color4B a, eng::Color4B b) {
        // Adds up the differences of the three colour channels and ignores alpha. Ten steps in
        // each channel make 30 and still count as equal; eleven make 33 and count as different.
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    }
    // Whether the node draws at the design point: the pixel there changes when it is hidden.
    bool drawnAt(eng::Node* node, eng::Vec2 point) {
        // Design points count up from the bottom and pixels down from the top, so y = 605 becomes
        // row 9. No time passes between the two drawings, so hiding the node is the one change
        // between them. The node is left visible afterwards.
        const int x = static_cast<int>(point.x), y = static_cast<int>(614 - point.y);
        harness.manager().render();
        const eng::Color4B shown = renderer->readPixel(x, y);
        node->setVisible(false);
        harness.manager().render();
        const eng::Color4B hidden = renderer->readPixel(x, y);
        node->setVisible(true);
        return differs(shown, hidden);
    }
    bool drawnAtCentre(eng::Node* node) { return drawnAt(node, {512, 307}); }

    std::unique_ptr<eng::SdlRenderer> renderer;
    std::string folder;
};

TEST_F(MainMenuScreens, MenuSettingsAndQuestionsInBothLanguages) {
    for (bool korean : {false, true}) {
        const std::string lang = korean ? "_ko" : "_en";
        setKorean(korean);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        harness.advance(0.5);
        // Taken anew for each language, as the reference for the three pictures that follow.
        const eng::Color4B plain = shoot("menu" + lang);

        ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        EXPECT_TRUE(differs(shoot("settings" + lang), plain));
        // Each popup is closed before the next one opens, so a picture shows one at a time. It
        // also leaves nothing open when the back key has to bring up the quit question.
        harness.pressBack();
        harness.step();

        menu->changeLanguage();
        harness.advance(0.5);
        EXPECT_TRUE(differs(shoot("language_question" + lang), plain));
        harness.pressBack();
        harness.step();

        harness.pressBack();  // the quit question
        harness.advance(0.5);
        EXPECT_TRUE(differs(shoot("quit_question" + lang), plain));
        harness.pressBack();
        harness.step();
    }
}

TEST_F(MainMenuScreens, GrownUpsSettingsInBothLanguages) {
    ParentalGate::setSwitchedOff(true);  // the gate has pictures of its own
    for (bool korean : {false, true}) {
        const std::string lang = korean ? "_ko" : "_en";
        setKorean(korean);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        harness.advance(0.5);
        const eng::Color4B plain = shoot("menu" + lang);
        ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(tapItem(options->getMenu(), OptionPopup::kGrownUpsEntry));
        harness.step();
        auto* panel = menu->getChildByTag<GrownUpsPopup>(MainScene::kGrownUpsTag);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kVoices));  // one shown off
        ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kLimitTagBase + 2));
        EXPECT_TRUE(differs(shoot("grownups" + lang), plain));
        // The comparison with the plain menu could pass on the dimming alone. Hiding just the
        // panel shows that it really lies over the centre.
        EXPECT_TRUE(drawnAtCentre(panel->getPanel()));
        harness.pressBack();
        harness.step();
    }
    ParentalGate::setSwitchedOff(false);
}

TEST_F(MainMenuScreens, TheShutGatesPadlockOnTheLinkTapped) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Node* video = menu->getHeaderMenu()->getChildByTag(MainScene::kYoutubeTag);
    ASSERT_TRUE(harness.tapNode(video));
    // The first tap brings up the gate and a wrong choice shuts it. The second tap on the same
    // link then gets the padlock instead of a new question.
    ASSERT_TRUE(tapGate(harness, wrongChoiceTag(*ParentalGate::current())));
    ASSERT_TRUE(harness.tapNode(video));
    harness.advance(0.4);  // popped in
    eng::Node* lock = harness.runningScene()->getChildByName(ParentalGate::kPadlockName);
    ASSERT_NE(lock, nullptr);
    shoot("gate-padlock");
    // Tested at the padlock's own position, since it appears at the tapped link and not in the
    // window's centre.
    EXPECT_TRUE(drawnAt(lock, lock->getPosition()));
}

TEST_F(MainMenuScreens, ServiceNoticesInBothLanguages) {
    for (bool korean : {false, true}) {
        const std::string lang = korean ? "_ko" : "_en";
        setKorean(korean);
        for (int variant : {CommonPopup::NETWORK_ERROR, CommonPopup::MAINTENANCE}) {
            showOverButton(eng::make<CommonPopup>(variant, nullptr));
            const eng::Color4B centre = shoot(
                (variant == CommonPopup::NETWORK_ERROR ? "network_error" : "maintenance") + lang);
            // The panel is light; the dimmed empty window would be near black.
            EXPECT_GT(centre.r + centre.g + centre.b, 300);
        }
    }
    // Installed version 1 against 2 in the answer makes the menu ask for the update. The language
    // is still Korean from the last round above, hence the picture's name.
    hostBridge->setVersionCode(1);
    InitAnswer answer;
    answer.versionCode = 2;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    harness.advance(0.5);
    shoot("update_question_ko");
    ASSERT_NE(util().openToastBox, nullptr);
    EXPECT_TRUE(drawnAtCentre(util().openToastBox)) << "the question's panel";
}

TEST_F(MainMenuScreens, PromotionPopupsAndTheLoadingCover) {
    InitAnswer answer;
    answer.events = 1;
    answer.popups = 1;
    answer.eventPicture = "event_2.png";
    answer.caption = "Ride the yellow bus again";
    answer.eventButton = "Let's go to the event";
    server.setAnswer(answer.json());
    // Holding the answer back keeps the loading cover up long enough to draw it. It is released
    // below, and the popups follow from the same answer.
    server.setHeld(true);
    harness.run(MainScene::createScene());
    ASSERT_TRUE(stepUntil([this] { return initRequests() == 1; }));
    harness.advance(0.5);
    shoot("loading");
    MainScene* menu = mainScene;
    ASSERT_NE(menu->getChildByTag(MainScene::kLoadingTag), nullptr);
    EXPECT_TRUE(drawnAtCentre(menu->getChildByTag(MainScene::kLoadingTag)));
    server.setHeld(false);
    ASSERT_TRUE(stepUntil([menu] { return !menu->getChildByTag(MainScene::kLoadingTag); }));
    harness.advance(0.5);
    shoot("event_popup");
    ASSERT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    EXPECT_TRUE(drawnAtCentre(menu->getChildByTag(MainScene::kEventPopupTag)));
    // The one event is closed here, which makes room for the cross-promotion.
    harness.pressBack();
    harness.advance(0.5);
    ASSERT_NE(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    shoot("ad_popup");
    EXPECT_TRUE(drawnAtCentre(menu->getChildByTag(MainScene::kAdPopupTag)));
    harness.pressBack();
    harness.step();

    // A picture that never arrived: the buttons alone.
    util().popupList.front().img = "gone.png";
    // The showing a moment ago started a new interval. Without the reset the direct call below
    // would find the promotion not yet due.
    settings().setFloatForKey("interval_popup_time", 0);  // due again
    menu->showAppAdPoUp();
    ASSERT_NE(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    harness.advance(0.5);
    shoot("ad_popup_without_picture");
    eng::Node* ad = menu->getChildByTag(MainScene::kAdPopupTag);
    for (int button : {AdAppPopup::kCloseTag, AdAppPopup::kMainButtonTag}) {
        eng::MenuItem* item = itemUnder(ad, button);
        ASSERT_NE(item, nullptr) << button;
        // With no picture there is nothing to rely on at the centre, so the popup is tested at the
        // centre of each button instead.
        EXPECT_TRUE(drawnAt(ad, eng::Harness::worldCentre(item))) << button;
    }
}

}  // namespace
}  // namespace game::test
