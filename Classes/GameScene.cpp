#include "GameScene.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "MyMenuItem.h"
#include "PressedLook.h"
#include "SelectCharacterScene.h"
#include "SettingsKeys.h"
#include "TextTable.h"
#include "ToastBox.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/media/Files.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kCaptionFont = "font/BMJUA_ttf.ttf";
constexpr float kTurnSeconds = 4.0f;  // the light behind a card turns once in this time

GameScene::SceneFactory& leaveSceneFactory() {
    static GameScene::SceneFactory factory;
    return factory;
}

eng::RefPtr<eng::Scene> makeLeaveScene() {
    if (auto& factory = leaveSceneFactory()) return factory();
    return SelectCharacterScene::createScene();
}

eng::AudioEngine& audio() {
    return eng::AudioEngine::shared();
}
eng::MusicEngine& music() {
    return eng::MusicEngine::shared();
}
// The opening and ending captions share their look.
eng::RefPtr<eng::Label> makeCaption(const std::string& text) {
    auto label = eng::Label::createWithTTF(text, kCaptionFont, 36, {}, eng::TextHAlign::Center);
    label->enableOutline({0, 0, 0, 255}, 2);
    label->enableShadow({0, 0, 0, 255}, {0, -3});
    label->setAdditionalKerning(-1);
    label->setLineHeight(45);
    return label;
}

eng::RefPtr<eng::Sprite> makeTurningLight(eng::Vec2 position) {
    auto light = eng::Sprite::createWithSpriteFrameName("light.png");
    light->setPosition(position);
    light->runAction(eng::RepeatForever::create(eng::RotateBy::create(kTurnSeconds, 360)));
    return light;
}

const char* busName(int bus) {
    static const char* const names[] = {"mugo", "hoky", "bimo", "nelu"};
    return bus >= 0 && bus < 4 ? names[bus] : names[0];
}

}  // namespace

GameScene::CardScales GameScene::cardScales(int cardScaleIndex) {
    static const CardScales table[] = {
        {2.0f, 0.6f, 0.84f}, {1.0f, 0.15f, 0.21f}, {1.0f, 0.12f, 0.168f}, {1.0f, 0.2f, 0.28f}};
    return table[cardScaleIndex >= 0 && cardScaleIndex < 4 ? cardScaleIndex : 0];
}

std::string GameScene::openingPictureName(int b, int t, int w) {
    if (b == 0 || b == 3) {
        if (t == 1) return eng::format("op_%d_%d_0.png", b, t);
        return eng::format("op_%d_%d_%d.png", b, t, w != 0 ? 1 : 0);
    }
    if (t == 1) return eng::format("op_%d_1_%d.png", b, w == 2 ? 1 : 0);
    return eng::format("op_%d_0_%d.png", b, w);
}

std::string GameScene::endingPictureName(int b, int t, int w) {
    static const char* const colours[] = {"red", "green", "blue", "yellow"};
    const char* colour = colours[b >= 0 && b < 4 ? b : 0];
    const char* time = t == 0 ? "day" : "night";
    if (b == 1 || b == 2)
        return eng::format("en/ed_%s_%s_%s.png", colour, time, w == 2 ? "cold" : "nor");
    if (w != 0) return eng::format("en/ed_%s_night.png", colour);
    return eng::format("en/ed_%s_%s.png", colour, time);
}

void GameScene::setLeaveSceneFactory(SceneFactory factory) {
    leaveSceneFactory() = std::move(factory);
}

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

bool GameScene::isKorean() const {
    return eng::SettingsStore::shared().getIntegerForKey(SettingsKeys::kIsKorean, 0) == 1;
}

std::string GameScene::narrationFolder() const {
    return isKorean() ? "sound/kr/" : "sound/en/";
}

std::string GameScene::text(const std::string& key) const {
    auto it = stringTable.find(key);
    return it == stringTable.end() ? std::string() : it->second;
}

eng::Layer* GameScene::replayLayer() const {
    return replayCard ? dynamic_cast<eng::Layer*>(replayCard->getParent()) : nullptr;
}

// --- frame ---------------------------------------------------------------------------------

