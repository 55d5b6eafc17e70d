/*
 * Checks the two questions that can interrupt a ride and what they stop, resume or clear. The
 * pause question, in the opening or the play, holds updates, music and voices; the exit question
 * on the ending leaves everything running. In both, button 0 stays and button 1 leaves through a 3
 * s fade. Tests reach a state with playing() or atTheEnding(), open a question by tap, back key or
 * callback, and find it again with boxes() and button(). isPaused is set at once but the sounds
 * stop when the box has popped in, so most tests let time pass before they check sounds or answer.
 */
#include "GameApp.h"
#include "GameTestFixture.h"
#include "TestGame.h"
#include "ToastBox.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/NineSliceSprite.h"

namespace game::test {
namespace {

class GameScenePauseTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        settings().setIntegerForKey("is_korean", 1);
    }
    // Leaves the game in play with the backend's record of calls emptied, so that a test counts
    // only the sounds it causes itself.
    TestGame* playing() {
        TestGame* game = runTestGame(harness);
        startPlay(harness, game);
        backend->clearCalls();
        return game;
    }
    // Goes to the ending directly from play, without finishing a ride, and empties the record
    // again so that the ending's own first sounds are not counted.
    TestGame* atTheEnding() {
        TestGame* game = playing();
        game->initEndingScene();
        harness.advance(0.1);
        backend->clearCalls();
        return game;
    }
    // Relies on the home button being the first child of homeMenu.
    eng::Node* homeButton(TestGame* game) { return game->homeMenu->getChildren().front().get(); }
    // Searches only the game's direct children. The list is empty when no question is open, and
    // front() on it is valid only while one is.
    std::vector<ToastBox*> boxes(TestGame* game) {
        std::vector<ToastBox*> found;
        for (const auto& child : game->getChildren())
            if (auto* box = dynamic_cast<ToastBox*>(child.get())) found.push_back(box);
        return found;
    }
    // The button's tag is its index: 0 is "no" (stay), 1 is "yes" (leave).
    static eng::Node* button(ToastBox* box, int index) {
        return box->getButtonMenu()->getChildByTag(index);
    }
    // Recognises the scene that stands in for the way out by its name. With no running scene the
    // answer is false.
    bool leftTheRide() {
        auto* scene = harness.runningScene();
        return scene && scene->getName() == "leave-placeholder";
    }
};

TEST_F(GameScenePauseTest, HomeButtonOpensOnePauseQuestionThatFreezesThePlay) {
    TestGame* game = playing();
    const int voice = eng::AudioEngine::shared().play2d("sound/kr/narr_game1_mugo_1.mp3");
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(homeButton(game)));
    // A raw tap at the button's place, sent even though the first press has already disabled the
    // button. It must bring neither a second box nor a second click.
    harness.tap(eng::Harness::worldCentre(homeButton(game)));  // a quick second press
    ASSERT_EQ(boxes(game).size(), 1u);
    ToastBox* box = boxes(game).front();
    EXPECT_EQ(box->getTag(), GameScene::kPauseBoxTag);
    EXPECT_EQ(box->getLocalZOrder(), 500);
    EXPECT_EQ(box->delegate, game);
    EXPECT_EQ(timesPlayed("sound/ui_base_1.mp3"), 1);
    EXPECT_TRUE(game->isPaused);
    EXPECT_FALSE(game->homeMenu->isEnabled());

    harness.advance(0.35);  // popped in
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Paused);
    EXPECT_EQ(eng::AudioEngine::shared().getState(voice), eng::PlaybackState::Paused);
    // The count is taken after the pop-in, so that updates from before the hold do not disturb the
    // comparison.
    const int updates = game->updates;
    harness.advance(1.0);
    EXPECT_EQ(game->updates, updates) << "the play's updates are held";
}

TEST_F(GameScenePauseTest, PauseQuestionAsksTheStringTableTexts) {
    TestGame* game = playing();
    game->menuStopCallback(nullptr);
    ToastBox* box = boxes(game).front();
    std::vector<std::string> texts;
    // Only labels directly under the panel are collected, which gives the question; the answers
    // sit inside the buttons and are added by the loop below, "no" before "yes".
    for (const auto& child : box->getPanel()->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child.get()))
            texts.push_back(label->getString());
    for (int index : {0, 1}) {
        auto* item = static_cast<eng::MenuItemSprite*>(button(box, index));
        // The text has to be the first child of the button's normal image, ahead of any picture
        // placed on it.
        auto* label =
            dynamic_cast<eng::Label*>(item->getNormalImage()->getChildren().front().get());
        texts.push_back(label->getString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"버스 놀이를 그만할까요?", "아니요", "네"}));
}

