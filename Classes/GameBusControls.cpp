// GameBus, the controls: touches on the road (gear stick, wheel, dashboard, passenger,
// animal) and in the cabin (the caller), the horn, and letting go of a grab.
#include <cmath>
#include <cstdlib>

#include "BlingBling.h"
#include "GameBus.h"
#include "engine/action/Actions.h"
#include "engine/base/StringFormat.h"
#include "engine/scene/Menu.h"

using namespace eng;

// Turns the first finger's touches into actions on the ride. On the road a touch first grabs a
// control, the wheel follows the finger, and gear stick and dashboard act when it lifts;
// passenger, animal and cabin caller react at once. A grab lives in the tag of stick or wheel, or
// in touchedObject, and releaseGrab clears all three without acting. touchReady and isPaused lock
// the input. The horn and a tap on the waiting passenger share handleClickCallBack, which sets
// stopping and leaves the braking to update().
void GameBus::addSparkle(Node* on, Size size, float scale, Node* parent, int z) {
    auto sparkle = BlingBling::create(size, BlingBling::kBurst, scale, 0, true);
    if (!sparkle) return;
    sparkle->setAnchorPoint({0.5f, 0.5f});
    sparkle->setPosition(on->getPosition());
    parent->addChild(sparkle, z);
}

// Returns true for an accepted first finger even when nothing was hit. In the cabin the caller is
// tried first, and the wiggle only when the caller was missed.
bool GameBus::onTouchBegan(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !touchReady || isPaused) return false;
    const Vec2 p = touch->getLocation();
    if (stage == 0) onRoadTouchBegan(p);
    if (stage == 1 && !onCabinTouchBegan(p)) wiggleIdlePassenger(p);
    return true;
}

namespace {
// Sprites and skeletons each have their own bounding box (a skeleton's is its posed one).
template <class T>
bool hits(T* node, Vec2 world) {
    // The bounding box is in the parent's coordinates, so the world point is converted to them
    // first; a node without a parent is compared in world coordinates.
    const Node* parent = node->getParent();
    return node->getBoundingBox().containsPoint(parent ? parent->convertToNodeSpace(world) : world);
}
float distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}
}  // namespace

// The first match wins, in the order stick, wheel, dashboard, passenger, animal. Once stopping is
// set, nothing on the road can be grabbed until resumeDriving clears it.
bool GameBus::onRoadTouchBegan(Vec2 p) {
    if (stopping) return false;
    if (stick && hits(stick, p)) {
        // On stick and wheel this tag means "held by the finger" and kTagBusy means at rest. On
        // the dashboard it is the other way round in effect: kTagTouchable means idle and ready,
        // kTagBusy means playing.
        stick->setTag(kTagTouchable);
        return true;
    }
    if (wheel && hits(wheel, p)) {
        wheel->setTag(kTagTouchable);
        return true;
    }
    for (std::size_t i = 0; i < dashboardObjects.size(); ++i) {
        SkeletonNode* object = dashboardObjects[i].get();
        if (object->getTag() == kTagTouchable && hits(object, p)) {
            touchedObject = static_cast<int>(i);
            return true;
        }
    }
    Sprite* b = outside();
    if (!b) return false;
    // Passenger and animal are compared in the outside picture's own coordinates, so the reach of
    // 100 moves along when steering shifts the view.
    const Vec2 q = b->convertToNodeSpace(p);
    // While a passenger is pending, this branch takes the touch whether or not it hits, so the
    // animal below cannot be tapped then.
    if (passengerPending) {
        SkeletonNode* passenger = currentPassengerNode();
        if (passenger && boardPrompt->isVisible() && distance(passenger->getPosition(), q) <= 100) {
            handleClickCallBack(this);
            addSparkle(passenger, {70, 70}, 0.7f, passenger->getParent(),
                       passenger->getLocalZOrder() + 100);
        }
        return true;
    }
    // The name serves as a flag: "no" until the animal has reacted, then "yes", so it answers a
    // single tap. arrive() sets "yes" as well.
    if (roadAnimal && roadAnimal->getPositionY() <= 500 &&
        distance(roadAnimal->getPosition(), q) <= 100 && roadAnimal->getName() == "no") {
        resetSkeleton(roadAnimal.get());
        roadAnimal->setAnimation(1, "2", false);
        roadAnimal->setName("yes");
        playSound(eng::format("%ssound/snd_animal_%c.mp3", resourceFolder.c_str(), animalLetter));
        addSparkle(roadAnimal.get(), {70, 70}, 0.7f, roadAnimal->getParent(),
                   roadAnimal->getLocalZOrder() + 100);
        return true;
    }
    return false;
}

