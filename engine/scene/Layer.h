// A node the size of the design area that can take touches one by one and keys. Game
// layers override the handlers below and switch input on with setTouchEnabled /
// setKeyboardEnabled (or add listeners of their own). Positioned by its bottom-left corner.
// Depends on scene/Node, input/. Main thread only.
#pragma once

#include "engine/input/Event.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
  public:
    static RefPtr<Layer> create();
    Layer();

    // A one-by-one touch listener (swallowing by default) calling the handlers below.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setSwallowsTouches(bool swallow);
    // A keyboard listener calling onKeyPressed / onKeyReleased.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyListener_ != nullptr; }

    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

  private:
    RefPtr<EventListenerTouchOneByOne> touchListener_;
    RefPtr<EventListenerKeyboard> keyListener_;
    bool swallow_ = true;
};

}  // namespace eng
