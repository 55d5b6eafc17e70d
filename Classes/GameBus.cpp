#include "GameBus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "BlingBling.h"
#include "Util.h"
// Not Actions.h: its frame-animation header and the skeleton runtime both name a class
// eng::Animation, so the two cannot share a translation unit.
#include "engine/action/ColorActions.h"
#include "engine/action/CompositeActions.h"
#include "engine/action/EaseActions.h"
#include "engine/action/InstantActions.h"
#include "engine/action/TransformActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

using namespace eng;

namespace {

std::optional<unsigned> g_fixedRideSeed;

bool isKorean() {
    return SettingsStore::shared().getIntegerForKey("is_korean") == 1;
}

// Narrations and voices live in a language folder of their own.
std::string languageFolder() {
    return isKorean() ? "sound/kr/" : "sound/en/";
}

// The horn is a menu in front of the scene's own listener; like every control it answers
// the first finger only.
class FirstFingerMenu : public Menu {
  public:
    bool onTouchBegan(Touch* touch, Event* event) override {
        return touch->getId() == 0 && Menu::onTouchBegan(touch, event);
    }
};

// A sound id may have been started on either audio engine.
void stopOnBothEngines(int id) {
    AudioEngine::shared().stop(id);
    if (id > 0) MusicEngine::shared().stopEffect(static_cast<unsigned>(id));
}

// Buses outside 0..3 read the tables of the red bus.
int busIndex() {
    const int bus = util().selectedBus;
    return bus >= 0 && bus <= 3 ? bus : 0;
}

constexpr std::array<const char*, 4> kColourWords{"red", "green", "blue", "yellow"};
const char* colourWord() {
    return kColourWords[static_cast<std::size_t>(busIndex())];
}

// Buses 0 and 3 carry the guest characters, 1 and 2 the house ones.
bool guestSet() {
    return busIndex() == 0 || busIndex() == 3;
}

struct DashboardLayout {
    std::array<const char*, 3> names;  // radio, TV, indicator
    std::array<Vec2, 3> fromTop;       // x and distance from the top
    Vec2 stickFromTop;
};
constexpr std::array<DashboardLayout, 4> kDashboards{{
    {{"bus_kobble_1_o", "bus_kobble_1_n", "bus_kobble_1_l"},
     {{{876, 524}, {723, 456}, {222, 481}}},
     {337, 556}},
    {{"bus_1_t", "bus_1_v", "bus_1_r"}, {{{194, 470}, {839, 506}, {513, 511}}}, {694, 556}},
    {{"bus_1_o", "bus_1_n", "bus_1_l"}, {{{876, 522}, {723, 460}, {221, 479}}}, {337, 556}},
    {{"bus_kobble_1_t", "bus_kobble_1_v", "bus_kobble_1_r"},
     {{{194, 471}, {838, 510}, {514, 513}}},
     {694, 556}},
}};

constexpr int kRadio = 0, kTv = 1, kIndicator = 2;

struct SeatSlot {
    Vec2 fromTop;
    int z;
};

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

RefPtr<Action> after(float seconds, std::function<void()> fn) {
    return Sequence::create({DelayTime::create(seconds), CallFunc::create(std::move(fn))});
}

void resetSkeleton(SkeletonNode* node) {
    node->setToSetupPose();
    node->clearTracks();
}

}  // namespace

void GameBus::setFixedSeed(std::optional<unsigned> seed) {
    g_fixedRideSeed = seed;
}

