/*
 * Runs the splash on the harness clock and checks its picture, black cover, jingle and successor
 * at chosen moments. The cover clears in the first 1.5 s, the jingle sounds at 1.5 s, the cover
 * darkens from 2.5 s and the scene is replaced at 4 s. Settings decide the jingle's language and
 * whether consent or the main menu follows, so tests write them before the moment they are read.
 * Checks sit just before and just after each limit.
 */
#include "GameTestFixture.h"
#include "LogoScene.h"
#include "MainScene.h"
#include "PrivacyPopupScene.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"

namespace game::test {
namespace {

class LogoSceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The main menu, when reached, shows its network notice instead of asking a server.
        hostBridge->setNetworkConnected(false);
    }

    // Can be called repeatedly in one test: each call puts a fresh splash in place of the running
    // scene, and its times count from there.
    LogoScene* open() {
        harness.run(LogoScene::createScene());
        return layer<LogoScene>();
    }
    template <class T>
    T* layer() {
        auto* scene = harness.runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    // Finds the cover by its z order, not by its type, so another colour layer would not be
    // mistaken for it. Null when nothing lies at that order.
    static eng::ColorLayer* cover(LogoScene* logo) {
        for (const auto& child : logo->getChildren())
            if (child->getLocalZOrder() == LogoScene::kCoverZOrder)
                return dynamic_cast<eng::ColorLayer*>(child.get());
        return nullptr;
    }
};

TEST_F(LogoSceneTest, TheAppOpensWithTheSplash) {
    // With no factory set, the app falls back on its own first scene, which is what this test is
    // after.
    GameApp::setFirstSceneFactory(nullptr);
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    harness.step();
    EXPECT_NE(layer<LogoScene>(), nullptr);
    EXPECT_EQ(dynamic_cast<eng::TransitionFade*>(harness.runningScene()), nullptr);
}

TEST_F(LogoSceneTest, SplashComesOutOfBlackAndDarkensAgainAsTheSceneChanges) {
    auto* logo = open();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u) << "the logo layer alone";
    eng::Sprite* splash = nullptr;
    for (const auto& child : logo->getChildren())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) splash = sprite;
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(splash->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(splash->getContentSize(), eng::Size(1024, 614));

    auto* black = cover(logo);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getContentSize(), eng::Size(1024, 614));
    EXPECT_EQ(black->getColor(), eng::Color3B(0, 0, 0));
    // Both fades take 1.5 s. Halfway, at 0.75 and 3.25 s, opacity is 255 / 2, about 128; at 3.95 s
    // the second has run 1.45 s, and 255 * 1.45 / 1.5 gives about 247.
    const struct {
        double at;  // seconds since the scene started
        int opacity;
    } timeline[] = {{0.0, 255}, {0.75, 128}, {1.5, 0}, {2.5, 0}, {3.25, 128}, {3.95, 247}};
    for (const auto& t : timeline) {
        // Advances by what is left up to the listed moment, so the steps do not add up their
        // rounding.
        harness.advance(t.at - harness.now());
        ASSERT_EQ(layer<LogoScene>(), logo) << t.at;
        EXPECT_NEAR(black->getOpacity(), t.opacity, 3) << t.at;
    }
}

TEST_F(LogoSceneTest, JinglePlaysAfterOneAndAHalfSecondsInTheLanguageOfTheStart) {
    // Only a stored 1 selects the Korean jingle. 0, -1 and a missing key all give the English one,
    // and with sound off nothing plays.
    const struct {
        int korean;  // -2: never stored
        bool sound;
        std::vector<std::string> jingle;
    } cases[] = {
        {1, true, {"brumo.mp3"}},
        {0, true, {"brumo_en.mp3"}},
        {-1, true, {"brumo_en.mp3"}},
        {-2, true, {"brumo_en.mp3"}},
        {1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.korean);
        if (c.korean == -2)
            settings().deleteValueForKey("is_korean");
        else
            settings().setIntegerForKey("is_korean", c.korean);
        util().soundEnabled = c.sound;
        // The backend outlives each case, so its record is emptied or the previous jingle would
        // count as well.
        backend->clearCalls();
        open();
        // Decided when the splash is built.
        settings().setIntegerForKey("is_korean", c.korean == 1 ? 0 : 1);
        // 1.45 s is just before the jingle and 1.55 s just after it. The last check falls at 3.85
        // s, still ahead of the scene change.
        harness.advance(1.45);
        EXPECT_TRUE(played().empty());
        harness.advance(0.1);
        EXPECT_EQ(played(), c.jingle);
        if (!c.jingle.empty()) {
            EXPECT_EQ(backend->callsOf(Kind::Play).front().volume, 1.0f);
        }
        harness.advance(2.3);
        EXPECT_EQ(played(), c.jingle) << "once";
    }
}

TEST_F(LogoSceneTest, AfterFourSecondsTheConsentOnFirstStartElseTheMainMenu) {
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        // The first pass relies on the key never having been stored; once set here it stays for
        // the rest of the test.
        if (accepted) settings().setBoolForKey("isCheckPrivacy", true);
        util().soundEnabled = false;  // silently, on time all the same
        open();
        // 3.95 s still shows the splash, 4.05 s the next scene.
        harness.advance(3.95);
        EXPECT_NE(layer<LogoScene>(), nullptr);
        harness.advance(0.1);
        EXPECT_EQ(dynamic_cast<eng::TransitionFade*>(harness.runningScene()), nullptr)
            << "replaced at once";
        EXPECT_EQ(layer<PrivacyPopupScene>() != nullptr, !accepted);
        EXPECT_EQ(layer<MainScene>() != nullptr, accepted);
    }
}

TEST_F(LogoSceneTest, BackKeyAndTapsDoNotShortenTheSplash) {
    open();
    harness.advance(1.0);
    harness.pressBack();
    harness.tap({512, 307});
    // This makes 3.9 s in all and the next step 4.1 s, so the change comes at its usual time,
    // neither hastened nor held up by the input.
    harness.advance(2.9);
    EXPECT_NE(layer<LogoScene>(), nullptr);
    EXPECT_FALSE(harness.manager().isQuitRequested());
    harness.advance(0.2);
    EXPECT_NE(layer<PrivacyPopupScene>(), nullptr);
}

}  // namespace
}  // namespace game::test
