/*
 * Starts the app on the character selection with two events queued, then makes the host's calls
 * and checks what changed in scenes, queue, settings and recorded calls. A resume comes from a
 * second thread, and its effect shows only once the harness lets time pass. The update goes
 * through the gate: the test raises it, ends it one way, then reads the host calls, the quit
 * request and the settings file. Queue, settings and the global pointer to the main menu are
 * shared state, so the order of these steps matters.
 */
#include <thread>

#include "GameTestFixture.h"
#include "GateTaps.h"
#include "MainScene.h"
#include "SelectCharacterScene.h"

namespace game::test {
namespace {

// The host activity's calls as the running game sees them: the resume reaches the live
// main scene on the main thread; the update always ends the app.
class HostCallsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The main menu shows its network notice instead of asking a server.
        hostBridge->setNetworkConnected(false);
        // Starting on the selection means no main menu exists yet, which the resume test without a
        // menu relies on for its first pass.
        GameApp::setFirstSceneFactory([] { return SelectCharacterScene::createScene(); });
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        harness.step();
        util().eventList.resize(2);
        util().eventList[0].tbl_key = "first";
        util().eventList[1].tbl_key = "second";
    }

    // As the host does it: from a thread of its own.
    void resumeFromHost() {
        // The join ends the host's thread before the test goes on, so the call has been made by
        // the time the clock is advanced.
        std::thread host([this] { hostBridge->onHostResume(); });
        host.join();
    }
    std::vector<std::string> eventKeys() {
        std::vector<std::string> keys;
        for (const auto& e : util().eventList) keys.push_back(e.tbl_key);
        return keys;
    }
    // Null when the running scene is empty or its first child is something else, so callers check
    // it before use.
    MainScene* mainMenu() {
        auto* scene = harness.runningScene();
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<MainScene*>(scene->getChildren().front().get())
                   : nullptr;
    }

    GameApp app;
};

TEST_F(HostCallsTest, ResumeGoesOnToTheNextEventOfTheLiveMainMenu) {
    harness.run(MainScene::createScene());
    MainScene* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(mainScene, menu);

    // The next event is due 0.3 s after the resume: 0.25 s is just too early, and the further 0.1
    // s makes 0.35 s, just past it. The first event leaves the queue at that moment, not at the
    // resume itself.
    resumeFromHost();
    harness.advance(0.25);
    EXPECT_EQ(eventKeys(), (std::vector<std::string>{"first", "second"})) << "0.3 s later";
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    harness.advance(0.1);
    EXPECT_EQ(eventKeys(), std::vector<std::string>{"second"});
    EXPECT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr) << "the next event's popup";
}

TEST_F(HostCallsTest, ResumeWithoutAMainMenuChangesNothing) {
    // The second pass differs from the first in that the global pointer was set once and has to be
    // null again. Both passes share one queue, so a resume that dropped an event in the first
    // would also show in the second.
    for (bool menuBefore : {false, true}) {
        SCOPED_TRACE(menuBefore ? "after leaving the main menu" : "no main menu yet");
        if (menuBefore) {
            harness.run(MainScene::createScene());
            ASSERT_NE(mainScene, nullptr);
            harness.run(SelectCharacterScene::createScene());
            ASSERT_EQ(mainScene, nullptr) << "cleared with the scene it pointed to";
        }
        eng::Scene* running = harness.runningScene();
        const auto children = running->getChildrenCount();
        resumeFromHost();
        // A full second is well past the 0.3 s delay, so a late effect would be caught too.
        harness.advance(1.0);
        EXPECT_EQ(harness.runningScene(), running);
        EXPECT_EQ(running->getChildrenCount(), children);
        EXPECT_EQ(eventKeys(), (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(harness.findByTag(MainScene::kEventPopupTag), nullptr);
    }
}

// The store page opens only for a grown-up; the app ends in every case.
enum class UpdateGate { Answered, Closed, WrongPick, SwitchedOff };

class HostCallsUpdateTest : public HostCallsTest,
                            public ::testing::WithParamInterface<UpdateGate> {};

TEST_P(HostCallsUpdateTest, UpdateEndsTheAppWithTheSettingsOnDiskWhateverTheGateSays) {
    const UpdateGate gate = GetParam();
    settings().setBoolForKey(ParentalGate::kSettingsKey, gate != UpdateGate::SwitchedOff);
    settings().setIntegerForKey("popup_index", 3);  // written, not flushed yet
    // Calls made during launch are dropped, so the exact comparison below sees only those of the
    // update.
    hostBridge->clearCalls();
    util().updateApp();
    if (gate != UpdateGate::SwitchedOff) {
        ASSERT_NE(ParentalGate::current(), nullptr);
        EXPECT_FALSE(harness.manager().isQuitRequested()) << "not before the gate went";
    }
    switch (gate) {
        case UpdateGate::Answered:
            ASSERT_TRUE(answerGate(harness));
            break;
        case UpdateGate::Closed:
            ASSERT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
            break;
        case UpdateGate::WrongPick:
            ASSERT_TRUE(tapGate(harness, wrongChoiceTag(*ParentalGate::current())));
            break;
        case UpdateGate::SwitchedOff:
            break;
    }
    EXPECT_EQ(ParentalGate::current(), nullptr);
    // With the gate switched off nothing is asked, and the page opens as after a right answer.
    const bool opened = gate == UpdateGate::Answered || gate == UpdateGate::SwitchedOff;
    EXPECT_EQ(hostBridge->calls(),
              opened ? std::vector<std::string>{"forceUpdateApp"} : std::vector<std::string>{});
    EXPECT_TRUE(harness.manager().isQuitRequested());
    // A second store reads the file itself, so the 3 can only come from disk and not from the
    // first store's memory. A value that had not been written would read as -1.
    eng::SettingsStore other;
    ASSERT_TRUE(other.open(writableDir() + "settings.sqlite"));
    EXPECT_EQ(other.getIntegerForKey("popup_index", -1), 3);
}

INSTANTIATE_TEST_SUITE_P(EveryOutcome, HostCallsUpdateTest,
                         ::testing::Values(UpdateGate::Answered, UpdateGate::Closed,
                                           UpdateGate::WrongPick, UpdateGate::SwitchedOff));

}  // namespace
}  // namespace game::test
