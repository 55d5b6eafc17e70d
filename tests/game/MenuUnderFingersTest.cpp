// The main menu under a child's hands: every modal layer stops every finger however many
// rest on the window, and the host's resume coming at a bad moment neither puts a
// promotion over a notice that ends the app nor stacks popups or loses an event's sleep.
#include "AdAppPopup.h"
#include "EventAppPopup.h"
#include "GateTaps.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "SettingsKeys.h"
#include "ToastBox.h"

namespace game::test {
namespace {

// Resting fingers take ids 0 to 11 and the finger that taps takes id 12, so the two never share an
// id. With a spacing of 80 from x = 60, the last one rests at 60 + 80 * 11 = 940, still inside the
// 1024 wide window.
constexpr int kRestingFingers = 12;

class MenuUnderFingers : public MenuTest {
  protected:
    // The handler reads the global mainScene at each resume instead of holding one menu, so it
    // follows the menus a test opens one after another and does nothing while there is none.
    void SetUp() override {
        MenuTest::SetUp();
        hostBridge->setResumeHandler([] {
            if (mainScene) mainScene->onResume();
        });
    }
    // The answer has to be in place before the scene opens, because openMenu() returns once the
    // init answer has been handled.
    MainScene* openMenuWith(const InitAnswer& answer) {
        server.setAnswer(answer.json());
        return openMenu();
    }
    // Fingers 0..11 down in a row across the middle of the window, left resting there.
    void restFingers() {
        for (int id = 0; id < kRestingFingers; ++id)
            harness.touchDown({60.0f + 80.0f * static_cast<float>(id), 450}, id);
    }
    // Lifted without a release on whatever they rest on.
    void cancelFingers() {
        // The bound is inclusive, so the tapping finger, id 12, is cancelled along with the
        // resting ones.
        for (int id = 0; id <= kRestingFingers; ++id) harness.touchCancel(id);
    }
    // One more finger taps the start bar: whether the menu went on to the ride selection.
    bool startBarReached(MainScene* menu) {
        // The menu's scene is let go of once the selection has replaced it.
        const eng::RefPtr<MainScene> keep(menu);
        // The bar is looked up in the header and tapped at its world centre whether or not
        // something covers it; stopping that tap is the covering layer's job.
        eng::Node* start = menu->getHeaderMenu()->getChildByName("start");
        const eng::Vec2 at = eng::Harness::worldCentre(start);
        harness.tap(at, kRestingFingers);
        harness.advance(1.5);
        // After 1.5 s the menu may still be on its way or already replaced, so either sign counts.
        // The scene counter adds up over a test, so a caller that opens several menus must zero it
        // first.
        return menu->isStarting() || selectionScenes > 0;
    }
    // Collected by type rather than by tag, so that two stacked popups with the same tag would
    // both be counted.
    std::vector<EventAppPopup*> eventPopups(MainScene* menu) {
        std::vector<EventAppPopup*> found;
        for (const auto& child : menu->getChildren())
            if (auto* popup = dynamic_cast<EventAppPopup*>(child.get())) found.push_back(popup);
        return found;
    }
};

TEST_F(MenuUnderFingers, EveryShieldStopsEveryFingerHoweverManyRestOnIt) {
    InitAnswer plain;
    InitAnswer withEvent;
    withEvent.events = 1;
    InitAnswer withPopup;
    withPopup.popups = 1;
    InitAnswer maintenance;
    maintenance.active = 0;
    // Each case pairs an init answer with a step that brings up its cover and reports whether it
    // is there. The first case is the control: it shows that the start bar does answer when
    // nothing lies over it, without which the other results would prove nothing.
    const struct {
        const char* name;
        InitAnswer answer;
        std::function<bool(MainScene*)> cover;  // what covers the menu; false: nothing does
    } cases[] = {
        {"nothing over the menu", plain, [](MainScene*) { return false; }},
        {"the quit question", plain,
         [this](MainScene* m) {
             harness.pressBack();
             return m->getChildByTag(MainScene::kFinishTag) != nullptr;
         }},
        {"the maintenance notice", maintenance,
         [](MainScene* m) { return m->getChildByTag(MainScene::kMaintenanceTag) != nullptr; }},
        {"the settings", plain,
         [this](MainScene* m) {
             return tapItem(m->getHeaderMenu(), MainScene::kSetupTag) &&
                    m->getChildByTag(MainScene::kOptionTag);
         }},
        {"the event popup", withEvent,
         [](MainScene* m) { return m->getChildByTag(MainScene::kEventPopupTag) != nullptr; }},
        {"the cross-promotion", withPopup,
         [](MainScene* m) { return m->getChildByTag(MainScene::kAdPopupTag) != nullptr; }},
        {"the grown-ups' gate", plain,
         [this](MainScene* m) {
             // The gate is looked for through ParentalGate::current(), not among the menu's
             // children like the other covers.
             return tapItem(m->getHeaderMenu(), MainScene::kYoutubeTag) && ParentalGate::current();
         }},
        {"the loading cover", plain,
         [this](MainScene* m) {
             // The hold must come before the request, or the answer could arrive and take the
             // cover away before the fingers are down.
             server.setHeld(true);
             m->requestInfo();
             return m->getChildByTag(MainScene::kLoadingTag) != nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The control case reaches the selection; a count left over from it would make the next
        // covered case look as if its shield had leaked.
        selectionScenes = 0;
        MainScene* menu = openMenuWith(c.answer);
        ASSERT_NE(menu, nullptr);
        harness.advance(0.4);
        const bool covered = c.cover(menu);
        EXPECT_EQ(covered, std::string(c.name) != "nothing over the menu");
        restFingers();
        // Checked both ways: a covered menu must not start, and an uncovered one must.
        EXPECT_EQ(startBarReached(menu), !covered);
        cancelFingers();
        // Lets the last case's held request finish now instead of waiting out the server's 20
        // second limit; for the other cases it changes nothing.
        server.setHeld(false);
    }
}

TEST_F(MenuUnderFingers, UnderTheUpdatesGateNothingBelowIsReachedAndTheAppEnds) {
    // The host reports version 1 and the answer names 99, which brings up the update question.
    hostBridge->setVersionCode(1);
    InitAnswer newer;
    newer.versionCode = 99;
    MainScene* menu = openMenuWith(newer);
    ASSERT_NE(menu, nullptr);
    auto* box = menu->getChildByTag<ToastBox>(MainScene::kQuestionTag);
    ASSERT_NE(box, nullptr);
    harness.advance(0.4);
    // Button 0 of the question leads to the gate, so from here two layers lie over the menu.
    ASSERT_TRUE(tapItem(box->getButtonMenu(), 0));
    ASSERT_NE(ParentalGate::current(), nullptr);
    restFingers();
    EXPECT_FALSE(startBarReached(menu));
    EXPECT_FALSE(harness.manager().isQuitRequested()) << "the gate still asks";
    cancelFingers();
    // Closing the gate unsolved is what ends the app; the quit request must not be there before
    // this tap.
    ASSERT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
    EXPECT_TRUE(harness.manager().isQuitRequested());
    EXPECT_EQ(selectionScenes, 0);
}

TEST_F(MenuUnderFingers, NoPromotionShowsOverTheMaintenanceOrTheUpdateNotice) {
    InitAnswer maintenance;
    maintenance.active = 0;
    maintenance.events = 2;
    maintenance.popups = 1;
    // Copied from the maintenance answer to keep its two events and one popup, then made active
    // again so that the version, 99 against the host's 1, is the reason for the notice.
    InitAnswer newer = maintenance;
    newer.active = 1;
    newer.versionCode = 99;
    const struct {
        const char* name;
        InitAnswer answer;
    } cases[] = {{"maintenance", maintenance}, {"forced update", newer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostBridge->setVersionCode(1);
        MainScene* menu = openMenuWith(c.answer);
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(util().eventList.empty()) << "events there were to show";
        // Counted with the notice already up. Comparing the total afterwards also catches an added
        // layer that carries neither of the two promotion tags.
        const auto children = menu->getChildrenCount();
        for (int resume = 0; resume < 3; ++resume) {
            hostBridge->onHostResume();
            harness.advance(0.5);
        }
        EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
        EXPECT_EQ(menu->getChildrenCount(), children);
    }
}

TEST_F(MenuUnderFingers, AResumeUnderAnOpenEventStacksNothingAndEveryClosedEventSleeps) {
    InitAnswer answer;
    answer.events = 2;
    MainScene* menu = openMenuWith(answer);
    ASSERT_NE(menu, nullptr);
    // Round n expects event n: once the first popup is closed, the second event must be the one
    // open after the next resumes.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        // The child left the app and came back (the host's resume) with the popup open.
        for (int resume = 0; resume < 2; ++resume) {
            hostBridge->onHostResume();
            harness.advance(0.5);
        }
        const auto open = eventPopups(menu);
        ASSERT_EQ(open.size(), 1u) << "one popup at a time";
        EXPECT_EQ(open.front()->getEventName(), "event " + std::to_string(n));
        ASSERT_TRUE(tapItem(open.front(), AdAppPopup::kCloseTag));
        const std::string key = SettingsKeys::eventWakeTime("ev" + std::to_string(n), 1000);
        // The sleep runs from the server's time, not the device's: 1,000,000,000,000 + 3,600,000 =
        // 1,000,003,600,000 ms. Doubles hold these whole numbers exactly, so plain equality works.
        EXPECT_EQ(settings().getDoubleForKey(key, 0), answer.time + answer.eventInterval);
    }
    harness.advance(0.5);
    EXPECT_TRUE(eventPopups(menu).empty());
    // Closed events must also have left the shared list, otherwise a later resume could offer them
    // again.
    EXPECT_TRUE(util().eventList.empty());
}

}  // namespace
}  // namespace game::test
