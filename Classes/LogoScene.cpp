/*
 * Shows the splash picture under a black cover, then moves on to the main or the privacy scene.
 * init() starts three independent sequences: the cover's fades, a sound at 1.5 s and the scene
 * change at 4 s. Only their durations keep them in step, so changing one means adjusting the
 * others.
 */
#include "LogoScene.h"

#include "Language.h"
#include "MainScene.h"
#include "PrivacyPopupScene.h"
#include "SceneFiles.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

eng::RefPtr<eng::Scene> LogoScene::createScene() {
    return eng::Scene::createWithLayer(create());
}

eng::RefPtr<LogoScene> LogoScene::create() {
    auto layer = eng::make<LogoScene>();
    return layer->init() ? layer : nullptr;
}

bool LogoScene::init() {
    if (!eng::Layer::init()) return false;

    // Clear after 1.5 s, dark again exactly when the scene changes.
    auto cover = eng::ColorLayer::create({0, 0, 0, 255});
    cover->runAction(eng::Sequence::create({
        eng::FadeOut::create(1.5f),
        eng::DelayTime::create(1.0f),
        eng::FadeIn::create(1.5f),
        eng::RemoveSelf::create(),
    }));
    addChild(cover, kCoverZOrder);

    auto splash = eng::Sprite::create("splash.png");
    splash->setAnchorPoint({0, 0});
    splash->setPosition(0, 0);
    addChild(splash);

    // The language as it stands when the splash is built.
    const Language language = Language::current(Language::Default::English);
    // The delay equals the cover's fade-out, so the sound starts as the picture is clear. The
    // sound settings are checked at that moment, not when the scene is built.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(1.5f),
        eng::CallFunc::create([language] {
            if (!Util::getInstance()->soundEnabled || !SoundKinds::music()) return;
            eng::AudioEngine::shared().play2d(std::string("brumo") + language.suffix() + ".mp3",
                                              false, 1.0f);
        }),
    }));

    // 1.5 + 1.0 + 1.5 s of the cover's sequence.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(4.0f),
        eng::CallFunc::create([this] {
            // Read once and captured by value, so the files loaded and the scene opened always
            // belong together. A missing setting counts as not accepted.
            const bool accepted =
                eng::SettingsStore::shared().getBoolForKey(SettingsKeys::kIsCheckPrivacy, false);
            SceneFiles::load(
                accepted ? SceneFiles::mainKey() : SceneFiles::consentKey(), this, [accepted] {
                    eng::SceneManager::shared().replaceScene(
                        accepted ? MainScene::createScene() : PrivacyPopupScene::createScene());
                });
        }),
    }));
    return true;
}
