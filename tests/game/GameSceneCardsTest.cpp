/*
 * Follows a collected card from its big popup, on a layer of its own, into a slot of cardLayer.
 * The tests step virtual time to just before and just after each change and read scales,
 * positions, cardCount, cardIds and the music volume. A card is counted when its popup ends, about
 * a second in, while the music stays at half volume until the flight into the slot ends, about a
 * second later.
 */
#include "GameTestFixture.h"
#include "TestGame.h"

namespace game::test {
namespace {

class GameSceneCardsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        settings().setIntegerForKey("is_korean", 1);
    }
    // The recorded calls are cleared once play has begun, so played() and timesPlayed() see only
    // what the cards cause.
    TestGame* playing(int slots = 6, int row = 1) {
        TestGame* game = runTestGame(harness, slots, row);
        startPlay(harness, game);
        backend->clearCalls();
        return game;
    }
    // Cards share cardLayer with the empty slots, which carry the plain tags 0, 1 and so on; the
    // base keeps the two apart. Null until the popup of card i has ended.
    eng::Node* card(TestGame* game, int i) {
        return game->cardLayer->getChildByTag(GameScene::kCardTagBase + i);
    }
    // The popup layer of a new card: the z-100 layer that is not the replay layer.
    eng::Node* popup(TestGame* game) {
        for (const auto& child : game->getChildren())
            if (child->getLocalZOrder() == 100 && child->getTag() != GameScene::kReplayLayerTag)
                return child.get();
        return nullptr;
    }
    float volume() const { return backend->musicVolume(); }
};

TEST_F(GameSceneCardsTest, NewCardPopsUpThenFliesIntoTheFirstSlot) {
    TestGame* game = playing();
    game->showGetItemPopup(TestGame::cardFrame(1), 3);
    EXPECT_EQ(played(), (std::vector<std::string>{"game0_0/card_3.mp3", "sound/game_base_3.mp3"}));
    EXPECT_FLOAT_EQ(volume(), 0.5f);
    eng::Node* layer = popup(game);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 2u) << "the light and the card";
    eng::Node* big = layer->getChildren()[1].get();
    EXPECT_EQ(big->getPosition(), eng::Vec2(512, 307));
    EXPECT_EQ(big->getScale(), 0);

    // 0.99 s is just before the popup ends and 1.04 s just after: the layer is gone and the card
    // counts although it is still flying.
    harness.advance(0.99);
    EXPECT_NEAR(big->getScale(), 1.0f, 0.05f);
    harness.advance(0.05);
    EXPECT_EQ(popup(game), nullptr);
    EXPECT_EQ(game->cardCount, 1);
    EXPECT_EQ(game->cardIds[0], 3);
    eng::Node* flying = card(game, 0);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getLocalZOrder(), 1);

    // At 1.84 s the card is still on its way; by 2.14 s it has landed and the volume is back.
    harness.advance(0.8);
    EXPECT_FLOAT_EQ(volume(), 0.5f) << "until the card is in its slot";
    harness.advance(0.3);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    EXPECT_EQ(flying->getPosition(), game->cardLayer->getChildByTag(0)->getPosition());
    EXPECT_FLOAT_EQ(flying->getScale(), 0.15f);
}

TEST_F(GameSceneCardsTest, ScaleRowsSetPopupSlotAndReplaySizes) {
    const struct {
        int row;
        float popup, slot;
    } rows[] = {{0, 2.0f, 0.6f}, {1, 1.0f, 0.15f}, {2, 1.0f, 0.12f}, {3, 1.0f, 0.2f}};
    for (const auto& r : rows) {
        TestGame* game = playing(6, r.row);
        // The replay card rests at half the popup scale: 2.0 gives 1.0 for row 0, 1.0 gives 0.5
        // for the others.
        EXPECT_FLOAT_EQ(game->replayCard->getScale(), r.popup * 0.5f);
        game->showGetItemPopup(TestGame::cardFrame(), 1);
        harness.advance(0.99);
        EXPECT_NEAR(popup(game)->getChildren()[1]->getScale(), r.popup, 0.1f) << r.row;
        harness.advance(1.1);
        EXPECT_FLOAT_EQ(card(game, 0)->getScale(), r.slot) << r.row;
    }
}

TEST_F(GameSceneCardsTest, TwoCardsInQuickSuccessionFillSlotsInTheOrderTheirPopupsFinish) {
    TestGame* game = playing();
    game->showGetItemPopup(TestGame::cardFrame(1), 5);
    // The second card is asked for while the first is still up. The ids 5 and 2 make filling by
    // arrival differ from filling by id.
    harness.advance(0.3);
    game->showGetItemPopup(TestGame::cardFrame(2), 2);
    harness.advance(3.0);
    EXPECT_EQ(game->cardCount, 2);
    EXPECT_EQ(game->cardIds[0], 5);
    EXPECT_EQ(game->cardIds[1], 2);
    EXPECT_EQ(card(game, 0)->getPosition(), game->cardLayer->getChildByTag(0)->getPosition());
    EXPECT_EQ(card(game, 1)->getPosition(), game->cardLayer->getChildByTag(1)->getPosition());
    EXPECT_FLOAT_EQ(volume(), 1.0f);
}

TEST_F(GameSceneCardsTest, CardBeyondTheLastSlotIsShownButNotKept) {
    TestGame* game = playing(2, 1);
    for (int id = 1; id <= 3; ++id) {
        game->showGetItemPopup(TestGame::cardFrame(id), id);
        if (id == 3) {
            EXPECT_NE(popup(game), nullptr) << "the third card still pops up";
        }
        // 2.1 s covers popup and flight, so the third card finds both slots already taken.
        harness.advance(2.1);
    }
    EXPECT_EQ(game->cardCount, 2);
    EXPECT_EQ(card(game, 2), nullptr);
    EXPECT_EQ(game->cardIds[2], 0);
    EXPECT_EQ(popup(game), nullptr);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    EXPECT_EQ(timesPlayed("game0_0/card_3.mp3"), 1);
}

TEST_F(GameSceneCardsTest, SoundSwitchOffLeavesTheMusicVolumeAndPlaysNoCardSound) {
    settings().setBoolForKey("isBackSound", false);
    // Dropping the Util instance after the switch is written, and before the game is made, keeps
    // one set up with the old value from being used.
    Util::resetInstance();
    TestGame* game = playing();
    game->showGetItemPopup(TestGame::cardFrame(), 1);
    harness.advance(2.5);
    EXPECT_TRUE(backend->callsOf(Kind::SetMusicVolume).empty());
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(game->cardCount, 1);
}

TEST_F(GameSceneCardsTest, ClearingTheRowRemovesEveryCollectedCard) {
    TestGame* game = playing();
    for (int id = 1; id <= 3; ++id) game->showGetItemPopup(TestGame::cardFrame(id), id);
    harness.advance(2.5);
    ASSERT_EQ(game->cardCount, 3);
    game->setInitCardLayer();
    EXPECT_EQ(game->cardCount, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(card(game, i), nullptr);
    EXPECT_EQ(game->cardLayer->getChildrenCount(), 6u) << "the slots stay";
    // Had the count stayed at 3, this card would not land at index 0.
    game->showGetItemPopup(TestGame::cardFrame(4), 4);
    harness.advance(2.5);
    EXPECT_EQ(game->cardIds[0], 4);
}

}  // namespace
}  // namespace game::test