bool GameScene::init() {
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    isExitAsked = false;
    isBackKeyLocked = true;
    const bool korean = isKorean();
    resourceFolder = korean ? "game0_0/" : "game0_0_en/";

    auto& frames = eng::SpriteFrameCache::shared();
    frames.addSpriteFramesWithFile("img_box.plist", "img_box.png");
    frames.addSpriteFramesWithFile("img_effect.plist", "img_effect.png");
    visibleSize = eng::SceneManager::shared().getVisibleSize();

    stringTable = TextTable::load(eng::format("strings_game%s.xml", korean ? "" : "_en"));

    const std::string captionFile = resourceFolder + (korean ? "strings.json" : "strings_en.json");
    const eng::Files& files = eng::Files::shared();
    const std::string captions = files.getStringFromFile(captionFile);
    rapidjson::Document doc;
    doc.Parse(captions.c_str());
    if (files.isFileExist(captionFile) && (doc.HasParseError() || !doc.IsObject())) {
        TextTable::reportDamaged(files.fullPathForFilename(captionFile),
                                 doc.HasParseError()
                                     ? eng::format("JSON: %s at byte %zu",
                                                   rapidjson::GetParseError_En(doc.GetParseError()),
                                                   doc.GetErrorOffset())
                                     : std::string("JSON: not an object"));
    }
    if (!doc.HasParseError() && doc.IsObject()) {
        auto read = [&doc](const char* key) {
            auto it = doc.FindMember(key);
            return it != doc.MemberEnd() && it->value.IsString()
                       ? std::string(it->value.GetString())
                       : std::string();
        };
        opText = read("opText");
        edText = read("edText");
    }

    frames.addSpriteFramesWithFile("img_icon.plist", "img_icon.png");
    frames.addSpriteFramesWithFile("data_game.plist", "data_game.png");

    auto cards = eng::Layer::create();
    addChild(cards, 12);
    cardLayer = cards;
    // cardIds holds one entry per slot.
    if (cardSlotCount > kMaxCardSlots) cardSlotCount = kMaxCardSlots;
    for (int i = 0; i < cardSlotCount; ++i) {
        auto slot = eng::Sprite::createWithSpriteFrameName("item_slot.png");
        slot->setPosition(40.0f + 75.0f * i, visibleSize.height - 40);
        cardLayer->addChild(slot, 0, i);
    }

    auto home = eng::make<MyMenuItem>(
        "home.png", [this](eng::Ref* s) { menuStopCallback(s); }, true);
    home->setPosition(968, eng::SceneManager::shared().getWinSize().height - 51);
    auto menu = eng::Menu::create({home});
    menu->setPosition(0, 0);
    addChild(menu, 10);
    homeMenu = menu;
    return true;
}

// --- opening -------------------------------------------------------------------------------

void GameScene::initOpeningScene(eng::Node*) {
    music().playBackgroundMusic("sound/intro_job.mp3", true);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(2), eng::CallFunc::create([this] { startNarration(); })}));
    homeMenu->setEnabled(false);
    isEnding = false;
    isPaused = false;
    openingNarrationPending = true;
    cardCount = 0;

    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto opening = eng::ColorLayer::create({0, 0, 0, 255}, win.width, win.height);
    addChild(opening, 99);
    auto menu = eng::Menu::create();
    menu->setPosition(0, 0);
    opening->addChild(menu, 0);

    const Util& u = util();
    const std::string file = resourceFolder + "background/op/" +
                             openingPictureName(u.selectedBus, u.selectedTime, u.selectedWeather);
    auto picture =
        eng::ImageMenuItem::create(file, file, [this](eng::Ref* s) { menuStartCallback(s); });
    picture->setEnabled(false);
    picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    menu->addItem(picture);
    openingStartItem_ = picture;

    auto caption = makeCaption(opText);
    caption->setPosition(visibleSize.width / 2, 80);
    opening->addChild(caption, 1, 0);

    menu->setOpacity(0);
    menu->runAction(eng::FadeIn::create(1));
    picture->runAction(eng::Sequence::create(
        {eng::DelayTime::create(3),
         eng::CallFuncN::create([this](eng::Node* item) { menuEnableCallback(item); })}));

    // Each opening builds its own replay layer; the previous one would keep its light
    // turning for the rest of the scene.
    removeChildByTag(kReplayLayerTag, true);
    replayCard = nullptr;
    auto replay = eng::Layer::create();
    replay->setVisible(false);
    addChild(replay, 100, kReplayLayerTag);
    const eng::Vec2 centre(visibleSize.width / 2, visibleSize.height / 2);
    replay->addChild(makeTurningLight(centre));
    auto card = eng::Sprite::create();
    card->setScale(cardScales(cardScaleIndex).popup * 0.5f);
    card->setPosition(centre);
    replay->addChild(card);
    replayCard = card;
}

