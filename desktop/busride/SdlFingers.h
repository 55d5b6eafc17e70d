// The scripted child's finger as a touch screen gives it: each step goes into SDL's event
// queue as a finger event (a new SDL finger id for every gesture, as devices number them),
// so it reaches the game through the desktop loop's input as a real finger would, one frame
// later. Depends on SDL2, engine/scene (the design-to-window mapping). Main thread only.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

class SdlFingers {
  public:
    void send(eng::TouchPhase phase, eng::Vec2 designPoint);
    long sent() const { return sent_; }

  private:
    std::int64_t finger_ = 4000;  // far from 0: the game must see its own numbering
    long sent_ = 0;
};