RefPtr<Scene> GameBus::createScene() {
    auto scene = Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

RefPtr<GameBus> GameBus::create() {
    auto game = make<GameBus>();
    if (!game->init()) return nullptr;
    return game;
}

GameBus::GameBus() = default;
GameBus::~GameBus() = default;

// ---------------------------------------------------------------------------------------
// Composition
// ---------------------------------------------------------------------------------------

bool GameBus::init() {
    cardSlotCount = 6;
    cardScaleIndex = 1;
    if (!GameScene::init()) return false;

    if (g_fixedRideSeed) {
        std::srand(*g_fixedRideSeed);
        shuffleEngine_.seed(*g_fixedRideSeed);
    } else {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        std::random_device device;
        shuffleEngine_.seed(device());
    }
    setTouchEnabled(true);  // one by one, swallowing, in scene-graph order

    touchReady = false;
    playing = false;
    inCity = std::rand() % 2 == 1;
    addInfo();
    initOpeningScene(nullptr);
    initGame();
    makeBg();
    return true;
}

void GameBus::addInfo() {
    auto& frames = SpriteFrameCache::shared();
    frames.addSpriteFramesWithFile(resourceFolder + "data_item.plist",
                                   resourceFolder + "data_item.png");
    frames.addSpriteFramesWithFile(resourceFolder + "data_item_night.plist",
                                   resourceFolder + "data_item_night.png");
}

void GameBus::initGame() {
    const float w = visibleSize.width;
    roadLayer = Layer::create();
    roadLayer->setPosition(w, 0);
    addChild(roadLayer);
    cabinLayer = Layer::create();
    cabinLayer->setPosition(w, 0);
    addChild(cabinLayer);
    roadLayer->setPositionX(0);
    roadLayer->setVisible(false);

    stage = 0;
    narrationId = -1;
    inCity = !inCity;
    // The next ride waits for its start of play; the hidden controls must not react.
    touchReady = false;
}

void GameBus::makeBg() {
    lastLane = -1;
    boardedCount = 0;
    touchedObject = -1;
    currentPassenger = 0;
    stick = nullptr;
    passengers.clear();
    dashboardObjects.clear();
    leftScenery.clear();
    rightScenery.clear();
    laneObjects.clear();
    passengerPending = false;
    stopping = false;
    animalZ = 999999999;
    spawnTimer = 0;
    tickTime = 0;
    boardingOpen = false;
    bump = nullptr;
    roadAnimal = nullptr;
    setCharacter();

    if (stage == 0) makeRoadStage();
    if (stage == 1) makeCabinStage();
}

void GameBus::setCharacter() {
    switch (util().selectedBus) {
        case 0:
            setRedBus();
            break;
        case 1:
            setGreenBus();
            break;
        case 2:
            setBludBus();
            break;
        case 3:
            setYellowBus();
            break;
        default:
            break;
    }
}

void GameBus::setRedBus() {
    busFolder = resourceFolder + "background/character/red/";
}
void GameBus::setGreenBus() {
    busFolder = resourceFolder + "background/character/green/";
}
void GameBus::setBludBus() {
    busFolder = resourceFolder + "background/character/blue/";
}
void GameBus::setYellowBus() {
    busFolder = resourceFolder + "background/character/yellow/";
}

RefPtr<SkeletonNode> GameBus::makeSkeleton(const std::string& base, float scale) {
    return SkeletonNode::create(base + ".json", base + ".atlas", scale);
}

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
    const DashboardLayout& layout = kDashboards[static_cast<std::size_t>(busIndex())];
    for (int i = 0; i < 3; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        auto object = makeSkeleton(busFolder + layout.names[k]);
        object->setPosition(layout.fromTop[k].x, visibleSize.height - layout.fromTop[k].y);
        object->setTag(kTagTouchable);
        dashboardObjects.push_back(object);
        object->setAnimation(0, i == kRadio ? "2" : "1", true);
        SkeletonNode* node = object.get();
        // The TV's programmes (any track but 0) and the indicator's blink (track 2) end by
        // going back to idle.
        if (i == kTv || i == kIndicator) {
            object->setCompletionListener([node, i](int track) {
                if (i == kTv ? track == 0 : track != 2) return;
                node->setTag(kTagTouchable);
                resetSkeleton(node);
                node->setAnimation(0, "1", true);
            });
        }
        roadLayer->addChild(object, 4);
    }
}

