/*
 * Plays the bus selection through a harness that fakes taps, the back key and passing time, then
 * judges the scene by what it leaves behind: played sounds, log lines, running animations and the
 * stored ride. A test opens a fresh scene, touches it, advances the clock to just before or just
 * after a known moment and looks again. The moments are the narration at 3 s and, counted from the
 * tap on a bus, the end of its first reaction at 1.5 s, the fade at 2 s and the bus game at 3 s.
 * Settings, caches, log and sound records outlive a scene, so loops clear what they are about to
 * count.
 */
#include <cctype>

#include "GameBus.h"
#include "GameTestFixture.h"
#include "MainScene.h"
#include "SelectCharacterScene.h"
#include "ToastBox.h"
#include "engine/media/AnimationCache.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/TransitionFade.h"
#include "engine/skeleton/SkeletonNode.h"

namespace game::test {
namespace {

// Indexed by bus number, the same 0 to 3 that tags the bus nodes and lands in selectedBus, so the
// order here must follow the buses from left to right.
constexpr const char* kVoices[] = {
    "sound/eff_common_choice_mugo.mp3", "sound/eff_common_choice_hoky.mp3",
    "sound/eff_common_choice_bimo.mp3", "sound/eff_common_choice_nelu.mp3"};

// Finds nodes afresh through the running scene at each call, so a helper reports what is on screen
// now and gives null once another layer has taken over.
class SelectCharacterTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The main menu, when reached, shows its network notice instead of asking a server.
        hostBridge->setNetworkConnected(false);
    }

