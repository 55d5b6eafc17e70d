// The sparkle effect: how many sparkles each type and size makes, where bursts fly and how
// fast, the tints of the coloured burst, the twinkle grid, and the sound with its switch.
#include <cmath>
#include <set>
#include <tuple>

#include "BlingBling.h"
#include "GameTestFixture.h"

namespace game::test {
namespace {

// Fixes the seed for the effect's random draws, so every run of a test sees the same sparkles. The
// tests put effects on one empty scene through add(), move the harness clock on and then read the
// sparkles back from the node. Times, distances and tints are judged from those sparkles, which
// stay readable after they have left the node.
class BlingBlingTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        BlingBling::setFixedSeed(7);
        scene = eng::Scene::create();
        harness.run(scene);
    }
    void TearDown() override {
        // The seed is static and would outlive the test, so it is taken back here for whatever
        // runs next.
        BlingBling::setFixedSeed(std::nullopt);
        // The fixture's own reference to the scene goes before the base fixture tears down.
        scene = nullptr;
        GameTest::TearDown();
    }

    // The returned pointer is not owned: the scene the node was added to keeps it alive. Mind the
    // order, since scale comes last here but third in createWithRemoveDelay.
    BlingBling* add(eng::Size size, int type, float delay = 0, bool withSound = false,
                    float density = 1, float scale = 1) {
        auto node = BlingBling::createWithRemoveDelay(size, type, scale, delay, density, withSound);
        EXPECT_NE(node, nullptr);
        // Sparkle positions are relative to the node, so this offset does not enter into any
        // expected position.
        node->setPosition(300, 200);
        scene->addChild(node);
        return node.get();
    }

    eng::RefPtr<eng::Scene> scene;
};

// The rounded direction of a burst sparkle's flight, from where it ended up: the jitter is
// at most a tenth of the area, so rounding gives the direction's signs back.
std::pair<int, int> flightDirection(const eng::Sprite& s, eng::Size size) {
    // Measured from the middle of the area, where bursts start. With 70 x 70, a sparkle that ended
    // at (108, 30) moved (73, -5), which is (1.04, -0.07) of the area and rounds to (1, 0).
    const eng::Vec2 moved = s.getPosition() - eng::Vec2(size.width / 2, size.height / 2);
    return {static_cast<int>(std::lround(moved.x / size.width)),
            static_cast<int>(std::lround(moved.y / size.height))};
}

TEST_F(BlingBlingTest, MakesTheNumberOfSparklesOfItsTypeAndSize) {
    struct Case {
        eng::Size size;
        int type;
        float density;
        std::size_t sparkles;
    };
    // A burst has two more than the whole 70s in each side, a twinkle grid one more than the whole
    // 50s. So 140 x 70 gives 4 x 3 = 12, and 120 x 60 gives 3 x 2 = 6 before the density
    // multiplies it. Types 0 and 4 are not known to the effect and make nothing, yet the node is
    // still created.
    const Case cases[] = {
        {{70, 70}, BlingBling::kBurst, 1, 9},            // the passenger and animal burst
        {{100, 100}, BlingBling::kBurst, 1, 9},          // the cabin burst
        {{140, 70}, BlingBling::kColouredBurst, 1, 12},  // (2 + 2) x (1 + 2)
        {{69, 10}, BlingBling::kBurst, 1, 4},            // (0 + 2) x (0 + 2)
        {{100, 100}, BlingBling::kTwinkle, 1, 9},        // (2 + 1) x (2 + 1)
        {{120, 60}, BlingBling::kTwinkle, 1.5f, 9},      // (2 + 1) x (1 + 1) x 1.5
        {{120, 60}, BlingBling::kTwinkle, 1.4f, 8},      // 8.4 truncated
        {{100, 100}, BlingBling::kTwinkle, 0, 0},
        {{100, 100}, 0, 1, 0},
        {{100, 100}, 4, 1, 0},
    };
    for (const Case& c : cases) {
        BlingBling* node = add(c.size, c.type, 0, false, c.density);
        EXPECT_EQ(node->getSparkles().size(), c.sparkles)
            << c.size.width << " x " << c.size.height << " type " << c.type;
        // The sparkles are the node's only children, and they are all there from the start, before
        // any time has passed.
        EXPECT_EQ(node->getChildrenCount(), c.sparkles);
        EXPECT_EQ(node->getContentSize(), c.size);
    }
}

