// GameScene, the item cards: the popup of a newly collected card, its flight to its slot
// and the replay of a card of the ending row.
#include "GameScene.h"

#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/StringFormat.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"

// The sign of id picks the path. A new card gets a popup layer of its own, which setItemAnimation
// removes; a replay reuses the one replayCard, which endItemAnimation only hides.
void GameScene::showGetItemPopup(eng::RefPtr<eng::SpriteFrame> frame, int id) {
    const bool sound = util().soundEnabled;
    const float popupScale = cardScales(cardScaleIndex).popup;
    if (sound) music().setBackgroundMusicVolume(0.5f);
    if (id >= 0) {
        if (SoundKinds::voices())
            audio().play2d(eng::format("%scard_%d.mp3", resourceFolder.c_str(), id), false, 1.0f);
        if (SoundKinds::effects()) audio().play2d("sound/game_base_3.mp3", false, 1.0f);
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
    if (SoundKinds::effects()) audio().play2d("sound/ui_base_4.mp3", false, 1.0f);
    // A quick second tap can come while the last replay still runs; its pending endItemAnimation
    // would hide the new card too early.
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
    // This runs from an action of the card, which is a child of the popup; the reference keeps the
    // popup valid until the method is done with it.
    eng::RefPtr<eng::Node> popup(card->getParent());
    // A card beyond the last slot has been shown, but there is no slot to fly to and no
    // entry of cardIds to hold it.
    if (cardCount >= cardSlotCount) {
        if (popup) popup->removeFromParentAndCleanup(true);
        resumeBackgroundMusic();
        return;
    }
    // The popup is about to go, so a copy in cardLayer makes the flight and then stays in the slot
    // as the collected card.
    auto flying = eng::Sprite::createWithSpriteFrame(card->getSpriteFrame());
    flying->setPosition(card->getPosition());
    flying->setScale(card->getScale());
    cardIds[cardCount] = id;
    // The count is both the index of the card and the tag of its slot: the third card has count 2,
    // flies to slot tag 2 and gets tag 12. initEndingScene finds it again by that tag.
    cardLayer->addChild(flying, 1, kCardTagBase + cardCount);
    const eng::Node* slot = cardLayer->getChildByTag(cardCount);
    const eng::Vec2 target = slot ? slot->getPosition() : flying->getPosition();
    // Shrinking and moving both take one second, so the card reaches its slot at slot size, and
    // the music returns to full volume on landing.
    flying->runAction(eng::Spawn::create(
        {eng::EaseExponentialIn::create(
             eng::ScaleTo::create(1.0f, cardScales(cardScaleIndex).slot)),
         eng::Sequence::create({eng::EaseExponentialIn::create(eng::MoveTo::create(1.0f, target)),
                                eng::CallFunc::create([this] { resumeBackgroundMusic(); })})}));
    // The card passed in belongs to this popup, so it must not be used after this line.
    if (popup) popup->removeFromParentAndCleanup(true);
    ++cardCount;
}

void GameScene::endItemAnimation(eng::Node* node) {
    if (util().soundEnabled) music().setBackgroundMusicVolume(1.0f);
    if (node && node->getParent()) node->getParent()->setVisible(false);
}

void GameScene::setInitCardLayer() {
    // Takes away the collected cards and leaves the slots, whose tags lie below kCardTagBase.
    for (int i = 0; i < cardCount; ++i) cardLayer->removeChildByTag(kCardTagBase + i, true);
    cardCount = 0;
}

// Ends the pulsing of the whole row. Stopping can catch a card in mid-pulse, so each one is also
// set back to its resting scale.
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
    // Shifting by one keeps card 0 negative: tag 0 gives -1 and tag 2 gives -3. A plain minus
    // would turn card 0 into id 0, which counts as a newly collected card.
    showGetItemPopup(picture ? picture->getSpriteFrame() : nullptr, -1 - item->getTag());
}
