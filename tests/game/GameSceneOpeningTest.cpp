/*
 * Checks the opening of a ride, from the choice of picture, captions and language to the tap that
 * starts the play. A test first writes the settings and the chosen bus, time and weather, then has
 * runTestGame build the scene from them, so later changes to the choices would come too late.
 * Virtual time is then moved to just before and just after two moments: the narration at 2 s, and
 * the unlocking of the picture and the back key at 3 s. startPlay carries a game past the opening
 * for the tests that look at the play's first moments.
 */
#include <filesystem>

#include "GameTestFixture.h"
#include "TestGame.h"
#include "ToastBox.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"

namespace game::test {
namespace {

class GameSceneOpeningTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Korean is the default here; the English tests write 0 over it before they build their
        // game.
        settings().setIntegerForKey("is_korean", 1);
    }
    // Call this before runTestGame. The values used here are 0 to 3 for the bus, 0 to 1 for the
    // time and 0 to 2 for the weather.
    void choose(int bus, int time, int weather) {
        util().selectedBus = bus;
        util().selectedTime = time;
        util().selectedWeather = weather;
    }
    // The texture the opening picture shows is the one loaded from this asset.
    static bool shows(eng::MenuItem* item, const std::string& asset) {
        // The static_cast is unchecked, so the item must be a MenuItemSprite. An image that is not
        // a Sprite gives false.
        auto* sprite =
            dynamic_cast<eng::Sprite*>(static_cast<eng::MenuItemSprite*>(item)->getNormalImage());
        // Compares pointers, which works because the cache returns the same texture for a path it
        // has already loaded.
        return sprite && sprite->getTexture() &&
               sprite->getTexture() == eng::TextureCache::shared().addImage(asset).get();
    }
};

TEST_F(GameSceneOpeningTest, OpeningPictureFollowsBusTimeAndWeather) {
    // Bus and time go into the name unchanged, while the weather is folded. At time 1, weather 0
    // and 1 both give 0, and weather 2 gives 1. At time 0, weather 2 gives 1 for bus 0 but stays 2
    // for bus 2.
    const struct {
        int bus, time, weather;
        const char* name;
    } cases[] = {
        {2, 0, 2, "op_2_0_2.png"}, {0, 1, 1, "op_0_1_0.png"}, {1, 1, 2, "op_1_1_1.png"},
        {3, 0, 1, "op_3_0_1.png"}, {0, 0, 0, "op_0_0_0.png"}, {0, 0, 2, "op_0_0_1.png"},
        {3, 1, 0, "op_3_1_0.png"}, {1, 1, 0, "op_1_1_0.png"}, {2, 1, 1, "op_2_1_0.png"},
        {1, 0, 1, "op_1_0_1.png"}, {2, 0, 0, "op_2_0_0.png"},
    };
    // A failing case prints its three digits, such as 202, and the loop goes on to the next one.
    for (const auto& c : cases)
        EXPECT_EQ(GameScene::openingPictureName(c.bus, c.time, c.weather), c.name)
            << c.bus << c.time << c.weather;
}

TEST_F(GameSceneOpeningTest, EveryPictureARideCanShowExists) {
    auto& files = eng::Files::shared();
    // 4 buses, 2 times and 3 weathers make 24 rides. The opening picture is looked up in both
    // language folders. The ending name is used as returned, so it must already hold its folder
    // and serves both languages.
    for (int bus = 0; bus < 4; ++bus)
        for (int time = 0; time < 2; ++time)
            for (int weather = 0; weather < 3; ++weather) {
                for (const char* folder : {"game0_0/", "game0_0_en/"}) {
                    const std::string op = std::string(folder) + "background/op/" +
                                           GameScene::openingPictureName(bus, time, weather);
                    EXPECT_TRUE(files.isFileExist(op)) << op;
                }
                const std::string ed = GameScene::endingPictureName(bus, time, weather);
                EXPECT_TRUE(files.isFileExist(ed)) << ed;
            }
}