// Staying is the inviting answer: green with a play picture; leaving is rose with a home
// picture. Both questions (the pause and the ending's exit) show them, on either picture of
// the button, and read the question aloud once in the player's language.
TEST_F(GameScenePauseTest, BothQuestionsInviteToStayWithPicturesAndReadThemselvesAloudOnce) {
    const eng::Color3B green{120, 206, 100}, rose{250, 140, 130};
    // Each round builds a new game and empties the call record, so the voice is counted from zero
    // for both questions.
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "exit question" : "pause question");
        TestGame* game = ending ? atTheEnding() : playing();
        if (ending)
            game->menuConfirmExitCallback(nullptr);
        else
            game->menuStopCallback(nullptr);
        harness.advance(0.4);
        ASSERT_EQ(boxes(game).size(), 1u);
        ToastBox* box = boxes(game).front();
        for (int index : {0, 1}) {
            auto* item = static_cast<eng::MenuItemSprite*>(button(box, index));
            // Both images are checked, since the button swaps to the selected one while it is
            // pressed.
            for (eng::Node* picture : {item->getNormalImage(), item->getSelectedImage()}) {
                ASSERT_NE(picture, nullptr);
                EXPECT_EQ(picture->getColor(), index == 0 ? green : rose) << index;
                EXPECT_NE(picture->getChildByName(index == 0 ? "image/toast/answer_play.png"
                                                             : "image/toast/answer_home.png"),
                          nullptr)
                    << index;
            }
        }
        const std::string voice = "sound/kr/narr_ask_exit.mp3";
        EXPECT_EQ(timesPlayed(voice), 1);
        // By now the pause has stopped the play's sounds, so hearing the voice shows that it is
        // exempt from that pause.
        const auto heard = audible();
        EXPECT_NE(std::find(heard.begin(), heard.end(), voice), heard.end())
            << "not held by the pause";
        ASSERT_TRUE(harness.tapNode(button(box, 0)));
        harness.step();
        const auto after = audible();
        EXPECT_EQ(std::find(after.begin(), after.end(), voice), after.end()) << "answered";
        // Time enough for a delayed second reading to show itself.
        harness.advance(3.0);
        EXPECT_EQ(timesPlayed(voice), 1);
    }
}

TEST_F(GameScenePauseTest, NoResumesEverySoundAndThePlayWhereTheyStood) {
    TestGame* game = playing();
    const int voice = eng::AudioEngine::shared().play2d("sound/kr/narr_game1_mugo_1.mp3");
    harness.advance(0.5);
    harness.tapNode(homeButton(game));
    harness.advance(2.0);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 0)));
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 2) << "the button, then the resume";
    EXPECT_TRUE(boxes(game).empty());
    EXPECT_FALSE(game->isPaused);
    EXPECT_TRUE(game->homeMenu->isEnabled());
    EXPECT_EQ(util().openToastBox, nullptr);
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    EXPECT_TRUE(eng::AudioEngine::shared().isPlaying(voice));
    // The narration is expected to be the first playing voice; its position tells how long it has
    // really sounded.
    const auto position = backend->position(backend->playingVoices().front());
    ASSERT_TRUE(position.has_value());
    // It ran 0.5 s before the tap and about 0.35 s until the box had popped in. The rest of the 2
    // s wait must not count: without the hold the position would be near 2.5.
    EXPECT_NEAR(*position, 0.5 + 0.35, 0.05) << "held while the question was open";
    const int updates = game->updates;
    harness.advance(0.5);
    EXPECT_GT(game->updates, updates);
}

TEST_F(GameScenePauseTest, TheOpeningTappedWithTheBackKeyInOneFrameBeginsTheRideAfterNo) {
    TestGame* game = runTestGame(harness);
    harness.advance(3.1);
    // A child's tap and the back key in the same frame: the ride is started and paused.
    ASSERT_TRUE(harness.tapNode(game->openingPicture()));
    harness.pressBack();
    // Half a second passes with the start already tapped, yet begins must stay 0: the pause holds
    // the change to play as well.
    harness.advance(0.5);
    ASSERT_TRUE(game->isPaused);
    EXPECT_EQ(game->begins, 0) << "play waits for the pause to end";
    ASSERT_EQ(boxes(game).size(), 1u);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 0)));
    // The held start has to survive the pause, or the ride would be stuck between the opening and
    // the play.
    EXPECT_EQ(game->begins, 1);
    const int updates = game->updates;
    harness.advance(0.5);
    EXPECT_GT(game->updates, updates) << "the ride plays";
    EXPECT_EQ(music(), "sound/play_job.mp3");
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
}