bool GameBus::onCabinTouchBegan(Vec2 p) {
    for (const auto& passenger : passengers) {
        if (passenger->getTag() != kTagTouchable || !hits(passenger.get(), p)) continue;
        // -1 stands for no voice. It is reset together with the stop, so a later step does not
        // stop the same id again.
        if (narrationId != -1) {
            stopOnBothEngines(narrationId);
            narrationId = -1;
        }
        resetSkeleton(passenger.get());
        passenger->setAnimation(0, idleAnimation(), true);
        // Takes the passenger out of the callers, so a second tap cannot raise boardedCount again
        // and falls through to the wiggle.
        passenger->setTag(kTagBusy);
        passenger->setScale(1.0f);
        passenger->stopAllActions();
        passenger->setRotation(0);
        showCallGlow(passenger.get(), false);
        // The three hops last 0.5 + 0.3 + 0.2 = 1 s, so the last one lands just as the card step
        // below is due.
        passenger->runAction(Sequence::create({JumpBy::create(0.5f, {0, 0}, 30, 1),
                                               JumpBy::create(0.3f, {0, 0}, 10, 1),
                                               JumpBy::create(0.2f, {0, 0}, 5, 1)}));
        // Raised before the card step, which compares it with kPassengerCount to choose between
        // the ending and the next caller.
        ++boardedCount;
        addSparkle(passenger.get(), {100, 100}, 1.0f, cabinLayer.get(), 10);
        runAction(after(1.0f, [this] { callBackWithNo(kStepCabinCard); }));
        return true;
    }
    return false;
}

bool GameBus::wiggleIdlePassenger(Vec2 p) {
    for (const auto& passenger : passengers) {
        if (passenger->getTag() == kTagTouchable || !hits(passenger.get(), p)) continue;
        // A friendly shrug for a tap on someone who is not calling (or no longer): no sound,
        // no change to the ride. Not over a hop or a wiggle already under way.
        if (passenger->getNumberOfRunningActions() > 0 || !passenger->isVisible()) return true;
        // Ends at angle 0 after 0.6 s, so the passenger is left upright.
        passenger->runAction(
            Sequence::create({RotateTo::create(0.12f, -6), RotateTo::create(0.2f, 6),
                              RotateTo::create(0.16f, -3), RotateTo::create(0.12f, 0)}));
        return true;
    }
    return false;
}

void GameBus::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !touchReady || isPaused) return;
    if (stage != 0 || !wheel || wheel->getTag() != kTagTouchable) return;
    const Vec2 c = wheel->getPosition();
    const Vec2 now = touch->getLocation();
    const Vec2 before = touch->getPreviousLocation();
    const float aNow = std::atan2(c.y - now.y, c.x - now.x);
    const float aBefore = std::atan2(c.y - before.y, c.x - before.x);
    // Adds the angle the finger has moved around the wheel's centre, turned from radians into
    // degrees: from 0.1 to 0 adds about 5.7.
    const float r = wheel->getRotation() + (aBefore - aNow) * 57.29578f;
    // Keeps the rotation within 40 degrees either way. A step beyond is dropped, not clamped: at
    // 38, a step of 5 leaves 38. The jump of about 360 degrees where atan2 wraps around is dropped
    // by the same test.
    if (r * r <= 1600) wheel->setRotation(r);
}