TEST_F(BlingBlingTest, BurstFliesEightWaysAndTheNinthSparkleRepeatsTheFirstDirection) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // Set before add(), so that the node is built under this seed; several seeds show that the
        // eight ways do not hang on one lucky draw.
        BlingBling::setFixedSeed(seed);
        const eng::Size size{70, 70};
        BlingBling* node = add(size, BlingBling::kBurst);
        // Long enough for the slowest sparkle to start, arrive and remove itself, so the positions
        // read below are final.
        harness.advance(2.0);
        const auto& sparkles = node->getSparkles();
        ASSERT_EQ(sparkles.size(), 9u);
        std::set<std::pair<int, int>> ways;
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(sparkles[i]->getParent(), nullptr) << "sparkle " << i << " removed itself";
            ways.insert(flightDirection(*sparkles[i], size));
        }
        // Eight different pairs of signs, none of them (0, 0), are all the directions there are
        // around the middle.
        EXPECT_EQ(ways.size(), 8u) << "seed " << seed;
        EXPECT_FALSE(ways.contains({0, 0}));
        EXPECT_EQ(flightDirection(*sparkles[8], size), flightDirection(*sparkles[0], size));
    }
}

TEST_F(BlingBlingTest, BurstSparklesStartWithinAFifthOfASecondAndFlyAt200PointsPerSecond) {
    const eng::Size size{100, 100};
    BlingBling* node = add(size, BlingBling::kBurst);
    const auto& sparkles = node->getSparkles();
    // Before the first frame every sparkle waits hidden in the middle of the area.
    for (const auto& s : sparkles) {
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(s->getPosition(), eng::Vec2(50, 50));
    }
    // -1 stands for "not seen yet"; the loop below fills in each time once, at the first frame
    // that shows the change.
    std::vector<double> shown(sparkles.size(), -1), gone(sparkles.size(), -1);
    const double start = harness.now();
    while (harness.now() - start < 2.0) {
        // Single frames rather than one long advance, because the times below are checked to
        // within two frames.
        harness.step();
        for (std::size_t i = 0; i < sparkles.size(); ++i) {
            if (shown[i] < 0 && sparkles[i]->isVisible()) shown[i] = harness.now() - start;
            if (gone[i] < 0 && !sparkles[i]->getParent()) gone[i] = harness.now() - start;
        }
    }
    const double frame = 1.0 / 60;
    std::set<float> scales;
    for (std::size_t i = 0; i < sparkles.size(); ++i) {
        ASSERT_GE(shown[i], 0) << i;
        ASSERT_GE(gone[i], 0) << i;
        EXPECT_LE(shown[i], 0.2 + 2 * frame) << i;
        const float flown = (sparkles[i]->getPosition() - eng::Vec2(50, 50)).length();
        // Speed is constant, so time on screen follows from the distance: 100 points straight to
        // the side take 0.5 s, a diagonal of about 141 points 0.71 s.
        EXPECT_NEAR(gone[i] - shown[i], flown / 200.0, 2 * frame) << i;
        // Half a turn either way while flying.
        EXPECT_NEAR(std::fabs(sparkles[i]->getRotation()), 180.0f, 0.01f) << i;
        const float scale = sparkles[i]->getScale();
        // One of three scales, compared with a tolerance because they are floats.
        EXPECT_TRUE(std::fabs(scale - 0.4f) < 1e-4f || std::fabs(scale - 0.5f) < 1e-4f ||
                    std::fabs(scale - 0.6f) < 1e-4f)
            << scale;
        scales.insert(scale);
    }
    EXPECT_GT(scales.size(), 1u) << "the scale is drawn per sparkle";
}

TEST_F(BlingBlingTest, DelayHoldsEverySparkleAndTheSound) {
    BlingBling* node = add({70, 70}, BlingBling::kBurst, 1.0f, true);
    // Just short of the 1 s delay; the next step ends at 1.05 s, just after it.
    harness.advance(0.9);
    for (const auto& s : node->getSparkles()) EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(timesPlayed("sound/ui_base_4.mp3"), 0);
    harness.advance(0.15);
    EXPECT_EQ(timesPlayed("sound/ui_base_4.mp3"), 1);
    harness.advance(0.3);
    // At 1.35 s even the latest start, 0.2 s after the delay, has passed. A sparkle that has
    // already flown off and left the node counts as shown too.
    for (const auto& s : node->getSparkles()) EXPECT_TRUE(s->isVisible() || !s->getParent());
}

TEST_F(BlingBlingTest, ColouredBurstTintsSparklesInSevenNamedColoursAndLogsEachOne) {
    BlingBling* node = add({140, 140}, BlingBling::kColouredBurst);  // 16 sparkles
    const auto& sparkles = node->getSparkles();
    ASSERT_EQ(sparkles.size(), 16u);
    // Compared as a set: which colour comes first is left open, but all seven must turn up and no
    // other.
    const std::set<std::tuple<int, int, int>> named{{255, 0, 0},    {255, 127, 0}, {255, 255, 0},
                                                    {0, 255, 0},    {0, 0, 255},   {255, 0, 255},
                                                    {255, 255, 255}};
    std::set<std::tuple<int, int, int>> seen;
    for (std::size_t i = 0; i < sparkles.size(); ++i) {
        const eng::Color3B c = sparkles[i]->getColor();
        // The colours repeat every seven sparkles: number 7 has the tint of number 0, number 15
        // that of number 1.
        EXPECT_EQ(c, sparkles[i % 7]->getColor()) << i;
        seen.insert({c.r, c.g, c.b});
        EXPECT_TRUE(harness.log().contains("i ============== " + std::to_string(i)));
    }
    EXPECT_EQ(seen, named);

    // A plain burst stays untinted and silent in the log.
    harness.log().clear();
    BlingBling* plain = add({70, 70}, BlingBling::kBurst);
    for (const auto& s : plain->getSparkles()) EXPECT_EQ(s->getColor(), eng::Color3B::white());
    EXPECT_FALSE(harness.log().containsSubstring("i =============="));

    const eng::Color3B tint{10, 20, 30};
    // Recolours sparkles that already exist, not only those made later.
    plain->setBlingColor(tint);
    for (const auto& s : plain->getSparkles()) EXPECT_EQ(s->getColor(), tint);
}

