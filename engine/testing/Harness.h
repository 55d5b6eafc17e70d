// The headless harness for tests and autoplay: a fresh shared scene manager driven by
// virtual time (1/60 s frames), the null renderer (or one passed in), input injected as a
// finger or key would give it, node queries, and the log lines written meanwhile. Builds and
// tears down the process-wide state (scene manager, sprite-frame, texture and animation
// caches, main-thread queue) so tests do not see each other.
// Depends on scene/, input/, render/NullRenderer, media/ caches. Main thread only.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace eng {

class Harness {
  public:
    struct Options {
        Size frameSize{1024, 614};
        Size designSize{1024, 614};
        double frameSeconds = 1.0 / 60.0;
        Renderer* renderer = nullptr;  // null: the harness's own NullRenderer
        bool echoLog = false;          // also print log lines to stderr
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    SceneManager& manager() { return SceneManager::shared(); }
    NullRenderer& nullRenderer() { return nullRenderer_; }
    Scene* runningScene() { return manager().getRunningScene(); }

    // Runs the scene as the first one (or replaces the running one) and steps one frame of
    // zero seconds so it is on stage.
    void run(RefPtr<Scene> scene);
    // Steps whole frames until `seconds` of real time have passed (at least one frame for
    // any positive time; the count is rounded to the nearest frame).
    void advance(double seconds);
    void step() { step(static_cast<float>(options_.frameSeconds)); }
    void step(float dt);
    // Virtual real time stepped so far.
    double now() const { return now_; }

    // Fingers in design coordinates, delivered at once (not waiting for a frame).
    void touchDown(Vec2 point, int id = 0);
    void touchMove(Vec2 point, int id = 0);
    void touchUp(Vec2 point, int id = 0);
    void touchCancel(int id = 0);
    // Down and up at the same point.
    void tap(Vec2 point, int id = 0);
    // Taps the centre of the node's bounding box on screen; false when it is not visible.
    bool tapNode(const Node* node);
    void pressKey(KeyCode key);  // press and release
    void pressBack() { pressKey(KeyCode::Back); }

    // Queries through the running scene (depth first, in child order).
    Node* findByTag(int tag, Node* root = nullptr);
    Node* findByName(const std::string& name, Node* root = nullptr);
    // Direct children step by step: each step a tag (int) or a name (string).
    using PathStep = std::variant<int, std::string>;
    Node* findPath(std::initializer_list<PathStep> path, Node* root = nullptr);
    template <class T>
    T* findByTagAs(int tag) {
        return dynamic_cast<T*>(findByTag(tag));
    }
    template <class T>
    T* findByNameAs(const std::string& name) {
        return dynamic_cast<T*>(findByName(name));
    }

    // On the running scene, it and every ancestor visible and its displayed opacity above 0.
    bool isVisibleOnScreen(const Node* node);
    // The node's bounding box in design space.
    static Rect worldBoundingBox(const Node* node);
    static Vec2 worldCentre(const Node* node);

    LogCapture& log() { return *log_; }
    std::vector<std::string> logLines() const { return log_->lines(); }

    // Clears the process-wide state the harness manages (also run on construction and
    // destruction).
    static void resetGlobalState();

  private:
    Options options_;
    NullRenderer nullRenderer_;
    std::unique_ptr<LogCapture> log_;
    bool echoWas_ = true;
    double now_ = 0;
};

}  // namespace eng
