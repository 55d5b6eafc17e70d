/*
 * Builds the bedtime picture once in init and leaves the rest to actions: the bus breathes, three
 * bubbles loop, a dark layer fades in and a delayed callback starts the narration. The bus must be
 * placed and kept in bus_ before the bubbles are made, as their starting point is worked out from
 * it. The z-orders put the dimming layer over depot, bus and bubbles but under the home button.
 * That button and the back key both end in goHome.
 */
#include "SleepScene.h"

#include "BusTable.h"
#include "Language.h"
#include "MainScene.h"
#include "MyMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kFolder = "sleep/";
// Small enough to leave the moon in the middle window in sight.
constexpr float kBusScale = 0.8f;

}  // namespace

eng::RefPtr<eng::Scene> SleepScene::createScene() {
    return eng::Scene::createWithLayer(create());
}

eng::RefPtr<SleepScene> SleepScene::create() {
    auto layer = eng::make<SleepScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

bool SleepScene::init() {
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    const eng::Size win = eng::SceneManager::shared().getWinSize();
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("data_game.plist", "data_game.png");

    auto depot = eng::Sprite::create(std::string(kFolder) + "depot.png");
    depot->setAnchorPoint({0, 0});
    depot->setPosition(0, 0);
    addChild(depot, 0);

    auto bus = eng::Sprite::create(std::string(kFolder) + "bus_" +
                                   BusTable::of(util().selectedBus).colour + ".png");
    // Anchored at the bottom centre, so the breathing leaves the bus standing at y 118 and moves
    // just its upper part, between scale 0.8 and 0.82.
    bus->setAnchorPoint({0.5f, 0});
    bus->setPosition(win.width / 2, 118);
    bus->setScale(kBusScale);
    addChild(bus, 2);
    bus_ = bus.get();
    // A sleeper's breath: slow and even.
    bus->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::EaseSineInOut::create(eng::ScaleTo::create(2.5f, kBusScale, kBusScale * 1.025f)),
         eng::EaseSineInOut::create(eng::ScaleTo::create(2.5f, kBusScale, kBusScale))})));

    // Starts at 1.0, 2.6 and 4.2 seconds, a third of the 4.8-second bubble loop apart, so the
    // bubbles stay evenly spaced.
    for (int i = 0; i < 3; ++i) addBubble(1.0f + 1.6f * static_cast<float>(i));

    // The lamps go down once, gently, and stay down.
    auto dusk = eng::ColorLayer::create({10, 16, 48, 255}, win.width, win.height);
    // Transparent until the fade begins, which ends at 90 of 255, about a third dark.
    dusk->setOpacity(0);
    addChild(dusk, 5);
    dusk->runAction(eng::FadeTo::create(kDimSeconds, 90));

    auto home = eng::make<MyMenuItem>(
        "home.png", [this](eng::Ref*) { goHome(); }, true);
    home->setPosition(968, win.height - 51);
    home->setTag(kHomeTag);
    auto menu = eng::Menu::create({home});
    menu->setPosition(0, 0);
    addChild(menu, 10);
    homeMenu_ = menu.get();

    auto& music = eng::MusicEngine::shared();
    // Stopped even when music is switched off, or a tune already playing would go on here.
    music.stopBackgroundMusic();
    // Played once: the tune itself fades out at its end.
    if (SoundKinds::music()) music.playBackgroundMusic(kMusic, false);
    // The voices setting is read when the two seconds are over, not while the scene is built.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(2.0f), eng::CallFunc::create([] {
             if (!SoundKinds::voices()) return;
             eng::AudioEngine::shared().play2d(
                 Language::current(Language::Default::English).soundFolder() + "narr_sleep.mp3",
                 false, 1.0f);
         })}));
    return true;
}

void SleepScene::addBubble(float delay) {
    // Rises from above the bus's roof, drifts, grows and fades; then starts again.
    const eng::Vec2 from = bus_->getPosition() + eng::Vec2(110, 300) * kBusScale;
    auto bubble = eng::Sprite::create(std::string(kFolder) + "bubble.png");
    bubble->setPosition(from);
    bubble->setOpacity(0);
    bubble->setScale(0.4f);
    addChild(bubble, 3);
    // MoveBy is relative, so each round first goes back to the start; without that the bubble
    // would climb another 130 every time. The two fades and the wait between them add up to the
    // length of the move: 1.2 + 2.0 + 1.6 = 4.8 seconds.
    auto rise = eng::RepeatForever::create(eng::Sequence::create(
        {eng::CallFuncN::create([from](eng::Node* n) {
             n->setPosition(from);
             n->setScale(0.4f);
             n->setOpacity(0);
         }),
         eng::Spawn::create(
             {eng::EaseSineOut::create(eng::MoveBy::create(4.8f, {70, 130})),
              eng::ScaleTo::create(4.8f, 1.0f),
              eng::Sequence::create({eng::FadeTo::create(1.2f, 220), eng::DelayTime::create(2.0f),
                                     eng::FadeTo::create(1.6f, 0)})})}));
    // The delay stands outside the loop and so counts once, before the first rise.
    bubble->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay),
         eng::CallFuncN::create([rise](eng::Node* n) { n->runAction(rise); })}));
}

void SleepScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) goHome();
}

void SleepScene::goHome() {
    // The fade takes a second, in which another press or the back key would start a second change
    // of scene.
    if (leaving_) return;
    leaving_ = true;
    if (SoundKinds::effects())
        eng::AudioEngine::shared().play2d("sound/ui_base_1.mp3", false, 1.0f);
    eng::MusicEngine::shared().stopBackgroundMusic();
    eng::AudioEngine::shared().stopAll();
    eng::SceneManager::shared().replaceSceneWithFade(MainScene::createScene(), 1.0f,
                                                     eng::Color3B::black());
}
