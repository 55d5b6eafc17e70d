/*
 * Covers the end of a ride: the picture, caption, music and narration, the row of collected cards,
 * and the restart that leads back to the opening. Most tests reach the ending through ended() and
 * then move virtual time across its timed steps. The ending is a layer added over the play scene,
 * which stays underneath, so several tests tap where its buttons lie to show that no touch gets
 * through. Restarting reuses the same TestGame, which is why state left from the previous ride is
 * checked as well.
 */
#include <algorithm>
#include <functional>

#include "GameTestFixture.h"
#include "TestGame.h"
#include "ToastBox.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"

namespace game::test {
namespace {

class GameSceneEndingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        settings().setIntegerForKey("is_korean", 1);
    }
    // A ride that collected `cards` cards and has reached its ending.
    TestGame* ended(int cards, int slots = 6) {
        TestGame* game = runTestGame(harness, slots, 1);
        startPlay(harness, game);
        // Ask for no more cards than there are slots, since a card without a slot is not kept. The
        // popups run side by side, so 2.5 s is enough for all of them to land before the ending
        // takes the cards over.
        for (int i = 0; i < cards; ++i) game->showGetItemPopup(TestGame::cardFrame(i + 1), i + 1);
        harness.advance(2.5);
        // From here the recorded sounds belong to the ending alone; those of the opening and the
        // cards are dropped.
        backend->clearCalls();
        game->initEndingScene();
        return game;
    }
    // The ending is known by its z-order of 99 together with a child tagged 1, the row of slots.
    // Its child 0 is the row of cards and child 2 the caption. Null once the restart has removed
    // it.
    static eng::Node* endingLayer(TestGame* game) {
        for (const auto& child : game->getChildren())
            if (child->getLocalZOrder() == 99 && child->getChildByTag(1)) return child.get();
        return nullptr;
    }
    static eng::Node* row(TestGame* game) { return endingLayer(game)->getChildByTag(0); }
    // Where every button of the play scene below the ending is on screen.
    static std::vector<eng::Vec2> buttonSpotsBelow(TestGame* game) {
        std::vector<eng::Vec2> spots;
        const eng::Node* ending = endingLayer(game);
        // Skips the whole ending subtree, so the restart item and the card buttons are not
        // collected. Visibility is not looked at: the spots of hidden buttons are tapped too.
        std::function<void(const eng::Node*)> walk = [&](const eng::Node* node) {
            if (node == ending) return;
            if (dynamic_cast<const eng::MenuItem*>(node))
                spots.push_back(eng::Harness::worldCentre(node));
            for (const auto& child : node->getChildren()) walk(child.get());
        };
        walk(game);
        return spots;
    }
    // Taps each spot and a point away from every button; none of it may reach the play
    // scene or the restart.
    void tapEverywhereBelow(TestGame* game) {
        // The spots are gathered before the first tap, so a tap that changed the scene could not
        // disturb the walk. Finding the home button among them proves the walk reached real
        // buttons; an empty list would let the checks below pass without testing anything.
        const auto spots = buttonSpotsBelow(game);
        const eng::Vec2 home = eng::Harness::worldCentre(game->homeMenu->getChildren().front());
        ASSERT_NE(std::find(spots.begin(), spots.end(), home), spots.end())
            << "the home button is among the spots";
        for (const eng::Vec2 spot : spots) harness.tap(spot);
        harness.tap({100, 400});
        harness.step();
        for (const auto& child : game->getChildren())
            EXPECT_EQ(dynamic_cast<ToastBox*>(child.get()), nullptr) << "no question opened";
        EXPECT_FALSE(game->isPaused);
        EXPECT_EQ(timesPlayed("sound/ui_base_1.mp3"), 0);
    }
    // The restart item is the first child of the menu at z-order 2 inside the ending.
    static eng::MenuItem* restartItem(TestGame* game) {
        for (const auto& child : endingLayer(game)->getChildren())
            if (child->getLocalZOrder() == 2)
                return dynamic_cast<eng::MenuItem*>(child->getChildren().front().get());
        return nullptr;
    }
};

