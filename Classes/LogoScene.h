// The splash that opens the app: the maker's picture comes out of black, the jingle plays
// in the player's language 1.5 s in, and after 4 s the consent scene (terms never
// accepted) or the main menu replaces it, without a transition. Takes no input.
// Depends on engine/scene, engine/action, engine/audio, engine/store, Util,
// PrivacyPopupScene, MainScene. Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class LogoScene : public eng::Layer {
  public:
    static constexpr int kCoverZOrder = 1001;

    // A scene with the logo layer as its only child (empty when the layer cannot be made).
    static eng::RefPtr<eng::Scene> createScene();
    // Null when the layer cannot be initialised.
    static eng::RefPtr<LogoScene> create();

    bool init() override;
};
