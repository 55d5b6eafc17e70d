// GameBus, the progression of a ride: the start of play, the numbered play steps, driving
// on after each boarding, the end and the next ride.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "CardAlbum.h"
#include "GameBus.h"
#include "Language.h"
#include "SceneFiles.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/scene/Menu.h"

using namespace eng;

// Carries a ride from the first greeting to the ending through callBackWithNo, which timed actions
// and other methods call with a step number. On the road, each boarding raises boardedCount, shows
// a card and leads to resumeDriving, which drives on or, at kPassengerCount, loads the cabin. In
// the cabin the same count chooses between the next caller and endGame. boardedCount must
// therefore be raised before the step that compares it. After the ending, the next ride is built
// at once or on restart, depending on gameAutoPlay.
void GameBus::gameBegin() {
    playing = true;
    roadLayer->setVisible(true);
    touchReady = true;
    spawnTimer = 0;

    // makeRoadStage has already set the road moving. Update, scenery and spawner are held here for
    // the opening words, and kStepDriveOn sets them going again at 4.3 + 0.5 = 4.8 s.
    unscheduleUpdate();
    passengerPending = false;
    setTimeScale(1.0f);

    for (auto& s : leftScenery) s->pause();
    for (auto& s : rightScenery) s->pause();
    stopActionByTag(kSpawnerActionTag);
    boardPrompt->setVisible(false);

    runAction(Sequence::create(
        {DelayTime::create(4.3f), CallFunc::create([this] { callBackWithNo(kStepFirstGreeting); }),
         DelayTime::create(0.5f), CallFunc::create([this] { callBackWithNo(kStepDriveOn); })}));
    const std::string narration = resourceFolder + "sound/narr_1" +
                                  Language::current(Language::Default::English).suffix() + ".mp3";
    runAction(after(1.0f, [this, narration] { playNarration(narration); }));

    const int weather = util().selectedWeather;
    if (weather == 1 || weather == 2) {
        weatherSoundId = playSound(
            weather == 1 ? "sound/eff_common_rain.mp3" : "sound/eff_common_snow.mp3", true);
    }
    soundIds.push_back(weatherSoundId);
}

void GameBus::playGreeting() {
    const std::string path =
        narrationFolder() + bus().greeting + std::to_string(std::rand() % 3 + 1) + ".mp3";
    soundIds.push_back(playVoice(path));
}

// Built from stage, passenger number and variant: name "2" in the cabin with the snow cast gives
// "2-3_snow.png". The guest set goes before snow, so its cards end in "_p.png" in any weather.
std::string GameBus::cardName(SkeletonNode* passenger) const {
    const int n = std::atoi(passenger->getName().c_str()) + 1;
    const int stageNumber = stage == 0 ? 1 : 2;
    const char* variant = guestSet() ? "_p.png" : snowCast() ? "_snow.png" : ".png";
    return eng::format("%d-%d%s", stageNumber, n, variant);
}

void GameBus::showCard(SkeletonNode* passenger) {
    const int n = std::atoi(passenger->getName().c_str()) + 1;
    const std::string picture = cardName(passenger);
    // This sprite only loads the picture; the popup takes its frame and the sprite is never added
    // to the scene.
    auto card = Sprite::create("card/" + picture);
    CardAlbum::keep(busIndex(), picture);
    showGetItemPopup(card->getSpriteFrame(), n);
}

