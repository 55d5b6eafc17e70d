// GameBus, the cabin stage: the turn from the road, the seated passengers and their calls.
#include <array>
#include <cstdlib>

#include "GameBus.h"
#include "Language.h"
#include "Util.h"
#include "engine/action/Actions.h"
#include "engine/base/StringFormat.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/ColorLayer.h"

using namespace eng;

namespace {

// Swaps the road for the cabin, seats the passengers and lets them call one at a time.
// changeToCabin raises stage and calls makeBg under a dark veil; makeCabinStage places the
// skeletons and times the first characterAnimation. That method picks a caller, starts its
// animation, glow and voice, and reports through callBackWithNo when nobody answers. A tap is
// handled in onCabinTouchBegan, and either outcome leads back to characterAnimation until everyone
// has been tapped. currentPassenger, the node tags and narrationId carry the state between these
// steps.
struct SeatSlot {
    // Measured down from the top edge; makeCabinStage subtracts y from the view height, so 181 in
    // a view 768 high becomes 587.
    Vec2 fromTop;
    // Draw order among the seat pictures at 1 and 3: 0 sits behind the back seats, 2 between the
    // two rows, 4 and 5 in front of both.
    int z;
};

}  // namespace

std::array<std::string, 3> GameBus::cabinPictures() const {
    const Util& state = util();
    const std::string colour = busColourWord();
    // Bad weather darkens the cabin even by day: time 0 with weather 2 still picks
    // "_back_night.jpg".
    const bool darkCabin = state.selectedTime == 1 || state.selectedWeather != 0;
    return {resourceFolder + "background/in/" + colour +
                (darkCabin ? "_back_night.jpg" : "_back_day.jpg"),
            resourceFolder + "background/seat/" + colour + "_1.png",
            resourceFolder + "background/seat/" + colour + "_2.png"};
}

void GameBus::decodeCabinPicturesAhead() const {
    // The texture cache keeps them; with worker threads this returns at once.
    for (const std::string& path : cabinPictures()) eng::TextureCache::shared().addImage(path);
}

void GameBus::makeCabinStage() {
    // The weather sound was started in gameBegin for the road and would otherwise run on under the
    // cabin's voices.
    if (weatherSoundId > 0) stopOnBothEngines(weatherSoundId);
    const float h = visibleSize.height;
    const std::array<std::string, 3> pictures = cabinPictures();
    auto cabin = Sprite::create(pictures[0]);
    cabin->setPosition(visibleSize.width / 2, h / 2);
    cabinLayer->addChild(cabin);

    auto backSeats = Sprite::create(pictures[1]);
    backSeats->setPosition(512, h - 371);
    cabin->addChild(backSeats, 1);
    auto frontSeats = Sprite::create(pictures[2]);
    frontSeats->setPosition(512, h - 494);
    cabin->addChild(frontSeats, 3);

    std::vector<SeatSlot> slots{{{351, 181}, 0}, {{661, 181}, 0}, {{257, 317}, 2},
                                {{755, 317}, 2}, {{171, 462}, 5}, {{834, 462}, 4}};
    shuffle(slots);

    const std::string base =
        resourceFolder + "background/obj_character/" + (guestSet() ? "bus_kobble_2_" : "bus_2_");
    for (int i = 0; i < kPassengerCount; ++i) {
        // The index is not checked, so kPassengerCount must not exceed the six entries in slots.
        const SeatSlot& slot = slots[static_cast<std::size_t>(i)];
        auto passenger = makeSkeleton(base + static_cast<char>('a' + i));
        passenger->setPosition(slot.fromTop.x, h - slot.fromTop.y);
        passenger->setTag(kTagIdle);
        // The name keeps the passenger's own number through the shuffle below. Voice and card are
        // derived from it: "3" gives voice 4 and card 2-4.
        passenger->setName(std::to_string(i));
        cabin->addChild(passenger, slot.z);
        passengers.push_back(passenger);
        passenger->setAnimation(0, idleAnimation(), true);
    }
    shuffle(passengers);

    // The ending's picture decodes on the workers while the cabin plays.
    const Util& state = util();
    eng::TextureCache::shared().addImage(
        endingPictureName(state.selectedBus, state.selectedTime, state.selectedWeather));

    runAction(after(5.0f, [this] { characterAnimation(); }));
    // Taps count from here on, but until the first call nobody carries kTagTouchable, so they can
    // only cause a wiggle.
    touchReady = true;
    const std::string narration = resourceFolder + "sound/narr_2" +
                                  Language::current(Language::Default::English).suffix() + ".mp3";
    runAction(after(1.0f, [this, narration] { playNarration(narration); }));
}

