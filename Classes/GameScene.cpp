/*
 * Builds the common frame of a play scene and carries it from the opening picture to the start of
 * play. init loads the atlases, reads the texts and captions and places the card slots and the
 * home button; initOpeningScene then covers all of it with a black layer holding the bus picture.
 * Three seconds later menuEnableCallback lets the picture take a tap, and the tap runs through
 * menuStartCallback and startGame to the subclass's gameBegin. The flags isPaused, isEnding,
 * isBackKeyLocked and openingNarrationPending are shared with the pause and ending code, so a new
 * step in this chain has to keep them in order. The same scene object is used again after an
 * ending, which is why initOpeningScene resets state that init does not.
 */
#include "GameScene.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <ctime>

#include "BusTable.h"
#include "Language.h"
#include "MyMenuItem.h"
#include "SettingsKeys.h"
#include "SoundKinds.h"
#include "TextTable.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/media/Files.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/store/SettingsStore.h"

namespace {

constexpr const char* kCaptionFont = "font/BMJUA_ttf.ttf";
constexpr float kTurnSeconds = 4.0f;  // the light behind a card turns once in this time

}  // namespace

// An index outside 0..3 falls back to row 0. In each row endingRow is 1.4 times slot (0.15 becomes
// 0.21, 0.2 becomes 0.28), matching the 1.4 scale the ending gives its slot sprites, so a change
// to one needs the others.
GameScene::CardScales GameScene::cardScales(int cardScaleIndex) {
    static const CardScales table[] = {
        {2.0f, 0.6f, 0.84f}, {1.0f, 0.15f, 0.21f}, {1.0f, 0.12f, 0.168f}, {1.0f, 0.2f, 0.28f}};
    return table[cardScaleIndex >= 0 && cardScaleIndex < 4 ? cardScaleIndex : 0];
}

// Which weathers have a picture of their own depends on snowCast. Without it a night has one
// picture and a day has dry or wet, so bus 1, day, snow gives op_1_0_1.png. With it a day keeps
// all three weathers and a night tells only snow apart, so bus 2, night, rain gives op_2_1_0.png.
std::string GameScene::openingPictureName(int b, int t, int w) {
    if (!BusTable::of(b).snowCast) {
        if (t == 1) return eng::format("op_%d_%d_0.png", b, t);
        return eng::format("op_%d_%d_%d.png", b, t, w != 0 ? 1 : 0);
    }
    if (t == 1) return eng::format("op_%d_1_%d.png", b, w == 2 ? 1 : 0);
    return eng::format("op_%d_0_%d.png", b, w);
}

// Without snowCast, rain or snow picks the night picture even by day. With snowCast the time is
// kept and only snow counts as "cold"; rain shares "nor" with sun. The result already holds its
// folder, while openingPictureName returns a bare file name that the caller must prefix.
std::string GameScene::endingPictureName(int b, int t, int w) {
    const BusTable::Bus& bus = BusTable::of(b);
    const char* colour = bus.colour.c_str();
    const char* time = t == 0 ? "day" : "night";
    if (bus.snowCast)
        return eng::format("en/ed_%s_%s_%s.png", colour, time, w == 2 ? "cold" : "nor");
    if (w != 0) return eng::format("en/ed_%s_night.png", colour);
    return eng::format("en/ed_%s_%s.png", colour, time);
}

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

std::string GameScene::resourceFolderOfLanguage() {
    return Language::current(Language::Default::English).resourceFolder();
}

bool GameScene::isKorean() const {
    return Language::current(Language::Default::English).isKorean();
}

std::string GameScene::narrationFolder() const {
    return Language::current(Language::Default::English).soundFolder();
}

// Looks the key up without inserting it, so an unknown key gives an empty string and leaves
// stringTable unchanged.
std::string GameScene::text(const std::string& key) const {
    auto it = stringTable.find(key);
    return it == stringTable.end() ? std::string() : it->second;
}

// Found through the card's parent, so clearing replayCard makes this null as well and no second
// pointer has to be kept in step.
eng::Layer* GameScene::replayLayer() const {
    return replayCard ? dynamic_cast<eng::Layer*>(replayCard->getParent()) : nullptr;
}

eng::AudioEngine& GameScene::audio() {
    return eng::AudioEngine::shared();
}

eng::MusicEngine& GameScene::music() {
    return eng::MusicEngine::shared();
}

// The opening and ending captions share their look.
eng::RefPtr<eng::Label> GameScene::makeCaption(const std::string& text) {
    auto label = eng::Label::createWithTTF(text, kCaptionFont, 36, {}, eng::TextHAlign::Center);
    label->enableOutline({0, 0, 0, 255}, 2);
    label->enableShadow({0, 0, 0, 255}, {0, -3});
    label->setAdditionalKerning(-1);
    label->setLineHeight(45);
    return label;
}