// The steps and when they come: the table at the constants in GameBus.h.
void GameBus::callBackWithNo(int step) {
    // May be null, so the steps that act on the passenger check it first and then do nothing.
    SkeletonNode* p = currentPassengerNode();
    switch (step) {
        case kStepFirstGreeting:
        case kStepGreeting:
            playGreeting();
            break;
        case kStepDriveOn:
            resumeDriving();
            break;
        case kStepStartSpawner:
            startSpawner();
            break;
        case kStepBoardingOpens:
            // Flag and horn open together: handleClickCallBack refuses a press without the flag,
            // and a disabled menu would not pass one on.
            boardingOpen = true;
            if (Menu* menu = hornMenu()) menu->setEnabled(true);
            break;
        case kStepBoard:
            if (!p) break;
            p->setTag(kTagBusy);
            showCard(p);
            // Has to be raised before kStepDriveOn runs 2.5 s later, as resumeDriving uses it to
            // tell the last boarding from the others.
            ++boardedCount;
            runAction(Sequence::create({CallFunc::create([this] { callBackWithNo(kStepGreeting); }),
                                        DelayTime::create(2.5f), CallFunc::create([this] {
                                            callBackWithNo(kStepDriveOn);
                                        })}));
            break;
        case kStepToCabin:
            changeToCabin();
            break;
        case kStepCabinReady:
            touchReady = true;
            break;
        case kStepCabinCard:
            if (!p) break;
            showCard(p);
            // Gives the card five seconds before the ride moves on. The tap in onCabinTouchBegan
            // has already counted this passenger.
            runAction(after(5.0f, [this] {
                if (boardedCount == kPassengerCount)
                    endGame();
                else
                    characterAnimation();
            }));
            break;
        case kStepCallerGivesUp:
            if (!p) break;
            if (narrationId != -1) {
                stopOnBothEngines(narrationId);
                narrationId = -1;
            }
            // Back to idle instead of kTagBusy, which a tapped passenger gets. boardedCount is not
            // raised, so the ride still waits for this one.
            p->setTag(kTagIdle);
            showCallGlow(p, false);
            resetSkeleton(p);
            p->setAnimation(0, idleAnimation(), true);
            // Runs on the passenger, so wiggleIdlePassenger sees an action under way and leaves
            // the figure still for these three seconds.
            p->runAction(after(3.0f, [this] { characterAnimation(); }));
            break;
        default:
            break;
    }
}

void GameBus::resumeDriving() {
    if (SkeletonNode* p = currentPassengerNode()) p->setVisible(false);
    // The last boarding returns early, without scheduling update() or setting touchReady, and
    // waits for the cabin's files first.
    if (boardedCount == kPassengerCount) {
        // The road goes on while the cabin's files come in.
        SceneFiles::load(SceneFiles::cabinKey(), this, [this] {
            decodeCabinPicturesAhead();
            runAction(after(1.0f, [this] { callBackWithNo(kStepToCabin); }));
        });
        return;
    }
    // arrive() set the scale to 1, so a gear stick that is still down needs its slower speed
    // again.
    if (!stickUp) setTimeScale(0.7f);
    if (Menu* menu = hornMenu()) menu->setEnabled(true);
    // Must be false by the next update(): the old passenger is still the current one and close to
    // the bus, and arrive() would run again.
    stopping = false;
    boardingOpen = false;
    touchReady = true;
    playSound(resourceFolder + "sound/snd_bus_start.mp3");
    scheduleUpdate();
    resumeRoad();
    eng::log("_makeTime === %f", static_cast<double>(tickTime));
    // Waits out the rest of a second: tickTime 0.4 gives 0.6 s, 1.7 gives none. The spawner
    // follows one second later and begins with makeCharacter itself, which keeps the spacing.
    runAction(
        Sequence::create({DelayTime::create(std::max(0.0f, 1 - tickTime)),
                          CallFunc::create([this] { makeCharacter(); }), DelayTime::create(1.0f),
                          CallFunc::create([this] { callBackWithNo(kStepStartSpawner); })}));
}

void GameBus::endGame() {
    playing = false;
    SceneFiles::load(SceneFiles::endingKey(), this, [this] { showEnding(); });
}

void GameBus::showEnding() {
    if (!util().gameAutoPlay) {
        // The sequence runs on the old cabin layer, so RemoveSelf takes that one away after the
        // next ride has been set up behind the ending.
        cabinLayer->runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([this] {
                                                    initGame();
                                                    makeBg();
                                                }),
                                                RemoveSelf::create()}));
    }
    initEndingScene();
    // Comes after initEndingScene because it looks up the ending's restart button.
    if (util().gameAutoPlay) prepareRideOnRestart();
}

// A ride can be left while slowed by the gear stick or by braking; the scale goes back to 1 so
// that the slowness does not outlast it.
void GameBus::onExitTransitionDidStart() {
    GameScene::onExitTransitionDidStart();
    setTimeScale(1.0f);
}

void GameBus::prepareRideOnRestart() {
    MenuItem* item = endingRestartItem();
    if (!item) return;
    item->setCallback([this](Ref* sender) {
        if (!isExitAsked) {
            // Holds the old cabin before initGame and makeBg run, so it can still be removed if
            // cabinLayer points to a new layer by then.
            RefPtr<Layer> oldCabin = cabinLayer;
            initGame();
            makeBg();
            if (oldCabin) oldCabin->removeFromParent();
        }
        menuReStartCallback(sender);
    });
}
