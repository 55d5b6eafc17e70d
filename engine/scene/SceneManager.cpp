/*
 * Holds the shared manager and drives each frame. A scene request only fills next_, where a newer
 * one overwrites it, and applyPendingScene makes the swap between the scheduler update and
 * drawing. A fade is itself a scene: it takes over the outgoing scene on its first pass through
 * applyPendingScene, and on a second pass gives way to the scene it brought in. Input waits in its
 * own queue until the next step.
 */
#include "engine/scene/SceneManager.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/time/MainThreadQueue.h"

namespace eng {

namespace {
std::unique_ptr<SceneManager>& sharedSlot() {
    static std::unique_ptr<SceneManager> instance;
    return instance;
}
// Which shared instance is alive (0: none), so nodes that outlive one leave it alone.
std::uint64_t g_sharedGeneration = 0;
std::uint64_t g_lastGeneration = 0;
}  // namespace

SceneManager& SceneManager::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<SceneManager>();
        // The counter only rises from 1, so a later shared instance can't be mistaken for an
        // earlier one, and 0 stays free to mean none.
        slot->generation_ = g_sharedGeneration = ++g_lastGeneration;
    }
    return *slot;
}

void SceneManager::resetShared() {
    // In place, so references to the shared instance (the desktop loop's) stay valid.
    if (auto& slot = sharedSlot()) slot->resetState();
}

SceneManager::SceneManager() : actionManager_(make<ActionManager>()) {
    scheduleActionManager();
}

void SceneManager::scheduleActionManager() {
    ActionManager* am = actionManager_.get();
    // The raw pointer is both the target key and the capture, so the destructor unschedules it
    // before the members go.
    scheduler_.scheduleUpdate(am, Scheduler::kSystemPriority, [am](float dt) { am->update(dt); });
}

void SceneManager::resetState() {
    // Scenes go first, while the subsystems their nodes use are whole.
    next_ = nullptr;
    exitRunningScene();
    input_.clear();
    actionManager_->removeAllActions();
    scheduler_.unscheduleAll();
    scheduler_.setTimeScale(1.0f);
    // unscheduleAll also dropped the action manager's own update; without this, actions would
    // stand still after a reset.
    scheduleActionManager();
    dispatcher_.reset();
    paused_ = false;
    animating_ = true;
    quitRequested_ = false;
    displayStats_ = false;
    animationInterval_ = 1.0 / 60.0;
    totalFrames_ = 0;
    elapsedTime_ = 0;
    designSize_ = {1024, 614};
    frameSize_ = {};
    renderer_ = nullptr;
    clearColor_ = {0, 0, 0, 255};
}

std::uint64_t SceneManager::sharedGeneration() {
    return g_sharedGeneration;
}

SceneManager::~SceneManager() {
    next_ = nullptr;
    exitRunningScene();
    scheduler_.unscheduleAllForTarget(actionManager_.get());
    // An instance made directly keeps generation 0 and must not mark the shared one as gone.
    if (generation_ != 0 && generation_ == g_sharedGeneration) g_sharedGeneration = 0;
}

void SceneManager::runWithScene(RefPtr<Scene> scene) {
    // With a scene running or waiting this is a plain replacement, so a null scene is then
    // ignored.
    if (running_ || next_) return replaceScene(std::move(scene));
    next_ = std::move(scene);
}

void SceneManager::replaceScene(RefPtr<Scene> scene) {
    if (scene) next_ = std::move(scene);
}

void SceneManager::replaceSceneWithFade(RefPtr<Scene> scene, float duration, Color3B color) {
    if (scene) next_ = RefPtr<Scene>(TransitionFade::create(duration, std::move(scene), color));
}

