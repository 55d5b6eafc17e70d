// GameBus, the road stage: the windscreen view, the dashboard and its controls, and the
// per-frame drive up to each stop (the traffic it meets: GameBusTraffic.cpp).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "GameBus.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// The horn is a menu in front of the scene's own listener; like every control it answers
// the first finger only.
class FirstFingerMenu : public Menu {
  public:
    bool onTouchBegan(Touch* touch, Event* event) override {
        return touch->getId() == 0 && Menu::onTouchBegan(touch, event);
    }
};

}  // namespace

// Layers the view from back to front: outside picture 0, weather 2, board 3, controls and prompt
// 4. The order of calls matters: makeRoadPassengers hangs its figures on outside(), and the prompt
// is placed from the wheel that makeControls creates.
void GameBus::makeRoadStage() {
    const Size win = SceneManager::shared().getWinSize();
    auto outsidePicture = getBackGround();
    outsidePicture->setAnchorPoint({0.5f, 0.5f});
    outsidePicture->setPosition(win.width / 2, win.height / 2 + 30);
    outsidePicture->setTag(kOutsideTag);
    roadLayer->addChild(outsidePicture, 0);

    setWeatherEffect();

    auto board = Sprite::create(busFolder + "board.png");
    board->setPosition(512, visibleSize.height - 500);
    roadLayer->addChild(board, 3);

    makeDashboard();
    makeControls();
    makeRoadPassengers();
    shuffle(passengers);
    scheduleUpdate();

    auto prompt = Sprite::create(busFolder + "handle4.png");
    prompt->setPosition(wheel->getPosition() + Vec2(0, 130));
    prompt->setVisible(false);
    boardPrompt = prompt.get();
    boardingOpen = false;
    roadLayer->addChild(prompt, 4);

    spawnTimer = 4.0f;
    startSpawner();
}

void GameBus::makeDashboard() {
    const auto& parts = bus().dashboard;
    // The position in the table is also the index in dashboardObjects, which touchedObject, kTv,
    // kRadio and kIndicator rely on, so the table's order must not change alone.
    for (int i = 0; i < 3; ++i) {
        const BusTable::Placed& part = parts[static_cast<std::size_t>(i)];
        auto object = makeSkeleton(busFolder + part.name);
        object->setPosition(part.fromTop.x, visibleSize.height - part.fromTop.y);
        object->setTag(kTagTouchable);
        dashboardObjects.push_back(object);
        // The radio idles on "2" because its "1" is the music animation; the other two idle on
        // "1".
        object->setAnimation(0, i == kRadio ? "2" : "1", true);
        SkeletonNode* node = object.get();
        // The TV's programmes (any track but 0) and the indicator's blink (track 2) end by
        // going back to idle.
        if (i == kTv || i == kIndicator) {
            object->setCompletionListener([node, i](int track) {
                // The idle animation repeats on track 0 and completes as well. Without this filter
                // each idle pass would reset the part and make it touchable again.
                if (i == kTv ? track == 0 : track != 2) return;
                node->setTag(kTagTouchable);
                resetSkeleton(node);
                node->setAnimation(0, "1", true);
            });
        }
        roadLayer->addChild(object, 4);
    }
}

// The down picture is a child of the gear stick and the horn menu a child of the wheel, so the
// horn turns with the wheel and both are placed in their parent's coordinates. The stick starts
// up, matching the normal time scale.
void GameBus::makeControls() {
    const Vec2 stickFromTop = bus().stickFromTop;
    auto gear = Sprite::create(busFolder + "stick1.png");
    gear->setPosition(stickFromTop.x, visibleSize.height - stickFromTop.y);
    gear->setTag(kTagBusy);
    roadLayer->addChild(gear, 4);
    stick = gear.get();
    stickUp = true;
    auto down = Sprite::create(busFolder + "stick2.png");
    const Size stickSize = stick->getContentSize();
    down->setPosition(stickSize.width / 2, stickSize.height / 2);
    down->setName("downStick");
    down->setVisible(false);
    stick->addChild(down);

    auto steering = Sprite::create(busFolder + "handle1.png");
    steering->setPosition(511, visibleSize.height - 490);
    steering->setTag(kTagBusy);
    roadLayer->addChild(steering, 4);
    wheel = steering.get();
    auto horn = MenuItemSprite::create(Sprite::create(busFolder + "handle2.png"),
                                       Sprite::create(busFolder + "handle3.png"),
                                       [this](Ref* sender) { handleClickCallBack(sender); });
    horn->setTag(0);
    horn->setPosition(0, 0);
    auto menu = make<FirstFingerMenu>();
    const Size wheelSize = wheel->getContentSize();
    menu->setPosition(wheelSize.width / 2, wheelSize.height / 2);
    menu->setTag(0);
    // Enabled from the start although boardingOpen is false: an early press then gets the refusal
    // sound.
    menu->setEnabled(true);
    menu->addChild(horn, 5);
    wheel->addChild(menu);
}