void GameBus::makeControls() {
    const DashboardLayout& layout = kDashboards[static_cast<std::size_t>(busIndex())];
    auto gear = Sprite::create(busFolder + "stick1.png");
    gear->setPosition(layout.stickFromTop.x, visibleSize.height - layout.stickFromTop.y);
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
    menu->setEnabled(true);
    menu->addChild(horn, 5);
    wheel->addChild(menu);
}

void GameBus::makeRoadPassengers() {
    Sprite* b = outside();
    const std::string base =
        resourceFolder + "background/obj_character/" + (guestSet() ? "bus_kobble_1_" : "bus_1_");
    for (int i = 0; i < kRoadPassengersMade; ++i) {
        auto passenger = makeSkeleton(base + static_cast<char>('b' + i));
        passenger->setTag(kTagIdle);
        passenger->setVisible(false);
        passenger->setName(std::to_string(i));
        b->addChild(passenger, 1);
        passengers.push_back(passenger);
    }
}

void GameBus::startSpawner() {
    auto spawner = RepeatForever::create(
        Sequence::create({CallFunc::create([this] { makeCharacter(); }), DelayTime::create(1.0f)}));
    spawner->setTag(kSpawnerActionTag);
    runAction(spawner);
}

void GameBus::makeCabinStage() {
    if (weatherSoundId > 0) stopOnBothEngines(weatherSoundId);
    const Util& state = util();
    const float h = visibleSize.height;
    const std::string colour = colourWord();
    const bool darkCabin = state.selectedTime == 1 || state.selectedWeather != 0;
    auto cabin = Sprite::create(resourceFolder + "background/in/" + colour +
                                (darkCabin ? "_back_night.jpg" : "_back_day.jpg"));
    cabin->setPosition(visibleSize.width / 2, h / 2);
    cabinLayer->addChild(cabin);

    auto backSeats = Sprite::create(resourceFolder + "background/seat/" + colour + "_1.png");
    backSeats->setPosition(512, h - 371);
    cabin->addChild(backSeats, 1);
    auto frontSeats = Sprite::create(resourceFolder + "background/seat/" + colour + "_2.png");
    frontSeats->setPosition(512, h - 494);
    cabin->addChild(frontSeats, 3);

    std::vector<SeatSlot> slots{{{351, 181}, 0}, {{661, 181}, 0}, {{257, 317}, 2},
                                {{755, 317}, 2}, {{171, 462}, 5}, {{834, 462}, 4}};
    shuffle(slots);

    const std::string base =
        resourceFolder + "background/obj_character/" + (guestSet() ? "bus_kobble_2_" : "bus_2_");
    for (int i = 0; i < kPassengerCount; ++i) {
        const SeatSlot& slot = slots[static_cast<std::size_t>(i)];
        auto passenger = makeSkeleton(base + static_cast<char>('a' + i));
        passenger->setPosition(slot.fromTop.x, h - slot.fromTop.y);
        passenger->setTag(kTagIdle);
        passenger->setName(std::to_string(i));
        cabin->addChild(passenger, slot.z);
        passengers.push_back(passenger);
        passenger->setAnimation(0, idleAnimation(), true);
    }
    shuffle(passengers);

    runAction(after(5.0f, [this] { characterAnimation(); }));
    touchReady = true;
    const std::string narration =
        resourceFolder + (isKorean() ? "sound/narr_2.mp3" : "sound/narr_2_en.mp3");
    runAction(after(1.0f, [this, narration] { playNarration(narration); }));
}

// Forward Fisher-Yates: entry i swaps with entry i + j, j drawn from 0..n-1-i.
template <class T>
void GameBus::shuffle(std::vector<T>& items) {
    const int n = static_cast<int>(items.size());
    for (int i = 0; i + 1 < n; ++i) {
        std::uniform_int_distribution<int> pick(0, n - 1 - i);
        const int j = pick(shuffleEngine_);
        if (j != 0)
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(i + j)]);
    }
}

