// A small play scene standing in for the bus game: six card slots on row 1 of the card
// scale table (as the bus game sets them), counting its starts of play, with helpers that
// drive a ride the way a child does.
#pragma once

#include <string>

#include "GameScene.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"

namespace game::test {

class TestGame : public GameScene {
  public:
    TestGame(int slots, int scaleRow) {
        cardSlotCount = slots;
        cardScaleIndex = scaleRow;
    }
    static eng::RefPtr<TestGame> create(int slots = 6, int scaleRow = 1) {
        auto game = eng::make<TestGame>(slots, scaleRow);
        if (!game->init()) return nullptr;
        game->initOpeningScene(nullptr);
        return game;
    }
    // Play: a per-frame update, as the bus game has.
    void gameBegin() override {
        ++begins;
        scheduleUpdate();
    }
    void update(float) override { ++updates; }

    // A card picture as the bus game would pass it.
    static eng::RefPtr<eng::SpriteFrame> cardFrame(int n = 1) {
        return eng::Sprite::create("card/1-" + std::to_string(n) + ".png")->getSpriteFrame();
    }

    // The opening layer (z 99 colour layer holding the picture menu), null once gone.
    eng::Node* openingLayer() const {
        for (const auto& child : getChildren())
            if (child->getLocalZOrder() == 99 && child->getChildByTag(0) &&
                child->getChildrenCount() >= 2)
                return child.get();
        return nullptr;
    }
    eng::MenuItem* openingPicture() const {
        eng::Node* layer = openingLayer();
        if (!layer) return nullptr;
        for (const auto& child : layer->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(child.get()))
                return dynamic_cast<eng::MenuItem*>(menu->getChildren().front().get());
        return nullptr;
    }
    eng::Layer* replay() const { return getChildByTag<eng::Layer>(kReplayLayerTag); }

    int begins = 0;
    int updates = 0;
};

// The test game in a scene, run by the harness.
inline TestGame* runTestGame(eng::Harness& harness, int slots = 6, int scaleRow = 1) {
    auto game = TestGame::create(slots, scaleRow);
    auto scene = eng::Scene::create();
    scene->addChild(game);
    harness.run(scene);
    return game.get();
}

// Taps the opening picture once it can be tapped (after 3 s) and lets play start.
inline void startPlay(eng::Harness& harness, TestGame* game) {
    harness.advance(3.1);
    harness.tapNode(game->openingPicture());
    harness.advance(0.1);
}

}  // namespace game::test