eng::MenuItem* GameScene::openingStartItem() const {
    return openingStartItem_ && openingStartItem_->isRunning() ? openingStartItem_.get() : nullptr;
}

eng::MenuItem* GameScene::endingRestartItem() const {
    return endingRestartItem_ && endingRestartItem_->isRunning() ? endingRestartItem_.get()
                                                                 : nullptr;
}

void GameScene::menuEnableCallback(eng::Node* picture) {
    isBackKeyLocked = false;
    if (auto* item = dynamic_cast<eng::MenuItem*>(picture)) item->setEnabled(true);
}

void GameScene::menuStartCallback(eng::Ref* sender) {
    stopAllActions();
    auto* item = static_cast<eng::Node*>(sender);
    auto* menu = dynamic_cast<eng::Menu*>(item->getParent());
    if (menu) menu->setEnabled(false);
    eng::Node* opening = menu ? menu->getParent() : nullptr;
    if (opening) {
        if (eng::Node* caption = opening->getChildByTag(0)) caption->setVisible(false);
        auto starter = eng::ColorLayer::create({0, 0, 0, 255});
        starter->setOpacity(0);
        opening->addChild(starter);
        starter->runAction(eng::CallFuncN::create([this](eng::Node* n) { startGame(n); }));
    }
    audio().stopAll();
}

void GameScene::startGame(eng::Node* node) {
    if (isEnding) return;
    music().playBackgroundMusic("sound/play_job.mp3", true);
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
    openingNarrationPending = false;
    homeMenu->setEnabled(true);
    if (node && node->getParent()) node->getParent()->removeFromParentAndCleanup(true);

    auto cover = eng::ColorLayer::create({0, 0, 0, 255});
    addChild(cover, 99);
    cover->runAction(
        eng::Sequence::create({eng::FadeOut::create(0.5f),
                               eng::CallFuncN::create([this](eng::Node* n) { removeSprite(n); })}));
    if (!isPaused) gameBegin();
}

void GameScene::removeSprite(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// --- narration and sound -------------------------------------------------------------------

void GameScene::startNarration() {
    if (!openingNarrationPending) return;
    const std::string path =
        eng::format("%s%s", narrationFolder().c_str(),
                    eng::format("narr_op_%s.mp3", busName(util().selectedBus)).c_str());
    if (util().soundEnabled) audio().play2d(path, false, 1.0f);
}

void GameScene::playNarration(const std::string& path) {
    soundIds.push_back(util().soundEnabled ? audio().play2d(path, false, 1.0f)
                                           : eng::AudioEngine::kInvalidId);
}

void GameScene::stopEffect() {
    music().stopAllEffects();
    music().stopBackgroundMusic();
    audio().stopAll();
}

void GameScene::resumeBackgroundMusic() {
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
}

// --- item cards ----------------------------------------------------------------------------

void GameScene::showGetItemPopup(eng::RefPtr<eng::SpriteFrame> frame, int id) {
    const bool sound = util().soundEnabled;
    const float popupScale = cardScales(cardScaleIndex).popup;
    if (sound) music().setBackgroundMusicVolume(0.5f);
    if (id >= 0) {
        if (sound) {
            audio().play2d(eng::format("%scard_%d.mp3", resourceFolder.c_str(), id), false, 1.0f);
            audio().play2d("sound/game_base_3.mp3", false, 1.0f);
        }
        auto popup = eng::Layer::create();
        addChild(popup, 100);
        auto light = makeTurningLight({visibleSize.width / 2, visibleSize.height / 2});
        const eng::Vec2 centre = light->getPosition();
        popup->addChild(light);
        auto card = eng::Sprite::createWithSpriteFrame(std::move(frame));
        card->setPosition(centre);
        card->setScale(0);
        popup->addChild(card);
        card->runAction(eng::Sequence::create(
            {eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, popupScale), 0.3f),
             eng::CallFuncN::create([this, id](eng::Node* n) {
                 setItemAnimation(static_cast<eng::Sprite*>(n), id);
             })}));
        return;
    }
    if (!replayCard) return;
    if (sound) audio().play2d("sound/ui_base_4.mp3", false, 1.0f);
    replayCard->stopAllActions();
    replayCard->setSpriteFrame(std::move(frame));
    replayCard->setScale(0);
    if (eng::Layer* layer = replayLayer()) layer->setVisible(true);
    replayCard->runAction(eng::Sequence::create(
        {eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, popupScale), 0.3f),
         eng::DelayTime::create(1.0f),
         eng::CallFuncN::create([this](eng::Node* n) { endItemAnimation(n); })}));
}