void GameBus::makeRoadPassengers() {
    Sprite* b = outside();
    const std::string base =
        resourceFolder + "background/obj_character/" + (guestSet() ? "bus_kobble_1_" : "bus_1_");
    for (int i = 0; i < kRoadPassengersMade; ++i) {
        // Letters start at 'b' while names start at "0", so figure b has the name "0" and earns
        // card 1-1. All are made hidden, as children of the outside picture, and move with it when
        // the bus steers.
        auto passenger = makeSkeleton(base + static_cast<char>('b' + i));
        passenger->setTag(kTagIdle);
        passenger->setVisible(false);
        passenger->setName(std::to_string(i));
        b->addChild(passenger, 1);
        passengers.push_back(passenger);
    }
}

// Calls makeCharacter at once and then every second. It does not stop an earlier spawner, so that
// has to be done first by its tag, as gameBegin and arrive() do, or two would run side by side.
void GameBus::startSpawner() {
    auto spawner = RepeatForever::create(
        Sequence::create({CallFunc::create([this] { makeCharacter(); }), DelayTime::create(1.0f)}));
    spawner->setTag(kSpawnerActionTag);
    runAction(spawner);
}

// Any weather but 0 counts as cloudy: the yard at time 1 with weather 2 gives
// "yard_night_cloud.png". The folder is a parameter so that decodeRoadPicturesAhead can pass its
// own.
std::string GameBus::outsidePictureName(const std::string& folder, bool city) {
    const Util& state = util();
    return eng::format("%sbackground/out/%s_%s_%s.png", folder.c_str(), city ? "city" : "yard",
                       state.selectedTime == 0 ? "day" : "night",
                       state.selectedWeather == 0 ? "sunny" : "cloud");
}

void GameBus::decodeRoadPicturesAhead() {
    const std::string folder = resourceFolderOfLanguage();
    auto& cache = eng::TextureCache::shared();
    // Both views are requested because the choice held in inCity is not consulted here.
    for (bool city : {true, false}) cache.addImage(outsidePictureName(folder, city));
    // Has to give the same path as busFolder, or the sprites of the road stage would not find the
    // pictures decoded here.
    const std::string bus = folder + "background/character/" + busColourWord() + "/";
    for (const char* name : {"board.png", "handle1.png", "handle2.png", "handle3.png",
                             "handle4.png", "stick1.png", "stick2.png"})
        cache.addImage(bus + name);
}

RefPtr<Sprite> GameBus::getBackGround() {
    const std::string name = outsidePictureName(resourceFolder, inCity);
    eng::log("____ %s [%d] %s , BackGround File Name :: %s", __FILE__, __LINE__, __func__,
             name.c_str());
    return Sprite::create(name);
}

// Lays the effects over the outside picture and under the board. They add up: night with snow
// gives the light, the snow and the wiper, while a sunny day gives none.
void GameBus::setWeatherEffect() {
    const Util& state = util();
    const float winH = SceneManager::shared().getWinSize().height;
    const auto overlay = [&](const char* name, Vec2 position) {
        auto node = makeSkeleton(resourceFolder + "background/weather/" + name);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setPosition(position);
        node->setAnimation(0, "1", true);
        roadLayer->addChild(node, 2);
    };
    if (state.selectedTime != 0) overlay("1_light", {508, winH - 415});
    if (state.selectedWeather == 1 || state.selectedWeather == 2) {
        overlay(state.selectedWeather == 1 ? "1_rain" : "1_snow", {512, winH - 307});
        overlay("1_wiper", {510, winH - 251});
    }
}

