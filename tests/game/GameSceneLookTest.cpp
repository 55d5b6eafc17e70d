// The frame's screens drawn offscreen at the design size (design (x, y) is pixel
// (x, 614 - y)) and saved under the build tree's screenshots/ for a look; the probes check
// that what should cover a spot is drawn there.
#include <filesystem>
#include <memory>
#include <vector>

#include "GameTestFixture.h"
#include "TestGame.h"
#include "ToastBox.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"

namespace game::test {
namespace {

// Each test draws real frames, so the fixture keeps its own renderer beside the harness. A failed
// ASSERT in SetUp makes GoogleTest skip the test body, so the tests use renderer without checking
// it.
class GameSceneLookTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        renderer = drawOffscreen(harness);
        ASSERT_TRUE(renderer);
        settings().setIntegerForKey("is_korean", 1);
        // Bus 2, time 0, weather 2 is the choice whose opening picture is op_2_0_2.png.
        util().selectedBus = 2;
        util().selectedTime = 0;
        util().selectedWeather = 2;
        std::filesystem::create_directories(BUSRIDE_BINARY_DIR "/screenshots");
    }
    void TearDown() override {
        GameTest::TearDown();
        // The cache must let go of the renderer before reset() destroys it, or it would keep a
        // pointer to a dead object.
        eng::TextureCache::shared().setRenderer(nullptr);
        renderer.reset();
    }
    void save(const std::string& name) {
        // Steps one frame first, so that the saved picture shows changes made since the last step.
        harness.step();
        EXPECT_TRUE(renderer->saveScreenshot(BUSRIDE_BINARY_DIR "/screenshots/" + name + ".png"));
    }
    eng::Color4B at(float x, float y) {
        // Design y grows upwards and pixel rows grow downwards: at(40, 574) reads pixel (40, 40),
        // near the top left corner.
        return renderer->readPixel(static_cast<int>(x), static_cast<int>(614 - y));
    }
    // Near-black counts as black: (7, 7, 7) does, (8, 0, 0) does not. Alpha is ignored.
    static bool isBlack(eng::Color4B c) { return c.r < 8 && c.g < 8 && c.b < 8; }
    // Some pixel of the row segment differs from the colour at its left end.
    bool hasDetail(float y, float x0, float x1) {
        const eng::Color4B first = at(x0, y);
        // Looks at every second pixel, so a detail one pixel wide can be missed. A row of one flat
        // colour gives false.
        for (float x = x0; x < x1; x += 2) {
            const eng::Color4B c = at(x, y);
            if (c.r != first.r || c.g != first.g || c.b != first.b) return true;
        }
        return false;
    }

    // Sampled pixels of the node's box on screen that change when the node is hidden: what
    // the node itself draws, whatever lies under it.
    int pixelsDrawnBy(eng::Node* node) {
        // The box is taken once, before hiding, and both passes walk it in the same order, so that
        // i pairs each pixel with its earlier colour. The two frames are one step apart, and
        // whatever else changes inside the box is counted too.
        const eng::Rect box = eng::Harness::worldBoundingBox(node);
        std::vector<eng::Color4B> shown;
        harness.step();
        for (float y = box.minY(); y < box.maxY(); y += 2)
            for (float x = box.minX(); x < box.maxX(); x += 2) shown.push_back(at(x, y));
        node->setVisible(false);
        harness.step();
        int changed = 0;
        std::size_t i = 0;
        for (float y = box.minY(); y < box.maxY(); y += 2) {
            for (float x = box.minX(); x < box.maxX(); x += 2, ++i) {
                const eng::Color4B c = at(x, y);
                // Adds 1 per differing pixel, however many channels differ. With a step of 2 both
                // ways, a count of 100 stands for roughly 400 screen pixels.
                changed += c.r != shown[i].r || c.g != shown[i].g || c.b != shown[i].b;
            }
        }
        node->setVisible(true);
        return changed;
    }

    std::unique_ptr<eng::SdlRenderer> renderer;
};

TEST_F(GameSceneLookTest, OpeningShowsThePictureAndTheCaption) {
    TestGame* game = runTestGame(harness);
    // The opening fades in during its first second, so 1.2 s shows it in full.
    harness.advance(1.2);
    save("game_opening");
    EXPECT_FALSE(isBlack(at(512, 307)));
    EXPECT_NE(game->openingPicture(), nullptr);
    auto* caption = game->openingLayer()->getChildByTag<eng::Label>(0);
    ASSERT_NE(caption, nullptr);
    ASSERT_FALSE(game->opText.empty());
    EXPECT_EQ(caption->getString(), game->opText);
    EXPECT_GT(pixelsDrawnBy(caption), 100) << "the caption is drawn over the picture";
}

TEST_F(GameSceneLookTest, OnceTappableTheOpeningShowsItsHandBesideTheBus) {
    TestGame* game = runTestGame(harness);
    // The hand appears at about 3 s and fades in; 4 s leaves it time to become visible.
    harness.advance(4.0);
    save("game_opening_hint");
    eng::Node* hand = game->openingLayer()->getChildByName(GameScene::kTapHintName);
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(pixelsDrawnBy(hand), 100) << "the hand is drawn over the picture";
}

TEST_F(GameSceneLookTest, CardPopupShowsTheCardOverThePlayWithTheSlotRow) {
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    harness.advance(0.6);
    game->showGetItemPopup(TestGame::cardFrame(1), 1);
    harness.advance(0.9);
    save("game_card_popup");
    EXPECT_FALSE(isBlack(at(512, 307)));
    EXPECT_FALSE(isBlack(at(40, 614 - 40))) << "the first slot";
    // 2.1 s after the popup opened, the card should have reached its slot, whose centre is the
    // probed pixel (40, 40).
    harness.advance(1.2);
    save("game_card_in_slot");
    EXPECT_FALSE(isBlack(at(40, 614 - 40)));
}

TEST_F(GameSceneLookTest, PauseQuestionDimsThePlayUnderAPanel) {
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    harness.advance(0.6);
    game->menuStopCallback(nullptr);
    harness.advance(0.4);
    save("game_pause_question");
    ToastBox* box = dynamic_cast<ToastBox*>(util().openToastBox);
    ASSERT_NE(box, nullptr);
    const eng::Rect panel = eng::Harness::worldBoundingBox(box->getPanel());
    EXPECT_FALSE(isBlack(at(panel.midX(), panel.maxY() - 10)));
    // The row lies 42 below the panel's top, and the 40 cut off at both ends keeps the panel's
    // side edges from counting as detail.
    EXPECT_TRUE(hasDetail(panel.maxY() - 30 - 12, panel.minX() + 40, panel.maxX() - 40))
        << "the question";
}

TEST_F(GameSceneLookTest, EndingShowsThePictureAndTheCardRow) {
    TestGame* game = runTestGame(harness);
    startPlay(harness, game);
    // The four popups are requested without a frame between them; the wait that follows lets them
    // play out before the ending starts.
    for (int i = 1; i <= 4; ++i) game->showGetItemPopup(TestGame::cardFrame(i), i);
    harness.advance(2.5);
    game->initEndingScene();
    harness.advance(2.0);
    save("game_ending");
    EXPECT_FALSE(isBlack(at(512, 400)));
    EXPECT_TRUE(hasDetail(60, 200, 824)) << "the slot row";
}

}  // namespace
}  // namespace game::test
