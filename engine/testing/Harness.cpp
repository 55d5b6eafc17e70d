/*
 * Drives the engine without a window, so a test can start a scene, feed it time and input, and
 * look up nodes. Construction clears the shared caches, queue and scene manager, then points them
 * at the chosen renderer and sizes; destruction clears them again. Since that state is
 * process-wide, two harnesses alive at once would disturb each other. Time moves only through
 * step(), while touches and keys go straight to the event dispatcher between frames.
 */
#include "engine/testing/Harness.h"

#include <cmath>
#include <functional>

#include "engine/media/AnimationCache.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/NodeGeometry.h"
#include "engine/skeleton/SkeletonDataCache.h"
#include "engine/time/MainThreadQueue.h"

namespace eng {

void Harness::resetGlobalState() {
    // Drops tasks left by an earlier test without running them, so they cannot fire in the next
    // test's first frame.
    MainThreadQueue::shared().clear();
    SceneManager::resetShared();
    AnimationCache::shared().removeAll();
    SpriteFrameCache::shared().removeSpriteFrames();
    TextureCache::shared().removeAllTextures();
    SkeletonDataCache::shared().clear();
}

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(options), nullRenderer_(options.frameSize) {
    // Runs before the log capture exists, so lines logged by this clean-up stay out of log().
    resetGlobalState();
    echoWas_ = Log::echoesToStderr();
    Log::setEchoToStderr(options_.echoLog);
    log_ = std::make_unique<LogCapture>();
    Renderer* renderer = options_.renderer ? options_.renderer : &nullRenderer_;
    SceneManager& sm = manager();
    sm.setRenderer(renderer);
    sm.setFrameSize(options_.frameSize);
    sm.setDesignResolutionSize(options_.designSize.width, options_.designSize.height,
                               ResolutionPolicy::ExactFit);
    sm.setAnimationInterval(options_.frameSeconds);
    TextureCache::shared().setRenderer(renderer);
}

Harness::~Harness() {
    resetGlobalState();
    // The shared cache outlives this object, and nullRenderer_ is destroyed right after this body,
    // so the pointer must be cleared here.
    TextureCache::shared().setRenderer(nullptr);
    log_.reset();
    Log::setEchoToStderr(echoWas_);
}

void Harness::run(RefPtr<Scene> scene) {
    manager().runWithScene(std::move(scene));
    // A zero step leaves now() unchanged.
    step(0.0f);
}

void Harness::step(float dt) {
    now_ += dt;  // callbacks during the frame see the time it reaches
    manager().step(dt);
}

void Harness::advance(double seconds) {
    if (seconds <= 0) return;
    // At 1/60 s per frame, 0.1 s gives 6 frames; 0.001 s rounds to 0 and is raised to 1.
    const long frames = std::max(1L, std::lround(seconds / options_.frameSeconds));
    for (long i = 0; i < frames; ++i) step();
}

void Harness::touchDown(Vec2 p, int id) {
    manager().getEventDispatcher().dispatchTouch(TouchPhase::Began, id, p);
}

void Harness::touchMove(Vec2 p, int id) {
    manager().getEventDispatcher().dispatchTouch(TouchPhase::Moved, id, p);
}

void Harness::touchUp(Vec2 p, int id) {
    manager().getEventDispatcher().dispatchTouch(TouchPhase::Ended, id, p);
}

void Harness::touchCancel(int id) {
    // The dispatcher keeps the finger's last place; the point is not used for cancel.
    manager().getEventDispatcher().dispatchTouch(TouchPhase::Cancelled, id, {});
}

void Harness::tap(Vec2 p, int id) {
    touchDown(p, id);
    touchUp(p, id);
}

bool Harness::tapNode(const Node* node) {
    // True means only that the touch was sent, not that this node handled it.
    if (!node || !isVisibleOnScreen(node)) return false;
    tap(worldCentre(node));
    return true;
}

void Harness::pressKey(KeyCode key) {
    auto& d = manager().getEventDispatcher();
    d.dispatchKey(key, true);
    d.dispatchKey(key, false);
}

namespace {
// Tests a node before its children, so the root itself can match and the first of several matches
// wins.
Node* findDepthFirst(Node* root, const std::function<bool(const Node&)>& match) {
    if (!root) return nullptr;
    if (match(*root)) return root;
    for (auto& c : root->getChildren())
        if (Node* found = findDepthFirst(c.get(), match)) return found;
    return nullptr;
}
}  // namespace

Node* Harness::findByTag(int tag, Node* root) {
    return findDepthFirst(root ? root : runningScene(),
                          [tag](const Node& n) { return n.getTag() == tag; });
}

Node* Harness::findByName(const std::string& name, Node* root) {
    return findDepthFirst(root ? root : runningScene(),
                          [&name](const Node& n) { return n.getName() == name; });
}

Node* Harness::findPath(std::initializer_list<PathStep> path, Node* root) {
    Node* n = root ? root : runningScene();
    for (const PathStep& s : path) {
        // Catches both a missing start node and a failed earlier step; an empty path returns the
        // start node itself.
        if (!n) return nullptr;
        n = std::holds_alternative<int>(s) ? n->getChildByTag(std::get<int>(s))
                                           : n->getChildByName(std::get<std::string>(s));
    }
    return n;
}

bool Harness::isVisibleOnScreen(const Node* node) {
    if (!node || node->getDisplayedOpacity() == 0) return false;
    const Node* top = node;
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        top = n;
    }
    // The loop leaves `top` at the root of the node's tree, so a node in a detached tree or
    // another scene fails here even if every ancestor is visible.
    return top == runningScene() && node->isRunning();
}

Rect Harness::worldBoundingBox(const Node* node) {
    return eng::worldBoundingBox(node);
}

Vec2 Harness::worldCentre(const Node* node) {
    return eng::worldCentre(node);
}

}  // namespace eng