// Moves the road by one frame: places scenery and animal by their scale, ends what has passed,
// closes a missed boarding, brakes for a wanted one and steers the view. It runs only between
// scheduleUpdate and unscheduleUpdate, so a stopped bus does none of this.
void GameBus::update(float dt) {
    if (isPaused) return;
    // Stands still while a passenger is pending.
    if (!passengerPending) spawnTimer += dt;
    Sprite* b = outside();
    if (!b) return;
    const float hb = b->getContentSize().height;

    for (Side side : {Side::Left, Side::Right}) {
        // Loops over a copy, so that removing a sprite may change the list without upsetting the
        // loop.
        const auto snapshot = side == Side::Left ? leftScenery : rightScenery;
        for (const auto& sprite : snapshot) {
            if (sprite->getScale() >= 1.49f)
                sprite->removeFromParent();
            else
                sprite->setPositionY(
                    roadsideY(side, sprite->getPositionX(), sprite->getScale(), hb));
        }
    }

    if (bump && bump->getPositionY() <= 100) {
        bump->removeFromParent();
        bump = nullptr;
        playSound(resourceFolder + "sound/snd_up.mp3");
        // The moves add up to zero (-30 + 30 + 15 - 15), so the view jolts and comes back to its
        // old height.
        b->runAction(Sequence::create(
            {MoveBy::create(0.5f, {0, -30}), MoveBy::create(0.5f, {0, 30}), DelayTime::create(0.2f),
             MoveBy::create(0.25f, {0, 15}), MoveBy::create(0.255f, {0, -15})}));
    }

    if (roadAnimal) {
        if (roadAnimal->getScale() < 0.7f) {
            // The animal's tag holds its side: 0 is left, anything else right.
            const Side side = roadAnimal->getTag() != 0 ? Side::Right : Side::Left;
            roadAnimal->setPositionY(
                roadsideY(side, roadAnimal->getPositionX(), roadAnimal->getScale(), hb));
        } else {
            roadAnimal->removeFromParent();
            roadAnimal = nullptr;
        }
    }

    SkeletonNode* p = currentPassengerNode();
    // The passenger's y falls as the bus comes nearer. Below 260 the boarding window shuts; below
    // 100 the passenger has been missed and is hidden and made idle again. At 180, for example,
    // the prompt is gone but the passenger is still pending.
    if (passengerPending && p && p->getPositionY() < 260) {
        if (boardPrompt->isVisible()) {
            boardPrompt->stopAllActions();
            boardPrompt->setVisible(false);
            // Stopping the prompt's actions may leave it at another height, so it is put back to
            // where makeRoadStage placed it.
            boardPrompt->setPositionY(wheel->getPositionY() + 130);
            boardingOpen = false;
        }
        if (p->getPositionY() < 100) {
            spawnTimer = 0;
            passengerPending = false;
            p->setVisible(false);
            p->setTag(kTagIdle);
        }
    }

    if (stopping && p) {
        if (p->getPositionY() >= 250) {
            // Brakes by 0.1 for each second of dt, down to 0.5 at the lowest: from 0.7 with the
            // gear stick down, that takes two seconds of dt.
            setTimeScale(std::max(0.5f, timeScale() - 0.1f * dt));
            tickTime += dt;
        } else {
            arrive();  // the view still steers in this frame
        }
    } else {
        tickTime += dt;
    }

    const float w = visibleSize.width;
    // Turning the wheel to a positive angle slides the view left: 20 degrees for a frame of 1/60 s
    // moves it by about 0.67. The clamp keeps it within 50 of the middle.
    const float x = b->getPositionX() - 2 * wheel->getRotation() * dt;
    b->setPositionX(std::clamp(x, w / 2 - 50, w / 2 + 50));
}

// Brings the bus to a halt at the passenger. Update and spawner stop, the road freezes and the
// time scale returns to 1, so the wait before kStepBoard and the card run at normal speed.
// resumeDriving undoes this after the boarding.
void GameBus::arrive() {
    unscheduleUpdate();
    passengerPending = false;
    setTimeScale(1.0f);
    if (roadAnimal) {
        roadAnimal->pause();
        resetSkeleton(roadAnimal.get());
        roadAnimal->setAnimation(1, "2", false);
        roadAnimal->setName("yes");
    }
    freezeRoad();
    if (SkeletonNode* p = currentPassengerNode()) p->stopAllActions();
    boardPrompt->setVisible(false);
    stopActionByTag(kSpawnerActionTag);
    runAction(after(1.0f, [this] { callBackWithNo(kStepBoard); }));
}

// Pauses the actions without removing them, so resumeRoad can carry on from the same place. The
// animal is not handled here: arrive() pauses it together with its reaction.
void GameBus::freezeRoad() {
    if (bump) bump->pause();
    for (auto& s : laneObjects) s->pause();
    for (auto& s : leftScenery) s->pause();
    for (auto& s : rightScenery) s->pause();
}

// Also wakes the animal that arrive() paused and the scenery that gameBegin held. Whatever is
// added to freezeRoad has to be added here too, or it would stay still after the first stop.
void GameBus::resumeRoad() {
    for (auto& s : leftScenery) s->resume();
    for (auto& s : rightScenery) s->resume();
    for (auto& s : laneObjects) s->resume();
    if (roadAnimal) roadAnimal->resume();
    if (bump) bump->resume();
}
