/*
 * Shows the buses and turns one tap into a complete ride choice. init builds the picture through
 * makeBG, onTouchBegan finds the bus under the finger, and chooseBus locks the input, fills Util
 * and runs the animation that ends in the ride. goHome is the other way out, reached from the home
 * button and the back key. Both ways call deleteAllEffect before they load the next scene's files,
 * so music and voices end here.
 */
#include "SelectCharacterScene.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "BusTable.h"
#include "GameBus.h"
#include "Language.h"
#include "MainScene.h"
#include "MyMenuItem.h"
#include "SceneFiles.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/Log.h"
#include "engine/media/AnimationCache.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr int kNarrationActionTag = 1;

// The source name the diagnostic lines carry.
constexpr const char* kSource = "Classes/SelectCharacterScene";

// One base path names both the .json and the .atlas file, so the two must lie side by side under
// the same name.
eng::RefPtr<eng::SkeletonNode> makeSkeleton(const std::string& base) {
    return eng::SkeletonNode::create(base + ".json", base + ".atlas", 1.0f);
}

eng::AudioEngine& audio() {
    return eng::AudioEngine::shared();
}

// A voice or narration: started only while voices may sound; -1 otherwise.
int playEffect(const std::string& path) {
    return SoundKinds::voices() ? audio().play2d(path, false, 1.0f) : -1;
}

// The same draw the selection has always made: reseeded with the current second.
int drawFromClock(int choices) {
    // The result runs from 0 to choices - 1, so choices must be above zero. Two draws within the
    // same second start from the same random value: 7 gives weather 7 % 3 = 1, rain, and time 7 %
    // 2 = 1, night.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand() % choices;
}

// Held for the whole program rather than by one scene, so an override set once applies to each
// selection scene that follows.
SelectCharacterScene::ChoiceOverride& choiceOverride() {
    static SelectCharacterScene::ChoiceOverride override;
    return override;
}

}  // namespace

void SelectCharacterScene::setChoiceOverride(ChoiceOverride override) {
    choiceOverride() = std::move(override);
}

eng::RefPtr<eng::Scene> SelectCharacterScene::createScene() {
    return eng::Scene::createWithLayer(create());
}

eng::RefPtr<SelectCharacterScene> SelectCharacterScene::create() {
    auto layer = eng::make<SelectCharacterScene>();
    return layer->init() ? layer : nullptr;
}

SelectCharacterScene::SelectCharacterScene() = default;
SelectCharacterScene::~SelectCharacterScene() = default;

bool SelectCharacterScene::init() {
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    setTouchEnabled(true);
    setSwallowsTouches(false);
    isTouchEnabled = true;
    makeBG();
    return true;
}

void SelectCharacterScene::makeBG() {
    const float height = eng::SceneManager::shared().getWinSize().height;

    // The bus layer sits at the origin with its anchor at zero, so its coordinates match the scene
    // layer's. That lets choiceEffect, which is not among the buses, be placed over one of them.
    auto buses = eng::Node::create();
    buses->setAnchorPoint({0, 0});
    buses->setPosition(0, 0);
    busLayer = buses.get();
    addChild(buses, 2);

    auto background = eng::Sprite::create("select/back.jpg");
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background, 1);

    for (int i = 0; i < BusTable::count(); ++i) {
        const BusTable::Bus& entry = BusTable::of(i);
        auto bus = makeSkeleton(entry.selectSkeleton);
        // The tag is the bus's number in the bus table. onTouchBegan and chooseBus find the bus by
        // it, and it becomes the selected bus in Util.
        bus->setTag(i);
        bus->setAnchorPoint({0.5f, 0.5f});
        bus->setPosition(entry.selectX, height - 370);
        bus->setScale(0.36f);
        bus->setAnimation(0, "1", true);
        busLayer->addChild(bus, 2);
    }

    auto effect = makeSkeleton("select/select_b-1");
    effect->setAnchorPoint({0.5f, 0.5f});
    // One effect serves all the buses; chooseBus moves it to the chosen one and shows it.
    effect->setVisible(false);
    choiceEffect = effect.get();
    addChild(effect, 2);

    auto menu = eng::Menu::create();
    menu->setAnchorPoint({0, 0});
    menu->setPosition(0, 0);
    addChild(menu, 3);
    auto home = eng::make<MyMenuItem>(
        "select/home.png", [this](eng::Ref* sender) { menuButtonCallback(sender); }, false);
    home->setPosition(968, height - 51);
    home->setTag(kHomeTag);
    menu->addChild(home, 4);

    bgmId = SoundKinds::music() ? audio().play2d("sound/bgm_choice.mp3", true, 1.0f) : -1;

    // The narration waits 3 s, and its sound id exists only from then on. The tag on the action
    // lets deleteAllEffect cancel it before it has started.
    auto narration = eng::Sequence::create({
        eng::DelayTime::create(3.0f),
        eng::CallFunc::create([this] {
            soundIds.push_back(playEffect(
                Language::current(Language::Default::English).soundFolder() + "narr_choice.mp3"));
        }),
    });
    narration->setTag(kNarrationActionTag);
    runAction(narration);
}

bool SelectCharacterScene::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (isBusChosen || !isTouchEnabled) return false;
    // Bounding boxes are in the bus layer's coordinates, so the touch is converted to them first.
    const eng::Vec2 point = busLayer->convertToNodeSpace(touch->getLocation());
    // The child count serves as the upper bound for the tags, which works because the bus layer
    // holds nothing but buses tagged from 0 up. Where two boxes overlap, the lower number wins.
    for (int i = 0; i < static_cast<int>(busLayer->getChildrenCount()); ++i) {
        eng::Node* bus = busLayer->getChildByTag(i);
        if (bus && bus->getBoundingBox().containsPoint(point)) {
            chooseBus(i);
            break;
        }
    }
    return true;
}

