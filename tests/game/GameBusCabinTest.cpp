// The cabin stage as a child sees it: who is calling stands out, a tap on someone else gets
// a friendly wiggle and nothing more, and the card slots leave every head clear.
#include <algorithm>
#include <map>

#include "GameBusTestFixture.h"

namespace game::test {
namespace {

class GameBusCabin : public GameBusTest {
  protected:
    void toCabin(int time, int weather) {
        start(2, time, weather);
        beginPlay();
        driveToCabin();
    }
    static eng::Node* glowOf(eng::SkeletonNode* passenger) {
        return passenger->getChildByName(GameBus::kCallGlowName);
    }
};

// In every light of the cabin (day, night, the dark cabin of rain and snow) the caller has a
// halo behind it while it calls, and only then: a tap, or giving up, takes it away.
TEST_F(GameBusCabin, TheCallerGlowsWhileItCallsInEveryLight) {
    const struct { int time, weather; } lights[] = {{0, 0}, {1, 0}, {0, 1}, {1, 2}};
    for (const auto& light : lights) {
        SCOPED_TRACE(testing::Message() << "time " << light.time << " weather " << light.weather);
        toCabin(light.time, light.weather);
        ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
        eng::SkeletonNode* calling = caller();
        eng::Node* glow = glowOf(calling);
        ASSERT_NE(glow, nullptr);
        EXPECT_TRUE(glow->isVisible());
        EXPECT_LT(glow->getLocalZOrder(), 0) << "behind the passenger";
        auto* halo = dynamic_cast<eng::Sprite*>(glow);
        ASSERT_NE(halo, nullptr);
        EXPECT_NE(halo->getTexture(), nullptr) << "its picture is in the tree";
        for (const auto& other : game->passengers) {
            if (other.get() == calling) continue;
            EXPECT_EQ(glowOf(other.get()), nullptr);
        }
        tapAt(calling);
        EXPECT_EQ(glowOf(calling), nullptr) << "tapped";
        if (light.time == 0 && light.weather == 0) {
            ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 8));
            eng::SkeletonNode* next = caller();
            ASSERT_NE(glowOf(next), nullptr);
            ASSERT_TRUE(runUntil([&] { return next->getTag() == GameBus::kTagIdle; }, 30));
            EXPECT_EQ(glowOf(next), nullptr) << "gave up";
        }
    }
}

// A tap on a passenger who is not calling: a small wiggle that settles back, no sound, and
// the ride goes on as before (the caller still calls, no card, no count).
TEST_F(GameBusCabin, ATapOnSomeoneNotCallingWigglesSilentlyAndChangesNothing) {
    toCabin(0, 0);
    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
    eng::SkeletonNode* calling = caller();
    // The idle passenger farthest from the caller, so the finger lands on it alone.
    eng::SkeletonNode* idle = nullptr;
    float farthest = -1;
    for (const auto& p : game->passengers) {
        if (p.get() == calling) continue;
        const float d = screenPoint(p.get()).distance(screenPoint(calling));
        if (d > farthest) farthest = d, idle = p.get();
    }
    ASSERT_NE(idle, nullptr);
    const int boarded = game->boardedCount;
    const int tag = idle->getTag();
    backend->clearCalls();
    tapAt(idle);
    float widest = 0;
    for (int frame = 0; frame < 60; ++frame) {
        harness.advance(1.0 / 60);
        widest = std::max(widest, std::abs(idle->getRotation()));
    }
    EXPECT_GT(widest, 3.0f) << "it wiggles";
    EXPECT_LT(widest, 10.0f) << "a little";
    EXPECT_FLOAT_EQ(idle->getRotation(), 0.0f) << "and settles back";
    EXPECT_EQ(idle->getTag(), tag);
    EXPECT_EQ(caller(), calling);
    EXPECT_EQ(game->boardedCount, boarded);
    EXPECT_EQ(game->cardCount, boarded) << "no card";
    const auto sounds = played();
    EXPECT_TRUE(std::all_of(sounds.begin(), sounds.end(), [](const std::string& s) {
        return s.find("game2_") != std::string::npos || s.find("snd_2_") != std::string::npos;
    })) << "only the caller's own repeats, nothing for the tap";
}

// The card slots along the top of the screen stay above every seated passenger's head, at
// rest (the whole figure) and while calling (the head as it bobs; the waving arm may reach
// higher).
TEST_F(GameBusCabin, TheCardSlotsKeepClearOfEveryHead) {
    toCabin(0, 0);
    const eng::Node* slot = game->cardLayer->getChildByTag(0);
    ASSERT_NE(slot, nullptr);
    const float slotsBottom = eng::Harness::worldBoundingBox(slot).minY();
    auto headY = [](eng::SkeletonNode* p) {
        const eng::Bone* head = p->getSkeleton()->findBone("head");
        return head ? head->worldY : 0.0f;
    };
    std::map<eng::SkeletonNode*, std::pair<float, float>> rest;  // figure's top, head
    for (const auto& p : game->passengers) {
        ASSERT_NE(p->getSkeleton()->findBone("head"), nullptr);
        const eng::Rect box = eng::Harness::worldBoundingBox(p.get());
        const float top = box.maxY();
        EXPECT_LT(top, slotsBottom) << p->getName();
        EXPECT_GE(box.minY(), 0.0f) << p->getName() << ": the feet stay on the screen";
        rest[p.get()] = {top, headY(p.get())};
    }
    for (int calls = 0; calls < 3; ++calls) {
        ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 8));
        eng::SkeletonNode* calling = caller();
        float rise = 0;
        for (int frame = 0; frame < 60; ++frame) {
            harness.advance(1.0 / 60);
            rise = std::max(rise, headY(calling) - rest[calling].second);
        }
        EXPECT_LT(rest[calling].first + rise, slotsBottom) << calling->getName();
        tapAt(calling);
    }
}

}  // namespace
}  // namespace game::test
