// The ride selection: the buses of the bus table, animated, side by side. Tapping one plays its
// voice, lets it react, draws the weather and the time of day, stores the three choices in Util
// and, after a short animation, opens the bus game with a 1 s fade through black. The home button
// and the back key return to the main menu (dropping the picture caches) until a bus has been
// chosen. Depends on engine/scene, engine/action, engine/audio, engine/skeleton, engine/media
// caches, Util, MyMenuItem, GameBus, MainScene. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class Util;
namespace eng {
class SkeletonNode;
}  // namespace eng

class SelectCharacterScene : public eng::Layer {
  public:
    static constexpr int kHomeTag = 400;

    // The programs around the game (command-line choices): called with Util once a bus is
    // chosen and the weather and time drawn, before anything reads them, so that it may
    // change them. Empty: nothing is changed. Set before the scene is made.
    using ChoiceOverride = std::function<void(Util&)>;
    static void setChoiceOverride(ChoiceOverride override);

    // A new scene holding a new selection layer (an empty scene when it cannot be made).
    static eng::RefPtr<eng::Scene> createScene();
    // Null when the layer cannot be initialised.
    static eng::RefPtr<SelectCharacterScene> create();

    SelectCharacterScene();
    ~SelectCharacterScene() override;

    // False only when the engine layer fails to initialise.
    bool init() override;
    void makeBG();

    // Store the choices in Util; setCharacter ignores numbers outside the bus table.
    void setCharacter(int bus);
    void setWeather();
    void setTime();

    void menuButtonCallback(eng::Ref* sender);
    // Stops the selection music and every voice and narration this scene started.
    void deleteAllEffect();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // For tests; nodes are owned by the scene graph.
    eng::Node* getBusLayer() const { return busLayer; }
    eng::SkeletonNode* getChoiceEffect() const { return choiceEffect; }
    const std::vector<int>& getSoundIds() const { return soundIds; }
    int getBgmId() const { return bgmId; }
    bool isBusTouchEnabled() const { return isTouchEnabled; }
    bool hasChosenBus() const { return isBusChosen; }

  private:
    void chooseBus(int bus);
    // Back to the main menu: sounds stopped, the picture and animation caches emptied.
    void goHome();

    int bgmId = -1;
    bool isTouchEnabled = true;
    bool isBusChosen = false;
    bool isLeaving = false;  // on the way back to the main menu
    eng::SkeletonNode* choiceEffect = nullptr;
    std::vector<int> soundIds;  // -1 for a sound not started
    eng::Node* busLayer = nullptr;
};