TEST_F(GameSceneEndingTest, EndingPictureFollowsBusTimeAndWeather) {
    const struct {
        int bus, time, weather;
        const char* path;
    } cases[] = {
        {2, 1, 2, "en/ed_blue_night_cold.png"}, {1, 0, 1, "en/ed_green_day_nor.png"},
        {0, 0, 0, "en/ed_red_day.png"},         {0, 0, 1, "en/ed_red_night.png"},
        {3, 1, 0, "en/ed_yellow_night.png"},    {3, 0, 2, "en/ed_yellow_night.png"},
        {1, 1, 0, "en/ed_green_night_nor.png"}, {2, 0, 2, "en/ed_blue_day_cold.png"},
    };
    // Weather can turn a daytime ride into a night picture, depending on the bus: buses 0 and 3
    // get night at time 0 with weather 1 and 2, while bus 1 keeps day in weather 1 and bus 2 keeps
    // day in weather 2.
    for (const auto& c : cases)
        EXPECT_EQ(GameScene::endingPictureName(c.bus, c.time, c.weather), c.path);
}

TEST_F(GameSceneEndingTest, EndingShowsPictureCaptionMusicAndNarration) {
    util().selectedBus = 2;
    util().selectedTime = 1;
    util().selectedWeather = 2;
    TestGame* game = ended(0);
    EXPECT_TRUE(game->isEnding);
    EXPECT_TRUE(game->openingNarrationPending);
    EXPECT_EQ(music(), "sound/end_job.mp3");
    ASSERT_FALSE(backend->callsOf(Kind::StopMusic).empty());

    eng::Node* ending = endingLayer(game);
    ASSERT_NE(ending, nullptr);
    auto* picture = dynamic_cast<eng::Sprite*>(ending->getChildren().front().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture(),
              eng::TextureCache::shared().addImage("en/ed_blue_night_cold.png").get());
    EXPECT_EQ(picture->getPosition(), eng::Vec2(512, 307));
    EXPECT_LT(picture->getOpacity(), 30);
    auto* caption = ending->getChildByTag<eng::Label>(2);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), game->edText);
    EXPECT_EQ(caption->getAnchorPoint(), eng::Vec2(0.5f, 0));
    // With the anchor at the bottom centre, y is the lower edge of the text: 120 clears the slots
    // at y 60, and without slots it drops to 20.
    EXPECT_EQ(caption->getPosition(), eng::Vec2(512, 120));

    // The picture is fully faded in by 1.3 s, and the narration starts only after that, before 1.6
    // s.
    harness.advance(1.3);
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_EQ(timesPlayed("sound/kr/narr_ed_bimo.mp3"), 0);
    harness.advance(0.3);
    EXPECT_EQ(timesPlayed("sound/kr/narr_ed_bimo.mp3"), 1);
    ASSERT_EQ(game->soundIds.size(), 1u);
    EXPECT_GT(game->soundIds[0], 0);
}

TEST_F(GameSceneEndingTest, WithoutSlotsTheCaptionSitsLow) {
    TestGame* game = ended(0, 0);
    EXPECT_EQ(endingLayer(game)->getChildByTag(2)->getPositionY(), 20);
}

TEST_F(GameSceneEndingTest, SoundSwitchOffRecordsTheEndingNarrationAsNotStarted) {
    settings().setBoolForKey("isBackSound", false);
    Util::resetInstance();
    TestGame* game = ended(0);
    harness.advance(2.0);
    // A narration that did not start still leaves one entry, -1, where a started one leaves a
    // positive id.
    EXPECT_EQ(game->soundIds, std::vector<int>{-1});
    EXPECT_TRUE(played().empty());
}

