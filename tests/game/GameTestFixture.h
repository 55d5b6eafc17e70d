// Shared set-up of the game tests: the headless harness, the generated asset tree on the
// search path, a fresh writable directory with its own settings store, both audio engines
// on one recording backend (clocked by the harness), a recording host bridge, a fresh
// Util, and a placeholder scene for leaving a ride. Everything is undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "GameScene.h"
#include "ParentalGate.h"
#include "Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/RecordingHostBridge.h"
#include "engine/render/SdlRenderer.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "tests/support/ScratchDir.h"

namespace game::test {

inline const std::string kAssets = BUSRIDE_SOURCE_DIR "/assets/";

// Every node of type T under root (root included), depth first.
template <class T>
std::vector<T*> nodesOf(eng::Node* root) {
    std::vector<T*> out;
    if (!root) return out;
    if (auto* t = dynamic_cast<T*>(root)) out.push_back(t);
    for (const auto& child : root->getChildren())
        for (T* found : nodesOf<T>(child.get())) out.push_back(found);
    return out;
}

// The running scene's layer of type T (a scene made by createScene), or null.
template <class T>
T* runningLayer(eng::Harness& harness) {
    eng::Scene* scene = harness.runningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
    return nullptr;
}

// An offscreen SDL renderer drawing the harness's frames (and making its textures), for tests
// that look at pixels or save screenshots. Null when SDL cannot make one.
inline std::unique_ptr<eng::SdlRenderer> drawOffscreen(eng::Harness& harness) {
    eng::SdlRendererOptions options;
    options.offscreen = true;
    auto renderer = eng::SdlRenderer::create(options);
    if (!renderer) return renderer;
    harness.manager().setRenderer(renderer.get());
    eng::TextureCache::shared().setRenderer(renderer.get());
    return renderer;
}

class GameTest : public ::testing::Test {
  protected:
    using Kind = eng::RecordedCall::Kind;

    void SetUp() override {
        std::filesystem::create_directories(BUSRIDE_BINARY_DIR);
        scratch_ = std::make_unique<testsupport::ScratchDir>("game-test", BUSRIDE_BINARY_DIR);
        dir_ = scratch_->path().string() + "/";
        eng::Files::shared().setSearchPaths({kAssets});
        eng::Files::shared().setWritablePath(dir_);
        eng::SettingsStore::resetShared();
        eng::SettingsStore::shared().open(dir_ + "settings.sqlite");
        eng::AudioEngine::shared().setBackend(backend);
        eng::MusicEngine::shared().setBackend(backend);
        auto host = std::make_unique<eng::RecordingHostBridge>();
        hostBridge = host.get();
        eng::HostBridge::setShared(std::move(host));
        Util::resetInstance();
        ParentalGate::clearLockout();
        GameScene::setLeaveSceneFactory([this] {
            auto scene = eng::Scene::create();
            scene->setName("leave-placeholder");
            ++leaveScenesMade;
            return scene;
        });
    }

    void TearDown() override {
        eng::Harness::resetGlobalState();
        GameScene::setLeaveSceneFactory(nullptr);
        GameApp::setFirstSceneFactory(nullptr);
        Util::resetInstance();
        eng::HostBridge::setShared(nullptr);
        eng::AudioEngine::resetShared();
        eng::MusicEngine::resetShared();
        eng::SettingsStore::resetShared();
        eng::Files::resetShared();
        scratch_.reset();
    }

    eng::SettingsStore& settings() { return eng::SettingsStore::shared(); }
    Util& util() { return *Util::getInstance(); }

    // Asset names (relative to the asset tree) of the sounds started, in order.
    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (const auto& call : backend->callsOf(Kind::Play)) names.push_back(relative(call.path));
        return names;
    }
    int timesPlayed(const std::string& name) const {
        const auto names = played();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::string music() const { return relative(backend->musicPath()); }
    static std::string relative(const std::string& path) {
        return path.rfind(kAssets, 0) == 0 ? path.substr(kAssets.size()) : path;
    }
    // Sounds audible now, by asset name.
    std::vector<std::string> audible() const {
        std::vector<std::string> names;
        for (eng::Voice v : backend->playingVoices()) names.push_back(relative(backend->pathOf(v)));
        return names;
    }

    const std::string& writableDir() const { return dir_; }

    eng::Harness harness;
    std::shared_ptr<eng::RecordingBackend> backend =
        std::make_shared<eng::RecordingBackend>([this] { return harness.now(); });
    eng::RecordingHostBridge* hostBridge = nullptr;
    int leaveScenesMade = 0;

  private:
    std::unique_ptr<testsupport::ScratchDir> scratch_;
    std::string dir_;  // the scratch folder, ending with "/"
};

}  // namespace game::test
