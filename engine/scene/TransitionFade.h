// A scene change through a colour: the outgoing scene is covered by the colour in the first
// half of the duration, the incoming one uncovered in the second half; then the scene
// manager runs the incoming scene. Input is ignored while it runs. The incoming scene
// enters (and its actions run) from the start, as it is drawn from the halfway point.
// Depends on scene/, action/. Main thread only.
#pragma once

#include "engine/base/Color.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"

namespace eng {

class TransitionFade : public Scene {
  public:
    static RefPtr<TransitionFade> create(float duration, RefPtr<Scene> scene,
                                         Color3B color = Color3B::black());
    TransitionFade(float duration, RefPtr<Scene> scene, Color3B color);

    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    bool isFinished() const { return finished_; }
    // The cover (for tests and screenshots): opacity 0..255 over time.
    ColorLayer* getCover() const { return cover_.get(); }

    // The scene manager hands over the scene that was running when the transition starts.
    void setOutScene(RefPtr<Scene> scene) { out_ = std::move(scene); }
    // The scene manager takes the incoming scene over at the end.
    RefPtr<Scene> releaseInScene();

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const Affine& parentToPixels) override;

  private:
    void finish();

    float duration_;
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    RefPtr<ColorLayer> cover_;
    bool showingIn_ = false;
    bool finished_ = false;
};

}  // namespace eng