void GameBus::changeToCabin() {
    roadLayer->runAction(
        Sequence::create({DelayTime::create(1.0f), CallFunc::create([this] { setInitCardLayer(); }),
                          RemoveSelf::create()}));
    // Shown at the one-second mark, just as the road layer goes and the cabin layer is placed at
    // the origin, so the swap happens in the dark.
    auto veil = ColorLayer::create({0, 0, 0, 150}, visibleSize.width, visibleSize.height);
    veil->setVisible(false);
    addChild(veil, 999);
    veil->runAction(Sequence::create(
        {DelayTime::create(1.0f), Show::create(), FadeOut::create(2.0f), RemoveSelf::create()}));
    stage += 1;
    makeBg();
    cabinLayer->runAction(
        Sequence::create({DelayTime::create(1.0f), Place::create({0, 0}),
                          CallFunc::create([this] { callBackWithNo(kStepCabinReady); })}));
}

bool GameBus::snowCast() const {
    return bus().snowCast && util().selectedWeather == 2;
}

std::string GameBus::idleAnimation() const {
    return snowCast() ? "3" : "1";
}

void GameBus::characterAnimation() {
    const int next = nextFreePassenger();
    // With nobody left to call, currentPassenger and the running animations stay as they are.
    if (next < 0) return;
    currentPassenger = next;
    SkeletonNode* p = currentPassengerNode();
    resetSkeleton(p);
    p->setAnimation(2, snowCast() ? "4" : "2", true);
    p->setTag(kTagTouchable);
    showCallGlow(p, true);
    const int n = std::atoi(p->getName().c_str());
    p->setCompletionListener([this, p, n](int track) {
        if (track != 2 || isPaused) return;
        const TrackEntry* entry = p->getCurrent(2);
        if (!entry || entry->animationEnd() <= 0) return;
        // Counts finished passes of the call. A clip of 2 s completes at about 2, 4 and 6 s,
        // giving 1, 2 and 3: the first two repeat the voice and the third gives up, so the voice
        // is heard three times including the start below.
        const int loops = static_cast<int>(entry->trackTime() / entry->animationEnd());
        if (loops >= 3)
            callBackWithNo(kStepCallerGivesUp);
        else
            narrationId = playCallerVoice(n + 1);
    });
    narrationId = playCallerVoice(n + 1);
}

int GameBus::playCallerVoice(int number) {
    const std::string path =
        guestSet() ? eng::format("sound/eff_common_game2_%d.mp3", number)
                   : eng::format("%ssound/snd_2_%d.mp3", resourceFolder.c_str(), number);
    return playVoice(path);
}

void GameBus::showCallGlow(SkeletonNode* passenger, bool on) {
    if (!passenger) return;
    if (!on) {
        passenger->removeChildByName(kCallGlowName, true);
        return;
    }
    // The name marks the one glow a passenger may have, so a repeated call neither stacks a second
    // sprite nor restarts the breathing.
    if (passenger->getChildByName(kCallGlowName)) return;
    // Behind the caller (a negative z draws before the skeleton), around the head and
    // shoulders, breathing slowly: the one who calls stands out in any light.
    auto glow = Sprite::create("image/hint/glow.png");
    if (!glow) return;
    glow->setName(kCallGlowName);
    glow->setPosition(0, 45);
    passenger->addChild(glow, -1);
    glow->runAction(
        RepeatForever::create(Sequence::create({EaseInOut::create(ScaleTo::create(0.8f, 1.08f)),
                                                EaseInOut::create(ScaleTo::create(0.8f, 0.94f))})));
}