// The turn repeats without end, so the light stops when its actions are stopped or its layer is
// removed with cleanup.
eng::RefPtr<eng::Sprite> GameScene::makeTurningLight(eng::Vec2 position) {
    auto light = eng::Sprite::createWithSpriteFrameName("light.png");
    light->setPosition(position);
    light->runAction(eng::RepeatForever::create(eng::RotateBy::create(kTurnSeconds, 360)));
    return light;
}

const char* GameScene::busName(int bus) {
    return BusTable::of(bus).character.c_str();
}

// --- frame ---------------------------------------------------------------------------------

bool GameScene::init() {
    if (!eng::Layer::init()) return false;
    setKeyboardEnabled(true);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    isExitAsked = false;
    // Back does nothing until menuEnableCallback unlocks it, three seconds into the opening.
    isBackKeyLocked = true;
    const Language language = Language::current(Language::Default::English);
    resourceFolder = language.resourceFolder();

    auto& frames = eng::SpriteFrameCache::shared();
    frames.addSpriteFramesWithFile("img_box.plist", "img_box.png");
    frames.addSpriteFramesWithFile("img_effect.plist", "img_effect.png");
    visibleSize = eng::SceneManager::shared().getVisibleSize();

    stringTable = TextTable::load(std::string("strings_game") + language.suffix() + ".xml");

    const std::string captionFile = resourceFolder + "strings" + language.suffix() + ".json";
    const eng::Files& files = eng::Files::shared();
    const std::string captions = files.getStringFromFile(captionFile);
    rapidjson::Document doc;
    doc.Parse(captions.c_str());
    // A missing file reads as empty text, which is a parse error too; the existence check keeps
    // that case from being reported as damage. In both cases the captions stay as they were and
    // the scene still starts.
    if (files.isFileExist(captionFile) && (doc.HasParseError() || !doc.IsObject())) {
        TextTable::reportDamaged(files.fullPathForFilename(captionFile),
                                 doc.HasParseError()
                                     ? eng::format("JSON: %s at byte %zu",
                                                   rapidjson::GetParseError_En(doc.GetParseError()),
                                                   doc.GetErrorOffset())
                                     : std::string("JSON: not an object"));
    }
    if (!doc.HasParseError() && doc.IsObject()) {
        // FindMember is used because operator[] on a const or missing key asserts in rapidjson. A
        // missing key or a value that is not a string gives an empty caption.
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
    // Slot i carries tag i. With at most 10 slots the tags end at 9, just below kCardTagBase, so a
    // slot and a collected card in cardLayer cannot share a tag. Slots stand 75 apart: slot 0 at x
    // 40, slot 2 at 190. The subclass must set cardSlotCount before init for them to appear.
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
    startMusic("sound/intro_job.mp3");
    // Runs on the scene itself, so the stopAllActions of an early tap in menuStartCallback also
    // cancels a narration that has not started.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(2), eng::CallFunc::create([this] { startNarration(); })}));
    // The home button stays off until startGame turns it on again.
    homeMenu->setEnabled(false);
    isEnding = false;
    isPaused = false;
    openingNarrationPending = true;
    // On a restart the card sprites have already been moved out of cardLayer by initEndingScene,
    // so resetting the count is enough here.
    cardCount = 0;

    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto opening = eng::ColorLayer::create({0, 0, 0, 255}, win.width, win.height);
    // Order 99 lies above the cards (12) and the home button (10) but below the replay layer and
    // the popups (100).
    addChild(opening, 99);
    auto menu = eng::Menu::create();
    menu->setPosition(0, 0);
    opening->addChild(menu, 0);

    const Util& u = util();
    const std::string file = resourceFolder + "background/op/" +
                             openingPictureName(u.selectedBus, u.selectedTime, u.selectedWeather);
    auto picture =
        eng::ImageMenuItem::create(file, file, [this](eng::Ref* s) { menuStartCallback(s); });
    // Taps are refused until the delayed menuEnableCallback below, so the picture can fade in
    // first.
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
    // replayCard is a plain pointer to a child of the layer just removed, so it must not outlive
    // that layer.
    replayCard = nullptr;
    auto replay = eng::Layer::create();
    // Stays hidden until showGetItemPopup replays a card; endItemAnimation hides it again.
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

// The reference keeps the item alive after its layer is gone, so being non-null does not prove
// that it shows; isRunning does.
eng::MenuItem* GameScene::openingStartItem() const {
    return openingStartItem_ && openingStartItem_->isRunning() ? openingStartItem_.get() : nullptr;
}

eng::MenuItem* GameScene::endingRestartItem() const {
    return endingRestartItem_ && endingRestartItem_->isRunning() ? endingRestartItem_.get()
                                                                 : nullptr;
}

// Climbs from the picture to its menu and on to the opening layer, which is where the hint
// belongs. A null picture or parent merely leaves out the hint; the back key is unlocked
// regardless.
void GameScene::menuEnableCallback(eng::Node* picture) {
    isBackKeyLocked = false;
    if (auto* item = dynamic_cast<eng::MenuItem*>(picture)) item->setEnabled(true);
    eng::Node* menu = picture ? picture->getParent() : nullptr;
    if (eng::Node* opening = menu ? menu->getParent() : nullptr) showTapHint(opening);
}

void GameScene::showTapHint(eng::Node* opening) {
    // A hand that slowly taps beside the bus once the picture answers a tap: silent and
    // calm, so it invites without hurrying.
    auto hand = eng::Sprite::create("image/hint/hand.png");
    // Without the hand picture the opening works as usual, just without a hint.
    if (!hand) return;
    hand->setName(kTapHintName);
    // Position and rotation both refer to this anchor, so the fingertip stays on the chosen spot
    // whatever the angle.
    hand->setAnchorPoint({0.36f, 0.94f});  // the fingertip
    hand->setPosition(540, visibleSize.height - 330);
    hand->setRotation(-28);
    hand->setOpacity(0);
    opening->addChild(hand, 2);
    // The two moves cancel out, (-7, 9) and then (7, -9), so the hand does not drift however often
    // the 2.2 second cycle repeats.
    auto tap = eng::Sequence::create({eng::EaseInOut::create(eng::MoveBy::create(0.7f, {-7, 9})),
                                      eng::EaseInOut::create(eng::MoveBy::create(0.7f, {7, -9})),
                                      eng::DelayTime::create(0.8f)});
    hand->runAction(eng::FadeIn::create(0.8f));
    hand->runAction(eng::RepeatForever::create(tap));
}

void GameScene::menuStartCallback(eng::Ref* sender) {
    stopAllActions();
    auto* item = static_cast<eng::Node*>(sender);
    auto* menu = dynamic_cast<eng::Menu*>(item->getParent());
    // Refuses a second tap, which would add another starter and begin play twice.
    if (menu) menu->setEnabled(false);
    eng::Node* opening = menu ? menu->getParent() : nullptr;
    if (opening) {
        if (eng::Node* caption = opening->getChildByTag(0)) caption->setVisible(false);
        if (eng::Node* hint = opening->getChildByName(kTapHintName)) hint->setVisible(false);
        // The starter exists to carry one action. startGame removes the whole opening, including
        // the item whose callback is running now, so it is called from that action instead of from
        // here.
        auto starter = eng::ColorLayer::create({0, 0, 0, 255});
        starter->setOpacity(0);
        opening->addChild(starter);
        starter->runAction(eng::CallFuncN::create([this](eng::Node* n) { startGame(n); }));
    }
    audio().stopAll();
}

// The node is the starter, and removing its parent takes the opening away. If the pause came in
// between, gameBegin is put off through gameBeginPending_, which menuResumeCallback redeems and
// exitGame drops.
void GameScene::startGame(eng::Node* node) {
    if (isEnding) return;
    startMusic("sound/play_job.mp3");
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
    openingNarrationPending = false;
    homeMenu->setEnabled(true);
    if (node && node->getParent()) node->getParent()->removeFromParentAndCleanup(true);

    // Replaces the opening with plain black that fades for half a second and then removes itself,
    // so play does not appear with a jump.
    auto cover = eng::ColorLayer::create({0, 0, 0, 255});
    addChild(cover, 99);
    cover->runAction(
        eng::Sequence::create({eng::FadeOut::create(0.5f),
                               eng::CallFuncN::create([this](eng::Node* n) { removeSprite(n); })}));
    // Paused in the very frame of the opening tap (the back key with it): play begins when
    // the pause ends.
    if (isPaused)
        gameBeginPending_ = true;
    else
        gameBegin();
}

void GameScene::removeSprite(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// --- narration and sound -------------------------------------------------------------------

void GameScene::startNarration() {
    // startGame clears this flag, so a late call cannot talk into the ride.
    if (!openingNarrationPending) return;
    const std::string path =
        eng::format("%s%s", narrationFolder().c_str(),
                    eng::format("narr_op_%s.mp3", busName(util().selectedBus)).c_str());
    if (SoundKinds::voices()) audio().play2d(path, false, 1.0f);
}

// Adds one entry per call even when voices are off, so positions in soundIds follow the order of
// the calls. exitGame later stops every id in it.
void GameScene::playNarration(const std::string& path) {
    soundIds.push_back(SoundKinds::voices() ? audio().play2d(path, false, 1.0f)
                                            : eng::AudioEngine::kInvalidId);
}

void GameScene::startMusic(const char* path) {
    // With music turned off nothing may keep playing from before either.
    if (SoundKinds::music())
        music().playBackgroundMusic(path, true);
    else
        music().stopBackgroundMusic();
}

// Reaches further than effects: background music and voices stop too. New music or sounds must
// therefore be started after this call, as initEndingScene does.
void GameScene::stopEffect() {
    music().stopAllEffects();
    music().stopBackgroundMusic();
    audio().stopAll();
}

// Undoes the half volume set by showGetItemPopup. It does not restart music that was paused or
// stopped.
void GameScene::resumeBackgroundMusic() {
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
}