// ---------------------------------------------------------------------------------------
// Outside view
// ---------------------------------------------------------------------------------------

RefPtr<Sprite> GameBus::getBackGround() {
    const Util& state = util();
    const std::string name = eng::format(
        "%sbackground/out/%s_%s_%s.png", resourceFolder.c_str(), inCity ? "city" : "yard",
        state.selectedTime == 0 ? "day" : "night", state.selectedWeather == 0 ? "sunny" : "cloud");
    eng::log("____ %s [%d] %s , BackGround File Name :: %s", __FILE__, __LINE__, __func__,
             name.c_str());
    return Sprite::create(name);
}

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

// ---------------------------------------------------------------------------------------
// Road traffic
// ---------------------------------------------------------------------------------------

GameBus::Roadside GameBus::roadside(Side side) {
    return side == Side::Left ? Roadside{550, 0} : Roadside{710, 1230};
}

float GameBus::roadsideY(Side side, float x, float scale, float hb) {
    const Roadside line = roadside(side);
    return (hb - 240) + (x - line.vanishingX) * (-310) / (line.bottomX - line.vanishingX) -
           122 * scale;
}

Sprite* GameBus::outside() const {
    return roadLayer ? roadLayer->getChildByTag<Sprite>(kOutsideTag) : nullptr;
}

Node* GameBus::hornMenu() const {
    return wheel ? wheel->getChildByTag(0) : nullptr;
}

void GameBus::makeCharacter() {
    tickTime = 0;
    const Side passengerSide = std::rand() % 2 == 0 ? Side::Left : Side::Right;
    const bool passengerTick = spawnTimer > 6 && playing;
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
    SkeletonNode* animal = roadAnimal.get();
    // After its reaction the animal goes back to walking and can be touched again.
    roadAnimal->setCompletionListener([animal](int track) {
        if (track != 1) return;
        resetSkeleton(animal);
        animal->setAnimation(0, "1", true);
        animal->setName("no");
    });
    roadAnimal->runAction(travelTo({line.bottomX, hb - 550}));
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
    std::string name = eng::format("bus_1_a_%d%s", number, suffix);

    const bool stopSign = withPassenger && nextFreePassenger() >= 0;
    if (stopSign) {
        bringPassenger(b, side);
        name = eng::format(side == Side::Right ? "bus_1_a_7%s" : "bus_1_a_7-2%s", suffix);
    }

    auto sprite = Sprite::createWithSpriteFrameName(name);
    if (side == Side::Left && !stopSign) sprite->setFlippedX(true);
    sprite->setAnchorPoint(side == Side::Left ? Vec2(1, 0) : Vec2(0, 0));
    sendDownRoadside(sprite.get(), side, 1.7f, b);
    (side == Side::Left ? leftScenery : rightScenery).push_back(sprite);
}

void GameBus::sendDownRoadside(Node* node, Side side, float targetScale, Sprite* b) {
    const float hb = b->getContentSize().height;
    const Roadside line = roadside(side);
    node->setPosition(line.vanishingX, hb - 240);
    node->setScale(0.01f);
    if (node->getParent() == b)
        b->reorderChild(node, animalZ);
    else
        b->addChild(RefPtr<Node>(node), animalZ);
    node->runAction(travelTo({line.bottomX, hb - 550}));
    node->runAction(growTo(6.5f, targetScale));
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
    boardPrompt->setPositionY(wheel->getPositionY() + 130);
    boardPrompt->runAction(RepeatForever::create(JumpBy::create(0.5f, {0, 0}, 10, 1)));
    boardPrompt->runAction(
        Sequence::create({DelayTime::create(1.0f),
                          CallFunc::create([this] { callBackWithNo(457); }), Show::create()}));
}

int GameBus::nextFreePassenger() const {
    // One full round and no further: with nobody free there is nobody to call.
    for (int step = 1; step <= kPassengerCount; ++step) {
        const int index = (currentPassenger + step) % kPassengerCount;
        if (static_cast<std::size_t>(index) < passengers.size() &&
            passengers[static_cast<std::size_t>(index)]->getTag() == kTagIdle)
            return index;
    }
    return -1;
}