TEST_F(GameScenePauseTest, LeavingTheAppDuringThePauseQuestionKeepsItsSoundsStopped) {
    GameApp app;
    TestGame* game = playing();
    const int voice = eng::AudioEngine::shared().play2d("sound/kr/narr_game1_mugo_1.mp3");
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(homeButton(game)));
    harness.advance(0.5);  // popped in: the pause stopped the sounds
    // The pause must already hold the music here, so that the app finds sounds it did not stop
    // itself.
    ASSERT_EQ(backend->musicState(), eng::PlaybackState::Paused);
    // A sound started under the question plays on; the app leaves (and comes back) twice.
    const int click = eng::AudioEngine::shared().play2d("sound/kr/narr_game1_mugo_1.mp3");
    // The second round shows that coming back once has not mixed up which sounds the app paused
    // and which the question did.
    for (int away = 0; away < 2; ++away) {
        app.applicationDidEnterBackground();
        EXPECT_FALSE(eng::AudioEngine::shared().isPlaying(click));
        app.applicationWillEnterForeground();
        harness.advance(0.1);
        // On return the app may resume only what it paused itself: the click plays again, while
        // the music and the voice wait for the answer.
        EXPECT_EQ(backend->musicState(), eng::PlaybackState::Paused);
        EXPECT_EQ(eng::AudioEngine::shared().getState(voice), eng::PlaybackState::Paused);
        EXPECT_TRUE(eng::AudioEngine::shared().isPlaying(click)) << "what the app paused";
        EXPECT_TRUE(game->isPaused);
    }
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 0)));
    // Only now, with "no", do the sounds held by the question go on.
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    EXPECT_TRUE(eng::AudioEngine::shared().isPlaying(voice));
}

TEST_F(GameScenePauseTest, BackKeyTogglesThePauseQuestionAndClicksOnce) {
    TestGame* game = playing();
    harness.pressBack();
    ASSERT_EQ(boxes(game).size(), 1u);
    // Lets the box pop in fully, so that the second press has a real pause to undo.
    harness.advance(0.5);
    harness.pressBack();
    EXPECT_TRUE(boxes(game).empty());
    EXPECT_EQ(util().openToastBox, nullptr);
    EXPECT_FALSE(game->isPaused);
    // One click for opening and closing together. Answering with the button gives two, as the
    // button adds its own.
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 1);
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    harness.pressBack();
    EXPECT_EQ(boxes(game).size(), 1u);
}

TEST_F(GameScenePauseTest, BackKeyBeforeThePopInFinishesLeavesNothingPaused) {
    TestGame* game = playing();
    harness.pressBack();
    // Earlier than the end of the pop-in at about 0.35 s, so the sounds have not been stopped yet.
    harness.advance(0.1);
    harness.pressBack();
    // Passes the moment when the pause would have taken hold. If that step outlived its box, music
    // and updates would stop with no question left to resume them.
    harness.advance(0.5);
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    const int updates = game->updates;
    harness.advance(0.5);
    EXPECT_GT(game->updates, updates);
}

TEST_F(GameScenePauseTest, PauseDuringTheOpeningThenNoLetsTheOpeningGoOn) {
    TestGame* game = runTestGame(harness);
    harness.advance(3.1);
    harness.pressBack();
    ASSERT_TRUE(game->isPaused);
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 0)));
    // The picture must still answer a tap after the pause, and the play must begin just once.
    ASSERT_TRUE(harness.tapNode(game->openingPicture()));
    harness.advance(0.1);
    EXPECT_EQ(game->begins, 1);
}

TEST_F(GameScenePauseTest, YesLeavesStoppingEveryRecordedSoundAndClearingTheCaches) {
    TestGame* game = playing();
    // Three sounds kept in different ways: one recorded by playNarration, one held in narrationId,
    // and one effect of the music engine whose id is added to soundIds by hand. Leaving has to
    // stop them all.
    game->playNarration("sound/kr/narr_game1_mugo_1.mp3");
    game->narrationId = eng::AudioEngine::shared().play2d("sound/kr/narr_game1_mugo_2.mp3");
    const unsigned effect = eng::MusicEngine::shared().playEffect("sound/kr/narr_game1_mugo_3.mp3");
    game->soundIds.push_back(static_cast<int>(effect));
    harness.tapNode(homeButton(game));
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 1)));

    EXPECT_TRUE(backend->playingVoices().empty());
    EXPECT_EQ(eng::MusicEngine::shared().getEffectState(effect), eng::PlaybackState::Stopped);
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Stopped);
    // The frames are dropped as soon as "yes" is tapped, so whatever needs them afterwards must
    // load them again.
    EXPECT_FALSE(eng::SpriteFrameCache::shared().hasSpriteFrame("home.png"));
    EXPECT_FALSE(eng::SpriteFrameCache::shared().hasSpriteFrame("item_slot.png"));

    harness.advance(2.9);
    EXPECT_FALSE(leftTheRide()) << "a 3 s fade through black";
    harness.advance(0.2);
    EXPECT_TRUE(leftTheRide());
    // The scene to leave to is made once, not again by later frames of the fade.
    EXPECT_EQ(leaveScenesMade, 1);
}

