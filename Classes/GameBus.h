// The bus game's play scene on top of the game frame: the road stage (the windscreen view
// with the road traffic, the dashboard controls and the bus stops) and the cabin stage (the
// six passengers calling one after another), sequenced by timed actions that call the
// numbered play steps, a per-frame update and the touch handlers.
// Depends on GameScene, BlingBling, Util, engine/scene, engine/action, engine/skeleton,
// engine/audio, engine/media. Main thread only.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GameScene.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"

class GameBus : public GameScene {
  public:
    // Touch states kept in node tags.
    static constexpr int kTagTouchable = 1;
    static constexpr int kTagBusy = -1;
    static constexpr int kTagIdle = 0;
    // Node and action tags.
    static constexpr int kOutsideTag = 500;  // the outside picture in roadLayer
    static constexpr int kSpawnerActionTag = 900;
    static constexpr int kPassengerCount = 6;  // a stage ends after this many
    static constexpr int kRoadPassengersMade = 7;

    static eng::RefPtr<eng::Scene> createScene();
    // Null when init fails.
    static eng::RefPtr<GameBus> create();

    // Tests: a fixed seed for the C generator and the shuffle engine instead of the clock
    // and the random device (nullopt restores them). Read by init.
    static void setFixedSeed(std::optional<unsigned> seed);

    GameBus();
    ~GameBus() override;

    bool init() override;
    void addInfo();
    // Fresh stage layers for the next ride.
    void initGame();
    // Empties the lists and builds the scene of the current stage.
    void makeBg();
    void setCharacter();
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
    // The game's speed is the ride's: leaving it restores normal speed for what follows.
    void onExitTransitionDidStart() override;

    // The outside picture (child 500 of roadLayer), null when there is none.
    eng::Sprite* outside() const;
    // The horn's menu (the wheel's child with tag 0), null without a wheel.
    eng::Node* hornMenu() const;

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
    void addSparkle(eng::Node* on, eng::Size size, float scale, eng::Node* parent, int z);
    int playSound(const std::string& path, bool loop = false);
    void setTimeScale(float scale);
    float timeScale() const;

    template <class T>
    void shuffle(std::vector<T>& items);

    std::mt19937 shuffleEngine_;
};
