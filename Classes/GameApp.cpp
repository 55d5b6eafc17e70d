#include "GameApp.h"

#include <utility>

#include "Language.h"
#include "LogoScene.h"
#include "MainScene.h"
#include "SettingsKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 614;

// Built on first use, so it can be set even from another file's static initialiser.
GameApp::SceneFactory& firstSceneFactory() {
    static GameApp::SceneFactory factory;
    return factory;
}

eng::RefPtr<eng::Scene> makeFirstScene() {
    if (auto& factory = firstSceneFactory()) return factory();
    return LogoScene::createScene();
}

}  // namespace

void GameApp::setFirstSceneFactory(SceneFactory factory) {
    firstSceneFactory() = std::move(factory);
}

void GameApp::initContextAttributes() {
    eng::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisamplingCount = 0;
    setContextAttributes(attributes);
}

bool GameApp::applicationDidFinishLaunching() {
    auto& sceneManager = eng::SceneManager::shared();
    if (!sceneManager.getRenderer()) openView("Bus Ride");
    sceneManager.setDisplayStats(false);

    // Nothing of this run writes yet: what a kill left half written goes.
    eng::Files::shared().removeLeftoverParts(eng::Files::shared().getWritablePath());
    eng::TextureCache::shared().setImageLimit(kAssetImageLimit);

    if (!Language::isStored()) Language::store(getCurrentLanguage() == eng::LanguageType::Korean);

    sceneManager.setAnimationInterval(1.0f / 60);
    sceneManager.setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                         eng::ResolutionPolicy::ExactFit);
    // The host's resume call (already on the main thread) goes to the live main scene; with
    // none, during a ride say, it does nothing.
    eng::HostBridge::shared().setResumeHandler([] {
        if (mainScene) mainScene->onResume();
    });
    sceneManager.setFrameSizeHandler([this](eng::Size frame) { turnCover_.frameChanged(frame); });
    sceneManager.runWithScene(makeFirstScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    auto& sceneManager = eng::SceneManager::shared();
    sceneManager.pause();
    sceneManager.stopAnimation();
    // Only what this stops comes back: sounds a pause question stopped stay stopped until
    // that pause ends.
    auto& music = eng::MusicEngine::shared();
    for (unsigned id : music.pauseAllEffects()) pausedEffects_.push_back(id);
    if (music.isBackgroundMusicPlaying()) {
        music.pauseBackgroundMusic();
        pausedMusic_ = true;
    }
    for (int id : eng::AudioEngine::shared().pauseAll()) pausedSounds_.push_back(id);
}

void GameApp::applicationWillEnterForeground() {
    auto& sceneManager = eng::SceneManager::shared();
    sceneManager.startAnimation();
    // Held upright, the game goes on only once the window is landscape again.
    if (!turnCover_.isShowing()) sceneManager.resume();
    auto& music = eng::MusicEngine::shared();
    for (unsigned id : std::exchange(pausedEffects_, {})) music.resumeEffect(id);
    if (std::exchange(pausedMusic_, false)) music.resumeBackgroundMusic();
    for (int id : std::exchange(pausedSounds_, {})) eng::AudioEngine::shared().resume(id);
}