// Takes about 2 s from tap to load: the reaction and the effect for 1.5 s, then half a second in
// which the bus sinks 15 points and grows from 0.36 to 0.65. After that the sounds stop and the
// ride's files are loaded.
void SelectCharacterScene::chooseBus(int i) {
    auto* bus = busLayer->getChildByTag<eng::SkeletonNode>(i);
    soundIds.push_back(playEffect(BusTable::of(i).choiceVoice()));
    // Both flags are needed: onTouchBegan tests either one, the home button tests isTouchEnabled
    // and the back key tests the two together. Nothing here sets them back, so the choice is
    // final.
    isTouchEnabled = false;
    isBusChosen = true;

    // Weather, time and bus are all in Util before the override runs, so it can replace any of
    // them. The ride key is built from Util only after the animation and so names the files of the
    // changed choice.
    setWeather();
    setTime();
    setCharacter(i);
    if (const ChoiceOverride& override = choiceOverride()) override(util());
    GameBus::decodeRoadPicturesAhead();

    bus->setAnimation(0, "2", true);
    // It grows over its neighbours; the one to its right would otherwise cover it.
    busLayer->reorderChild(bus, 3);
    choiceEffect->setPosition(BusTable::of(i).highlight);
    choiceEffect->setVisible(true);
    choiceEffect->setAnimation(0, "4", true);

    // The resting place is read before the bus moves; the target is worked out from it now, not
    // when the move starts.
    const eng::Vec2 from = bus->getPosition();
    bus->runAction(eng::Sequence::create({
        eng::DelayTime::create(1.5f),
        eng::CallFunc::create([this, bus] {
            choiceEffect->setVisible(false);
            bus->setAnimation(0, "3", true);
        }),
        eng::Spawn::create({
            eng::MoveTo::create(0.5f, {from.x, from.y - 15}),
            eng::ScaleTo::create(0.5f, 0.65f),
        }),
        eng::CallFunc::create([this] {
            deleteAllEffect();
            // The game scene is made inside the callback, when the ride's files are in, and the
            // fade starts from there.
            SceneFiles::load(SceneFiles::rideKey(), this, [] {
                eng::SceneManager::shared().replaceSceneWithFade(GameBus::createScene(), 1.0f,
                                                                 eng::Color3B::black());
            });
        }),
    }));
}

void SelectCharacterScene::onTouchMoved(eng::Touch*, eng::Event*) {
    eng::log("____ %s [%d] %s", kSource, __LINE__, __func__);
}

void SelectCharacterScene::onTouchEnded(eng::Touch*, eng::Event*) {
    eng::log("____ %s [%d] %s", kSource, __LINE__, __func__);
}

// 0, 1 and 2 stand for sunny, rain and snow, the same order SceneFiles uses for its ride keys.
void SelectCharacterScene::setWeather() {
    const int r = drawFromClock(3);
    static const char* const names[] = {"SUNNY", "RAIN", "SNOW"};
    eng::log("____ %s [%d] %s , Weather Is %s", kSource, __LINE__, __func__, names[r]);
    util().selectedWeather = r;
}

// 0 is day and 1 is night, which is also how the ride keys read it.
void SelectCharacterScene::setTime() {
    const int r = drawFromClock(2);
    eng::log("____ %s [%d] %s , Time Is %s", kSource, __LINE__, __func__, r == 0 ? "DAY" : "NIGHT");
    util().selectedTime = r;
}

// A number outside the table leaves the earlier choice in Util as it was.
void SelectCharacterScene::setCharacter(int bus) {
    if (BusTable::has(bus)) util().selectedBus = bus;
}

void SelectCharacterScene::deleteAllEffect() {
    // This scene keeps running through the fade that replaces it; a narration still to
    // come would start there and play on into the next scene.
    stopActionByTag(kNarrationActionTag);
    audio().stop(bgmId);
    for (int id : soundIds) {
        eng::MusicEngine::shared().stopEffect(static_cast<unsigned>(id));
        audio().stop(id);
    }
    // Emptied so that a later call does not stop the same ids again.
    soundIds.clear();
}

// The click sounds even when the press is then ignored, which is the case for the home button once
// a bus has been chosen.
void SelectCharacterScene::menuButtonCallback(eng::Ref* sender) {
    if (SoundKinds::effects()) audio().play2d("sound/ui_base_1.mp3", false, 1.0f);
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (isTouchEnabled && item && item->getTag() == kHomeTag) goHome();
}

void SelectCharacterScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::Back) return;
    if (isBusChosen && !isTouchEnabled) return;
    goHome();
}

void SelectCharacterScene::goHome() {
    // Two presses before the next frame would each build a main menu, and the one never
    // shown would keep its engine loop playing.
    if (isLeaving) return;
    // Set before anything else and not cleared again, as this scene is on its way out.
    isLeaving = true;
    deleteAllEffect();
    // The caches are emptied before the main menu is loaded and made, so they do not drop pictures
    // it has just brought in.
    eng::AnimationCache::shared().removeAll();
    eng::SpriteFrameCache::shared().removeSpriteFrames();
    eng::TextureCache::shared().removeAllTextures();
    SceneFiles::load(SceneFiles::mainKey(), this, [] {
        eng::SceneManager::shared().replaceSceneWithFade(MainScene::createScene(), 1.0f,
                                                         eng::Color3B::black());
    });
}