void SceneManager::applyPendingScene() {
    if (!next_) return;
    RefPtr<Scene> next = std::move(next_);
    // Emptied before any callback runs, so a scene that asks for a replacement in onEnter queues
    // it for the next step instead of losing it.
    next_ = nullptr;
    auto* incoming = dynamic_cast<TransitionFade*>(next.get());
    auto* current = dynamic_cast<TransitionFade*>(running_.get());

    if (current && current->isFinished() && current->getInScene() == next.get()) {
        // The transition is over: its incoming scene is already running.
        RefPtr<Scene> transition = std::move(running_);
        // transition keeps the object behind current alive here. The incoming scene is taken out
        // before the transition exits and is cleaned up, and it gets no second onEnter, only the
        // finish call below.
        running_ = current->releaseInScene();
        transition->onExit();
        transition->cleanup();
        running_->onEnterTransitionDidFinish();
        return;
    }
    if (incoming) {
        // The outgoing scene is handed over without exit calls, since the fade still has to show
        // it; it is null when nothing was running.
        incoming->setOutScene(std::move(running_));
    } else {
        exitRunningScene();
    }
    running_ = std::move(next);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void SceneManager::exitRunningScene() {
    if (!running_) return;
    RefPtr<Scene> old = std::move(running_);
    // Cleared first, so getRunningScene gives null during the exit callbacks, while old keeps the
    // scene alive until cleanup returns.
    running_ = nullptr;
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
}

void SceneManager::queueTouch(TouchPhase phase, int id, Vec2 designPoint) {
    // Touches and keys share one queue, which preserves their order relative to each other.
    input_.push_back(InputEvent{false, phase, id, designPoint, KeyCode::None, false});
}

void SceneManager::queueKey(KeyCode key, bool pressed) {
    input_.push_back(InputEvent{true, TouchPhase::Began, 0, {}, key, pressed});
}

void SceneManager::deliverQueuedInput() {
    while (!input_.empty()) {
        // Copied and popped before dispatch, so a handler may queue more input; the loop delivers
        // that in the same step.
        InputEvent e = input_.front();
        input_.pop_front();
        if (e.isKey)
            dispatcher_.dispatchKey(e.key, e.pressed);
        else
            dispatcher_.dispatchTouch(e.phase, e.id, e.point);
    }
}

void SceneManager::step(float dt) {
    if (!animating_) return;
    deliverQueuedInput();
    MainThreadQueue::shared().drain();
    if (!paused_) {
        scheduler_.update(dt);
        // Adds scaled time: a dt of 0.5 at time scale 2 counts as 1 second.
        elapsedTime_ += static_cast<double>(dt) * scheduler_.timeScale();
    }
    // Outside the pause check, so scenes change while paused too, and the new scene is drawn in
    // the frame it enters.
    applyPendingScene();
    render();
    ++totalFrames_;
}

void SceneManager::pause() {
    paused_ = true;
}
void SceneManager::resume() {
    paused_ = false;
}

Size SceneManager::getFrameSize() const {
    if (frameSize_.width > 0 && frameSize_.height > 0) return frameSize_;
    if (renderer_) return renderer_->outputSize();
    return designSize_;
}

void SceneManager::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // Non-positive sizes are ignored, which keeps the divisions by designSize_ valid.
    if (width > 0 && height > 0) designSize_ = {width, height};
}

float SceneManager::getScaleX() const {
    return getFrameSize().width / designSize_.width;
}
float SceneManager::getScaleY() const {
    return getFrameSize().height / designSize_.height;
}

Vec2 SceneManager::convertFrameToDesign(Vec2 p) const {
    const Size f = getFrameSize();
    // Flips y as well as scaling: in a 2048x1228 frame over 1024x614, pixel (200, 28) becomes
    // (100, 600).
    return {p.x / getScaleX(), (f.height - p.y) / getScaleY()};
}

Affine SceneManager::rootTransform() const {
    const Size out = renderer_ ? renderer_->outputSize() : getFrameSize();
    const float sx = out.width / designSize_.width;
    const float sy = out.height / designSize_.height;
    // The negative y scale plus the height offset turns y over: with 1228 output rows over 614
    // points, y = 614 lands on row 0 and y = 0 on row 1228.
    return Affine{sx, 0, 0, -sy, 0, out.height};
}

void SceneManager::render() {
    if (!renderer_) return;
    renderer_->beginFrame(clearColor_);
    if (running_) running_->visit(*renderer_, rootTransform());
    renderer_->endFrame();
}

}  // namespace eng
