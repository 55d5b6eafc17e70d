// Runs the scenes: the running scene and scene changes (at once or through a colour fade),
// the frame step, pause/resume, the frame loop switch, the design resolution stretched over
// the frame, and the subsystems every node uses (scheduler, action manager, event
// dispatcher). One frame is step(dt): queued input, the main-thread queue, the scheduler
// (with the actions), a pending scene change, then drawing. One shared instance, reset
// between tests. Depends on time/, action/, input/, scene/, render/. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>

#include "engine/action/ActionManager.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/time/Scheduler.h"

namespace eng {

class Renderer;
class Node;
class Scene;

// How the design area covers the frame. ExactFit stretches x and y independently: no
// borders, nothing cropped, the aspect ratio not kept. Keep scales it uniformly to the
// largest size that fits and centres it; the bands left beside or above it show the scene's
// own edges carried outwards (the renderer's fillBands), and touches that start in a band
// reach nothing.
enum class ResolutionPolicy { ExactFit, Keep };

class SceneManager {
  public:
    static SceneManager& shared();
    // Back to a fresh state (the running scene exits and goes; every update, timer, action
    // and listener is dropped; settings to defaults), keeping the same instance; for test
    // isolation.
    static void resetShared();
    // Identifies the shared instance; 0 once it is destroyed (at exit). Nodes remember it
    // and do not reach into a destroyed one.
    static std::uint64_t sharedGeneration();

    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    EventDispatcher& getEventDispatcher() { return dispatcher_; }
    // Seconds multiplier for everything timed (updates, timers, actions).
    float getTimeScale() const { return scheduler_.timeScale(); }
    void setTimeScale(float scale) { scheduler_.setTimeScale(scale); }

    // --- scenes --------------------------------------------------------------------------
    // The first scene; it starts running at the next step.
    void runWithScene(RefPtr<Scene> scene);
    // Replaces the running scene at the next step; the old one exits and is cleaned up.
    void replaceScene(RefPtr<Scene> scene);
    // Replaces through a colour: the old scene fades out to the colour in half the duration,
    // the new one fades in during the other half; input is ignored meanwhile.
    void replaceSceneWithFade(RefPtr<Scene> scene, float duration,
                              Color3B color = Color3B::black());
    // The scene being shown (a transition while one runs); null before the first step.
    Scene* getRunningScene() const { return running_.get(); }

    // --- frame -----------------------------------------------------------------------------
    // One frame of dt real seconds. Does nothing while the frame loop is stopped.
    void step(float dt);
    // Paused: no scheduler ticks (no updates, timers or actions); input, the main-thread
    // queue and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // The frame loop switch the desktop loop obeys (the app going to the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Seconds per frame the desktop loop aims for.
    void setAnimationInterval(double seconds) {
        animationInterval_ = seconds > 0 ? seconds : animationInterval_;
    }
    double getAnimationInterval() const { return animationInterval_; }
    // The frame-statistics overlay switch (the desktop loop may show frame times).
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // Asks the desktop loop (or a test) to end the app.
    void end() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    // Scaled seconds the scheduler has run (virtual time of the game).
    double getElapsedTime() const { return elapsedTime_; }

    // --- input (design coordinates) ----------------------------------------------------
    // Queued events are delivered at the start of the next step, in order.
    void queueTouch(TouchPhase phase, int id, Vec2 designPoint);
    void queueKey(KeyCode key, bool pressed);
    // Window pixels (y down, within the frame size) to design points.
    Vec2 convertFrameToDesign(Vec2 framePixel) const;
    // Its inverse: where in the window a design point is (a driver's simulated finger).
    Vec2 convertDesignToFrame(Vec2 designPoint) const;

    // --- resolution ----------------------------------------------------------------------
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    // The frame size (the renderer's output size when none was set).
    Size getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The same design size under another policy (a host's own choice of fit).
    void setResolutionPolicy(ResolutionPolicy policy) { policy_ = policy; }
    // Where the design area lies in a frame of that size: output pixels, y down.
    Rect designViewport(Size frame) const;
    // Design points to frame pixels, per axis.
    float getScaleX() const;
    float getScaleY() const;
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    // --- drawing ---------------------------------------------------------------------------
    // Not owned; may be null (nothing is drawn).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(Color4B color) { clearColor_ = color; }
    // Design space (y up) to output pixels (y down) of the renderer.
    Affine rootTransform() const;
    // Draws the running scene now (step does this every frame).
    void render();

    // --- about the window itself -----------------------------------------------------------
    // A node drawn over everything in frame pixels (origin bottom left, y up), such as a
    // notice about the window's shape. While it is set and visible, queued touches and keys
    // go nowhere.
    void setCover(RefPtr<Node> cover);
    Node* getCover() const { return cover_.get(); }
    // Called at the start of a step (before input) whenever the frame size differs from the
    // one the last step saw, and at the first step.
    void setFrameSizeHandler(std::function<void(Size)> handler) {
        frameSizeHandler_ = std::move(handler);
        seenFrameSize_ = {};
    }

  private:
    void applyPendingScene();
    void exitRunningScene();
    void scheduleActionManager();
    void resetState();
    void deliverQueuedInput();

    std::uint64_t generation_ = 0;
    Scheduler scheduler_;
    RefPtr<ActionManager> actionManager_;
    EventDispatcher dispatcher_;

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool paused_ = false;
    bool animating_ = true;
    bool quitRequested_ = false;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60.0;
    std::uint64_t totalFrames_ = 0;
    double elapsedTime_ = 0;

    struct InputEvent {
        bool isKey;
        TouchPhase phase;
        int id;
        Vec2 point;
        KeyCode key;
        bool pressed;
    };
    std::deque<InputEvent> input_;

    bool covered() const;
    Size drawingFrameSize() const;

    Size designSize_{1024, 614};
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    Size frameSize_;
    std::set<int> bandTouches_;  // touches that began in a band, ignored to their end
    RefPtr<Node> cover_;
    std::function<void(Size)> frameSizeHandler_;
    Size seenFrameSize_;
    Renderer* renderer_ = nullptr;
    Color4B clearColor_{0, 0, 0, 255};
};

}  // namespace eng
