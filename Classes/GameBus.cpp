/*
 * Creates a ride, keeps its stage lists and supplies the small helpers for sound, skeletons and
 * lookups used by the rest of the class. Control runs from create to init, which seeds the random
 * generators, then calls initGame for fresh layers and makeBg to fill the one the current stage
 * needs. That order matters, as makeBg empties the lists and hands over to a stage builder that
 * works on those layers. The ride's bus comes from Util's selectedBus, read anew at each lookup,
 * while busFolder holds the folder last set from it.
 */
#include "GameBus.h"

#include <array>
#include <cstdlib>
#include <ctime>

#include "BusTable.h"
#include "SoundKinds.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MusicEngine.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// Outlives the single ride: each later init reads it again until it is set to nullopt.
std::optional<unsigned> g_fixedRideSeed;

}  // namespace

// A sound id may have been started on either audio engine.
void GameBus::stopOnBothEngines(int id) {
    AudioEngine::shared().stop(id);
    // An invalid id can be negative; cast to unsigned it would turn into a large, real-looking id,
    // hence the check.
    if (id > 0) MusicEngine::shared().stopEffect(static_cast<unsigned>(id));
}

int GameBus::busIndex() {
    const int bus = util().selectedBus;
    return BusTable::has(bus) ? bus : 0;
}

const BusTable::Bus& GameBus::bus() {
    return BusTable::of(busIndex());
}

// The pointer belongs to the table entry's string, so callers must neither free nor change it.
const char* GameBus::busColourWord() {
    return bus().colour.c_str();
}

bool GameBus::guestSet() {
    return bus().guests;
}

RefPtr<Action> GameBus::after(float seconds, std::function<void()> fn) {
    return Sequence::create({DelayTime::create(seconds), CallFunc::create(std::move(fn))});
}

// Both halves are needed: the pose goes back to its start, and the tracks that would animate it
// away again are dropped.
void GameBus::resetSkeleton(SkeletonNode* node) {
    node->setToSetupPose();
    node->clearTracks();
}

void GameBus::setFixedSeed(std::optional<unsigned> seed) {
    g_fixedRideSeed = seed;
}

// Returns a copy of the values at this moment, so a caller has to ask again to see the ride move
// on.
std::optional<GameBus::View> GameBus::view() {
    Scene* running = SceneManager::shared().getRunningScene();
    auto* bus = running ? dynamic_cast<const GameBus*>(running->getContentLayer()) : nullptr;
    if (!bus) return std::nullopt;
    return View{bus->stage, bus->playing, bus->stopping, bus->boardedCount};
}

RefPtr<Scene> GameBus::createScene() {
    return Scene::createWithLayer(create());
}

RefPtr<GameBus> GameBus::create() {
    auto game = make<GameBus>();
    if (!game->init()) return nullptr;
    return game;
}

GameBus::GameBus() = default;
GameBus::~GameBus() = default;

bool GameBus::init() {
    cardSlotCount = 6;
    cardScaleIndex = 1;
    if (!GameScene::init()) return false;

    // Both generators need the seed: std::rand draws the place below, shuffleEngine_ serves
    // shuffle(). Seeding comes before the first draw, or a fixed seed would not repeat it.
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
    // Only a starting point, since initGame flips it: a drawn true makes the first ride false, the
    // next true, and so on in turn.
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
    // Assigning lets go of the last ride's layer but does not take it out of the scene; it must
    // have left by itself.
    roadLayer = Layer::create();
    roadLayer->setPosition(w, 0);
    addChild(roadLayer);
    cabinLayer = Layer::create();
    cabinLayer->setPosition(w, 0);
    addChild(cabinLayer);
    // Only the road layer moves back to x 0, hidden; the cabin layer stays one screen width to the
    // right.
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
    // Starts again for each stage, so the road and the cabin each count their own passengers.
    boardedCount = 0;
    touchedObject = -1;
    currentPassenger = 0;
    // A plain pointer that owns nothing, cleared so that it cannot outlast the control it pointed
    // to.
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
    // Has to follow the stage builders: the passenger list was emptied above, and before they run
    // there is nothing to walk through.
    decodeCardsAhead();
}

// Each passenger's card is shown the moment it is earned: its picture is asked for now, so
// that it decodes on the workers long before (the texture cache keeps it).
void GameBus::decodeCardsAhead() const {
    for (const auto& passenger : passengers)
        eng::TextureCache::shared().addImage("card/" + cardName(passenger.get()));
}

// A bus number outside the table keeps the folder it had.
void GameBus::setCharacter() {
    if (BusTable::has(util().selectedBus)) setBus(util().selectedBus);
}

// Does no range check itself; setCharacter tests the number first and the named setters pass
// constants.
void GameBus::setBus(int number) {
    busFolder = resourceFolder + "background/character/" + BusTable::of(number).colour + "/";
}
// The four buses by their colours.
void GameBus::setRedBus() {
    setBus(0);
}
void GameBus::setGreenBus() {
    setBus(1);
}
void GameBus::setBludBus() {
    setBus(2);
}
void GameBus::setYellowBus() {
    setBus(3);
}

RefPtr<SkeletonNode> GameBus::makeSkeleton(const std::string& base, float scale) {
    return SkeletonNode::create(base + ".json", base + ".atlas", scale);
}

int GameBus::playSound(const std::string& path, bool loop) {
    // With effects switched off the caller still gets an id, the invalid one, and can store it
    // like any other.
    if (!SoundKinds::effects()) return AudioEngine::kInvalidId;
    return AudioEngine::shared().play2d(path, loop, 1.0f);
}

int GameBus::playVoice(const std::string& path) {
    if (!SoundKinds::voices()) return AudioEngine::kInvalidId;
    return AudioEngine::shared().play2d(path, false, 1.0f);
}

void GameBus::setTimeScale(float scale) {
    getScheduler().setTimeScale(scale);
}
float GameBus::timeScale() const {
    return getScheduler().timeScale();
}

// Looked up by tag at each call instead of being stored, so a replaced picture never leaves a
// stale pointer behind.
Sprite* GameBus::outside() const {
    return roadLayer ? roadLayer->getChildByTag<Sprite>(kOutsideTag) : nullptr;
}

Menu* GameBus::hornMenu() const {
    return wheel ? wheel->getChildByTag<Menu>(0) : nullptr;
}

MenuItem* GameBus::hornItem() const {
    Menu* menu = hornMenu();
    return menu ? menu->getChildByTag<MenuItem>(0) : nullptr;
}

int GameBus::nextFreePassenger() const {
    // One full round and no further: with nobody free there is nobody to call.
    for (int step = 1; step <= kPassengerCount; ++step) {
        // From passenger 4 the order is 5, 0, 1, 2, 3 and last 4 itself, so the current one is
        // returned only if idle and no other is.
        const int index = (currentPassenger + step) % kPassengerCount;
        // The size test comes first because the list may be empty or short. A seventh entry, index
        // 6, is never reached.
        if (static_cast<std::size_t>(index) < passengers.size() &&
            passengers[static_cast<std::size_t>(index)]->getTag() == kTagIdle)
            return index;
    }
    return -1;
}

SkeletonNode* GameBus::currentPassengerNode() const {
    // A negative index becomes a huge unsigned value, so the one comparison below turns away both
    // ends.
    const auto index = static_cast<std::size_t>(currentPassenger);
    return index < passengers.size() ? passengers[index].get() : nullptr;
}