SkeletonNode* GameBus::currentPassengerNode() const {
    const auto index = static_cast<std::size_t>(currentPassenger);
    return index < passengers.size() ? passengers[index].get() : nullptr;
}

void GameBus::removeShadow(Node* node) {
    RefPtr<Node> keep(node);
    const auto it = std::find_if(laneObjects.begin(), laneObjects.end(),
                                 [node](const RefPtr<Sprite>& s) { return s.get() == node; });
    if (it != laneObjects.end()) laneObjects.erase(it);
    node->removeFromParent();
}

// ---------------------------------------------------------------------------------------
// Cabin calls
// ---------------------------------------------------------------------------------------

bool GameBus::snowCast() const {
    const int bus = util().selectedBus;
    return (bus == 1 || bus == 2) && util().selectedWeather == 2;
}

std::string GameBus::idleAnimation() const {
    return snowCast() ? "3" : "1";
}

void GameBus::characterAnimation() {
    const int next = nextFreePassenger();
    if (next < 0) return;
    currentPassenger = next;
    SkeletonNode* p = currentPassengerNode();
    resetSkeleton(p);
    p->setAnimation(2, snowCast() ? "4" : "2", true);
    p->setTag(kTagTouchable);
    const int n = std::atoi(p->getName().c_str());
    p->setCompletionListener([this, p, n](int track) {
        if (track != 2 || isPaused) return;
        const TrackEntry* entry = p->getCurrent(2);
        if (!entry || entry->animationEnd() <= 0) return;
        const int loops = static_cast<int>(entry->trackTime() / entry->animationEnd());
        if (loops >= 3)
            callBackWithNo(2);
        else
            narrationId = playCallerVoice(n + 1);
    });
    narrationId = playCallerVoice(n + 1);
}

int GameBus::playCallerVoice(int number) {
    const std::string path =
        guestSet() ? eng::format("sound/eff_common_game2_%d.mp3", number)
                   : eng::format("%ssound/snd_2_%d.mp3", resourceFolder.c_str(), number);
    return playSound(path);
}

// ---------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------

int GameBus::playSound(const std::string& path, bool loop) {
    if (!util().soundEnabled) return AudioEngine::kInvalidId;
    return AudioEngine::shared().play2d(path, loop, 1.0f);
}

void GameBus::setTimeScale(float scale) {
    getScheduler().setTimeScale(scale);
}
float GameBus::timeScale() const {
    return getScheduler().timeScale();
}

void GameBus::addSparkle(Node* on, Size size, float scale, Node* parent, int z) {
    auto sparkle = BlingBling::create(size, BlingBling::kBurst, scale, 0, true);
    if (!sparkle) return;
    sparkle->setAnchorPoint({0.5f, 0.5f});
    sparkle->setPosition(on->getPosition());
    parent->addChild(sparkle, z);
}

bool GameBus::onTouchBegan(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !touchReady || isPaused) return false;
    const Vec2 p = touch->getLocation();
    if (stage == 0) onRoadTouchBegan(p);
    if (stage == 1) onCabinTouchBegan(p);
    return true;
}

namespace {
// Sprites and skeletons each have their own bounding box (a skeleton's is its posed one).
template <class T>
bool hits(T* node, Vec2 world) {
    const Node* parent = node->getParent();
    return node->getBoundingBox().containsPoint(parent ? parent->convertToNodeSpace(world) : world);
}
float distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}
}  // namespace