void GameScene::setItemAnimation(eng::Sprite* card, int id) {
    eng::RefPtr<eng::Node> popup(card->getParent());
    // A card beyond the last slot has been shown, but there is no slot to fly to and no
    // entry of cardIds to hold it.
    if (cardCount >= cardSlotCount) {
        if (popup) popup->removeFromParentAndCleanup(true);
        resumeBackgroundMusic();
        return;
    }
    auto flying = eng::Sprite::createWithSpriteFrame(card->getSpriteFrame());
    flying->setPosition(card->getPosition());
    flying->setScale(card->getScale());
    cardIds[cardCount] = id;
    cardLayer->addChild(flying, 1, kCardTagBase + cardCount);
    const eng::Node* slot = cardLayer->getChildByTag(cardCount);
    const eng::Vec2 target = slot ? slot->getPosition() : flying->getPosition();
    flying->runAction(eng::Spawn::create(
        {eng::EaseExponentialIn::create(
             eng::ScaleTo::create(1.0f, cardScales(cardScaleIndex).slot)),
         eng::Sequence::create({eng::EaseExponentialIn::create(eng::MoveTo::create(1.0f, target)),
                                eng::CallFunc::create([this] { resumeBackgroundMusic(); })})}));
    if (popup) popup->removeFromParentAndCleanup(true);
    ++cardCount;
}

void GameScene::endItemAnimation(eng::Node* node) {
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
    if (node && node->getParent()) node->getParent()->setVisible(false);
}

void GameScene::setInitCardLayer() {
    for (int i = 0; i < cardCount; ++i) cardLayer->removeChildByTag(kCardTagBase + i, true);
    cardCount = 0;
}

void GameScene::menuItemClickCallback(eng::Ref* sender) {
    auto* item = static_cast<eng::MenuItemSprite*>(sender);
    const float rest = cardScales(cardScaleIndex).endingRow;
    if (eng::Node* row = item->getParent()) {
        for (const auto& child : row->getChildren()) {
            child->stopAllActions();
            child->setScale(rest);
        }
    }
    auto* picture = dynamic_cast<eng::Sprite*>(item->getNormalImage());
    showGetItemPopup(picture ? picture->getSpriteFrame() : nullptr, -1 - item->getTag());
}

// --- ending --------------------------------------------------------------------------------

