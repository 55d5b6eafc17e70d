/*
 * Parks scene requests and input in next_ and input_ until step takes them up, so a scene that
 * asks for its own replacement keeps running until the frame's updates are over. A running scene
 * leaves either through exitRunningScene or by being handed to a fade, and applyPendingScene takes
 * the incoming scene back from a finished fade. Touch conversion, scales and drawing all derive
 * from designViewport, which places the design area in a frame. The shared instance is made on
 * first use and carries a generation number that its destructor withdraws.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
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
        // Numbers only go up, so one remembered from a destroyed instance can't match a later one.
        // Instances built directly keep 0.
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
    // The callback holds a bare pointer, so it has to be unscheduled before the action manager
    // goes, as the destructor does. Running as a scheduler update makes actions stop with pause
    // and follow the time scale.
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
    // unscheduleAll dropped the action manager's update too; without this, actions would stand
    // still after a reset.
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
    policy_ = ResolutionPolicy::ExactFit;
    frameSize_ = {};
    bandTouches_.clear();
    cover_ = nullptr;
    frameSizeHandler_ = nullptr;
    seenFrameSize_ = {};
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
    // A directly built instance has generation 0 and must leave the shared number alone.
    if (generation_ != 0 && generation_ == g_sharedGeneration) g_sharedGeneration = 0;
}

void SceneManager::runWithScene(RefPtr<Scene> scene) {
    if (running_ || next_) return replaceScene(std::move(scene));
    next_ = std::move(scene);
}

void SceneManager::replaceScene(RefPtr<Scene> scene) {
    // The last request before the change wins; null leaves an earlier one standing.
    if (scene) next_ = std::move(scene);
}

void SceneManager::replaceSceneWithFade(RefPtr<Scene> scene, float duration, Color3B color) {
    if (scene) next_ = RefPtr<Scene>(TransitionFade::create(duration, std::move(scene), color));
}

void SceneManager::applyPendingScene() {
    if (!next_) return;
    RefPtr<Scene> next = std::move(next_);
    // Emptied before any scene callback runs, so a scene requested from onEnter or onExit waits
    // for the next step.
    next_ = nullptr;
    auto* incoming = dynamic_cast<TransitionFade*>(next.get());
    auto* current = dynamic_cast<TransitionFade*>(running_.get());

    if (current && current->isFinished() && current->getInScene() == next.get()) {
        // The transition is over: its incoming scene is already running.
        RefPtr<Scene> transition = std::move(running_);
        // The local reference keeps the transition alive, so current stays valid once running_ is
        // reassigned.
        running_ = current->releaseInScene();
        transition->onExit();
        transition->cleanup();
        running_->onEnterTransitionDidFinish();
        return;
    }
    if (incoming) {
        // No exit calls here: the old scene passes to the fade, which still has to show it.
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
    // Held locally so the scene outlives its exit callbacks, during which getRunningScene gives
    // null.
    RefPtr<Scene> old = std::move(running_);
    running_ = nullptr;
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
}

void SceneManager::queueTouch(TouchPhase phase, int id, Vec2 designPoint) {
    input_.push_back(InputEvent{false, phase, id, designPoint, KeyCode::None, false});
}

void SceneManager::queueKey(KeyCode key, bool pressed) {
    input_.push_back(InputEvent{true, TouchPhase::Began, 0, {}, key, pressed});
}

bool SceneManager::covered() const {
    return cover_ && cover_->isVisible();
}

void SceneManager::deliverQueuedInput() {
    while (!input_.empty()) {
        InputEvent e = input_.front();
        // Removed before dispatch, so a handler may queue more events; they go out in this same
        // loop.
        input_.pop_front();
        // Covered input is dropped, not postponed. The check is made per event because a handler
        // may change the cover midway.
        if (covered()) continue;
        if (e.isKey) {
            dispatcher_.dispatchKey(e.key, e.pressed);
            continue;
        }
        const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
        if (bandTouches_.count(e.id)) {
            // A Began under a remembered id is a new touch and is judged afresh below; other
            // phases of the old touch are swallowed.
            if (ends || e.phase == TouchPhase::Began) bandTouches_.erase(e.id);
            if (e.phase != TouchPhase::Began) continue;
        }
        // The edges count as inside: with a design width of 1024, x = 1024 is in and 1025 is out.
        const bool inBand = e.point.x < 0 || e.point.y < 0 || e.point.x > designSize_.width ||
                            e.point.y > designSize_.height;
        if (e.phase == TouchPhase::Began && policy_ == ResolutionPolicy::Keep && inBand) {
            bandTouches_.insert(e.id);
            continue;
        }
        dispatcher_.dispatchTouch(e.phase, e.id, e.point);
    }
}

void SceneManager::step(float dt) {
    if (!animating_) return;
    if (frameSizeHandler_) {
        const Size frame = getFrameSize();
        if (frame.width != seenFrameSize_.width || frame.height != seenFrameSize_.height) {
            // Stored before the call, so a size the handler itself sets is noticed at the next
            // step.
            seenFrameSize_ = frame;
            frameSizeHandler_(frame);
        }
    }
    deliverQueuedInput();
    MainThreadQueue::shared().drain();
    if (!paused_) {
        scheduler_.update(dt);
        // At time scale 2, a dt of 0.5 adds 1 second.
        elapsedTime_ += static_cast<double>(dt) * scheduler_.timeScale();
    }
    // Outside the paused check, so scenes can still change while paused.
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

void SceneManager::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that isn't positive keeps the previous one, which the scales divide by; the policy
    // changes regardless.
    if (width > 0 && height > 0) designSize_ = {width, height};
    policy_ = policy;
}

Rect SceneManager::designViewport(Size frame) const {
    if (policy_ == ResolutionPolicy::ExactFit || frame.width <= 0 || frame.height <= 0)
        return {0, 0, frame.width, frame.height};
    // The smaller ratio makes both sides fit. Design 1024x614 in a 2048x1400 frame: min(2, 2.28) =
    // 2, so the area is 2048x1228 with bands of 86 above and below.
    const float scale =
        std::min(frame.width / designSize_.width, frame.height / designSize_.height);
    const float w = designSize_.width * scale, h = designSize_.height * scale;
    return {(frame.width - w) / 2, (frame.height - h) / 2, w, h};
}

float SceneManager::getScaleX() const {
    return designViewport(getFrameSize()).size.width / designSize_.width;
}
float SceneManager::getScaleY() const {
    return designViewport(getFrameSize()).size.height / designSize_.height;
}

Vec2 SceneManager::convertFrameToDesign(Vec2 p) const {
    const Rect v = designViewport(getFrameSize());
    // Measured up from the viewport's bottom edge, as design y points up. In that 2048x1400 frame,
    // pixel (1024, 86) gives (512, 614), the middle of the top edge.
    return {(p.x - v.origin.x) / getScaleX(), (v.origin.y + v.size.height - p.y) / getScaleY()};
}

Vec2 SceneManager::convertDesignToFrame(Vec2 d) const {
    const Rect v = designViewport(getFrameSize());
    return {v.origin.x + d.x * getScaleX(), v.origin.y + v.size.height - d.y * getScaleY()};
}

Size SceneManager::drawingFrameSize() const {
    // Drawing has to match the real output, so the renderer's size comes first here, while
    // getFrameSize prefers the size that was set.
    return renderer_ ? renderer_->outputSize() : getFrameSize();
}

Affine SceneManager::rootTransform() const {
    const Rect v = designViewport(drawingFrameSize());
    const float sx = v.size.width / designSize_.width;
    const float sy = v.size.height / designSize_.height;
    // The negative y scale flips the axis: design y 0 lands on the viewport's bottom edge, the
    // full design height on its top.
    return Affine{sx, 0, 0, -sy, v.origin.x, v.origin.y + v.size.height};
}

void SceneManager::setCover(RefPtr<Node> cover) {
    cover_ = std::move(cover);
}

void SceneManager::render() {
    if (!renderer_) return;
    renderer_->beginFrame(clearColor_);
    if (running_) running_->visit(*renderer_, rootTransform());
    const Size frame = drawingFrameSize();
    const Rect v = designViewport(frame);
    // Bands come after the scene, whose edges they extend, and before the cover, which may lie
    // over them.
    if (v.size.width < frame.width || v.size.height < frame.height) renderer_->fillBands(v);
    if (cover_) cover_->visit(*renderer_, Affine{1, 0, 0, -1, 0, frame.height});
    renderer_->endFrame();
}

}  // namespace eng