bool GameBus::onRoadTouchBegan(Vec2 p) {
    if (stopping) return false;
    if (stick && hits(stick, p)) {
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
    const Vec2 q = b->convertToNodeSpace(p);
    if (passengerPending) {
        SkeletonNode* passenger = currentPassengerNode();
        if (passenger && boardPrompt->isVisible() && distance(passenger->getPosition(), q) <= 100) {
            handleClickCallBack(this);
            addSparkle(passenger, {70, 70}, 0.7f, passenger->getParent(),
                       passenger->getLocalZOrder() + 100);
        }
        return true;
    }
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
        if (narrationId != -1) {
            stopOnBothEngines(narrationId);
            narrationId = -1;
        }
        resetSkeleton(passenger.get());
        passenger->setAnimation(0, idleAnimation(), true);
        passenger->setTag(kTagBusy);
        passenger->setScale(1.0f);
        passenger->stopAllActions();
        passenger->runAction(Sequence::create({JumpBy::create(0.5f, {0, 0}, 30, 1),
                                               JumpBy::create(0.3f, {0, 0}, 10, 1),
                                               JumpBy::create(0.2f, {0, 0}, 5, 1)}));
        ++boardedCount;
        addSparkle(passenger.get(), {100, 100}, 1.0f, cabinLayer.get(), 10);
        runAction(after(1.0f, [this] { callBackWithNo(1); }));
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
    const float r = wheel->getRotation() + (aBefore - aNow) * 57.29578f;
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
        wheel->setRotation(0);
        return;
    }
    if (touchedObject == -1) return;
    SkeletonNode* object = dashboardObjects[static_cast<std::size_t>(touchedObject)].get();
    resetSkeleton(object);
    object->setTag(kTagBusy);
    if (touchedObject == kIndicator) {
        playSound(resourceFolder + "sound/snd_arrow.mp3");
        object->setAnimation(2, "2", false);
    } else if (touchedObject == kTv) {
        const int programme = std::rand() % 4 + 2;
        playSound(eng::format("%ssound/snd_tv_%d.mp3", resourceFolder.c_str(), programme));
        object->setAnimation(2, std::to_string(programme), false);
    } else if (touchedObject == kRadio) {
        playSound(
            eng::format("%ssound/snd_music_%d.mp3", resourceFolder.c_str(), std::rand() % 3 + 1));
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
    if (!boardingOpen) {
        playSound("sound/eff_common_stop.mp3");
        return;
    }
    playSound(resourceFolder + "sound/snd_bbang.mp3");
    touchReady = false;
    stopping = true;
    boardPrompt->setVisible(false);
    if (auto* menu = dynamic_cast<Menu*>(hornMenu())) menu->setEnabled(false);
}

// ---------------------------------------------------------------------------------------
// Progression
// ---------------------------------------------------------------------------------------

void GameBus::gameBegin() {
    playing = true;
    roadLayer->setVisible(true);
    touchReady = true;
    spawnTimer = 0;

    unscheduleUpdate();
    passengerPending = false;
    setTimeScale(1.0f);

    for (auto& s : leftScenery) s->pause();
    for (auto& s : rightScenery) s->pause();
    stopActionByTag(kSpawnerActionTag);
    boardPrompt->setVisible(false);

    runAction(Sequence::create(
        {DelayTime::create(4.3f), CallFunc::create([this] { callBackWithNo(1112); }),
         DelayTime::create(0.5f), CallFunc::create([this] { callBackWithNo(11); })}));
    const std::string narration =
        resourceFolder + (isKorean() ? "sound/narr_1.mp3" : "sound/narr_1_en.mp3");
    runAction(after(1.0f, [this, narration] { playNarration(narration); }));

    const int weather = util().selectedWeather;
    if (weather == 1 || weather == 2) {
        weatherSoundId = playSound(
            weather == 1 ? "sound/eff_common_rain.mp3" : "sound/eff_common_snow.mp3", true);
    }
    soundIds.push_back(weatherSoundId);
}

void GameBus::playGreeting() {
    static constexpr std::array<const char*, 4> kGreetings{"%snarr_game1_mugo_%d.mp3",
                                                           "%ssnd_hoki_%d.mp3", "%ssnd_bimo_%d.mp3",
                                                           "%snarr_game1_nelu_%d.mp3"};
    const std::string path = eng::format(kGreetings[static_cast<std::size_t>(busIndex())],
                                         languageFolder().c_str(), std::rand() % 3 + 1);
    soundIds.push_back(playSound(path));
}

std::string GameBus::cardName(SkeletonNode* passenger) const {
    const int n = std::atoi(passenger->getName().c_str()) + 1;
    const int stageNumber = stage == 0 ? 1 : 2;
    const char* variant = guestSet() ? "_p.png" : snowCast() ? "_snow.png" : ".png";
    return eng::format("%d-%d%s", stageNumber, n, variant);
}

void GameBus::showCard(SkeletonNode* passenger) {
    const int n = std::atoi(passenger->getName().c_str()) + 1;
    auto card = Sprite::create("card/" + cardName(passenger));
    showGetItemPopup(card->getSpriteFrame(), n);
}

void GameBus::callBackWithNo(int step) {
    SkeletonNode* p = currentPassengerNode();
    switch (step) {
        case 1112:
        case 1111:
            playGreeting();
            break;
        case 11:
            resumeDriving();
            break;
        case 111:
            startSpawner();
            break;
        case 457:
            boardingOpen = true;
            if (auto* menu = dynamic_cast<Menu*>(hornMenu())) menu->setEnabled(true);
            break;
        case 10:
            if (!p) break;
            p->setTag(kTagBusy);
            showCard(p);
            ++boardedCount;
            runAction(Sequence::create({CallFunc::create([this] { callBackWithNo(1111); }),
                                        DelayTime::create(2.5f),
                                        CallFunc::create([this] { callBackWithNo(11); })}));
            break;
        case 12:
            changeToCabin();
            break;
        case -1:
            touchReady = true;
            break;
        case 1:
            if (!p) break;
            showCard(p);
            runAction(after(5.0f, [this] {
                if (boardedCount == kPassengerCount)
                    endGame();
                else
                    characterAnimation();
            }));
            break;
        case 2:
            if (!p) break;
            if (narrationId != -1) {
                stopOnBothEngines(narrationId);
                narrationId = -1;
            }
            p->setTag(kTagIdle);
            resetSkeleton(p);
            p->setAnimation(0, idleAnimation(), true);
            p->runAction(after(3.0f, [this] { characterAnimation(); }));
            break;
        default:
            break;
    }
}

void GameBus::resumeDriving() {
    if (SkeletonNode* p = currentPassengerNode()) p->setVisible(false);
    if (boardedCount == kPassengerCount) {
        runAction(after(1.0f, [this] { callBackWithNo(12); }));
        return;
    }
    if (!stickUp) setTimeScale(0.7f);
    if (auto* menu = dynamic_cast<Menu*>(hornMenu())) menu->setEnabled(true);
    stopping = false;
    boardingOpen = false;
    touchReady = true;
    playSound(resourceFolder + "sound/snd_bus_start.mp3");
    scheduleUpdate();
    resumeRoad();
    eng::log("_makeTime === %f", static_cast<double>(tickTime));
    runAction(
        Sequence::create({DelayTime::create(std::max(0.0f, 1 - tickTime)),
                          CallFunc::create([this] { makeCharacter(); }), DelayTime::create(1.0f),
                          CallFunc::create([this] { callBackWithNo(111); })}));
}

void GameBus::freezeRoad() {
    if (bump) bump->pause();
    for (auto& s : laneObjects) s->pause();
    for (auto& s : leftScenery) s->pause();
    for (auto& s : rightScenery) s->pause();
}

void GameBus::resumeRoad() {
    for (auto& s : leftScenery) s->resume();
    for (auto& s : rightScenery) s->resume();
    for (auto& s : laneObjects) s->resume();
    if (roadAnimal) roadAnimal->resume();
    if (bump) bump->resume();
}

void GameBus::changeToCabin() {
    roadLayer->runAction(
        Sequence::create({DelayTime::create(1.0f), CallFunc::create([this] { setInitCardLayer(); }),
                          RemoveSelf::create()}));
    auto veil = ColorLayer::create({0, 0, 0, 150}, visibleSize.width, visibleSize.height);
    veil->setVisible(false);
    addChild(veil, 999);
    veil->runAction(Sequence::create(
        {DelayTime::create(1.0f), Show::create(), FadeOut::create(2.0f), RemoveSelf::create()}));
    stage += 1;
    makeBg();
    cabinLayer->runAction(Sequence::create({DelayTime::create(1.0f), Place::create({0, 0}),
                                            CallFunc::create([this] { callBackWithNo(-1); })}));
}

void GameBus::update(float dt) {
    if (isPaused) return;
    if (!passengerPending) spawnTimer += dt;
    Sprite* b = outside();
    if (!b) return;
    const float hb = b->getContentSize().height;

    for (Side side : {Side::Left, Side::Right}) {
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
        b->runAction(Sequence::create(
            {MoveBy::create(0.5f, {0, -30}), MoveBy::create(0.5f, {0, 30}), DelayTime::create(0.2f),
             MoveBy::create(0.25f, {0, 15}), MoveBy::create(0.255f, {0, -15})}));
    }

    if (roadAnimal) {
        if (roadAnimal->getScale() < 0.7f) {
            const Side side = roadAnimal->getTag() != 0 ? Side::Right : Side::Left;
            roadAnimal->setPositionY(
                roadsideY(side, roadAnimal->getPositionX(), roadAnimal->getScale(), hb));
        } else {
            roadAnimal->removeFromParent();
            roadAnimal = nullptr;
        }
    }

    SkeletonNode* p = currentPassengerNode();
    if (passengerPending && p && p->getPositionY() < 260) {
        if (boardPrompt->isVisible()) {
            boardPrompt->stopAllActions();
            boardPrompt->setVisible(false);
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
            setTimeScale(std::max(0.5f, timeScale() - 0.1f * dt));
            tickTime += dt;
        } else {
            arrive();  // the view still steers in this frame
        }
    } else {
        tickTime += dt;
    }

    const float w = visibleSize.width;
    const float x = b->getPositionX() - 2 * wheel->getRotation() * dt;
    b->setPositionX(std::clamp(x, w / 2 - 50, w / 2 + 50));
}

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
    runAction(after(1.0f, [this] { callBackWithNo(10); }));
}

