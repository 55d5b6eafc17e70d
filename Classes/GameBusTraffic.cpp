// GameBus, the road traffic: the spawner's tick and what it sends down the road (lane
// objects, speed bumps, animals, the roadside scenery and the bus stops with passengers).
#include <algorithm>
#include <cstdlib>

#include "GameBus.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/base/StringFormat.h"

using namespace eng;

namespace {

// Every road object travels the same way: an accelerating move and a slower growth.
constexpr float kTravelSeconds = 5.5f;
constexpr float kTravelRate = 3.0f;
constexpr float kGrowRate = 1.7f;

RefPtr<FiniteTimeAction> travelTo(Vec2 end) {
    return EaseIn::create(MoveTo::create(kTravelSeconds, end), kTravelRate);
}
RefPtr<FiniteTimeAction> growTo(float seconds, float scale, float rate = kGrowRate) {
    return EaseIn::create(ScaleTo::create(seconds, scale), rate);
}

}  // namespace

// Both ends of a roadside line: nodes start at vanishingX, hb - 240, and finish at bottomX, hb -
// 550. sendDownRoadside and spawnAnimal travel along it and roadsideY recomputes it, so the
// heights in those three must change together.
GameBus::Roadside GameBus::roadside(Side side) {
    return side == Side::Left ? Roadside{550, 0} : Roadside{710, 1230};
}

// Height of the roadside line at x, lowered by 122 per unit of scale. The line falls 310 between
// vanishingX and bottomX. For Left with x = 275, scale = 1 and hb = 720 the result is 480 - 155 -
// 122 = 203.
float GameBus::roadsideY(Side side, float x, float scale, float hb) {
    const Roadside line = roadside(side);
    return (hb - 240) + (x - line.vanishingX) * (-310) / (line.bottomX - line.vanishingX) -
           122 * scale;
}

void GameBus::makeCharacter() {
    tickTime = 0;
    const Side passengerSide = std::rand() % 2 == 0 ? Side::Left : Side::Right;
    const bool passengerTick = spawnTimer > 6 && playing;
    // Clearing the timer before b is checked uses up the passenger tick even when outside() gives
    // null. The cleared value also passes the spawnTimer < 2 test below, so a bump can start in
    // the same tick as a passenger.
    if (passengerTick) spawnTimer = 0;
    if (!playing) return;
    Sprite* b = outside();
    if (!b) return;

    spawnLaneObject(b);
    if (inCity && !passengerPending && !bump && spawnTimer < 2 && std::rand() % 5 == 0)
        spawnBump(b);
    if (!passengerTick && !roadAnimal && std::rand() % 2 == 0) spawnAnimal(b);
    for (Side side : {Side::Left, Side::Right})
        spawnRoadside(b, side, passengerTick && side == passengerSide);
}

void GameBus::spawnLaneObject(Sprite* b) {
    int lane = 0;
    // Redrawing until the lane changes keeps two objects in a row out of the same lane.
    do {
        lane = std::rand() % 3;
    } while (lane == lastLane);
    lastLane = lane;
    const float a = static_cast<float>(std::rand() % 10);
    const float offset = static_cast<float>(std::rand() % 6 - 3);
    const Size size = b->getContentSize();
    const float hb = size.height;
    Vec2 start, end;
    switch (lane) {
        // The outer lanes spread apart on the way down. Each step of a shifts the start by 1 and
        // the end by 3 towards the middle: with a = 4, lane 0 runs from x = 601 to 370 and lane 2
        // from 659 to 895.
        case 0:
            start = {597 + a, hb - 241};
            end = {358 + 3 * a, hb - 594};
            break;
        case 1:
            start = {size.width / 2 + offset, hb - 241};
            end = {size.width / 2 + offset, hb - 594};
            break;
        default:
            start = {663 - a, hb - 241};
            end = {907 - 3 * a, hb - 594};
            break;
    }
    auto object = Sprite::createWithSpriteFrameName("bus_1_a_13.png");
    object->setPosition(start);
    object->setScale(0.01f);
    b->addChild(object);
    const float target = static_cast<float>(std::rand() % 50) * 0.01f + 0.2f;
    // Move and growth take the same 5.5 seconds; the callback follows both, so the object leaves
    // laneObjects and the scene when its travel is over.
    object->runAction(
        Sequence::create({Spawn::create({travelTo(end), growTo(kTravelSeconds, target)}),
                          CallFuncN::create([this](Node* node) { removeShadow(node); })}));
    laneObjects.push_back(object);
}

void GameBus::spawnBump(Sprite* b) {
    const float hb = b->getContentSize().height;
    bump = Sprite::createWithSpriteFrameName("bus_1_a_12.png");
    bump->setAnchorPoint({0.5f, 0});
    bump->setPosition(630, hb - 242);
    // The bump starts as a flat strip and ends at 1.8 on both axes, so its width grows 12 times
    // and its height 60 times. The bottom anchor keeps its lower edge on the moving point while it
    // rises.
    bump->setScale(0.15f, 0.03f);
    b->addChild(bump, 1);
    bump->runAction(travelTo({630, hb - 700}));
    bump->runAction(growTo(kTravelSeconds, 1.8f, 2.5f));
}