void GameBus::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != 0) return;
    if (!touchReady || isPaused) {
        releaseGrab();
        return;
    }
    if (stage != 0) return;
    if (stick && stick->getTag() == kTagTouchable) {
        stick->setTag(kTagBusy);
        playSound(resourceFolder + "sound/snd_stick.mp3");
        Node* down = stick->getChildByName("downStick");
        if (stickUp) {
            // Only the opacity changes, because the down picture is a child of the stick and
            // hiding the stick would hide it too.
            stick->setOpacity(0);
            if (down) down->setVisible(true);
            setTimeScale(0.7f);
        } else {
            stick->setOpacity(255);
            if (down) down->setVisible(false);
            setTimeScale(1.0f);
        }
        stickUp = !stickUp;
        return;
    }
    if (wheel && wheel->getTag() == kTagTouchable) {
        wheel->setTag(kTagBusy);
        // The wheel springs back to the middle, which also ends the sideways drift that update()
        // takes from its rotation.
        wheel->setRotation(0);
        return;
    }
    // The part acts wherever the finger lifts, since only the start of the touch was tested
    // against its box.
    if (touchedObject == -1) return;
    SkeletonNode* object = dashboardObjects[static_cast<std::size_t>(touchedObject)].get();
    resetSkeleton(object);
    // Blocks new touches until the part is idle again: the completion listeners in makeDashboard
    // do that for TV and indicator, endMusic for the radio.
    object->setTag(kTagBusy);
    if (touchedObject == kIndicator) {
        playSound(resourceFolder + "sound/snd_arrow.mp3");
        object->setAnimation(2, "2", false);
    } else if (touchedObject == kTv) {
        // Gives 2 to 5, used for both sound and animation so that they match; "1" is the TV's idle
        // animation.
        const int programme = std::rand() % 4 + 2;
        playSound(eng::format("%ssound/snd_tv_%d.mp3", resourceFolder.c_str(), programme));
        object->setAnimation(2, std::to_string(programme), false);
    } else if (touchedObject == kRadio) {
        playSound(
            eng::format("%ssound/snd_music_%d.mp3", resourceFolder.c_str(), std::rand() % 3 + 1));
        // The music animation repeats, so the timer below and not a completion brings the radio
        // back to idle.
        object->setAnimation(2, "1", true);
        runAction(after(4.0f, [this, object] { endMusic(object); }));
    }
    touchedObject = -1;
}

void GameBus::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() == 0) releaseGrab();
}

// A grabbed control lets go without acting when its finger can no longer end the touch
// normally: lifted while the controls are locked, cancelled, or paused under (a paused
// scene hears no release at all).
void GameBus::releaseGrab() {
    if (stick && stick->getTag() == kTagTouchable) stick->setTag(kTagBusy);
    if (wheel && wheel->getTag() == kTagTouchable) {
        wheel->setTag(kTagBusy);
        wheel->setRotation(0);
    }
    touchedObject = -1;
}

void GameBus::menuStopCallback(Ref* sender) {
    releaseGrab();
    GameScene::menuStopCallback(sender);
}

void GameBus::endMusic(Node* node) {
    auto* radio = dynamic_cast<SkeletonNode*>(node);
    if (!radio) return;
    radio->setTag(kTagTouchable);
    resetSkeleton(radio);
    radio->setAnimation(0, "2", true);
}

void GameBus::handleClickCallBack(Ref* sender) {
    if (isPaused) return;
    // Outside the boarding window a press only plays the refusal sound and the ride goes on.
    if (!boardingOpen) {
        playSound("sound/eff_common_stop.mp3");
        return;
    }
    playSound(resourceFolder + "sound/snd_bbang.mp3");
    // Locks touches and sets stopping, but does not halt the bus itself: update() slows down until
    // the passenger is close and then calls arrive(). The horn is switched off so that one stop
    // cannot be asked for twice.
    touchReady = false;
    stopping = true;
    boardPrompt->setVisible(false);
    if (Menu* menu = hornMenu()) menu->setEnabled(false);
}