TEST_F(GameSceneEndingTest, RowOfSixSlotsIsCentredWithTheFourCardsPulsingInTheFirstFour) {
    TestGame* game = ended(4);
    eng::Node* slots = endingLayer(game)->getChildByTag(1);
    ASSERT_EQ(slots->getChildrenCount(), 6u);
    const float left = slots->getChildren().front()->getPositionX();
    const float right = slots->getChildren().back()->getPositionX();
    // 563 - 51 * 6 = 257. The last slot is then at 767, which makes the slots 102 apart and the
    // row centred on 512.
    EXPECT_EQ(left, 563 - 51 * 6);
    EXPECT_EQ((left + right) / 2, 512);
    for (const auto& slot : slots->getChildren()) {
        EXPECT_EQ(slot->getPositionY(), 60);
        EXPECT_FLOAT_EQ(slot->getScale(), 1.4f);
    }

    eng::Node* cards = row(game);
    ASSERT_EQ(cards->getChildrenCount(), 4u);
    for (int i = 0; i < 4; ++i) {
        eng::Node* item = cards->getChildByTag(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getPosition(), slots->getChildren()[i]->getPosition());
        // 0.21 is the slot scale of row 1, 0.15, enlarged by the same 1.4 as the slots.
        EXPECT_FLOAT_EQ(item->getScale(), 0.21f);
        EXPECT_EQ(game->cardLayer->getChildByTag(GameScene::kCardTagBase + i), nullptr)
            << "moved out of the card row";
    }
    // A wave from left to right: each card starts its pulse 0.05 s after the one before.
    harness.advance(0.3);
    // At 0.3 s the first card is at its peak, 1.3 * 0.21 = 0.273, while the fourth, started 0.15 s
    // later, is still clearly smaller. By 0.8 s all four are back at rest.
    EXPECT_NEAR(cards->getChildByTag(0)->getScale(), 1.3f * 0.21f, 0.01f);
    EXPECT_LT(cards->getChildByTag(3)->getScale(), 1.3f * 0.21f - 0.01f);
    harness.advance(0.5);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cards->getChildByTag(i)->getScale(), 0.21f);
    // 0.8 s have passed, so this stops at 2.9 s, which is 0.3 s into the second round.
    harness.advance(2.6 - 0.8 + 0.3);
    EXPECT_NEAR(cards->getChildByTag(0)->getScale(), 1.3f * 0.21f, 0.01f) << "every 2.6 s";
}

TEST_F(GameSceneEndingTest, TappedCardIsShownBigAgainWhileTheRowRests) {
    TestGame* game = ended(4);
    harness.advance(3.2);
    eng::Node* card3 = row(game)->getChildByTag(3);
    ASSERT_TRUE(harness.tapNode(card3));
    EXPECT_EQ(played().back(), "sound/ui_base_4.mp3");
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.5f);
    EXPECT_TRUE(game->replay()->isVisible());
    EXPECT_TRUE(game->replayCard->isFrameDisplayed(
        static_cast<eng::Sprite*>(static_cast<eng::MenuItemSprite*>(card3)->getNormalImage())
            ->getSpriteFrame()
            .get()));
    // The tap has to put the scale back as well as stop the actions, or a card caught in the
    // middle of a pulse would stay enlarged.
    for (const auto& item : row(game)->getChildren()) {
        EXPECT_FLOAT_EQ(item->getScale(), 0.21f);
        EXPECT_EQ(item->getNumberOfRunningActions(), 0u) << "pulsing stopped";
    }
    // Counted from the tap, the card is at full size after 1.0 s, still shown at 1.9 s and gone by
    // 2.1 s; the music volume comes back with the hiding.
    harness.advance(1.0);
    EXPECT_NEAR(game->replayCard->getScale(), 1.0f, 0.02f);
    harness.advance(0.9);
    EXPECT_TRUE(game->replay()->isVisible()) << "big for a second after the pop-in";
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.5f);
    harness.advance(0.2);
    EXPECT_FALSE(game->replay()->isVisible());
    EXPECT_FLOAT_EQ(backend->musicVolume(), 1.0f);
    EXPECT_EQ(game->isEnding, true) << "a card tap does not restart";
}

