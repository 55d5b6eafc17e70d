// A keyboard listener: key presses and releases, including the back key.
// Depends on input/. Main thread only.
#pragma once

#include <functional>

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"

namespace eng {

class EventListenerKeyboard : public EventListener {
  public:
    static RefPtr<EventListenerKeyboard> create() { return make<EventListenerKeyboard>(); }
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

}  // namespace eng
