/*
 * Connects input listeners to the layer's virtual handlers. A listener exists just while its kind
 * of input is on, so its pointer doubles as the enabled flag. Switching on creates and registers
 * it; switching off removes it from the dispatcher and drops it.
 */
#include "engine/scene/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/SceneManager.h"

namespace eng {

RefPtr<Layer> Layer::create() {
    return make<Layer>();
}

// Layers cover the design area and are placed by their bottom-left corner while scaling
// and turning around their centre.
Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneManager::shared().getWinSize());
}

void Layer::setTouchEnabled(bool enabled) {
    // Repeating the current state does nothing, so a second enable cannot register a second
    // listener.
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        getEventDispatcher().removeEventListener(touchListener_);
        touchListener_ = nullptr;
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    // Applies a choice made through setSwallowsTouches() while touch was off.
    touchListener_->setSwallowTouches(swallow_);
    // The lambdas hold a plain this, since a counted reference would make layer and listener keep
    // each other alive.
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallow_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        getEventDispatcher().removeEventListener(keyListener_);
        keyListener_ = nullptr;
        return;
    }
    keyListener_ = EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    keyListener_->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    getEventDispatcher().addEventListenerWithSceneGraphPriority(keyListener_, this);
}

}  // namespace eng