void GameScene::initEndingScene() {
    stopEffect();
    music().playBackgroundMusic("sound/end_job.mp3", true);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.5f), eng::CallFunc::create([this] { endingNarration(); })}));
    openingNarrationPending = true;
    isEnding = true;

    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto ending = eng::ColorLayer::create({0, 0, 0, 255}, win.width, win.height);
    addChild(ending, 99);
    endingLayer_ = ending;
    // The ending takes every touch while it shows: its disabled restart item (first 3 s,
    // and during the restart fade) would otherwise let a tap reach the home button below.
    auto shield = eng::EventListenerTouchOneByOne::create();
    shield->setSwallowTouches(true);
    shield->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    ending->getEventDispatcher().addEventListenerWithSceneGraphPriority(shield, ending.get());

    const Util& u = util();
    auto picture =
        eng::Sprite::create(endingPictureName(u.selectedBus, u.selectedTime, u.selectedWeather));
    picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    picture->setOpacity(0);
    picture->runAction(eng::FadeIn::create(1));
    ending->addChild(picture, 0);

    auto caption = makeCaption(edText);
    caption->setAnchorPoint({0.5f, 0});
    caption->setPosition(visibleSize.width / 2, cardSlotCount == 0 ? 20 : 120);
    ending->addChild(caption, 1, 2);

    auto restart = eng::ImageMenuItem::create();
    restart->setCallback([this](eng::Ref* s) { menuReStartCallback(s); });
    restart->setContentSize(visibleSize);
    restart->setAnchorPoint({0, 0});
    restart->setPosition(0, 0);
    restart->setEnabled(false);
    restart->runAction(eng::Sequence::create(
        {eng::DelayTime::create(3),
         eng::CallFuncN::create([this](eng::Node* n) { menuRestartEnableCallback(n); })}));
    endingRestartItem_ = restart;
    auto restartMenu = eng::Menu::create({restart});
    restartMenu->setPosition(0, 0);
    ending->addChild(restartMenu, 2);

    auto row = eng::Menu::create();
    row->setPosition(0, 0);
    ending->addChild(row, 3, 0);
    auto slots = eng::Layer::create();
    ending->addChild(slots, 0, 1);

    const float rest = cardScales(cardScaleIndex).endingRow;
    for (int i = 0; i < cardSlotCount; ++i) {
        auto slot = eng::Sprite::createWithSpriteFrameName("item_slot.png");
        slot->setScale(1.4f);
        slot->setPosition(563.0f - 51.0f * cardSlotCount + 102.0f * i, 60);
        slots->addChild(slot);

        auto* card = dynamic_cast<eng::Sprite*>(cardLayer->getChildByTag(kCardTagBase + i));
        if (!card) continue;
        auto frame = card->getSpriteFrame();
        auto item = eng::ImageMenuItem::create();
        item->setNormalSpriteFrame(frame);
        item->setSelectedSpriteFrame(frame);
        item->setCallback([this](eng::Ref* s) { menuItemClickCallback(s); });
        PressedLook::apply(*item);
        item->setScale(rest);
        item->setPosition(slot->getPosition());
        item->setTag(i);
        row->addItem(item);
        cardLayer->removeChild(card, true);

        const float lead = 0.05f * static_cast<float>(i);
        item->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(lead), eng::ScaleTo::create(0.3f, 1.3f * rest),
             eng::ScaleTo::create(0.3f, rest), eng::DelayTime::create(2.0f - lead)})));
    }
}

void GameScene::endingNarration() {
    const std::string path =
        eng::format("%s%s", narrationFolder().c_str(),
                    eng::format("narr_ed_%s.mp3", busName(util().selectedBus)).c_str());
    soundIds.push_back(util().soundEnabled ? audio().play2d(path, false, 1.0f)
                                           : eng::AudioEngine::kInvalidId);
}

void GameScene::menuRestartEnableCallback(eng::Node* item) {
    if (auto* menuItem = dynamic_cast<eng::MenuItem*>(item)) menuItem->setEnabled(true);
}

void GameScene::menuReStartCallback(eng::Ref* sender) {
    if (isExitAsked) return;
    stopAllActions();
    stopEffect();
    if (util().soundEnabled) audio().play2d("sound/game_base_5.mp3", false, 1.0f);
    if (replayCard) replayCard->stopAllActions();
    if (eng::Layer* layer = replayLayer()) layer->setVisible(false);

    auto* item = static_cast<eng::Node*>(sender);
    if (auto* restartMenu = dynamic_cast<eng::Menu*>(item->getParent()))
        restartMenu->setEnabled(false);
    eng::Node* ending = endingLayer_;
    if (!ending) return;
    if (auto* row = dynamic_cast<eng::Menu*>(ending->getChildByTag(0))) {
        row->setEnabled(false);
        row->setVisible(false);
    }
    if (eng::Node* slots = ending->getChildByTag(1)) slots->setVisible(false);
    if (eng::Node* caption = ending->getChildByTag(2)) caption->setVisible(false);
    isBackKeyLocked = true;

    auto cover = eng::ColorLayer::create({0, 0, 0, 255});
    cover->setOpacity(0);
    ending->addChild(cover, 50);
    cover->runAction(eng::Sequence::create(
        {eng::FadeIn::create(1), eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
             if (endingLayer_) endingLayer_->removeFromParentAndCleanup(true);
             endingLayer_ = nullptr;
             endingRestartItem_ = nullptr;
             initOpeningScene(nullptr);
         })}));
}