TEST_F(GameSceneEndingTest, RestartIsLockedForThreeSecondsThenStartsTheSameRideAgain) {
    util().selectedBus = 3;
    TestGame* game = ended(2);
    ASSERT_NE(restartItem(game), nullptr);
    EXPECT_EQ(game->endingRestartItem(), restartItem(game));
    // The waits add up to 0.5 + 2.2 + 0.1 + 0.2 = 3.0 s, and the frames stepped inside
    // tapEverywhereBelow carry the clock past the lock. Taps at about 0.5 s and 2.7 s must do
    // nothing, while the one after 3 s restarts.
    harness.advance(0.5);
    tapEverywhereBelow(game);
    harness.advance(2.2);
    tapEverywhereBelow(game);
    harness.advance(0.1);
    EXPECT_TRUE(game->isEnding);
    EXPECT_EQ(timesPlayed("sound/game_base_5.mp3"), 0);

    harness.advance(0.2);
    harness.tap({100, 400});
    EXPECT_EQ(timesPlayed("sound/game_base_5.mp3"), 1);
    EXPECT_TRUE(game->isBackKeyLocked);
    EXPECT_FALSE(row(game)->isVisible());
    EXPECT_FALSE(endingLayer(game)->getChildByTag(1)->isVisible());
    EXPECT_FALSE(endingLayer(game)->getChildByTag(2)->isVisible());
    // Either a stopped or a disabled menu will do; what matters is that a second tap cannot
    // restart again.
    EXPECT_FALSE(restartItem(game)->getParent()->isRunning() &&
                 static_cast<eng::Menu*>(restartItem(game)->getParent())->isEnabled());

    harness.advance(0.5);
    tapEverywhereBelow(game);  // the fade holds every touch too
    EXPECT_EQ(timesPlayed("sound/game_base_5.mp3"), 1);
    // 1.3 s after the tap the ending is still there, and by 1.5 s it has been removed and the
    // opening set up.
    harness.advance(0.8);
    ASSERT_NE(endingLayer(game), nullptr) << "fading to black";
    harness.advance(0.2);
    EXPECT_EQ(endingLayer(game), nullptr);
    EXPECT_EQ(game->endingRestartItem(), nullptr);
    EXPECT_FALSE(game->isEnding);
    EXPECT_EQ(game->cardCount, 0);
    EXPECT_EQ(music(), "sound/intro_job.mp3");
    ASSERT_NE(game->openingPicture(), nullptr);
    EXPECT_EQ(game->cardLayer->getChildrenCount(), 6u) << "only the empty slots";

    startPlay(harness, game);
    // One begin comes from ended() and one from this second start. The narration count is 1
    // because ended() cleared the calls of the first ride.
    EXPECT_EQ(game->begins, 2);
    EXPECT_EQ(timesPlayed("sound/kr/narr_op_nelu.mp3"), 1);
}

TEST_F(GameSceneEndingTest, RestartTapIsIgnoredWhileTheExitQuestionIsOpen) {
    TestGame* game = ended(1);
    harness.advance(3.2);
    harness.pressBack();
    ASSERT_TRUE(game->isExitAsked);
    harness.tap({100, 400});
    // Calling the callback directly gets past the menu and the question's hold on touches, so this
    // shows that the callback itself refuses while the question is open.
    game->menuReStartCallback(restartItem(game));
    harness.advance(2.0);
    EXPECT_TRUE(game->isEnding);
    EXPECT_EQ(timesPlayed("sound/game_base_5.mp3"), 0);
    EXPECT_NE(endingLayer(game), nullptr);

    // The question sits above the ending, so its buttons still take their taps.
    ToastBox* box = nullptr;
    for (const auto& child : game->getChildren())
        if (auto* b = dynamic_cast<ToastBox*>(child.get())) box = b;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(harness.tapNode(box->getButtonMenu()->getChildByTag(0)));
    EXPECT_FALSE(game->isExitAsked);
    // The refused taps left nothing behind: once the question is closed, the next tap restarts.
    harness.tap({100, 400});
    EXPECT_EQ(timesPlayed("sound/game_base_5.mp3"), 1);
}

TEST_F(GameSceneEndingTest, ManyRidesInARowKeepOneReplayLayer) {
    TestGame* game = runTestGame(harness);
    for (int ride = 0; ride < 5; ++ride) {
        startPlay(harness, game);
        game->initEndingScene();
        // 3.1 s passes the restart lock, and 1.6 s outlasts the fade, so the opening is ready for
        // the next startPlay.
        harness.advance(3.1);
        harness.tap({100, 400});
        harness.advance(1.6);
    }
    int replayLayers = 0;
    for (const auto& child : game->getChildren())
        if (child->getTag() == GameScene::kReplayLayerTag) ++replayLayers;
    // The same game object served all five rides, so a replay layer added per ride would show up
    // here as more than one.
    EXPECT_EQ(replayLayers, 1);
    EXPECT_EQ(game->replayCard->getParent(), game->replay());
    EXPECT_EQ(game->begins, 5);
}

}  // namespace
}  // namespace game::test