TEST_F(GameSceneOpeningTest, KoreanRideReadsKoreanCaptionsPicturesAndTexts) {
    choose(1, 1, 2);
    TestGame* game = runTestGame(harness);
    EXPECT_EQ(game->resourceFolder, "game0_0/");
    const std::string json = eng::Files::shared().getStringFromFile("game0_0/strings.json");
    // An empty caption has to stop the test here, as a search for nothing but two quotes could
    // match any empty value in the file.
    ASSERT_NE(game->opText, "");
    // The quotes make the whole JSON value match, not just a part of it. The file is searched as
    // raw text, so the caption must not need JSON escapes.
    EXPECT_NE(json.find("\"" + game->opText + "\""), std::string::npos);
    EXPECT_FALSE(game->edText.empty());
    EXPECT_FALSE(game->stringTable["ask_exit"].empty());
    EXPECT_TRUE(shows(game->openingPicture(), "game0_0/background/op/op_1_1_1.png"));
}

// Once the picture answers a tap, a hand shows where to tap: it fades in and taps slowly
// in place, makes no sound, and goes with the tap that starts the play.
TEST_F(GameSceneOpeningTest, OnceTappableAHandShowsWhereToTapSilentlyAndCalmly) {
    choose(0, 0, 0);
    TestGame* game = runTestGame(harness);
    harness.advance(2.9);
    EXPECT_EQ(game->openingLayer()->getChildByName(GameScene::kTapHintName), nullptr)
        << "not before the picture can be tapped";
    // Taken after the narration has started at 2 s, so that a difference later can only come from
    // a sound begun since.
    const auto soundsBefore = played();
    harness.advance(0.2);
    auto* hand =
        dynamic_cast<eng::Sprite*>(game->openingLayer()->getChildByName(GameScene::kTapHintName));
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(hand->getTexture(), nullptr) << "its picture is in the tree";
    const eng::Vec2 rest = hand->getPosition();
    float farthest = 0;
    // 240 frames of 1/60 s cover 4 s. The largest distance is kept, because a single look could
    // catch the hand back at its resting place.
    for (int frame = 0; frame < 240; ++frame) {
        harness.advance(1.0 / 60);
        farthest = std::max(farthest, hand->getPosition().distance(rest));
    }
    EXPECT_EQ(hand->getOpacity(), 255);
    EXPECT_GT(farthest, 5.0f) << "it moves";
    EXPECT_LT(farthest, 15.0f) << "gently";
    EXPECT_EQ(played(), soundsBefore) << "silently";
    ASSERT_TRUE(harness.tapNode(game->openingPicture()));
    // Either being hidden or having left the running scene is enough.
    EXPECT_FALSE(hand->isVisible() && hand->isRunning());
}

TEST_F(GameSceneOpeningTest, EnglishRideReadsTheEnglishCaptionFileAndPictures) {
    settings().setIntegerForKey("is_korean", 0);
    choose(2, 0, 2);
    TestGame* game = runTestGame(harness);
    EXPECT_EQ(game->resourceFolder, "game0_0_en/");
    const std::string json = eng::Files::shared().getStringFromFile("game0_0_en/strings_en.json");
    // find("") succeeds in any string, so the next check means something only for a caption that
    // is not empty.
    ASSERT_NE(game->opText, "");
    EXPECT_NE(json.find(game->opText), std::string::npos);
    EXPECT_EQ(game->stringTable["yes"], "Yes");
    EXPECT_TRUE(shows(game->openingPicture(), "game0_0_en/background/op/op_2_0_2.png"));
}

