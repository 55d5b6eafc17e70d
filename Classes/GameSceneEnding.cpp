// GameScene, the ending: the collected cards, the narration and the restart.
#include "GameScene.h"
#include "SceneFiles.h"

#include "PressedLook.h"
#include "RideLimit.h"
#include "SleepScene.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

// Builds the ending over the ride, which stays in place below. Children tagged 0 (card row), 1
// (slots) and 2 (caption) are looked up by these tags in menuReStartCallback, so the numbers must
// agree.
void GameScene::initEndingScene() {
    // Has to come before startMusic, because it stops the background music as well.
    stopEffect();
    startMusic("sound/end_job.mp3");
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.5f), eng::CallFunc::create([this] { endingNarration(); })}));
    openingNarrationPending = true;
    // From here Back asks the exit question instead of pausing, and startGame refuses to run.
    isEnding = true;
    // Counted as the ending begins, ahead of the isReached check that a restart makes.
    RideLimit::countRide();

    const eng::Size win = eng::SceneManager::shared().getWinSize();
    auto ending = eng::ColorLayer::create({0, 0, 0, 255}, win.width, win.height);
    addChild(ending, 99);
    endingLayer_ = ending;
    // The ending takes every touch while it shows: its disabled restart item (first 3 s,
    // and during the restart fade) would otherwise let a tap reach the home button below.
    auto shield = eng::EventListenerTouchOneByOne::create();
    shield->setSwallowTouches(true);
    shield->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    // Tied to the ending layer, so the menus above it are still offered a touch first.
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
    // Anchored at its lower edge: it sits at 20 when there are no slots and moves up to 120 to
    // clear the card row at height 60.
    caption->setPosition(visibleSize.width / 2, cardSlotCount == 0 ? 20 : 120);
    ending->addChild(caption, 1, 2);

    auto restart = eng::ImageMenuItem::create();
    restart->setCallback([this](eng::Ref* s) { menuReStartCallback(s); });
    // The item has no picture, so its size is set by hand to make the whole window tappable. The
    // card row has a higher order (3 against 2), so a tap on a card replays it instead of
    // restarting.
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
        // Centres the row on x 512 for any number of slots. Four slots stand at 359, 461, 563 and
        // 665, whose middle is 512.
        slot->setPosition(563.0f - 51.0f * cardSlotCount + 102.0f * i, 60);
        slots->addChild(slot);

        // Slots without a collected card stay empty and get no item.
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
        // menuItemClickCallback turns this tag into the negative replay id.
        item->setTag(i);
        row->addItem(item);
        // The card now lives in the ending row. The same cardLayer serves the next ride, which
        // would otherwise start with old cards in its slots.
        cardLayer->removeChild(card, true);

        // The lead is taken off the final wait again, so each card has the same 2.6 second cycle
        // and the wave keeps its shape. Card 2 waits 0.1 before its pulse and 1.9 after it.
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
    // The id is kept so that exitGame can stop the voice.
    soundIds.push_back(SoundKinds::voices() ? audio().play2d(path, false, 1.0f)
                                            : eng::AudioEngine::kInvalidId);
}

void GameScene::menuRestartEnableCallback(eng::Node* item) {
    if (auto* menuItem = dynamic_cast<eng::MenuItem*>(item)) menuItem->setEnabled(true);
}

void GameScene::menuReStartCallback(eng::Ref* sender) {
    // While the exit question is open, a tap must not start a new ride behind it.
    if (isExitAsked) return;
    // Also cancels the ending narration if the tap came before it began.
    stopAllActions();
    stopEffect();
    // Played after stopEffect, which would have cut it off.
    if (SoundKinds::effects()) audio().play2d("sound/game_base_5.mp3", false, 1.0f);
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
    // Stays locked through the fade and the loading, until menuEnableCallback of the next opening
    // unlocks it.
    isBackKeyLocked = true;

    auto cover = eng::ColorLayer::create({0, 0, 0, 255});
    cover->setOpacity(0);
    // Order 50 puts the cover above everything else in the ending, so the change of files happens
    // behind black.
    ending->addChild(cover, 50);
    cover->runAction(eng::Sequence::create(
        {eng::FadeIn::create(1), eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
             // The rides of today are done: the bus goes to sleep instead.
             if (RideLimit::isReached()) {
                 SceneFiles::load(SceneFiles::sleepKey(), this, [] {
                     eng::SceneManager::shared().replaceSceneWithFade(SleepScene::createScene(),
                                                                      1.0f, eng::Color3B::black());
                 });
                 return;
             }
             SceneFiles::load(SceneFiles::rideKey(), this, [this] {
                 // The ending and its cover stay until the files are loaded. Both members are
                 // cleared with it, since endingLayer_ is a plain pointer and would dangle, and
                 // initOpeningScene then builds a fresh opening in the same scene.
                 if (endingLayer_) endingLayer_->removeFromParentAndCleanup(true);
                 endingLayer_ = nullptr;
                 endingRestartItem_ = nullptr;
                 initOpeningScene(nullptr);
             });
         })}));
}
