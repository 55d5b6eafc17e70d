// The application: hands the drawing-surface attributes to the engine, sets up the window,
// the language default (decided once, on the first start, from the device language), the
// frame interval and the stretched 1024 x 614 design resolution, runs the splash scene,
// and pauses drawing and the sounds playing when the app leaves the foreground, and
// resumes them (those alone) when it comes back. A window taller than wide is covered by
// the notice to turn the phone (TurnPhoneCover), the game waiting underneath. At launch it removes
// the part files a killed run left in the data folder and sets the size limit of the game's own
// pictures. Depends on engine/platform, engine/scene, engine/audio, engine/store, engine/media.
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "TurnPhoneCover.h"
#include "engine/base/Ref.h"
#include "engine/media/ImageDecoding.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

class GameApp : public eng::Application {
  public:
    using SceneFactory = std::function<eng::RefPtr<eng::Scene>()>;

    // The game's own pictures are at most 1260 wide and 1024 high; a picture past this is
    // damaged, not art, and is refused before its pixels are decoded.
    static constexpr eng::ImageLimit kAssetImageLimit{2048, 2048};

    GameApp() = default;
    ~GameApp() override = default;

    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The first scene (the splash scene unless replaced, e.g. by tests); empty: default.
    static void setFirstSceneFactory(SceneFactory factory);

  private:
    // What the background paused, for the foreground.
    std::vector<unsigned> pausedEffects_;
    std::vector<int> pausedSounds_;
    bool pausedMusic_ = false;
    TurnPhoneCover turnCover_;
};