TEST_F(GameSceneOpeningTest, CaptionFileThatIsNotAnObjectLeavesBothCaptionsEmpty) {
    settings().setIntegerForKey("is_korean", 0);
    const std::string overrides = writableDir() + "override/";
    eng::Files::shared().createDirectory(overrides + "game0_0_en");
    // The true puts the override folder ahead of the asset tree: its caption file hides the real
    // one, and every other asset is still found in the tree.
    eng::Files::shared().addSearchPath(overrides, true);
    // In turn: JSON cut off in the middle, an array, an object whose opText is a number and whose
    // edText is absent, and an empty file. Each must end in empty captions, not in a failed start.
    for (const char* content : {"{ \"opText\": \"cut off", "[\"opText\", \"edText\"]",
                                "{\"opText\": 5, \"other\": \"x\"}", ""}) {
        // The file is written before the game is built, so each round's new game reads that
        // round's content.
        eng::Files::shared().writeStringToFile(content, overrides + "game0_0_en/strings_en.json");
        TestGame* game = runTestGame(harness);
        EXPECT_EQ(game->opText, "") << content;
        EXPECT_EQ(game->edText, "") << content;
        startPlay(harness, game);
        EXPECT_EQ(game->begins, 1) << "the ride still starts";
    }
}

TEST_F(GameSceneOpeningTest, MissingCaptionFileAndTextTableLeaveTheirTextsEmpty) {
    // The asset tree without game0_0_en/strings_en.json and strings_game_en.xml.
    namespace fs = std::filesystem;
    // A copy of the asset tree made of symbolic links, which leaves out the two files without
    // touching the real assets.
    const fs::path tree = writableDir() + "partial";
    fs::create_directories(tree / "game0_0_en");
    // game0_0_en is made as a real folder and filled by the second loop, since a link to the whole
    // folder would bring the caption file back.
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        const std::string name = entry.path().filename().string();
        if (name != "game0_0_en" && name != "strings_game_en.xml")
            fs::create_symlink(entry.path(), tree / name);
    }
    for (const auto& entry : fs::directory_iterator(kAssets + "game0_0_en"))
        if (entry.path().filename() != "strings_en.json")
            fs::create_symlink(entry.path(), tree / "game0_0_en" / entry.path().filename());
    // Replaces the search paths instead of adding one; with the full tree still listed, the
    // missing files would be found there.
    eng::Files::shared().setSearchPaths({tree.string() + "/"});
    settings().setIntegerForKey("is_korean", 0);

    TestGame* game = runTestGame(harness);
    EXPECT_EQ(game->opText, "");
    EXPECT_EQ(game->edText, "");
    EXPECT_TRUE(game->stringTable.empty());
    startPlay(harness, game);
    EXPECT_EQ(game->begins, 1);
    // The question's texts come from the string table, so this opens it with none of them
    // available.
    harness.pressBack();
    EXPECT_TRUE(game->isPaused) << "the pause question still opens";
}

