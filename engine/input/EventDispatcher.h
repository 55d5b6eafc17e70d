// Delivers touches and keys to listeners: fixed negative priorities first, then listeners
// attached to nodes with the front-most node in draw order first, then fixed positive
// priorities. Listeners may be added or removed, and nodes removed, from inside a callback:
// the listener and its node stay alive until the callback returns. Touch points are in
// design coordinates. Depends on input/, scene/Node. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace eng {

class Node;

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is active while the node runs and is not paused.
    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    // priority must not be 0 (that is the scene graph's place).
    void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    // No listeners, no fingers down, enabled.
    void reset();
    std::size_t listenerCount() const { return listeners_.size(); }

    // While disabled events are dropped; disabling cancels the fingers that are down.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void dispatchTouch(TouchPhase phase, int id, Vec2 designPoint);
    // Escape and Backspace arrive as KeyCode::Back.
    void dispatchKey(KeyCode key, bool pressed);
    // Sends cancelled for every finger that is down (scene change, app to background).
    void cancelAllTouches();
    std::size_t activeTouchCount() const { return touches_.size(); }
    // Where the latest touch event of any finger was (the release of a tap that just
    // activated something lies on it); the origin before any.
    Vec2 lastTouchLocation() const { return lastTouch_; }

  private:
    std::vector<RefPtr<EventListener>> sortedListeners(EventListener::Type type) const;
    bool isActive(const EventListener& l) const;

    bool enabled_ = true;
    std::vector<RefPtr<EventListener>> listeners_;  // in order of adding
    std::map<int, RefPtr<Touch>> touches_;
    Vec2 lastTouch_;
};

}  // namespace eng
