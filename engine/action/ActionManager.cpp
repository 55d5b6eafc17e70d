/*
 * Keeps one element per node with running actions, stored in a contiguous vector, and a map from
 * node to position. Removal only empties slots or marks an element dead, because update() may be
 * walking the vector by index. At its end update() calls compact(), which closes the gaps and
 * corrects the map.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

void ActionManager::Element::push(RefPtr<Action> a) {
    // The first action is stored in the element itself. A free first slot is not refilled while
    // more holds others, so actions keep the order they were added in.
    if (!first && more.empty())
        first = std::move(a);
    else
        more.push_back(std::move(a));
}

void ActionManager::Element::dropEmptySlots() {
    std::erase(more, nullptr);
    if (!first && !more.empty()) {
        first = std::move(more.front());
        more.erase(more.begin());
    }
}

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(Node* target) {
    auto it = index_.find(target);
    // The pointer holds only until an element is added or compact() runs, as either can move
    // elements.
    return it == index_.end() ? nullptr : &elements_[it->second];
}

const ActionManager::Element* ActionManager::find(Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : &elements_[it->second];
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        index_.emplace(target, elements_.size());
        elements_.push_back(Element{});
        e = &elements_.back();
        e->target = target;
        // The paused argument counts only for a new element; a node that already has one keeps its
        // present state.
        e->paused = paused;
    }
    Action* a = action.get();
    e->push(std::move(action));
    // Started last, when it is already listed, so a start that removes it again can find it. The
    // element is not touched afterwards, since the start may add others and move it.
    a->startWithTarget(target);
}

void ActionManager::removeAt(Element& e, std::size_t index) {
    // The slot is emptied before stop() runs, so calls made from stop() no longer find this
    // action. The slot itself stays, to keep the indexes of a running loop valid.
    RefPtr<Action> a = std::move(e.slot(index));
    e.slot(index) = nullptr;
    needsCompaction_ = true;
    if (a) a->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looks up the original target, because stop() clears the current one.
    Element* e = find(action->originalTarget());
    if (!e) return;
    for (std::size_t i = 0; i < e->size(); ++i)
        if (e->slot(i).get() == action) return removeAt(*e, i);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->size(); ++i)
        if (e->slot(i) && e->slot(i)->tag() == tag) return removeAt(*e, i);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->size(); ++i) {
        if (e->slot(i) && e->slot(i)->tag() == tag) {
            removeAt(*e, i);
            e = find(target);  // a stopped action's stop() may have changed things
            if (!e) return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = index_.find(target);
    if (it == index_.end()) return;
    Element& e = elements_[it->second];
    // The actions are moved to a local list and the node is taken out of the map before any stop()
    // runs. A stop() that adds an action to the node then gets a new element and does not disturb
    // this loop.
    std::vector<RefPtr<Action>> actions;
    actions.swap(e.more);
    actions.push_back(std::move(e.first));
    e.first = nullptr;
    e.dead = true;
    index_.erase(it);
    needsCompaction_ = true;
    for (auto& a : actions)
        if (a) a->stop();
}

void ActionManager::removeAllActions() {
    // The nodes are copied first, because each removal erases from the map.
    std::vector<Node*> targets;
    targets.reserve(index_.size());
    for (auto& [t, i] : index_) targets.push_back(t);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    const Element* e = find(target);
    if (!e) return nullptr;
    Action* found = nullptr;
    e->forEach([&](Action* a) {
        if (!found && a->tag() == tag) found = a;
    });
    return found;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(Node* target) const {
    const Element* e = find(target);
    if (!e) return 0;
    std::size_t n = 0;
    e->forEach([&](Action*) { ++n; });
    return n;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (auto& [t, i] : index_) n += getNumberOfRunningActionsInTarget(t);
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    const Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    // A step that calls back into update() must not advance the actions a second time.
    if (updating_) return;
    updating_ = true;
    const std::size_t n = elements_.size();  // nodes that get actions now start next frame
    // Elements are contiguous; their nodes and actions are not. Loading runs ahead in
    // stages, each level of a node's action tree once the level above has arrived.
    constexpr std::size_t kStage = 8;
    auto ahead = [&](std::size_t k) -> Element* {
        return k < n && !elements_[k].dead ? &elements_[k] : nullptr;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // For i = 0 this loads the node and first action of element 24, the parts of element 16
        // and the parts below those of element 8.
        if (Element* e = ahead(i + 3 * kStage)) {
            __builtin_prefetch(e->target);
            Action::prefetch(e->first.get());
        }
        if (Element* e = ahead(i + 2 * kStage); e && e->first) e->first->prefetchParts(0);
        if (Element* e = ahead(i + kStage); e && e->first) e->first->prefetchParts(1);
        if (elements_[i].dead || elements_[i].paused) continue;
        // Holds the node for the whole loop, as a step may drop the last other reference to it.
        RefPtr<Node> keepTarget(elements_[i].target);
        const std::size_t m = elements_[i].size();  // actions added now start next frame
        for (std::size_t j = 0; j < m; ++j) {
            RefPtr<Action> action = elements_[i].slot(j);
            if (!action) continue;
            // The element is looked up by index again after this, since a step that gives another
            // node its first action may make the vector grow and move.
            action->step(dt);
            // The step may have stopped this action, all of them, or paused the node.
            Element& e = elements_[i];
            if (e.dead) break;
            // If the slot no longer holds this action, the step removed it and it has already been
            // stopped; stopping it here would be a second time.
            if (e.slot(j) == action && action->isDone()) {
                e.slot(j) = nullptr;
                needsCompaction_ = true;
                action->stop();
            }
            if (e.paused) break;
        }
    }
    updating_ = false;
    if (needsCompaction_) compact();
}

void ActionManager::compact() {
    needsCompaction_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        Element& e = elements_[i];
        if (!e.dead) {
            e.dropEmptySlots();
            if (e.size() == 0) {
                index_.erase(e.target);
                continue;
            }
        }
        // A dead element is dropped without touching the map: its entry went when it was marked,
        // and the same node may have a new, live element there.
        if (e.dead) continue;
        if (out != i) {
            elements_[out] = std::move(e);
            // With A, a dead B and C, C moves from position 2 to 1 and its map entry must follow,
            // or find() would return the wrong element.
            index_[elements_[out].target] = out;
        }
        ++out;
    }
    elements_.resize(out);
}

}  // namespace eng
