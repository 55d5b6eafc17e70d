// The bus game's play scene on top of the game frame: the road stage (the windscreen view
// with the road traffic, the dashboard controls and the bus stops) and the cabin stage (the
// six passengers calling one after another), sequenced by timed actions that call the
// numbered play steps, a per-frame update and the touch handlers. The class is defined over
// several files by concern: GameBus.cpp (creation and the stage lists), GameBusRoad.cpp,
// GameBusTraffic.cpp, GameBusCabin.cpp, GameBusControls.cpp, GameBusProgression.cpp.
// Depends on GameScene, BlingBling, Util, engine/scene, engine/action, engine/skeleton,
// engine/audio, engine/media. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BusTable.h"
#include "GameScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"

class GameBus : public GameScene {
  public:
    // Touch states kept in node tags.
    static constexpr int kTagTouchable = 1;
    static constexpr int kTagBusy = -1;
    static constexpr int kTagIdle = 0;
    static constexpr const char* kCallGlowName = "call_glow";
    // Node and action tags.
    static constexpr int kOutsideTag = 500;  // the outside picture in roadLayer
    static constexpr int kSpawnerActionTag = 900;
    static constexpr int kPassengerCount = 6;  // a stage ends after this many
    static constexpr int kRoadPassengersMade = 7;

    // The play steps of callBackWithNo, run from timed sequences and the touch handlers
    // (p is the current passenger); any other code does nothing.
    //   code  step                when                             what
    //   1112  kStepFirstGreeting  4.3 s into play                  the bus character greets
    //   1111  kStepGreeting       right after a road boarding      the same greeting
    //     11  kStepDriveOn        0.5 s after the first greeting,  hide p; drive on (after the
    //                             2.5 s after each road boarding   sixth: kStepToCabin 1 s on)
    //    111  kStepStartSpawner   1 s after driving resumed        the road spawner starts
    //    457  kStepBoardingOpens  1 s after a passenger came up    the horn may stop the bus
    //     10  kStepBoard          1 s after the bus stopped        p boards: card, greeting,
    //                                                              kStepDriveOn 2.5 s later
    //     12  kStepToCabin        1 s after the sixth boarding     the view turns to the cabin
    //     -1  kStepCabinReady     1 s after the turn               the cabin takes touches
    //      1  kStepCabinCard      1 s after the caller was tapped  p's card; 5 s later the next
    //                                                              caller, or the end
    //      2  kStepCallerGivesUp  p called three times unanswered  p sits back; 3 s later the
    //                                                              next caller
    static constexpr int kStepFirstGreeting = 1112;
    static constexpr int kStepGreeting = 1111;
    static constexpr int kStepDriveOn = 11;
    static constexpr int kStepStartSpawner = 111;
    static constexpr int kStepBoardingOpens = 457;
    static constexpr int kStepBoard = 10;
    static constexpr int kStepToCabin = 12;
    static constexpr int kStepCabinReady = -1;
    static constexpr int kStepCabinCard = 1;
    static constexpr int kStepCallerGivesUp = 2;

    // What the programs around the game may know of the ride on screen, read-only.
    struct View {
        int stage = 0;
        bool playing = false;
        bool stopping = false;
        int boardedCount = 0;
    };
    // Of the bus scene that runs (not one fading in or out); nullopt without one.
    static std::optional<View> view();

    static eng::RefPtr<eng::Scene> createScene();
    // Null when init fails.
    static eng::RefPtr<GameBus> create();

    // Tests: a fixed seed for the C generator and the shuffle engine instead of the clock
    // and the random device (nullopt restores them). Read by init.
    static void setFixedSeed(std::optional<unsigned> seed);
    // The road stage's biggest pictures for the bus, time and weather drawn, asked for as
    // soon as the bus is chosen so that they decode on the workers while the selection plays
    // on: both outsides (each ride takes the other), the dashboard and its controls.
    static void decodeRoadPicturesAhead();

    GameBus();
    ~GameBus() override;

    bool init() override;
    void addInfo();
    // Fresh stage layers for the next ride.
    void initGame();
    // Empties the lists and builds the scene of the current stage.
    void makeBg();
    void setCharacter();
    // busFolder of the bus with that number in the table; the four named ones read it too.
    void setBus(int number);
    void setRedBus();
    void setGreenBus();
    void setBludBus();
    void setYellowBus();

    // --- outside view ---
    eng::RefPtr<eng::Sprite> getBackGround();
    void setWeatherEffect();

    // --- road traffic and cabin calls ---
    // One tick of the road spawner.
    void makeCharacter();
    void removeShadow(eng::Node* node);
    void characterAnimation();

    // --- controls ---
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    // Pausing lets go of a grabbed control first.
    void menuStopCallback(eng::Ref* sender) override;
    void handleClickCallBack(eng::Ref* sender);
    void endMusic(eng::Node* node);

    // --- progression ---
    void gameBegin() override;
    void callBackWithNo(int step);
    void update(float dt) override;
    void endGame();
    void showEnding();  // once the ending's files are in
    // The game's speed is the ride's: leaving it restores normal speed for what follows.
    void onExitTransitionDidStart() override;

    // The outside picture (child 500 of roadLayer), null when there is none.
    eng::Sprite* outside() const;
    // The horn's menu (the wheel's child with tag 0) and its item, null without a wheel.
    eng::Menu* hornMenu() const;
    eng::MenuItem* hornItem() const;

