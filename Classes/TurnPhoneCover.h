// The notice for a window taller than wide (a phone held upright): the game is drawn for
// landscape, so a picture without words (a phone turning, with the bus) covers the window
// and the game waits underneath, its scene and its sounds paused exactly where they were,
// and goes on unchanged once the window is landscape again. Touches and keys go nowhere
// while the notice shows.
// Depends on engine/scene, engine/audio. Main thread only.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class TurnPhoneCover {
  public:
    static constexpr const char* kPicture = "common/img/turn_phone.png";

    // From the scene manager's frame-size handler.
    void frameChanged(eng::Size frame);
    bool isShowing() const { return showing_; }

  private:
    void show(eng::Size frame);
    void hide();

    bool showing_ = false;
    // What showing paused (the scene only when it was running), for hiding.
    bool pausedScene_ = false;
    bool pausedMusic_ = false;
    std::vector<unsigned> pausedEffects_;
    std::vector<int> pausedSounds_;
};