TEST_F(BlingBlingTest, TwinklesSitOnTheGridAndFadeInOneAfterAnother) {
    const eng::Size size{200, 100};
    BlingBling* node = add(size, BlingBling::kTwinkle, 0, false, 1, 2.0f);
    const auto& twinkles = node->getSparkles();
    ASSERT_EQ(twinkles.size(), 15u);  // (4 + 1) x (2 + 1)
    for (const auto& t : twinkles) {
        const eng::Vec2 p = t->getPosition();
        // The remainder is compared exactly, which works because the steps of 10 and 5 points are
        // whole numbers.
        EXPECT_EQ(std::fmod(p.x, 10.0f), 0.0f) << p.x;  // steps of 200 x 0.05
        EXPECT_EQ(std::fmod(p.y, 5.0f), 0.0f) << p.y;
        EXPECT_LE(p.x, 200);
        EXPECT_LE(p.y, 100);
        EXPECT_EQ(t->getOpacity(), 0);
        // Solves the scale formula for its random step. At scale 2 a twinkle of 0.7 gives (0.7 -
        // 0.3) / 0.2 = 2, and the possible scales run from 0.3 to 1.1.
        const float k = (t->getScale() - 0.3f) / 0.2f;  // scale x (0..4) x 0.1 + 0.3
        EXPECT_NEAR(k, std::round(k), 1e-4f);
        EXPECT_GE(std::round(k), 0);
        EXPECT_LE(std::round(k), 4);
    }
    // Twinkle i fades in over i x 0.025 s: the last is still coming up when the first is
    // already fading out.
    harness.advance(0.2);
    // Twinkle 0 has no fade-in time and is on its way out by now. The last, number 14, takes 14 x
    // 0.025 = 0.35 s to come up and is a little over halfway at 0.2 s.
    EXPECT_LT(twinkles.front()->getOpacity(), 255);
    EXPECT_GT(twinkles.back()->getOpacity(), 0);
    EXPECT_LT(twinkles.back()->getOpacity(), 255);
    harness.advance(1.0);
    for (const auto& t : twinkles) EXPECT_EQ(t->getParent(), nullptr);
    EXPECT_EQ(node->getParent(), scene.get()) << "the effect node itself stays";
}

TEST_F(BlingBlingTest, SoundOfEachTypeFollowsTheSwitch) {
    add({100, 100}, BlingBling::kTwinkle, 0, true, 0);  // no twinkles, still the sound
    add({70, 70}, BlingBling::kBurst, 0, true);
    add({70, 70}, BlingBling::kColouredBurst, 0, true);
    // An unknown type stays silent even with its sound asked for, so the list below has three
    // entries, not four.
    add({70, 70}, 7, 0, true);
    add({70, 70}, BlingBling::kBurst, 0, false);
    harness.advance(0.1);
    EXPECT_EQ(played(), (std::vector<std::string>{"sound/twinkle.mp3", "sound/ui_base_4.mp3",
                                                  "sound/ui_base_4.mp3"}));

    util().soundEnabled = false;
    add({70, 70}, BlingBling::kBurst, 0, true);
    add({100, 100}, BlingBling::kTwinkle, 0, true);
    harness.advance(0.1);
    // The list still holds the three earlier sounds; neither of the two new effects added one.
    EXPECT_EQ(played().size(), 3u);
}

TEST_F(BlingBlingTest, PausedSparklesHoldWhereTheyAre) {
    BlingBling* node = add({70, 70}, BlingBling::kBurst);
    // By now all sparkles have started, and none has arrived: the shortest flight, 63 of 70 points
    // after the jitter, takes 0.315 s.
    harness.advance(0.3);
    node->pauseBlingAction();
    std::vector<eng::Vec2> held;
    for (const auto& s : node->getSparkles()) held.push_back(s->getPosition());
    harness.advance(1.0);
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(node->getSparkles()[i]->getPosition(), held[i]);
        // Pausing holds back the removal at the end of the flight as well as the movement.
        EXPECT_NE(node->getSparkles()[i]->getParent(), nullptr);
    }
}

}  // namespace
}  // namespace game::test
