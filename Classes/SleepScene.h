// The end of play for today, once the grown-ups' rides a day are done: the chosen bus
// asleep in its depot, its breath slow, sleep bubbles rising, the lamps dimming, a soft
// lullaby that fades out by itself and one whispered good night. Nothing asks the child to
// stay, nothing cries and nothing counts down; the only button is home (the back key does
// the same). Depends on engine/scene, engine/action, engine/audio, Util, SoundKinds,
// MyMenuItem, MainScene. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng {
class Sprite;
}  // namespace eng

class SleepScene : public eng::Layer {
  public:
    static constexpr int kHomeTag = 400;
    static constexpr const char* kMusic = "sound/sleep_job.mp3";
    // Seconds the lamps take to dim.
    static constexpr float kDimSeconds = 8.0f;

    // A new scene holding a new sleep layer (an empty scene when it cannot be made).
    static eng::RefPtr<eng::Scene> createScene();
    static eng::RefPtr<SleepScene> create();

    bool init() override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    eng::Node* getHomeMenu() const { return homeMenu_; }
    eng::Sprite* getBus() const { return bus_; }

  private:
    void addBubble(float delay);
    void goHome();

    eng::Node* homeMenu_ = nullptr;  // owned by the scene graph
    eng::Sprite* bus_ = nullptr;
    bool leaving_ = false;
};
