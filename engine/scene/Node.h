// The scene-graph node: a tree of reference-counted nodes with a 2D transform, draw order,
// opacity and colour (optionally cascading to children), actions, per-frame updates and
// timers, and the running state (onEnter/onExit). Subclasses draw through draw(); visit()
// walks the tree in draw order. Depends on base/, time/Scheduler, action/ActionManager,
// render/Renderer and the scene manager (which owns the subsystems). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/time/Scheduler.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // Second-stage initialisation for subclasses' create(); false means creation failed.
    virtual bool init() { return true; }

    // --- tree -------------------------------------------------------------------------
    void addChild(RefPtr<Node> child);
    void addChild(RefPtr<Node> child, int localZOrder);
    void addChild(RefPtr<Node> child, int localZOrder, int tag);
    void addChild(RefPtr<Node> child, int localZOrder, const std::string& name);
    // cleanup stops the child's actions and timers (and those of its descendants).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return parent_; }
    // The scene at the root of this node's tree, or null when the root is not a scene.
    Scene* getScene() const;
    // In the order of adding until the next draw sorts them by z-order.
    const std::vector<RefPtr<Node>>& getChildren() const {
        return children_ ? *children_ : kNoChildren;
    }
    std::size_t getChildrenCount() const { return children_ ? children_->size() : 0; }
    bool hasChild(const Node* child) const { return child && child->parent_ == this; }
    // First direct child with the tag / name (null when none).
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const;
    void setName(const std::string& name);

    // Larger z draws later (in front); equal z keep the order of adding (or of the last
    // reorder). Children with negative z draw behind their parent.
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);
    void reorderChild(Node* child, int localZOrder);
    // Sorts the children into draw order now (visit does it lazily).
    void sortAllChildren() {
        if (!childrenSorted_) sortChildrenByZ();
    }

    // --- geometry ----------------------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& p) {
        position_ = p;
        localKept_ = false;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Fraction of the content size that sits at the position and that rotation and scale
    // turn around. (0, 0) for plain nodes; (0.5, 0.5) for sprites and menu items.
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);
    // When set the position names the node's bottom-left corner, whatever its anchor
    // (layers and scenes); rotation and scale still turn around the anchor.
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    void setIgnoreAnchorPointForPosition(bool ignore);

    float getScale() const { return scaleX_; }  // the x scale when they differ
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    // Degrees, clockwise-positive.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) {
        rotation_ = degrees;
        localKept_ = false;
    }
    // Degrees; x skew leans vertical lines, y skew horizontal ones.
    float getSkewX() const { return rare_ ? rare_->skewX : 0; }
    float getSkewY() const { return rare_ ? rare_->skewY : 0; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);

    // Maps the node's local space (origin at the bottom-left of its content) to its
    // parent's space. Kept while the node does not move (most of a scene stands still).
    Affine getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    // The content rectangle in the parent's space (axis-aligned bounds when turned).
    virtual Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // --- look --------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // 0..255. With cascading on, a node's displayed opacity is multiplied into its
    // children's (menus and menu items cascade by default).
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t getDisplayedOpacity() const {
        return parent_ && parent_->cascadeOpacity_ ? cascadedOpacity() : opacity_;
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    Color3B getDisplayedColor() const {
        return parent_ && parent_->cascadeColor_ ? cascadedColor() : color_;
    }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    // The displayed colour and opacity as one vertex colour.
    Color4B getDisplayedColor4B() const {
        return Color4B(getDisplayedColor(), getDisplayedOpacity());
    }

    // --- drawing -----------------------------------------------------------------------
    // toPixels maps the parent's local space to output pixels. Draws children with
    // negative z, then this node, then the rest; an invisible node and its children are
    // skipped.
    virtual void visit(Renderer& renderer, const Affine& parentToPixels);
    // toPixels maps this node's local space (origin at the bottom-left of its content) to
    // output pixels. Plain nodes draw nothing.
    virtual void draw(Renderer& renderer, const Affine& toPixels) {}

    // --- running state -----------------------------------------------------------------
    // Called when the node joins (leaves) a running scene; overrides must call these.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its descendants (before removal).
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- actions -----------------------------------------------------------------------
    // The node runs the action object itself (not a copy); returns it.
    Action* runAction(RefPtr<Action> action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- updates and timers (seconds scaled by the scheduler's time scale) ----------------
    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Timers under a key unique per node (see Scheduler::schedule).
    void schedule(Scheduler::Callback callback, float interval, const std::string& key);
    void schedule(Scheduler::Callback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Holds this node's actions, updates, timers and touch/key listeners (not its
    // children's); resume undoes it.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // The subsystems of the scene manager this node was made under.
    Scheduler& getScheduler() const;
    ActionManager& getActionManager() const;
    EventDispatcher& getEventDispatcher() const;

    // Draw-order position stamp, for listeners sorted by scene-graph priority.
    std::uint64_t orderOfArrival() const { return orderOfArrival_; }

  private:
    // What few nodes have, kept out of the node so that the many plain ones stay small.
    struct Rare {
        std::string name;
        float skewX = 0, skewY = 0;
    };
    static inline const std::vector<RefPtr<Node>> kNoChildren;

    Rare& rare();
    std::vector<RefPtr<Node>>& childList();
    void insertChild(RefPtr<Node> child, int localZOrder);
    void detachChild(std::size_t index, bool cleanup);
    [[gnu::noinline]] void visitWithChildren(Renderer& renderer, const Affine& toPixels);
    const Affine& localTransform() const;
    Affine workedOutLocalTransform() const;
    [[gnu::noinline]] Affine skewedTransform() const;
    Affine withAnchorAtPosition(Affine m) const;
    std::uint8_t cascadedOpacity() const;
    Color3B cascadedColor() const;
    void sortChildrenByZ();
    // Whether the scene manager this node was made under is still the shared one.
    bool managerAlive() const;

    // Every frame touches each node's fields twice (its update, then the draw walk), and a
    // crowd of nodes outgrows the caches, so they are packed tight: what updates and actions
    // write first, next to the reference count; what drawing reads next; the rest out of
    // line or last, before a subclass's own fields.
    float rotation_ = 0;
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    bool visible_ = true;
    bool childrenSorted_ = true;
    bool ignoreAnchorForPosition_ : 1 = false;
    bool cascadeOpacity_ : 1 = false;
    bool cascadeColor_ : 1 = false;
    bool running_ : 1 = false;
    mutable bool localKept_ : 1 = false;  // local_ holds the local transform
    bool paused_ : 1 = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    int localZOrder_ = 0;
    Vec2 anchorPoint_;
    Size contentSize_;
    int tag_ = kInvalidTag;
    Node* parent_ = nullptr;
    std::unique_ptr<std::vector<RefPtr<Node>>> children_;  // null until the first child
    mutable Affine local_;                                 // see localKept_

    std::uint64_t orderOfArrival_ = 0;
    std::unique_ptr<Rare> rare_;  // null until named or skewed
    // The shared scene manager this node was made under (which owns the scheduler, action
    // manager and dispatcher), told apart from a later one. Last, so that a subclass's small
    // fields fill the rest of the eight bytes.
    std::uint32_t generation_;
};

}  // namespace eng
