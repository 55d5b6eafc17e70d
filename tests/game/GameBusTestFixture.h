// Set-up shared by the bus game tests: a GameBus for a chosen bus, time and weather on the
// harness with fixed seeds, and helpers that drive a ride as a child does (taps on what is
// on screen) and wait in virtual time for what the ride does by itself.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "BlingBling.h"
#include "GameBus.h"
#include "GameTestFixture.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

namespace game::test {

class GameBusTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameBus::setFixedSeed(seed);
        BlingBling::setFixedSeed(seed);
        settings().setIntegerForKey("is_korean", 1);
        settings().flush();
    }
    void TearDown() override {
        game = nullptr;
        GameBus::setFixedSeed(std::nullopt);
        BlingBling::setFixedSeed(std::nullopt);
        GameTest::TearDown();
    }

    // Runs a new bus scene for the choices; the game waits behind its opening.
    GameBus* start(int bus, int time = 0, int weather = 0) {
        util().selectedBus = bus;
        util().selectedTime = time;
        util().selectedWeather = weather;
        GameBus::setFixedSeed(seed);
        BlingBling::setFixedSeed(seed);
        auto scene = GameBus::createScene();
        harness.run(scene);
        game = dynamic_cast<GameBus*>(scene->getContentLayer());
        return game;
    }

    eng::MenuItem* openingPicture() const { return game->openingStartItem(); }

    // Taps the opening once it can be tapped: play begins.
    void beginPlay() {
        ASSERT_TRUE(runUntil(
            [&] {
                eng::MenuItem* picture = openingPicture();
                return picture && picture->isEnabled();
            },
            5.0));
        ASSERT_TRUE(harness.tapNode(openingPicture()));
        harness.step();
    }

    // Steps frames until the condition holds (true) or the virtual time is up (false).
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double end = harness.now() + seconds;
        while (!done()) {
            if (harness.now() >= end) return false;
            harness.step();
        }
        return true;
    }

    // Driving: the update runs and the spawner is on.
    bool isDriving() const {
        return game->playing && game->getScheduler().hasUpdate(game) && !game->stopping &&
               game->getActionByTag(GameBus::kSpawnerActionTag);
    }
    bool waitUntilDriving(double seconds = 10) {
        return runUntil([&] { return isDriving(); }, seconds);
    }
    bool waitForBoardingSign(double seconds = 20) {
        return runUntil([&] { return game->boardPrompt->isVisible() && game->boardingOpen; },
                        seconds);
    }

    eng::MenuItem* horn() const { return game->hornItem(); }
    // Where a node is on screen (skeletons by their posed bounds).
    static eng::Vec2 screenPoint(const eng::Node* node) {
        const eng::Node* parent = node->getParent();
        eng::Vec2 centre = node->getPosition();
        if (auto* skeleton = dynamic_cast<const eng::SkeletonNode*>(node)) {
            const eng::Rect box = skeleton->getBoundingBox();
            centre = {box.midX(), box.midY()};
        } else {
            return eng::Harness::worldCentre(node);
        }
        return parent ? parent->convertToWorldSpace(centre) : centre;
    }
    void tapAt(const eng::Node* node, int id = 0) { harness.tap(screenPoint(node), id); }

    // One boarding on the road: wait for the sign, sound the horn, wait for driving again.
    void boardNextPassenger() {
        ASSERT_TRUE(waitForBoardingSign()) << "boarded " << game->boardedCount;
        ASSERT_TRUE(harness.tapNode(horn()));
        ASSERT_TRUE(game->stopping);
        const int before = game->boardedCount;
        ASSERT_TRUE(runUntil([&] { return game->boardedCount == before + 1; }, 10));
    }
    void driveToCabin() {
        for (int i = 0; i < GameBus::kPassengerCount; ++i) {
            if (i > 0) {
                ASSERT_TRUE(waitUntilDriving());
            }
            boardNextPassenger();
        }
        ASSERT_TRUE(runUntil(
            [&] { return game->stage == 1 && game->cabinLayer->getPositionX() == 0; }, 10));
        harness.step();
    }

    // The cabin passenger calling now (tag 1), null when nobody calls.
    eng::SkeletonNode* caller() const {
        if (game->stage != 1) return nullptr;
        for (const auto& p : game->passengers)
            if (p->getTag() == GameBus::kTagTouchable) return p.get();
        return nullptr;
    }
    void tapNextCaller() {
        ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 15));
        eng::SkeletonNode* calling = caller();
        tapAt(calling);
        ASSERT_EQ(calling->getTag(), GameBus::kTagBusy);
    }
    void tapEveryCaller() {
        for (int i = 0; i < GameBus::kPassengerCount; ++i) tapNextCaller();
    }

    // The asset a skeleton was made from, relative to the asset tree ("" for an empty one).
    static std::string skeletonFile(eng::SkeletonNode* node) {
        return node && !node->isEmpty() ? relative(node->getSkeleton()->data().name) : "";
    }
    // Whether a sprite shows the picture file / the named frame.
    static bool showsFile(const eng::Sprite* sprite, const std::string& file) {
        return sprite->getTexture() &&
               eng::TextureCache::shared().addImage(file).get() == sprite->getTexture();
    }
    static bool showsFrame(const eng::Sprite* sprite, const std::string& frame) {
        auto f = eng::SpriteFrameCache::shared().getSpriteFrameByName(frame);
        return f && sprite->isFrameDisplayed(f.get());
    }
    // The road-traffic frame a sprite shows ("bus_1_a_<n>[...].png"), "" when none.
    static std::string roadFrame(const eng::Sprite* sprite) {
        for (int n = 1; n <= 13; ++n) {
            for (const char* variant : {"", "-2"}) {
                for (const char* suffix : {".png", "_night.png"}) {
                    const std::string name = "bus_1_a_" + std::to_string(n) + variant + suffix;
                    if (showsFrame(sprite, name)) return name;
                }
            }
        }
        return "";
    }
    static std::string animationOn(eng::SkeletonNode* node, int track) {
        const eng::TrackEntry* entry = node->getCurrent(track);
        return entry ? entry->animationName() : "";
    }
    static std::vector<std::string> namesOf(
        const std::vector<eng::RefPtr<eng::SkeletonNode>>& nodes) {
        std::vector<std::string> names;
        for (const auto& n : nodes) names.push_back(n->getName());
        return names;
    }
    // Taps the screen where a node's position is (in its parent's space).
    void tapPosition(const eng::Node* node, int id = 0) {
        harness.tap(node->getParent()->convertToWorldSpace(node->getPosition()), id);
    }
    float timeScale() const { return game->getScheduler().timeScale(); }

    unsigned seed = 12345;
    GameBus* game = nullptr;
};

}  // namespace game::test