    // --- state; the subclass and tests read it directly ---
    int stage = 0;
    int boardedCount = 0;
    int touchedObject = 0;
    int currentPassenger = 0;
    int lastLane = 0;
    char animalLetter = 0;
    bool inCity = false;
    bool touchReady = false;
    bool stickUp = false;
    bool passengerPending = false;
    bool stopping = false;
    bool playing = false;
    float spawnTimer = 0;  // seconds of driving since the last passenger event
    float tickTime = 0;    // seconds since the last spawner tick
    // The stage layers are kept alive until the next ride replaces them, even after they
    // have removed themselves from the scene.
    eng::RefPtr<eng::Layer> roadLayer;
    eng::RefPtr<eng::Layer> cabinLayer;
    eng::Sprite* stick = nullptr;  // children of roadLayer
    eng::Sprite* wheel = nullptr;
    eng::Sprite* boardPrompt = nullptr;
    eng::RefPtr<eng::Sprite> bump;
    eng::RefPtr<eng::SkeletonNode> roadAnimal;
    std::vector<eng::RefPtr<eng::SkeletonNode>> dashboardObjects;  // radio, TV, indicator
    std::vector<eng::RefPtr<eng::Sprite>> leftScenery;
    std::vector<eng::RefPtr<eng::Sprite>> rightScenery;
    std::vector<eng::RefPtr<eng::SkeletonNode>> passengers;
    std::vector<eng::RefPtr<eng::Sprite>> laneObjects;
    std::string busFolder;
    int weatherSoundId = -1;
    bool boardingOpen = false;
    int animalZ = 0;

  private:
    // dashboardObjects, in order.
    static constexpr int kRadio = 0, kTv = 1, kIndicator = 2;

    // Shared by the files of the class.
    static int busIndex();               // a bus outside the table reads the first bus's entry
    static const BusTable::Bus& bus();   // of busIndex()
    static const char* busColourWord();  // of busIndex(), as in the folders' names
    static bool guestSet();              // the bus carries the guest characters
    static void stopOnBothEngines(int soundId);  // an id may come from either audio engine
    static void resetSkeleton(eng::SkeletonNode* node);
    static eng::RefPtr<eng::Action> after(float seconds, std::function<void()> fn);

    enum class Side { Left = 0, Right = 1 };
    struct Roadside {
        float vanishingX;
        float bottomX;
    };
    static Roadside roadside(Side side);
    // The y on a roadside line for a node at x with the given scale (Hb: the outside
    // picture's height).
    static float roadsideY(Side side, float x, float scale, float hb);

    void makeRoadStage();
    void makeCabinStage();
    // The cabin's pictures (cabin, back seats, front seats), which start decoding a second
    // before the cabin is built, so that it shows at once.
    std::array<std::string, 3> cabinPictures() const;
    void decodeCabinPicturesAhead() const;
    void decodeCardsAhead() const;
    static std::string outsidePictureName(const std::string& folder, bool city);
    void makeDashboard();
    void makeControls();
    void makeRoadPassengers();
    void startSpawner();
    eng::RefPtr<eng::SkeletonNode> makeSkeleton(const std::string& base, float scale = 1.0f);
    void spawnLaneObject(eng::Sprite* b);
    void spawnBump(eng::Sprite* b);
    void spawnAnimal(eng::Sprite* b);
    // The roadside sprite (or, with a passenger, the bus stop sign) of one side.
    void spawnRoadside(eng::Sprite* b, Side side, bool withPassenger);
    void bringPassenger(eng::Sprite* b, Side side);
    // Sends a node from the side's vanishing point down its line.
    void sendDownRoadside(eng::Node* node, Side side, float targetScale, eng::Sprite* b);

    // The next untaken passenger after currentPassenger (0..5, wrapping), -1 when none.
    int nextFreePassenger() const;
    eng::SkeletonNode* currentPassengerNode() const;
    bool snowCast() const;  // buses 1 and 2 in snow use their snow animations
    std::string idleAnimation() const;
    std::string cardName(eng::SkeletonNode* passenger) const;
    void showCard(eng::SkeletonNode* passenger);
    void playGreeting();
    int playCallerVoice(int number);
    void resumeDriving();
    void arrive();
    void changeToCabin();
    void freezeRoad();
    void resumeRoad();
    // The ending's restart item prepares the next ride first (with gameAutoPlay on).
    void prepareRideOnRestart();

    void releaseGrab();
    bool onRoadTouchBegan(eng::Vec2 p);
    bool onCabinTouchBegan(eng::Vec2 p);
    // The calling passenger's halo (a child named kCallGlowName while the call lasts).
    void showCallGlow(eng::SkeletonNode* passenger, bool on);
    // True when a passenger who is not calling was under the finger (and wiggled).
    bool wiggleIdlePassenger(eng::Vec2 p);
    void addSparkle(eng::Node* on, eng::Size size, float scale, eng::Node* parent, int z);
    // An effect (playSound) or a voice (playVoice), each only while its kind may sound;
    // the id, or AudioEngine::kInvalidId.
    int playSound(const std::string& path, bool loop = false);
    int playVoice(const std::string& path);
    void setTimeScale(float scale);
    float timeScale() const;

    template <class T>
    void shuffle(std::vector<T>& items);

    std::mt19937 shuffleEngine_;
};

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