    // Replaces whatever scene is running. The returned pointer is a plain one that belongs to the
    // scene tree, so use it just as long as that scene lives.
    SelectCharacterScene* open() {
        harness.run(SelectCharacterScene::createScene());
        return selection();
    }
    SelectCharacterScene* selection() {
        // The empty check must come before front(), which is undefined on an empty list. The cast
        // then gives null when the first child is some other layer.
        auto* scene = harness.runningScene();
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<SelectCharacterScene*>(scene->getChildren().front().get())
                   : nullptr;
    }
    // The layer of the running scene, once no transition runs.
    template <class T>
    T* runningLayer() {
        auto* scene = harness.runningScene();
        // During a fade the running scene is the transition itself, so null here means "not
        // arrived yet" as well as "another layer". Tests use this to tell the start of a fade from
        // its end.
        if (!scene || dynamic_cast<eng::TransitionFade*>(scene) || scene->getChildren().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    eng::SkeletonNode* bus(SelectCharacterScene* s, int i) {
        return s->getBusLayer()->getChildByTag<eng::SkeletonNode>(i);
    }
    // Taps aim at the middle of the drawn box, since a skeleton's position is its origin and need
    // not lie inside the picture. The box is read at the call, so the point follows a bus that has
    // moved or grown.
    eng::Vec2 busCentre(SelectCharacterScene* s, int i) {
        const eng::Rect box = bus(s, i)->getBoundingBox();
        return {box.midX(), box.midY()};
    }
    // Turns track 0 into text that is easy to compare: animation "2" running in a loop gives "2
    // loop", and an empty track gives "none".
    std::string animationOf(eng::SkeletonNode* node) {
        auto* entry = node->getCurrent(0);
        return entry ? entry->animationName() + (entry->isLooping() ? " loop" : " once") : "none";
    }
    eng::Node* homeButton() { return harness.findByTag(SelectCharacterScene::kHomeTag); }
    // Lines "____ Classes/SelectCharacterScene [<line>] <rest>", any line number.
    std::size_t sceneLines(const std::string& rest) {
        const std::string head = "____ Classes/SelectCharacterScene [";
        std::size_t n = 0;
        for (const auto& line : harness.logLines()) {
            if (line.rfind(head, 0) != 0) continue;
            // Reading starts right behind the bracket, and the start is kept to prove that at
            // least one digit followed. The cast matters because isdigit is undefined for negative
            // char values.
            std::size_t at = head.size();
            const std::size_t digits = at;
            while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
            // The remainder must match to the end of the line: for "onTouchEnded", a line ending
            // in "[57] onTouchEnded" counts, while "[] onTouchEnded" or one with more text behind
            // it does not.
            n += at > digits && line.compare(at, std::string::npos, "] " + rest) == 0 ? 1 : 0;
        }
        return n;
    }
    // Looser than sceneLines: the text may stand anywhere and come from any source. Using both
    // shows that the expected line is there and that no second one was written with other values.
    std::size_t linesContaining(const std::string& part) {
        std::size_t n = 0;
        for (const auto& line : harness.logLines()) n += line.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(SelectCharacterTest, BuildsFourIdleBusesTheHomeButtonAndTheMusic) {
    auto* s = open();
    ASSERT_NE(s, nullptr);
    // Positions are written as the screen height less an offset: 614 - 370 puts the buses at y
    // 244, and 614 - 51 puts the home button at 563.
    const float xs[] = {177, 400, 623, 844};
    ASSERT_EQ(s->getBusLayer()->getChildrenCount(), 4u);
    for (int i = 0; i < 4; ++i) {
        auto* b = bus(s, i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_FALSE(b->isEmpty()) << i;
        EXPECT_EQ(b->getPosition(), eng::Vec2(xs[i], 614 - 370)) << i;
        EXPECT_FLOAT_EQ(b->getScale(), 0.36f);
        EXPECT_EQ(animationOf(b), "1 loop");
        EXPECT_GT(b->getBoundingBox().size.width, 0) << "a bus can be hit";
    }
    // The highlight is already loaded but hidden, so a tap has just to place it and show it.
    EXPECT_FALSE(s->getChoiceEffect()->isVisible());
    EXPECT_FALSE(s->getChoiceEffect()->isEmpty());
    auto* home = homeButton();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getPosition(), eng::Vec2(968, 614 - 51));
    EXPECT_TRUE(harness.isVisibleOnScreen(home));
    // Comparing the whole list also proves that no narration or voice starts together with the
    // scene.
    EXPECT_EQ(played(), std::vector<std::string>{"sound/bgm_choice.mp3"});
    EXPECT_TRUE(backend->callsOf(Kind::Play).front().loop);
}

TEST_F(SelectCharacterTest, NarrationComesAfterThreeSecondsInThePlayersLanguage) {
    const struct {
        int korean;
        bool sound;
        std::vector<std::string> sounds;
        int narrationId;  // -1: not started
    } cases[] = {
        {1, true, {"sound/bgm_choice.mp3", "sound/kr/narr_choice.mp3"}, 1},
        {0, true, {"sound/bgm_choice.mp3", "sound/en/narr_choice.mp3"}, 1},
        {1, false, {"sound/bgm_choice.mp3"}, -1},
    };
    for (const auto& c : cases) {
        // Language and switch are set before the scene is built, so it finds them however early it
        // reads them. Clearing the calls keeps the previous case's sounds out of played().
        settings().setIntegerForKey("is_korean", c.korean);
        util().soundEnabled = c.sound;
        backend->clearCalls();
        auto* s = open();
        // 2.9 s and then 0.2 s more stand on either side of the 3 s mark, which catches a
        // narration that comes too early as well as one that is missing.
        harness.advance(2.9);
        EXPECT_EQ(played().size(), 1u) << "music only, before 3 s";
        EXPECT_TRUE(s->getSoundIds().empty());
        harness.advance(0.2);
        EXPECT_EQ(played(), c.sounds) << c.korean << c.sound;
        ASSERT_EQ(s->getSoundIds().size(), 1u);
        // Real ids depend on the backend, so whatever is not -1 is folded to 1. With the switch
        // off the list still gains an entry, and that entry is -1.
        EXPECT_EQ(s->getSoundIds()[0] == -1 ? -1 : 1, c.narrationId);
    }
}

TEST_F(SelectCharacterTest, TapBetweenBusesIsClaimedAndDoesNothing) {
    auto* s = open();
    const eng::Rect left = bus(s, 0)->getBoundingBox();
    const eng::Rect right = bus(s, 1)->getBoundingBox();
    ASSERT_LT(left.maxX(), right.minX()) << "the generated buses stand apart";
    // Halfway between the two boxes: edges at 250 and 300 would give x 275. The loop below checks
    // the point against the other buses too, so a miss is certain.
    const eng::Vec2 gap((left.maxX() + right.minX()) / 2, left.midY());
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(bus(s, i)->getBoundingBox().containsPoint(gap));

    harness.log().clear();
    harness.tap(gap);
    // Longer than the 2 s a chosen bus takes to start the fade, so a choice made by mistake would
    // have left the scene by now.
    harness.advance(2.5);
    // Only a finger the scene claimed reaches its touch-ended handler.
    EXPECT_EQ(sceneLines("onTouchEnded"), 1u);
    EXPECT_FALSE(s->hasChosenBus());
    EXPECT_TRUE(s->isBusTouchEnabled());
    EXPECT_EQ(linesContaining("Weather Is"), 0u);
    EXPECT_EQ(selection(), s) << "still choosing";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(animationOf(bus(s, i)), "1 loop");
}

TEST_F(SelectCharacterTest, ChoosingABusStoresTheRideReactsAndOpensTheBusGame) {
    for (int chosen = 0; chosen < 4; ++chosen) {
        SCOPED_TRACE(chosen);
        backend->clearCalls();
        harness.log().clear();
        // An impossible bus, so that a number left by the previous pass cannot pass for one stored
        // by this tap.
        util().selectedBus = -1;
        auto* s = open();
        // Kept from before the tap, because the bus moves afterwards and its end position is
        // measured against this one.
        const eng::Vec2 start = bus(s, chosen)->getPosition();
        harness.tap(busCentre(s, chosen));

        // No time has passed since the tap: the choice, the lock, the voice and the new animations
        // must all be in place when the touch returns.
        EXPECT_TRUE(s->hasChosenBus());
        EXPECT_FALSE(s->isBusTouchEnabled());
        EXPECT_EQ(util().selectedBus, chosen);
        EXPECT_EQ(timesPlayed(kVoices[chosen]), 1);
        EXPECT_EQ(animationOf(bus(s, chosen)), "2 loop");
        for (int other = 0; other < 4; ++other) {
            if (other != chosen) {
                EXPECT_GT(bus(s, chosen)->getLocalZOrder(), bus(s, other)->getLocalZOrder())
                    << "the growing bus is drawn over its neighbours";
            }
        }
        for (int other = 0; other < 4; ++other) {
            if (other != chosen) {
                EXPECT_EQ(animationOf(bus(s, other)), "1 loop");
            }
        }
        const eng::Vec2 highlights[] = {{63, 337}, {284, 337}, {518, 337}, {728, 337}};
        EXPECT_TRUE(s->getChoiceEffect()->isVisible());
        EXPECT_EQ(s->getChoiceEffect()->getPosition(), highlights[chosen]);
        EXPECT_EQ(animationOf(s->getChoiceEffect()), "4 loop");

        // One weather and one time line, agreeing with what was stored.
        static const char* const weathers[] = {"SUNNY", "RAIN", "SNOW"};
        // The test cannot foresee the weather and time of a ride, so it uses the stored numbers as
        // indexes: weather 2 and time 1 must have logged SNOW and NIGHT.
        static const char* const times[] = {"DAY", "NIGHT"};
        EXPECT_EQ(
            sceneLines(std::string("setWeather , Weather Is ") + weathers[util().selectedWeather]),
            1u);
        EXPECT_EQ(linesContaining("Weather Is"), 1u);
        EXPECT_EQ(sceneLines(std::string("setTime , Time Is ") + times[util().selectedTime]), 1u);
        EXPECT_EQ(linesContaining("Time Is"), 1u);

        // 1.45 s and 1.55 s after the tap enclose the 1.5 s at which the highlight goes and the
        // bus changes from animation 2 to 3.
        harness.advance(1.45);
        EXPECT_TRUE(s->getChoiceEffect()->isVisible());
        harness.advance(0.1);
        EXPECT_FALSE(s->getChoiceEffect()->isVisible());
        EXPECT_EQ(animationOf(bus(s, chosen)), "3 loop");
        // Now 2.1 s after the tap: the bus has settled 15 lower at scale 0.65, up from 0.36. Small
        // tolerances absorb the rounding of a movement made in frame steps.
        harness.advance(0.55);
        EXPECT_NEAR(bus(s, chosen)->getPositionY(), start.y - 15, 0.01);
        EXPECT_NEAR(bus(s, chosen)->getPositionX(), start.x, 0.01);
        EXPECT_NEAR(bus(s, chosen)->getScale(), 0.65f, 1e-4);
        // The music and the voice stop as the fade begins.
        EXPECT_TRUE(audible().empty()) << audible().front();
        EXPECT_NE(dynamic_cast<eng::TransitionFade*>(harness.runningScene()), nullptr);
        // The fade has begun but the bus game does not count as shown until it ends. The next
        // advance reaches 3.15 s, just past that end.
        EXPECT_EQ(runningLayer<GameBus>(), nullptr);
        harness.advance(1.05);
        EXPECT_NE(runningLayer<GameBus>(), nullptr) << "the bus game after the 1 s fade";
        EXPECT_EQ(linesContaining("Weather Is"), 1u);
    }
}

// A program's override sees the child's choice and the draws, and what it stores is what the
// ride reads: the road pictures asked for at the tap are the overriding bus's, at night in snow.
TEST_F(SelectCharacterTest, TheChoiceOverrideReplacesTheChoicesBeforeAnythingReadsThem) {
    // The override refers to this local list and outlives the scene, so it has to be removed
    // before the test returns.
    std::vector<int> seenBus;
    SelectCharacterScene::setChoiceOverride([&seenBus](Util& u) {
        seenBus.push_back(u.selectedBus);
        u.selectedBus = 1;
        u.selectedWeather = 2;
        u.selectedTime = 1;
    });
    auto* s = open();
    // Emptied after the scene is built and before the tap, so a picture found below can have been
    // requested by the tap alone.
    eng::TextureCache::shared().removeAllTextures();
    harness.tap(busCentre(s, 3));
    // Removed before the first ASSERT, since a failing ASSERT returns at once and would leave the
    // override, with its dead reference, to later tests.
    SelectCharacterScene::setChoiceOverride(nullptr);
    ASSERT_TRUE(s->hasChosenBus());
    EXPECT_EQ(seenBus, std::vector<int>{3}) << "called once, after the child's choice";
    EXPECT_EQ(util().selectedBus, 1);
    EXPECT_EQ(util().selectedWeather, 2);
    EXPECT_EQ(util().selectedTime, 1);
    const std::string folder = GameScene::resourceFolderOfLanguage();
    for (const std::string& path : {folder + "background/out/city_night_cloud.png",
                                    folder + "background/character/green/board.png"})
        EXPECT_NE(eng::TextureCache::shared().textureForKey(path), nullptr) << path;
    harness.advance(3.2);
    auto* bus = runningLayer<GameBus>();
    ASSERT_NE(bus, nullptr);
    // The child tapped bus 3, yet the ride runs with the folder of bus 1, so the ride took the
    // stored number and not the tapped one.
    EXPECT_EQ(bus->busFolder, folder + "background/character/green/");
}

// The bus scene's biggest pictures decode on the workers while the chosen bus grows: they are
// asked for with the tap, two seconds before the scene that shows them is built.
TEST_F(SelectCharacterTest, ChoosingABusAsksForTheRoadsPicturesAtOnce) {
    auto* s = open();
    eng::TextureCache::shared().removeAllTextures();
    harness.tap(busCentre(s, 2));
    ASSERT_TRUE(s->hasChosenBus());
    const std::string day = util().selectedTime == 0 ? "day" : "night";
    // Rain and snow share the cloud pictures: time 1 with weather 2 asks for city_night_cloud.png
    // and yard_night_cloud.png. Both places are expected, whichever the ride starts in.
    const std::string sky = util().selectedWeather == 0 ? "sunny" : "cloud";
    const std::string folder = GameScene::resourceFolderOfLanguage();
    for (const std::string& path : {folder + "background/out/city_" + day + "_" + sky + ".png",
                                    folder + "background/out/yard_" + day + "_" + sky + ".png",
                                    folder + "background/character/blue/board.png",
                                    folder + "background/character/blue/handle1.png"})
        EXPECT_NE(eng::TextureCache::shared().textureForKey(path), nullptr) << path;
    EXPECT_EQ(runningLayer<GameBus>(), nullptr);
}

TEST_F(SelectCharacterTest, AfterTheChoiceTapsAndTheBackKeyAreIgnoredAndHomeOnlyClicks) {
    auto* s = open();
    harness.tap(busCentre(s, 2));
    ASSERT_EQ(util().selectedBus, 2);
    // Cleared after the choice, so the checks below see just what the late presses cause.
    harness.log().clear();
    backend->clearCalls();

    harness.tap(busCentre(s, 0));
    harness.pressBack();
    ASSERT_TRUE(harness.tapNode(homeButton()));
    harness.advance(0.2);
    EXPECT_EQ(util().selectedBus, 2);
    EXPECT_EQ(linesContaining("Weather Is"), 0u);
    // The click is the whole list: a voice here would mean that the second bus was accepted.
    EXPECT_EQ(played(), std::vector<std::string>{"sound/ui_base_1.mp3"});
    EXPECT_EQ(selection(), s) << "no way home once a bus is chosen";
    EXPECT_FALSE(dynamic_cast<eng::TransitionFade*>(harness.runningScene()));

    harness.advance(3.0);
    EXPECT_NE(runningLayer<GameBus>(), nullptr);
}

TEST_F(SelectCharacterTest, HomeAndBackReturnToTheMainMenuAndEmptyTheCaches) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "home button");
        auto* s = open();
        harness.advance(3.1);  // the narration is playing
        // Both sounds must really be running before the scene is left, or finding them silent
        // afterwards would prove nothing.
        const auto before = audible();
        ASSERT_EQ(std::count(before.begin(), before.end(), "sound/bgm_choice.mp3"), 1);
        ASSERT_EQ(std::count(before.begin(), before.end(), "sound/en/narr_choice.mp3"), 1);
        // Left over from a ride; the main menu loads none of these.
        auto& frames = eng::SpriteFrameCache::shared();
        // One leftover goes into each of the three caches, so a cache that is skipped on the way
        // out shows up by itself.
        ASSERT_TRUE(frames.addSpriteFramesWithFile("data_game.plist"));
        const std::uint8_t pixel[4] = {1, 2, 3, 4};
        eng::TextureCache::shared().addPixels("ride-texture", 1, 1, pixel);
        eng::AnimationCache::shared().addAnimation(eng::FrameAnimation::create(), "ride_anim");
        ASSERT_TRUE(frames.hasSpriteFrame("arrow_up.png"));
        backend->clearCalls();

        if (byBackKey)
            harness.pressBack();
        else
            ASSERT_TRUE(harness.tapNode(homeButton()));
        EXPECT_EQ(timesPlayed("sound/ui_base_1.mp3"), byBackKey ? 0 : 1);
        EXPECT_TRUE(s->getSoundIds().empty());
        for (const auto& name : audible()) {
            // rfind(prefix, 0) gives 0 for a name that starts with the prefix, so the condition
            // fails for the selection's music or narration and holds for other sounds.
            EXPECT_TRUE(name.rfind("sound/bgm_choice", 0) && name.rfind("sound/en/narr", 0))
                << name << " still plays";
        }
        // Still no time advanced: the caches are emptied with the press, ahead of the fade, and
        // not when the menu appears.
        EXPECT_FALSE(frames.isAtlasLoaded("data_game.plist"));
        EXPECT_FALSE(frames.hasSpriteFrame("arrow_up.png"));
        EXPECT_EQ(eng::TextureCache::shared().textureForKey("ride-texture"), nullptr);
        EXPECT_EQ(eng::AnimationCache::shared().getAnimation("ride_anim"), nullptr);

        harness.advance(1.05);
        EXPECT_NE(runningLayer<MainScene>(), nullptr) << "the main menu after the 1 s fade";
        EXPECT_EQ(timesPlayed("sound/en/narr_choice.mp3"), 0);
    }
}

TEST_F(SelectCharacterTest, TwoPressesWithinAFrameBuildOneMainMenu) {
    open();
    backend->clearCalls();
    // Two presses with no frame between them, so the second arrives before the first has changed
    // the running scene. A second menu would start the engine sound again.
    harness.pressBack();
    harness.pressBack();
    harness.advance(1.05);
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    EXPECT_EQ(timesPlayed("sound/eff_common_main_bus.mp3"), 1) << "one engine loop";
}

TEST_F(SelectCharacterTest, NarrationStillToComeNeverPlaysOnceTheSceneIsLeft) {
    for (bool home : {false, true}) {
        SCOPED_TRACE(home ? "home" : "bus chosen");
        backend->clearCalls();
        auto* s = open();
        if (home)
            ASSERT_TRUE(harness.tapNode(homeButton()));
        else
            harness.tap(busCentre(s, 0));
        // After a choice the narration's 3 s mark falls near the end of the fade, so the wait runs
        // just beyond it. Going home has the scene replaced after 1 s.
        harness.advance(home ? 1.05 : 3.05);  // through the fade; past the 3 s mark
        EXPECT_EQ(timesPlayed("sound/en/narr_choice.mp3"), 0);
        EXPECT_EQ(selection(), nullptr);
    }
}

TEST_F(SelectCharacterTest, WithTheSoundSwitchOffOnlyTheMusicPlays) {
    util().soundEnabled = false;
    auto* s = open();
    // Waiting past 3 s before the tap fixes the order of the ids: the narration's entry comes
    // first and the voice's second. Both are -1 because neither sound started.
    harness.advance(3.1);
    harness.tap(busCentre(s, 1));
    ASSERT_TRUE(s->hasChosenBus());
    ASSERT_TRUE(harness.tapNode(homeButton()));
    EXPECT_EQ(played(), std::vector<std::string>{"sound/bgm_choice.mp3"});
    EXPECT_EQ(s->getSoundIds(), (std::vector<int>{-1, -1})) << "narration, then the voice";
    harness.advance(3.1);
    EXPECT_NE(runningLayer<GameBus>(), nullptr);
}

TEST_F(SelectCharacterTest, LeavingTheRideComesBackToANewSelection) {
    GameScene::setLeaveSceneFactory(nullptr);  // the game's own way back
    auto* s = open();
    harness.tap(busCentre(s, 3));
    harness.advance(3.1);
    auto* game = runningLayer<GameBus>();
    ASSERT_NE(game, nullptr);
    harness.advance(3.1);  // the opening can be paused from now on
    harness.pressBack();   // the pause question
    harness.advance(0.5);
    ToastBox* question = nullptr;
    // Searches by type among the game's children and keeps the last match. It stays null if the
    // back key opened no question.
    for (const auto& child : game->getChildren())
        if (auto* box = dynamic_cast<ToastBox*>(child.get())) question = box;
    ASSERT_NE(question, nullptr);
    backend->clearCalls();
    ASSERT_TRUE(harness.tapNode(question->getButtonMenu()->getChildByTag(1)));  // "yes"
    harness.advance(3.1);
    auto* again = runningLayer<SelectCharacterScene>();
    ASSERT_NE(again, nullptr) << "the selection after the 3 s fade";
    EXPECT_FALSE(again->hasChosenBus());
    EXPECT_EQ(timesPlayed("sound/bgm_choice.mp3"), 1);
    // The narration is heard 3.1 s after "yes", so the new selection's 3 s run alongside the 3 s
    // fade and not after it.
    EXPECT_EQ(audible(),
              (std::vector<std::string>{"sound/bgm_choice.mp3", "sound/en/narr_choice.mp3"}))
        << "nothing of the ride plays on";
    EXPECT_EQ(again->getBusLayer()->getChildrenCount(), 4u);
    EXPECT_FALSE(bus(again, 0)->isEmpty()) << "its pictures load again after the caches went";
}

TEST_F(SelectCharacterTest, SetCharacterIgnoresValuesOutsideTheFourBuses) {
    auto* s = open();
    // The cases share one scene and build on each other: 3 is stored, 4 and -1 leave it at 3, 0
    // replaces it, and 7 leaves 0. Taps give just 0 to 3, so the setter is called directly.
    const struct {
        int bus;
        int stored;
    } cases[] = {{3, 3}, {4, 3}, {-1, 3}, {0, 0}, {7, 0}};
    for (const auto& c : cases) {
        s->setCharacter(c.bus);
        EXPECT_EQ(util().selectedBus, c.stored) << c.bus;
    }
}

}  // namespace
}  // namespace game::test