void GameBus::endGame() {
    playing = false;
    if (!util().gameAutoPlay) {
        cabinLayer->runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([this] {
                                                    initGame();
                                                    makeBg();
                                                }),
                                                RemoveSelf::create()}));
    }
    initEndingScene();
    if (util().gameAutoPlay) prepareRideOnRestart();
}

void GameBus::onExitTransitionDidStart() {
    GameScene::onExitTransitionDidStart();
    setTimeScale(1.0f);
}

void GameBus::prepareRideOnRestart() {
    // The ending layer is the colour layer at z 99; its restart menu keeps the default tag
    // (the card row menu has tag 0) and holds the one full-window item.
    for (const auto& child : getChildren()) {
        if (child->getLocalZOrder() != 99 || !dynamic_cast<ColorLayer*>(child.get())) continue;
        for (const auto& grandchild : child->getChildren()) {
            auto* menu = dynamic_cast<Menu*>(grandchild.get());
            if (!menu || menu->getTag() != Node::kInvalidTag || menu->getChildrenCount() != 1)
                continue;
            auto* item = dynamic_cast<MenuItem*>(menu->getChildren().front().get());
            if (!item) continue;
            item->setCallback([this](Ref* sender) {
                if (!isExitAsked) {
                    RefPtr<Layer> oldCabin = cabinLayer;
                    initGame();
                    makeBg();
                    if (oldCabin) oldCabin->removeFromParent();
                }
                menuReStartCallback(sender);
            });
            return;
        }
    }
}