TEST_F(GameScenePauseTest, BackKeyOnTheEndingAsksToLeaveWithoutPausing) {
    TestGame* game = atTheEnding();
    harness.pressBack();
    ASSERT_EQ(boxes(game).size(), 1u);
    ToastBox* box = boxes(game).front();
    // The exit question has no tag and lies at 100, whereas the pause question has kPauseBoxTag
    // and lies at 500, so the two can be told apart.
    EXPECT_EQ(box->getTag(), eng::Node::kInvalidTag);
    EXPECT_EQ(box->getLocalZOrder(), 100);
    EXPECT_TRUE(game->isExitAsked);
    EXPECT_FALSE(game->isPaused);
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 1);
    // Longer than the pop-in, after which a pause question would have stopped the music.
    harness.advance(1.0);
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing) << "the ending goes on";

    harness.pressBack();  // answers "no"
    EXPECT_TRUE(boxes(game).empty());
    EXPECT_FALSE(game->isExitAsked);
    // Asking again must work, which needs isExitAsked to be cleared by the "no" before it.
    harness.pressBack();
    EXPECT_EQ(boxes(game).size(), 1u);
    EXPECT_TRUE(game->isExitAsked);
}

TEST_F(GameScenePauseTest, ExitQuestionAnswers) {
    TestGame* game = atTheEnding();
    // The second call comes while isExitAsked is set and must not add another box.
    game->menuConfirmExitCallback(nullptr);
    game->menuConfirmExitCallback(nullptr);
    ASSERT_EQ(boxes(game).size(), 1u) << "asked once";
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 0)));
    EXPECT_FALSE(game->isExitAsked);
    // "No" returns to the ending, not to the play.
    EXPECT_TRUE(game->isEnding);

    harness.pressBack();
    harness.advance(0.5);
    ASSERT_TRUE(harness.tapNode(button(boxes(game).front(), 1)));
    // The exit question itself does not pause the game; the "yes" does, while the fade runs.
    EXPECT_TRUE(game->isPaused);
    harness.advance(3.1);
    EXPECT_TRUE(leftTheRide());
}

// Walks one ride through its states in order, so each block starts from what the block before it
// left behind, and a question opened in one must be closed before the next.
TEST_F(GameScenePauseTest, StateTableOfTheHomeButtonAndTheBackKey) {
    // opening, locked: home disabled, back ignored
    TestGame* game = runTestGame(harness);
    harness.advance(1.0);
    EXPECT_FALSE(game->homeMenu->isEnabled());
    harness.pressBack();
    EXPECT_TRUE(boxes(game).empty());
    // opening, tappable: home disabled, back pauses
    harness.advance(2.1);
    EXPECT_FALSE(game->homeMenu->isEnabled());
    harness.pressBack();
    EXPECT_EQ(boxes(game).size(), 1u);
    harness.pressBack();
    // play: home enabled, back pauses
    ASSERT_TRUE(harness.tapNode(game->openingPicture()));
    // The play begins a moment after the tap, and only then is the home button enabled.
    harness.advance(0.1);
    EXPECT_TRUE(game->homeMenu->isEnabled());
    harness.pressBack();
    EXPECT_EQ(boxes(game).size(), 1u);
    // pause open: home disabled, back answers no
    EXPECT_FALSE(game->homeMenu->isEnabled());
    // The same key that opened the question closes it, with the effect of "no".
    harness.pressBack();
    EXPECT_TRUE(boxes(game).empty());
    EXPECT_FALSE(game->isPaused);
    // ending: home enabled under the ending, back asks to leave; that question's back is "no"
    game->initEndingScene();
    // Read straight after the ending is set up: the home button stays enabled, unlike under an
    // open pause question.
    EXPECT_TRUE(game->homeMenu->isEnabled());
    harness.pressBack();
    EXPECT_TRUE(game->isExitAsked);
    harness.pressBack();
    EXPECT_FALSE(game->isExitAsked);
    // Asking and answering "no" leaves the ride on its ending.
    EXPECT_TRUE(game->isEnding);
}

}  // namespace
}  // namespace game::test