// No time passes before the first checks, so they see the scene as it was built.
TEST_F(GameSceneOpeningTest, OpeningLayoutAndMusic) {
    TestGame* game = runTestGame(harness);
    EXPECT_EQ(music(), "sound/intro_job.mp3");
    EXPECT_FALSE(game->homeMenu->isEnabled());
    EXPECT_TRUE(game->openingNarrationPending);
    EXPECT_TRUE(game->isBackKeyLocked);

    eng::Node* opening = game->openingLayer();
    ASSERT_NE(opening, nullptr);
    auto* caption = opening->getChildByTag<eng::Label>(0);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getPosition(), eng::Vec2(512, 80));
    EXPECT_EQ(caption->getFontSize(), 36);
    EXPECT_EQ(caption->getFontFile(), "font/BMJUA_ttf.ttf");
    EXPECT_EQ(caption->getString(), game->opText);
    EXPECT_EQ(caption->getLineHeight(), 45);
    EXPECT_EQ(caption->getAdditionalKerning(), -1);
    EXPECT_EQ(caption->getLocalZOrder(), 1);

    eng::MenuItem* picture = game->openingPicture();
    EXPECT_EQ(picture->getPosition(), eng::Vec2(512, 307));
    EXPECT_FALSE(picture->isEnabled());
    eng::Node* menu = picture->getParent();
    // The menu holding the picture starts almost transparent and is opaque one second later, while
    // the picture itself stays disabled until 3 s.
    EXPECT_LT(menu->getOpacity(), 30);
    harness.advance(1.0);
    EXPECT_EQ(menu->getOpacity(), 255);

    // Slots are tagged 0 to 5 and stand 75 apart: slot 0 is at x 40 and slot 5 at 40 + 375 = 415,
    // all at y 574.
    for (int i = 0; i < 6; ++i) {
        eng::Node* slot = game->cardLayer->getChildByTag(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getPosition(), eng::Vec2(40.0f + 75 * i, 614 - 40));
    }
    // The order matters where these overlap: the cards (12) lie over the home menu (10), and the
    // replay layer (100) over both.
    EXPECT_EQ(game->cardLayer->getLocalZOrder(), 12);
    EXPECT_EQ(game->homeMenu->getLocalZOrder(), 10);
    EXPECT_EQ(game->homeMenu->getChildren().front()->getPosition(), eng::Vec2(968, 614 - 51));

    eng::Layer* replay = game->replay();
    ASSERT_NE(replay, nullptr);
    EXPECT_FALSE(replay->isVisible());
    EXPECT_EQ(replay->getLocalZOrder(), 100);
    EXPECT_FLOAT_EQ(game->replayCard->getScale(), 0.5f);
    EXPECT_EQ(game->replayCard->getPosition(), eng::Vec2(512, 307));
}

TEST_F(GameSceneOpeningTest, PictureCanBeTappedOnlyAfterThreeSeconds) {
    TestGame* game = runTestGame(harness);
    harness.advance(2.9);
    // The result is not asserted, because the picture is still disabled; what counts is that
    // nothing begins.
    harness.tapNode(game->openingPicture());
    harness.advance(0.05);
    EXPECT_EQ(game->begins, 0);
    ASSERT_NE(game->openingLayer(), nullptr);
    EXPECT_EQ(game->openingStartItem(), game->openingPicture());

    harness.advance(0.2);
    ASSERT_TRUE(harness.tapNode(game->openingPicture()));
    // The tap only starts the change to play, so time has to pass before begins is read.
    harness.advance(0.05);
    EXPECT_EQ(game->begins, 1);
    EXPECT_EQ(game->openingLayer(), nullptr);
    EXPECT_EQ(game->openingStartItem(), nullptr);
    EXPECT_EQ(music(), "sound/play_job.mp3");
    EXPECT_TRUE(game->homeMenu->isEnabled());
    EXPECT_FALSE(game->openingNarrationPending);
}

TEST_F(GameSceneOpeningTest, NarrationStartsAtTwoSecondsAndTheTapStopsIt) {
    choose(0, 0, 0);
    TestGame* game = runTestGame(harness);
    harness.advance(1.9);
    EXPECT_EQ(timesPlayed("sound/kr/narr_op_mugo.mp3"), 0);
    harness.advance(0.2);
    EXPECT_EQ(timesPlayed("sound/kr/narr_op_mugo.mp3"), 1);
    EXPECT_TRUE(game->soundIds.empty()) << "the opening narration is not recorded";

    // Now 3.1 s in: the picture can be tapped while the narration is still being heard.
    harness.advance(1.0);
    EXPECT_EQ(audible(), std::vector<std::string>{"sound/kr/narr_op_mugo.mp3"});
    harness.tapNode(game->openingPicture());
    // No time is advanced after the tap, so the tap itself must silence the narration.
    EXPECT_TRUE(audible().empty());
}

TEST_F(GameSceneOpeningTest, EnglishBlueBusNarration) {
    settings().setIntegerForKey("is_korean", 0);
    // Bus 2 in English plays en/narr_op_bimo where bus 0 in Korean plays kr/narr_op_mugo: the
    // language picks the folder and the bus picks the file.
    choose(2, 1, 0);
    runTestGame(harness);
    harness.advance(2.1);
    EXPECT_EQ(timesPlayed("sound/en/narr_op_bimo.mp3"), 1);
}