void GameBus::spawnAnimal(Sprite* b) {
    const float hb = b->getContentSize().height;
    const bool first = std::rand() % 2 == 0;
    animalLetter = inCity ? (first ? 'c' : 'd') : (first ? 'a' : 'b');
    const Side side = std::rand() % 2 == 0 ? Side::Right : Side::Left;
    const Roadside line = roadside(side);

    roadAnimal = SkeletonNode::create(
        eng::format("%sanimal_%c.json", resourceFolder.c_str(), animalLetter),
        eng::format("%sanimal_%c.atlas", resourceFolder.c_str(), animalLetter), 1.0f);
    roadAnimal->setPosition(line.vanishingX, hb - 240);
    roadAnimal->setScale(0.01f);
    roadAnimal->setTag(side == Side::Right ? 1 : 0);
    roadAnimal->setName("no");
    b->addChild(roadAnimal, animalZ);
    roadAnimal->setAnimation(0, "1", true);
    // The listener is stored in the node, so it captures a plain pointer; a RefPtr here would make
    // the node keep itself alive.
    SkeletonNode* animal = roadAnimal.get();
    // After its reaction the animal goes back to walking and can be touched again.
    roadAnimal->setCompletionListener([animal](int track) {
        // Track 0 is the looping walk, whose completions must not reset the skeleton.
        if (track != 1) return;
        resetSkeleton(animal);
        animal->setAnimation(0, "1", true);
        animal->setName("no");
    });
    roadAnimal->runAction(travelTo({line.bottomX, hb - 550}));
    // Growth lasts 6.5 seconds against 5.5 for the move, so the animal still grows for a second at
    // the bottom of the line.
    roadAnimal->runAction(growTo(6.5f, 0.8f));
    --animalZ;
}

void GameBus::spawnRoadside(Sprite* b, Side side, bool withPassenger) {
    const Util& state = util();
    const bool nightFrames = state.selectedTime == 1 || state.selectedWeather != 0;
    const char* suffix = nightFrames ? "_night.png" : ".png";
    const int k = std::rand() % 101;
    int number = 0;
    if (inCity)
        number = k <= 50 ? std::rand() % 3 + 1 : std::rand() % 3 + 4;
    else
        number = k <= 50 ? std::rand() % 2 + 8 : std::rand() % 2 + 10;
    // Number 7 is left out of the draws above because it belongs to the bus stop. Outside the
    // city, k = 70 and a second draw of 1 give 11, hence bus_1_a_11_night.png at night.
    std::string name = eng::format("bus_1_a_%d%s", number, suffix);

    const bool stopSign = withPassenger && nextFreePassenger() >= 0;
    if (stopSign) {
        // The passenger goes first: sendDownRoadside lowers animalZ after each node, so the stop
        // sign sent next is drawn behind the passenger.
        bringPassenger(b, side);
        name = eng::format(side == Side::Right ? "bus_1_a_7%s" : "bus_1_a_7-2%s", suffix);
    }

    auto sprite = Sprite::createWithSpriteFrameName(name);
    if (side == Side::Left && !stopSign) sprite->setFlippedX(true);
    // Anchoring at the corner nearest the road makes the picture grow outwards, away from the
    // lanes.
    sprite->setAnchorPoint(side == Side::Left ? Vec2(1, 0) : Vec2(0, 0));
    sendDownRoadside(sprite.get(), side, 1.7f, b);
    (side == Side::Left ? leftScenery : rightScenery).push_back(sprite);
}

void GameBus::sendDownRoadside(Node* node, Side side, float targetScale, Sprite* b) {
    const float hb = b->getContentSize().height;
    const Roadside line = roadside(side);
    node->setPosition(line.vanishingX, hb - 240);
    node->setScale(0.01f);
    // A node that is already a child of b, such as a passenger brought in before, only changes its
    // z order; adding it again would give it a second place in the scene.
    if (node->getParent() == b)
        b->reorderChild(node, animalZ);
    else
        b->addChild(RefPtr<Node>(node), animalZ);
    node->runAction(travelTo({line.bottomX, hb - 550}));
    node->runAction(growTo(6.5f, targetScale));
    // A later node is farther up the road, so it must lie behind those already travelling.
    // spawnAnimal shares this counter.
    --animalZ;
}

void GameBus::bringPassenger(Sprite* b, Side side) {
    passengerPending = true;
    currentPassenger = nextFreePassenger();
    SkeletonNode* p = currentPassengerNode();
    const int weather = util().selectedWeather;
    p->setAnimation(0, weather == 1 ? "2" : weather == 2 ? "3" : "1", true);
    p->setVisible(true);
    p->setTag(side == Side::Left ? 0 : 1);
    sendDownRoadside(p, side, 1.0f, b);

    boardPrompt->stopAllActions();
    // Stopping a hop halfway leaves the prompt off its resting height, and JumpBy is relative, so
    // the height is set again before the new loop starts.
    boardPrompt->setPositionY(wheel->getPositionY() + 130);
    boardPrompt->runAction(RepeatForever::create(JumpBy::create(0.5f, {0, 0}, 10, 1)));
    boardPrompt->runAction(Sequence::create(
        {DelayTime::create(1.0f), CallFunc::create([this] { callBackWithNo(kStepBoardingOpens); }),
         Show::create()}));
}

void GameBus::removeShadow(Node* node) {
    // Erasing the entry and leaving the parent can drop the last references to node, so keep holds
    // it until the function ends.
    RefPtr<Node> keep(node);
    const auto it = std::find_if(laneObjects.begin(), laneObjects.end(),
                                 [node](const RefPtr<Sprite>& s) { return s.get() == node; });
    if (it != laneObjects.end()) laneObjects.erase(it);
    node->removeFromParent();
}