// --- pause, exit, back key -----------------------------------------------------------------

void GameScene::menuStopCallback(eng::Ref*) {
    if (isPaused) return;
    if (util().soundEnabled) audio().play2d("sound/ui_base_1.mp3", false, 1.0f);
    isPaused = true;
    homeMenu->setEnabled(false);
    auto box = eng::make<ToastBox>(ToastBox::ShownCallback([this](bool) {
                                       music().pauseAllEffects();
                                       music().pauseBackgroundMusic();
                                       audio().pauseAll();
                                       pausedTargets_ = getScheduler().pauseAllTargets();
                                       audio().pauseAll();
                                   }),
                                   text("ask_exit"), text("no"), text("yes"), true);
    box->delegate = this;
    box->setTag(kPauseBoxTag);
    addChild(box, 500);
}

void GameScene::menuResumeCallback(eng::Ref*) {
    if (util().soundEnabled) audio().play2d("sound/ui_base_2.mp3", false, 1.0f);
    isPaused = false;
    music().resumeAllEffects();
    music().resumeBackgroundMusic();
    audio().resumeAll();
    homeMenu->setEnabled(true);
    getScheduler().resumeTargets(std::exchange(pausedTargets_, {}));
    audio().resumeAll();
}

void GameScene::menuConfirmExitCallback(eng::Ref*) {
    if (isExitAsked) return;
    isExitAsked = true;
    if (util().soundEnabled) audio().play2d("sound/ui_base_2.mp3", false, 1.0f);
    auto box = eng::make<ToastBox>(text("ask_exit"), text("no"), text("yes"), true);
    box->delegate = this;
    addChild(box, 100);
}

void GameScene::clickedButtonAtIndex(ToastBox* box, int index) {
    if (box && box->getTag() == kPauseBoxTag) {
        if (index == 0)
            menuResumeCallback(nullptr);
        else if (index == 1)
            exitGame();
        return;
    }
    if (index == 1) {
        if (isPaused) return;
        isPaused = true;
        exitGame();
    } else if (index == 0) {
        isExitAsked = false;
    }
}

void GameScene::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!eng::isBackKey(key) || isBackKeyLocked) return;
    Util& u = util();
    if (u.openToastBox) {
        // Answered "no" without the box's own click sound; the resume plays its own.
        eng::RefPtr<ToastBox> box(u.openToastBox);
        clickedButtonAtIndex(box, 0);
        box->removeFromParentAndCleanup(true);
        u.openToastBox = nullptr;
    } else if (!isEnding) {
        if (isPaused)
            menuResumeCallback(nullptr);
        else
            menuStopCallback(nullptr);
    } else if (!isExitAsked) {
        menuConfirmExitCallback(nullptr);
    }
}

void GameScene::exitGame() {
    getScheduler().resumeTargets(std::exchange(pausedTargets_, {}));
    stopAllActions();
    for (const auto& child : getChildren()) {
        child->stopAllActions();
        for (const auto& grandchild : child->getChildren()) {
            grandchild->stopAllActions();
            for (const auto& great : grandchild->getChildren()) great->stopAllActions();
        }
    }
    audio().stopAll();
    music().stopBackgroundMusic();
    const auto stopEverywhere = [](int id) {
        audio().stop(id);
        if (id > 0) music().stopEffect(static_cast<unsigned>(id));
    };
    stopEverywhere(narrationId);
    for (int id : soundIds) stopEverywhere(id);
    eng::HttpClient::destroyInstance();
    eng::SpriteFrameCache::shared().removeSpriteFrames();
    eng::TextureCache::shared().removeAllTextures();
    eng::SceneManager::shared().replaceSceneWithFade(makeLeaveScene(), 3.0f, eng::Color3B::black());
}
