/*
 * Delivers touches and keys to registered listeners in priority order. For each event,
 * sortedListeners takes a snapshot of the active listeners of one type, ranking those attached to
 * nodes by the current draw order. A touch is offered to listeners when it begins; one that
 * accepts it records the id in claimed_, and only claimants get its later phases. touches_ holds
 * the fingers now down, so a move or an end with an unknown id is dropped. Keys have no claims:
 * press and release each go down the list until an event is stopped.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/input/Event.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

using DrawOrder = std::unordered_map<const Node*, int>;

// Numbers nodes in the order they are drawn, so the largest number is in front.
void numberInDrawOrder(Node* node, DrawOrder& order, int& next) {
    // The loop below stops at the first child whose z order is not negative, so it needs sorted
    // children. With children at z -1, 0 and 2 and no grandchildren, the numbers are 0 for the
    // first child, 1 for the node, then 2 and 3.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

Node* rootOf(Node* n) {
    while (n->getParent()) n = n->getParent();
    return n;
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Listeners may outlive the dispatcher through other references; clearing the flag lets them
    // be registered again.
    for (auto& l : listeners_) l->registered_ = false;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener,
                                                             Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->registered_ = true;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> listener,
                                                        int priority) {
    // Priority 0 is refused because a zero fixedPriority_ marks a scene graph listener, which
    // isActive and the ranking judge by its node.
    if (!listener || priority == 0 || listener->registered_) return;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    (*it)->registered_ = false;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::erase_if(listeners_, [node](const RefPtr<EventListener>& l) {
        if (l->node_ != node) return false;
        l->registered_ = false;
        l->node_ = nullptr;
        return true;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->registered_ = false;
    listeners_.clear();
}

void EventDispatcher::reset() {
    removeAllEventListeners();
    touches_.clear();
    enabled_ = true;
}

void EventDispatcher::setEnabled(bool enabled) {
    // This must come before the flag changes: dispatchTouch returns at once when disabled, so the
    // cancel callbacks would not run.
    if (enabled_ && !enabled) cancelAllTouches();
    enabled_ = enabled;
}

bool EventDispatcher::isActive(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_) return false;
    if (l.fixedPriority_ != 0) return true;
    return l.node_ && l.node_->isRunning() && !l.node_->isPaused();
}

std::vector<RefPtr<EventListener>> EventDispatcher::sortedListeners(
    EventListener::Type type) const {
    std::vector<RefPtr<EventListener>> out;
    for (auto& l : listeners_)
        if (l->getType() == type && isActive(*l)) out.push_back(l);
    DrawOrder order;
    int next = 0;
    // One walk numbers a whole tree, so further listeners in the same tree find their node already
    // numbered. The count runs on across separate trees, which puts a tree numbered later in
    // front.
    for (auto& l : out)
        if (l->node_ && !order.count(l->node_)) numberInDrawOrder(rootOf(l->node_), order, next);
    // Fixed negative priorities, then the scene graph front to back, then fixed positive.
    auto rank = [&](const EventListener* l) {
        if (l->fixedPriority_ < 0) return std::pair<int, int>(0, l->fixedPriority_);
        if (l->fixedPriority_ > 0) return std::pair<int, int>(2, l->fixedPriority_);
        // Negating the draw number sorts front to back: nodes numbered 7 and 3 rank as (1, -7) and
        // (1, -3), so 7 comes first.
        return std::pair<int, int>(1, -order[l->node_]);
    };
    // Stability keeps listeners of equal rank, such as two on one node, in the order they were
    // added.
    std::stable_sort(out.begin(), out.end(),
                     [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         return rank(a.get()) < rank(b.get());
                     });
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 designPoint) {
    if (!enabled_) return;
    if (phase != TouchPhase::Cancelled) lastTouch_ = designPoint;
    RefPtr<Touch> touch;
    if (phase == TouchPhase::Began) {
        // The id is still down from an earlier touch, so that touch is cancelled first and its
        // claimants finish with it before the id is used again.
        if (touches_.count(id))
            dispatchTouch(TouchPhase::Cancelled, id, touches_[id]->getLocation());
        touch = make<Touch>(id, designPoint);
        touches_[id] = touch;
    } else {
        auto it = touches_.find(id);
        if (it == touches_.end()) return;  // a finger that went down before we listened
        touch = it->second;
        touch->moveTo(designPoint);
        // The finger is forgotten before the callbacks run, so a cancelAllTouches call from one of
        // them does not end it twice; the local reference keeps the touch alive.
        if (phase != TouchPhase::Moved) touches_.erase(it);
    }

    // sortedListeners leaves inactive listeners out, so the loop below cannot clear their claims.
    // A claim left behind would later give them moves of a new finger with the same id that they
    // had not accepted.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Listeners that went inactive while the finger was down just forget it.
        for (auto& l : listeners_)
            if (l->getType() == EventListener::Type::TouchOneByOne && !isActive(*l))
                std::erase(static_cast<EventListenerTouchOneByOne*>(l.get())->claimed_, id);
    }

    // The snapshot holds references, so callbacks may add or remove listeners during the loop; an
    // added one waits for the next event.
    for (auto& base : sortedListeners(EventListener::Type::TouchOneByOne)) {
        if (!isActive(*base)) continue;  // removed by an earlier callback of this event
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        // Holds the node until this callback is over, even if the callback takes it out of the
        // scene.
        RefPtr<Node> keep(l->node_);
        Event event(Event::Type::Touch);
        event.setCurrentTarget(l->node_);
        if (phase == TouchPhase::Began) {
            if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                l->claimed_.push_back(id);
                if (l->swallow_) break;
            }
        } else {
            if (!l->claims(id)) continue;
            // The claim ends before the callback and does not depend on one being set.
            if (phase != TouchPhase::Moved) std::erase(l->claimed_, id);
            auto& fn = phase == TouchPhase::Moved   ? l->onTouchMoved
                       : phase == TouchPhase::Ended ? l->onTouchEnded
                                                    : l->onTouchCancelled;
            if (fn) fn(touch, &event);
            if (l->swallow_) break;
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::cancelAllTouches() {
    // Copied first because each cancel erases its entry from touches_, which would break a loop
    // over the map itself.
    std::vector<std::pair<int, Vec2>> down;
    for (auto& [id, t] : touches_) down.emplace_back(id, t->getLocation());
    for (auto& [id, p] : down) dispatchTouch(TouchPhase::Cancelled, id, p);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    if (isBackKey(key)) key = KeyCode::Back;  // one back key whatever the device calls it
    for (auto& base : sortedListeners(EventListener::Type::Keyboard)) {
        // An earlier callback for this key may have removed or disabled this listener, or paused
        // its node.
        if (!isActive(*base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        RefPtr<Node> keep(l->node_);
        Event event(Event::Type::Keyboard);
        event.setCurrentTarget(l->node_);
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(key, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace eng
