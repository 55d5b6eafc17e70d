// The bus game drawn offscreen: the road stage by day and night, in rain and snow, a
// boarding, the cabin and the ending. Each picture is saved under the build tree
// (screenshots/bus_*.png) for a person to look at; the checks read back pixels where the
// composition puts something that must show.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GameBusTestFixture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace game::test {
namespace {

class GameBusScreenshots : public GameBusTest {
  protected:
    void SetUp() override {
        GameBusTest::SetUp();
        eng::SdlRendererOptions options;
        options.offscreen = true;
        renderer = eng::SdlRenderer::create(options);
        ASSERT_NE(renderer, nullptr);
        // Pictures load as real textures; frames are drawn for real only when one is saved
        // (software drawing of every frame of a ride would take minutes).
        eng::TextureCache::shared().setRenderer(renderer.get());
        std::filesystem::create_directories(dir());
    }
    void TearDown() override {
        GameBusTest::TearDown();  // textures go before their renderer
        renderer.reset();
    }
    static std::string dir() { return std::string(BUSRIDE_BINARY_DIR) + "/screenshots/"; }
    void save(const std::string& name) {
        eng::SceneManager::shared().setRenderer(renderer.get());
        harness.step();
        eng::SceneManager::shared().setRenderer(&harness.nullRenderer());
        EXPECT_TRUE(renderer->saveScreenshot(dir() + name + ".png")) << name;
    }
    // A pixel in design points (y up).
    eng::Color4B pixel(float x, float y) {
        return renderer->readPixel(static_cast<int>(x), static_cast<int>(614 - y));
    }
    static int brightness(eng::Color4B c) { return c.r + c.g + c.b; }

    std::unique_ptr<eng::SdlRenderer> renderer;
};

struct Road {
    const char* name;
    int bus, time, weather;
    unsigned seed;  // 1 starts in the yard, 2 in the city
};

TEST_F(GameBusScreenshots, RoadStageShowsTheOutsideBehindTheDashboardInEveryWeather) {
    const Road roads[] = {{"bus_road_day_sunny_city", 2, 0, 0, 2},
                          {"bus_road_night_sunny_yard", 0, 1, 0, 1},
                          {"bus_road_day_rain_city", 1, 0, 1, 2},
                          {"bus_road_night_snow_yard", 3, 1, 2, 1}};
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        seed = r.seed;
        start(r.bus, r.time, r.weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
        harness.advance(5.0);
        save(r.name);
        // Through the windscreen: the outside picture, not the clear colour.
        EXPECT_GT(brightness(pixel(512, 500)), 60);
        // The dashboard across the bottom, the wheel over it.
        EXPECT_NE(pixel(100, 40), pixel(512, 500));
        EXPECT_EQ(pixel(512, 500).a, 255);
    }
}

// The rain sheets lie a hundred-thousandth of a pixel off whole pixels once transformed; the
// renderer copies them (and the rest of the upright pictures) as rectangles, leaving their
// empty tiles out, and the frame is the one the triangle fill draws, up to rounding.
TEST_F(GameBusScreenshots, ARainFrameIsCopiedAsRectanglesAndLooksAsTheTriangleFillDrawsIt) {
    seed = 2;
    start(1, 0, 1);
    beginPlay();
    ASSERT_TRUE(waitUntilDriving());
    harness.advance(2.0);
    std::vector<eng::Color4B> frames[2];
    eng::RenderStats stats[2];
    eng::SceneManager::shared().setRenderer(renderer.get());
    for (bool rectangles : {false, true}) {
        renderer->setUprightRectangles(rectangles);
        eng::SceneManager::shared().render();  // the same frame twice
        stats[rectangles] = renderer->lastFrameStats();
        for (int y = 0; y < 614; ++y)
            for (int x = 0; x < 1024; ++x) frames[rectangles].push_back(renderer->readPixel(x, y));
    }
    eng::SceneManager::shared().setRenderer(&harness.nullRenderer());
    EXPECT_EQ(stats[0].rectangles, 0);
    // Both rain sheets and most other pictures, with a good part of the sheets skipped.
    EXPECT_GT(stats[1].rectangles, stats[1].quads / 2);
    EXPECT_GT(stats[1].skipped, 1024L * 614 / 2);
    // Pictures at fractional positions round to whole pixels the two ways: the outlines of
    // some pictures and streaks move by a pixel (one in a hundred pixels or so), nothing else.
    int differing = 0;
    long total = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        const eng::Color4B a = frames[0][i], b = frames[1][i];
        const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        differing += d > 24;
        total += d;
    }
    EXPECT_LT(differing, 1024 * 614 / 40);
    EXPECT_LT(double(total) / double(frames[0].size()), 3.0);  // mean over the channels summed
}

