// A touch listener that sees fingers one at a time. onTouchBegan returns true to claim the
// finger: only claiming listeners get its moved, ended and cancelled events, and with
// swallowing on a claimed finger reaches no listener further back.
// Depends on input/. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

namespace eng {

class EventListenerTouchOneByOne : public EventListener {
  public:
    static RefPtr<EventListenerTouchOneByOne> create() {
        return make<EventListenerTouchOneByOne>();
    }
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    bool claims(int touchId) const {
        for (int id : claimed_)
            if (id == touchId) return true;
        return false;
    }

  private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

}  // namespace eng
