// The application: hands the drawing-surface attributes to the engine, sets up the window,
// the language default (decided once, on the first start, from the device language), the
// frame interval and the stretched 1024 x 614 design resolution, runs the splash scene,
// and pauses and resumes drawing and every sound when the app leaves and re-enters the
// foreground. Depends on engine/platform, engine/scene, engine/audio, engine/store.
// Main thread only.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

class GameApp : public eng::Application {
  public:
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;

    GameApp() = default;
    ~GameApp() override = default;

    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The first scene (the splash scene unless replaced, e.g. by tests); empty: default.
    static void setFirstSceneFactory(SceneFactory factory);
};