TEST_F(GameBusScreenshots, BoardingShowsThePassengerAtTheStopAndTheSign) {
    start(2, 0, 0);
    beginPlay();
    ASSERT_TRUE(waitForBoardingSign());
    harness.advance(0.5);
    save("bus_boarding_sign");
    eng::Node* prompt = game->boardPrompt;
    const eng::Vec2 at = eng::Harness::worldCentre(prompt);
    const eng::Color4B beforeHide = pixel(at.x, at.y);
    ASSERT_TRUE(harness.tapNode(horn()));
    ASSERT_TRUE(runUntil([&] { return game->boardedCount == 1; }, 10));
    harness.advance(0.5);
    save("bus_boarding_card");
    // The sign is gone while the card pops up.
    EXPECT_NE(pixel(at.x, at.y), beforeHide);
}

TEST_F(GameBusScreenshots, CabinAndEnding) {
    start(1, 1, 2);
    beginPlay();
    driveToCabin();
    harness.advance(2.5);  // the veil has faded
    save("bus_cabin");
    EXPECT_GT(brightness(pixel(512, 307)), 30);
    tapNextCaller();
    harness.advance(0.2);
    save("bus_cabin_tap");
    for (int i = 1; i < GameBus::kPassengerCount; ++i) tapNextCaller();
    ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
    harness.advance(2.0);
    save("bus_ending");
    EXPECT_GT(brightness(pixel(512, 307)), 30) << "the ending picture faded in";
}

// The caller's halo is seen in the bright day cabin and in the dark one: around the caller
// the picture clearly changes colour with the halo against without.
TEST_F(GameBusScreenshots, TheCallersHaloStandsOutByDayAndByNight) {
    for (int time : {0, 1}) {
        SCOPED_TRACE(time ? "night" : "day");
        start(2, time, 0);
        beginPlay();
        driveToCabin();
        harness.advance(2.5);
        ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
        harness.advance(0.5);
        eng::SkeletonNode* calling = caller();
        eng::Node* halo = calling->getChildByName(GameBus::kCallGlowName);
        ASSERT_NE(halo, nullptr);
        save(time ? "bus_cabin_calling_night" : "bus_cabin_calling_day");
        const eng::Rect box = eng::Harness::worldBoundingBox(halo);
        std::vector<eng::Color4B> lit;
        auto sample = [&](auto&& visit) {
            for (float y = box.minY() + 10; y < box.maxY() - 10; y += 6)
                for (float x = box.minX() + 10; x < box.maxX() - 10; x += 6) visit(pixel(x, y));
        };
        sample([&](eng::Color4B c) { lit.push_back(c); });
        halo->setVisible(false);
        save(time ? "bus_cabin_calling_night_unlit" : "bus_cabin_calling_day_unlit");
        halo->setVisible(true);
        double difference = 0;
        std::size_t i = 0;
        sample([&](eng::Color4B c) {
            const eng::Color4B l = lit[i++];
            difference += std::abs(l.r - c.r) + std::abs(l.g - c.g) + std::abs(l.b - c.b);
        });
        ASSERT_GT(i, 100u);
        EXPECT_GT(difference / double(i), 40.0) << "mean colour change around the caller";
    }
}

}  // namespace
}  // namespace game::test