TEST_F(GameSceneOpeningTest, PlayStartFadesInFromBlack) {
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    eng::Node* cover = nullptr;
    // The cover is recognised by its z-order of 99, so no other direct child of the game may use
    // that value.
    for (const auto& child : game->getChildren())
        if (child->getLocalZOrder() == 99) cover = child.get();
    ASSERT_NE(cover, nullptr);
    // Just after the start the cover has begun to fade but is still mostly opaque. Half a second
    // later it must be removed, not merely transparent.
    EXPECT_GT(cover->getOpacity(), 150);
    EXPECT_LT(cover->getOpacity(), 255);
    harness.advance(0.5);
    for (const auto& child : game->getChildren()) EXPECT_NE(child->getLocalZOrder(), 99);
}

TEST_F(GameSceneOpeningTest, SoundSwitchOffStillStartsTheMusicButLeavesItsVolume) {
    settings().setBoolForKey("isBackSound", false);
    // Util is remade after the switch is written, so that no instance made under the old setting
    // is used.
    Util::resetInstance();
    // 0.3 is a marker: if the game set the volume in spite of the switch, the value would no
    // longer be 0.3.
    eng::MusicEngine::shared().setBackgroundMusicVolume(0.3f);
    TestGame* game = runTestGame(harness);
    harness.advance(2.5);
    startPlay(harness, game);
    EXPECT_EQ(music(), "sound/play_job.mp3");
    EXPECT_FLOAT_EQ(backend->musicVolume(), 0.3f);
    EXPECT_TRUE(played().empty());

    game->playNarration("sound/kr/narr_game1_mugo_1.mp3");
    // A narration that does not sound is still recorded, with the id -1, so code that walks
    // soundIds has to accept -1.
    EXPECT_EQ(game->soundIds, std::vector<int>{-1});
    EXPECT_TRUE(played().empty());
}

TEST_F(GameSceneOpeningTest, SoundSwitchOnSetsTheVolumeAndRecordsNarrations) {
    // Starts from the same 0.3 as the test with the switch off; here the start of play must raise
    // it to 1.
    eng::MusicEngine::shared().setBackgroundMusicVolume(0.3f);
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    EXPECT_FLOAT_EQ(backend->musicVolume(), 1.0f);
    game->playNarration("sound/kr/narr_game1_mugo_1.mp3");
    game->playNarration("sound/kr/narr_game1_mugo_2.mp3");
    ASSERT_EQ(game->soundIds.size(), 2u);
    EXPECT_GT(game->soundIds[0], 0);
    // Ids are positive and grow in the order the narrations were played.
    EXPECT_GT(game->soundIds[1], game->soundIds[0]);
}

TEST_F(GameSceneOpeningTest, NarrationIsNotStartedOncePlayHasBegun) {
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    // Calls it by hand, as a late timer would; the count stays at the one narration from the
    // opening.
    game->startNarration();
    EXPECT_EQ(timesPlayed("sound/kr/narr_op_mugo.mp3"), 1) << "only the one at 2 s";
}

TEST_F(GameSceneOpeningTest, BackKeyDoesNothingDuringTheFirstThreeSeconds) {
    TestGame* game = runTestGame(harness);
    harness.advance(1.0);
    harness.pressBack();
    // 1.0 + 1.9 = 2.9 s, so both presses fall inside the lock. The next one, at 3.1 s, opens the
    // question.
    harness.advance(1.9);
    harness.pressBack();
    EXPECT_EQ(util().openToastBox, nullptr);
    EXPECT_FALSE(game->isPaused);

    harness.advance(0.2);
    harness.pressBack();
    ASSERT_NE(util().openToastBox, nullptr);
    EXPECT_EQ(util().openToastBox->getTag(), GameScene::kPauseBoxTag);
}

}  // namespace
}  // namespace game::test
