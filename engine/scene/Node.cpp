/*
 * Links nodes into a tree, works out where each one lands in its parent, and passes drawing and
 * the running state down from parent to child. A parent holds counted references to its children
 * while the way back up is a plain pointer, so removal and destruction have to clear it. Adding or
 * reordering only marks the list unsorted; the next visit sorts it before drawing. Actions, timers
 * and listeners live in the shared scene manager under the node's address and must be taken out
 * there before the node goes. The running and paused flags decide whether newly added actions and
 * timers start held.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Angles.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {
// One counter serves all parents, so no two stamps are equal and a later add or reorder has the
// higher one. A node that was never added keeps 0.
std::uint64_t g_arrival = 0;
constexpr float kPi = 3.14159265358979323846f;

// The shared scene manager's, made first if need be.
std::uint32_t sharedManagerGeneration() {
    // Must come before the generation is read: a node that recorded the value from before the
    // manager existed would never match in managerAlive, and its destructor would leave its
    // entries behind.
    SceneManager::shared();
    return static_cast<std::uint32_t>(SceneManager::sharedGeneration());
}
}  // namespace

RefPtr<Node> Node::create() {
    return make<Node>();
}

Node::Node() : generation_(sharedManagerGeneration()) {}

Node::~Node() {
    // A node that outlived its scene manager (held past a test's reset) has nothing left there.
    if (managerAlive()) {
        // The managers know this node by its bare address, so entries left here would point at
        // freed memory. The check above also matters because the getters go through shared(),
        // which would make a new manager just to clean up in it.
        getActionManager().removeAllActionsFromTarget(this);
        getScheduler().unscheduleAllForTarget(this);
        getEventDispatcher().removeEventListenersForTarget(this);
    }
    // A child held elsewhere outlives this node, and its parent pointer would dangle. It gets no
    // onExit or cleanup call from here.
    for (auto& c : getChildren()) c->parent_ = nullptr;
}

bool Node::managerAlive() const {
    const std::uint64_t shared = SceneManager::sharedGeneration();
    // Zero means there is no shared manager now. The stored generation has 32 bits, so the current
    // one is cut to the same width before comparing.
    return shared != 0 && generation_ == static_cast<std::uint32_t>(shared);
}

// The shared instance is reset in place, never replaced while the program runs, so it is
// the one every node was made under.
Scheduler& Node::getScheduler() const {
    return SceneManager::shared().getScheduler();
}
ActionManager& Node::getActionManager() const {
    return SceneManager::shared().getActionManager();
}
EventDispatcher& Node::getEventDispatcher() const {
    return SceneManager::shared().getEventDispatcher();
}

Node::Rare& Node::rare() {
    // Made on the first write. The setters test for a default value first, so naming a node "" or
    // setting a skew of 0 allocates nothing.
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

std::vector<RefPtr<Node>>& Node::childList() {
    if (!children_) children_ = std::make_unique<std::vector<RefPtr<Node>>>();
    return *children_;
}

const std::string& Node::getName() const {
    // The method returns a reference, so the empty name needs storage that outlives the call.
    static const std::string unnamed;
    return rare_ ? rare_->name : unnamed;
}

void Node::setName(const std::string& name) {
    // An empty name still has to be written when the rare part exists, or the old name would stay.
    if (!name.empty() || rare_) rare().name = name;
}

// --- tree ------------------------------------------------------------------------------

void Node::insertChild(RefPtr<Node> child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++g_arrival;
    // Parent and list are in place before onEnter runs, so the callback can already reach its
    // parent and scene.
    child->parent_ = this;
    childList().push_back(child);
    childrenSorted_ = false;
    // Under a parent that is not running the child waits for the parent's own onEnter. Under a
    // running one it must catch up here, both steps in a row.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(RefPtr<Node> child) {
    // Read in its own statement, because within the call the move could empty child first. A null
    // child gets 0 and is refused by the next overload.
    const int z = child ? child->localZOrder_ : 0;
    addChild(std::move(child), z);
}

void Node::addChild(RefPtr<Node> child, int localZOrder) {
    if (!child || child.get() == this) return;
    if (child->parent_) {
        logWarning("Node::addChild: child already has a parent");
        // The child stays where it was; to move a node, remove it from its old parent first.
        return;
    }
    insertChild(std::move(child), localZOrder);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, int tag) {
    // Set before adding, so that an onEnter set off by the add already sees the tag.
    if (child) child->setTag(tag);
    addChild(std::move(child), localZOrder);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(std::move(child), localZOrder);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // Needs an existing list and a valid index; removeChild makes sure of both by finding the
    // child first.
    std::vector<RefPtr<Node>>& children = *children_;
    RefPtr<Node> child = children[index];  // alive until every step is done
    // The exit calls run while the parent pointer is still set, so they can still look up the
    // tree. Children of a parent that is not running get no exit calls.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // onExit may have changed the list; find the child again.
    auto it = std::find(children.begin(), children.end(), child);
    // Not found means a callback already took the child out, and there is nothing left to erase.
    if (it != children.end()) children.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    const std::vector<RefPtr<Node>>& children = getChildren();
    auto it = std::find(children.begin(), children.end(), child);
    if (it != children.end()) detachChild(static_cast<std::size_t>(it - children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    // Taking the whole list out first lets callbacks add or remove children without disturbing the
    // loop, and keeps the old ones alive through it. During those callbacks getChildren() no
    // longer shows them.
    if (children_) old.swap(*children_);
    for (auto& child : old) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns; use
    // no member after it.
    if (parent_) parent_->removeChild(this, cleanup);
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the first in list order wins, and sorting for a draw can change that
    // order.
    for (auto& c : getChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : getChildren())
        if (c->getName() == name) return c.get();
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // Goes through the parent, which must restamp the child and mark its list unsorted.
        // Without a parent the value just waits for addChild(child), which reads it.
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // The new stamp puts the child behind its equals in the list, even at an unchanged z: with A
    // stamped 1 and B stamped 2, both at z 0, reordering A stamps it 3 and the order becomes B, A.
    child->orderOfArrival_ = ++g_arrival;
    childrenSorted_ = false;
}

void Node::sortChildrenByZ() {
    childrenSorted_ = true;
    if (!children_) return;
    // Sorts by z, then by stamp: (z 0, stamp 1), (z -1, stamp 2), (z 0, stamp 3) becomes stamps 2,
    // 1, 3.
    std::stable_sort(
        children_->begin(), children_->end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
            return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                      : a->orderOfArrival_ < b->orderOfArrival_;
        });
    childrenSorted_ = true;
}

// --- geometry --------------------------------------------------------------------------

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    localKept_ = false;
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    // The size counts because the anchor is a fraction of it: a new size moves the anchor in
    // points and with it the translation.
    localKept_ = false;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    localKept_ = false;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    localKept_ = false;
}

void Node::setSkewX(float degrees) {
    // A zero still has to be stored when the rare part exists, since it may replace an older skew.
    if (degrees != 0 || rare_) rare().skewX = degrees;
    localKept_ = false;
}

void Node::setSkewY(float degrees) {
    if (degrees != 0 || rare_) rare().skewY = degrees;
    localKept_ = false;
}

// parent <- translate(pos) * rotate * skew * scale * translate(-anchor) <- local. Inline
// here, so that the draw walk does not pay a call and a copy for it on every node.
// Kept until a setter changes what it is made of.
[[gnu::always_inline]] inline const Affine& Node::localTransform() const {
    // A setter for anything the matrix is made of must clear this flag, or the node keeps drawing
    // at its old place. The reference returned is to the kept member, which the next rebuild
    // overwrites.
    if (!localKept_) {
        local_ = workedOutLocalTransform();
        localKept_ = true;
    }
    return local_;
}

[[gnu::always_inline]] inline Affine Node::workedOutLocalTransform() const {
    if (rare_ && (rare_->skewX != 0 || rare_->skewY != 0)) return skewedTransform();
    Affine m = Affine::scaling(scaleX_, scaleY_);
    if (rotation_ != 0) {
        // rotate * scale written out (clockwise in a y-up space), without multiplying zeros.
        float sn, cs;
        sinCosDegrees(rotation_, sn, cs);
        // At 90 degrees and scale 1 this is {0, -1, 1, 0}, which takes (1, 0) to (0, -1): a point
        // on the right turns down, so clockwise.
        m = {cs * scaleX_, -sn * scaleX_, sn * scaleY_, cs * scaleY_, 0, 0};
    }
    return withAnchorAtPosition(m);
}

Affine Node::skewedTransform() const {
    // x gains tan(skewX) times y, and y gains tan(skewY) times x. With a skewX of 45 degrees, (0,
    // 10) goes to (10, 10).
    const Affine skew{
        1, std::tan(rare_->skewY * kPi / 180.0f), std::tan(rare_->skewX * kPi / 180.0f), 1, 0, 0};
    Affine m = skew * Affine::scaling(scaleX_, scaleY_);
    // Multiplied on the left, so that rotation applies last, after scale and skew.
    if (rotation_ != 0) m = Affine::rotationDegrees(rotation_) * m;
    return withAnchorAtPosition(m);
}

// m with the translation that puts the anchor at the position.
[[gnu::always_inline]] inline Affine Node::withAnchorAtPosition(Affine m) const {
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 pos = position_;
    // At scale 1 without rotation or skew this cancels the subtraction below, and the bottom-left
    // corner lands on the position.
    if (ignoreAnchorForPosition_) pos += anchor;
    // Solves for the translation that takes the anchor to pos; any translation already in m is
    // overwritten. Size 100 x 50, anchor (0.5, 0.5), scale 2 and position (200, 100) give an
    // anchor of (50, 25) and a translation of (200 - 100, 100 - 50) = (100, 50).
    m.tx = pos.x - (m.a * anchor.x + m.c * anchor.y);
    m.ty = pos.y - (m.b * anchor.x + m.d * anchor.y);
    return m;
}

Affine Node::getNodeToParentTransform() const {
    return localTransform();
}

Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    // Each ancestor's matrix goes on the left, so the node's own applies first. The product is not
    // kept; the whole chain is multiplied again on each call.
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Rect Node::getBoundingBox() const {
    // Covers this node's content size only; children reaching outside it do not widen the box.
    return getNodeToParentTransform().applyRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // Walks to the root and inverts at each call; for many points, get the inverse once and apply
    // it to them.
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor offset is in local units, so it is added before mapping; added afterwards it
    // would miss the scale and rotation.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// --- look ------------------------------------------------------------------------------

std::uint8_t Node::cascadedOpacity() const {
    // Wider than a byte because the product reaches 255 * 255 = 65025 before the division.
    unsigned o = opacity_;
    // Stops at the first ancestor that does not cascade, even if one above it does. Divisions
    // round down at each level: 200 under 128 gives 25600 / 255 = 100, and under another 128 it
    // gives 50.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_)
        o = o * p->opacity_ / 255;
    return static_cast<std::uint8_t>(o);
}

Color3B Node::cascadedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    // Same walk as for opacity, by channel: a parent's 255 leaves a channel as it is, 0 turns it
    // off.
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

// --- drawing ---------------------------------------------------------------------------

namespace {

// What visit and draw read: a node spans about four cache lines (a sprite's own fields
// come last).
void prefetchForVisit(const Node* n) {
    const char* p = reinterpret_cast<const char*>(n);
    // Prefetching is only a hint and cannot fault, so running past the end of a small node does
    // not matter.
    for (int line = 0; line < 4; ++line) __builtin_prefetch(p + 64 * line);
}

}  // namespace

void Node::visit(Renderer& renderer, const Affine& parentToPixels) {
    // Returns before the children too, which is how hiding a node hides its whole subtree.
    if (!visible_) return;
    const Affine toPixels = parentToPixels * localTransform();
    if (!children_ || children_->empty())
        draw(renderer, toPixels);
    else
        visitWithChildren(renderer, toPixels);
}

// Out of line, so that the visit of a leaf (most nodes) is a short call.
void Node::visitWithChildren(Renderer& renderer, const Affine& toPixels) {
    sortAllChildren();
    // A reference, not a copy, to spare the draw walk the counting; visits and draws must not add
    // or remove children of this node.
    const std::vector<RefPtr<Node>>& children = *children_;
    // Children are separate allocations: start loading one a few places ahead of its visit.
    constexpr std::size_t kAhead = 8;
    auto visitChild = [&](std::size_t i) {
        if (i + kAhead < children.size()) prefetchForVisit(children[i + kAhead].get());
        children[i]->visit(renderer, toPixels);
    };
    std::size_t i = 0;
    // Relies on the sort above: the negative ones come first, so the loop can stop at the first z
    // of 0 or more. With z -1, 0, 2 it visits one child, then this node draws, and the last loop
    // goes on from the same i.
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) visitChild(i);
    draw(renderer, toPixels);
    for (; i < children.size(); ++i) visitChild(i);
}

// --- running state ---------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added during their callbacks enters at once
    // through insertChild; the running check below then keeps it from entering twice.
    running_ = true;
    // Starts the actions and timers that were added while the node was off stage. It also lifts a
    // pause() made before entering.
    resume();
    std::vector<RefPtr<Node>> children = getChildren();  // a child's onEnter may change the list
    for (auto& c : children)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // A separate pass, so that when a subtree is added its nodes have all had onEnter before this
    // step begins.
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& c : children)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // The node stays paused after leaving, until the next onEnter resumes it.
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> children = getChildren();
    // The copy keeps the children alive, and the checks skip those that a sibling's callback has
    // removed or already taken off stage.
    for (auto& c : children)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    // Listeners are not touched here; they stay registered until the destructor.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children = getChildren();
    for (auto& c : children) c->cleanup();
}

// --- actions ---------------------------------------------------------------------------

Action* Node::runAction(RefPtr<Action> action) {
    // Taken before the move empties the pointer. The caller gets no reference of its own.
    Action* a = action.get();
    // On a node that is off stage or paused the action is added held, and resume() lets it go.
    getActionManager().addAction(std::move(action), this, !running_ || paused_);
    return a;
}

void Node::stopAction(Action* action) {
    getActionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    getActionManager().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    getActionManager().removeAllActionsByTag(tag, this);
}
void Node::stopAllActions() {
    getActionManager().removeAllActionsFromTarget(this);
}
Action* Node::getActionByTag(int tag) const {
    return getActionManager().getActionByTag(tag, const_cast<Node*>(this));
}
std::size_t Node::getNumberOfRunningActions() const {
    return getActionManager().getNumberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- updates and timers ----------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler().scheduleUpdateFunction(
        this, priority, [](Ref* self, float dt) { static_cast<Node*>(self)->update(dt); },
        !running_ || paused_);
}

void Node::unscheduleUpdate() {
    getScheduler().unscheduleUpdate(this);
}

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Held under the same condition as actions, so a timer set up before the node enters does not
    // run down early.
    getScheduler().schedule(std::move(callback), this, key, interval, repeat, delay,
                            !running_ || paused_);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    getScheduler().scheduleOnce(std::move(callback), this, key, delay, !running_ || paused_);
}

void Node::unschedule(const std::string& key) {
    getScheduler().unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
    return getScheduler().isScheduled(key, const_cast<Node*>(this));
}
void Node::unscheduleAllCallbacks() {
    getScheduler().unscheduleAllForTarget(this);
}

void Node::pause() {
    // Remembered besides telling the managers, because those calls come only once: whatever is
    // added later reads this flag to start held.
    paused_ = true;
    getScheduler().pauseTarget(this);
    getActionManager().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    getScheduler().resumeTarget(this);
    getActionManager().resumeTarget(this);
}

}  // namespace eng
