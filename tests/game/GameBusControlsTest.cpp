// What a touch does in the bus: the gear stick, the steering wheel, the horn, the radio, the
// TV, the turn indicator, the road animal and the cabin's calling passenger.
#include <SDL.h>

#include <cmath>

#include "GameBusTestFixture.h"
#include "engine/platform/DesktopInput.h"

namespace game::test {
namespace {

// Brings the bus to the point where its controls work and supplies the points to press. The tests
// share one tag convention to keep in mind: on the stick and the wheel 1 means held and -1 free,
// while on a dashboard object 1 means free and -1 busy.
class GameBusControls : public GameBusTest {
  protected:
    // Returns once the bus is driving, as the controls are not tried before that. The ASSERT ends
    // just this helper, so a test goes on even if the bus did not get going.
    void drive(int bus = 2, int time = 0, int weather = 0) {
        start(bus, time, weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
    }
    eng::Vec2 stickPoint() const { return eng::Harness::worldCentre(game->stick); }
    // On the wheel's rim (inside its picture, whatever its size), away from the horn in its
    // centre.
    eng::Vec2 rimPoint(float degrees) const {
        // The position is used directly as a touch point, which holds as long as the wheel is
        // anchored at its centre and its parent neither shifts nor scales it.
        const eng::Vec2 c = game->wheel->getPosition();
        const float a = degrees * 3.14159265f / 180;
        // 0.42 of the width is 84% of the way from the centre to the picture's edge: 84 points for
        // a picture 200 wide. Degrees run anticlockwise from the right, so 90 is the top of the
        // rim.
        const float rim = game->wheel->getContentSize().width * 0.42f;
        return c + eng::Vec2(std::cos(a), std::sin(a)) * rim;
    }
    eng::Node* downStick() const { return game->stick->getChildByName("downStick"); }
};

TEST_F(GameBusControls, OnlyTheFirstFingerWorksTheControls) {
    drive();
    // Finger numbers count from 0, so 1 and 2 stand for later fingers even though nothing else
    // touches the screen.
    harness.tap(stickPoint(), 1);
    harness.tap(stickPoint(), 2);
    EXPECT_TRUE(game->stickUp);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(game->stick->getTag(), -1);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_stick.mp3"), 0);

    // For the first finger this same move would turn the wheel by 20 degrees.
    harness.touchDown(rimPoint(90), 1);
    harness.touchMove(rimPoint(70), 1);
    harness.touchUp(rimPoint(70), 1);
    EXPECT_EQ(game->wheel->getRotation(), 0);

    // The same point works for finger 0, which proves that the taps above failed because of their
    // finger and not because they missed the stick.
    harness.tap(stickPoint(), 0);
    EXPECT_FALSE(game->stickUp);

    // The horn, with and without a passenger waiting for it.
    const eng::Vec2 hornPoint = eng::Harness::worldCentre(horn());
    // With nobody waiting, a first finger here would sound eff_common_stop; with a passenger
    // waiting it would sound snd_bbang and brake. Both outcomes have to be absent for finger 1.
    harness.tap(hornPoint, 1);
    EXPECT_EQ(timesPlayed("sound/eff_common_stop.mp3"), 0);
    ASSERT_TRUE(waitForBoardingSign());
    harness.tap(hornPoint, 1);
    EXPECT_FALSE(game->stopping);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bbang.mp3"), 0);
    harness.tap(hornPoint, 0);
    EXPECT_TRUE(game->stopping) << "the first finger still sounds it";
}

TEST_F(GameBusControls, AGrabbedControlLetsGoWhenItsFingerIsLostToAPauseOrACancel) {
    // The two lifts differ in when the finger goes: a second after the pause began, or straight
    // after the back press. A cancel involves no pause at all.
    enum class Loss { LiftedInThePause, LiftedBeforeThePauseHolds, Cancelled };
    const struct {
        const char* name;
        bool wheel;
        Loss loss;
    } cases[] = {
        {"wheel, lifted in the pause", true, Loss::LiftedInThePause},
        {"wheel, lifted while the question pops in", true, Loss::LiftedBeforeThePauseHolds},
        {"wheel, cancelled", true, Loss::Cancelled},
        {"stick, lifted in the pause", false, Loss::LiftedInThePause},
        {"stick, lifted while the question pops in", false, Loss::LiftedBeforeThePauseHolds},
        {"stick, cancelled", false, Loss::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive();
        // The stick's sound is counted at the end of the case, so calls from the case before must
        // not be in the list.
        backend->clearCalls();
        const eng::Vec2 finger = c.wheel ? rimPoint(70) : stickPoint();
        if (c.wheel) {
            harness.touchDown(rimPoint(90));
            harness.touchMove(finger);
            ASSERT_NEAR(game->wheel->getRotation(), 20, 0.01f);
        } else {
            harness.touchDown(finger);
            ASSERT_EQ(game->stick->getTag(), 1);
        }
        if (c.loss == Loss::Cancelled) {
            harness.touchCancel();
        } else {
            // The first back press pauses the game and the second, below, resumes it; the finger
            // goes up between the two, while the control is still marked as held.
            harness.pressBack();
            ASSERT_TRUE(game->isPaused);
            if (c.loss == Loss::LiftedInThePause) harness.advance(1.0);
            harness.touchUp(finger);
            harness.advance(1.0);
            harness.pressBack();
            ASSERT_FALSE(game->isPaused);
        }
        EXPECT_EQ(game->wheel->getTag(), -1);
        EXPECT_EQ(game->stick->getTag(), -1);
        EXPECT_EQ(game->wheel->getRotation(), 0);
        EXPECT_TRUE(game->stickUp) << "a lost finger is no tap";
        // With the wheel held at 20 degrees the view would shift by about 40 points in the second
        // that follows, so an unchanged x shows that the steering has stopped.
        const float viewX = game->outside()->getPositionX();
        harness.advance(1.0);
        EXPECT_EQ(game->outside()->getPositionX(), viewX) << "nobody steers";

        // The next tap is the TV's, not the lost control's.
        eng::SkeletonNode* tv = game->dashboardObjects[1].get();
        tapAt(tv);
        // On the TV -1 means that the tap was taken and its programme is running, unlike the -1 of
        // the stick and the wheel above.
        EXPECT_EQ(tv->getTag(), -1);
        EXPECT_TRUE(game->stickUp);
        EXPECT_EQ(timesPlayed("game0_0/sound/snd_stick.mp3"), 0);
    }
}

TEST_F(GameBusControls, GearStickDownSlowsTheGameAndUpRestoresIt) {
    drive();
    harness.tap(stickPoint());
    EXPECT_FALSE(game->stickUp);
    EXPECT_FLOAT_EQ(timeScale(), 0.7f);
    // The stick is faded out instead of hidden because downStick is its child: an invisible parent
    // would take the child with it.
    EXPECT_EQ(game->stick->getOpacity(), 0);
    EXPECT_TRUE(downStick()->isVisible());
    EXPECT_TRUE(harness.isVisibleOnScreen(downStick())) << "the stick's fade is its own";
    EXPECT_EQ(game->stick->getTag(), -1) << "released";
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_stick.mp3"), 1);

    harness.tap(stickPoint());
    EXPECT_TRUE(game->stickUp);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(game->stick->getOpacity(), 255);
    EXPECT_FALSE(downStick()->isVisible());
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_stick.mp3"), 2);
}

TEST_F(GameBusControls, WheelTurnsWithTheFingerWithinFortyDegreesAndSpringsBack) {
    drive();
    eng::Sprite* b = game->outside();
    // The view's starting x; the steering checks below are offsets from it.
    const float centreX = b->getPositionX();
    // The finger goes round the top of the rim (a full turn's seam lies on its right).
    harness.touchDown(rimPoint(90));
    EXPECT_EQ(game->wheel->getTag(), 1);
    // From 90 to 80 degrees the finger moves 10 clockwise. Rotation grows clockwise while the
    // rim's degrees grow anticlockwise, hence the opposite signs.
    harness.touchMove(rimPoint(80));  // clockwise on screen: positive rotation
    EXPECT_NEAR(game->wheel->getRotation(), 10, 0.01f);
    harness.touchMove(rimPoint(60));
    EXPECT_NEAR(game->wheel->getRotation(), 30, 0.01f);
    // 30 plus the 15 of this move would be 45, over the limit of 40. The whole move is dropped;
    // the wheel is not set to 40.
    harness.touchMove(rimPoint(45));  // 45 degrees: past the limit, the wheel stays
    EXPECT_NEAR(game->wheel->getRotation(), 30, 0.01f);
    // The dropped move still counts as the finger's last place: from 45 to 55 is 10 degrees back,
    // so 30 becomes 20. Measured from 60, the last accepted place, it would have become 35.
    harness.touchMove(rimPoint(55));
    EXPECT_NEAR(game->wheel->getRotation(), 20, 0.01f) << "the next move counts from there";

    // A turned wheel steers the view sideways, never more than 50 points off centre.
    harness.advance(1.0);
    // At 20 degrees the view moves about 40 points a second, to the left for a clockwise turn.
    EXPECT_NEAR(b->getPositionX(), centreX - 40, 1.0f);
    harness.advance(2.0);
    // Two more seconds at that speed would bring it to 120 points; it stops at 50.
    EXPECT_NEAR(b->getPositionX(), centreX - 50, 0.01f);

    harness.touchUp(rimPoint(55));
    EXPECT_EQ(game->wheel->getRotation(), 0);
    EXPECT_EQ(game->wheel->getTag(), -1);
    harness.advance(1.0);
    EXPECT_NEAR(b->getPositionX(), centreX - 50, 0.01f) << "the view stays where it went";

    harness.touchDown(rimPoint(90));
    harness.touchMove(rimPoint(110));  // 20 degrees the other way
    EXPECT_NEAR(game->wheel->getRotation(), -20, 0.01f);
    // From 50 points left to 50 right is 100 points, about 2.5 seconds at this angle, so 3 are
    // enough to reach the other limit.
    harness.advance(3.0);
    EXPECT_NEAR(b->getPositionX(), centreX + 50, 0.01f);
    harness.touchUp(rimPoint(110));
}

TEST_F(GameBusControls, AFingerRestingOnTheWheelKeepsASecondFingerOffTheHornAsOnAPhone) {
    drive();
    ASSERT_TRUE(waitForBoardingSign());
    // Real touch-screen events through the desktop's input, with a device's finger numbers.
    auto& scenes = harness.manager();
    eng::DesktopInput input(scenes);
    const eng::Size frame = scenes.getFrameSize();
    const eng::Size design = scenes.getDesignResolutionSize();
    // Sends one event as a touch screen would and steps the harness, so that the game has handled
    // it before the next event comes.
    auto finger = [&](Uint32 type, SDL_FingerID id, eng::Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = id;
        // SDL gives finger positions as fractions of the window with y running down from the top,
        // so the design's middle becomes (0.5, 0.5) and its top edge y = 0.
        e.tfinger.x = at.x / design.width;
        e.tfinger.y = 1 - at.y / design.height;
        const eng::Vec2 lands =
            scenes.convertFrameToDesign({e.tfinger.x * frame.width, e.tfinger.y * frame.height});
        // Converts the event's position back the way the scene manager does. A mistake in the
        // fractions is reported here and not as a control that failed to react.
        EXPECT_NEAR(lands.x, at.x, 0.01f);
        EXPECT_NEAR(lands.y, at.y, 0.01f);
        input.handle(e, frame, frame);
        harness.step();
    };
    const eng::Vec2 hornPoint = eng::Harness::worldCentre(horn());
    // The device's numbers are large and not 0, yet the game listens to finger 0, so the input has
    // to number the fingers itself, starting with the first one down.
    finger(SDL_FINGERDOWN, 9001, rimPoint(90));
    finger(SDL_FINGERMOTION, 9001, rimPoint(70));
    EXPECT_NEAR(game->wheel->getRotation(), 20, 0.01f) << "the first finger turns the wheel";
    // 9001 is still resting on the wheel, which makes this the second finger; it comes and goes
    // without touching the horn or the wheel's angle.
    finger(SDL_FINGERDOWN, 9002, hornPoint);
    finger(SDL_FINGERUP, 9002, hornPoint);
    EXPECT_FALSE(game->stopping);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bbang.mp3"), 0);
    EXPECT_NEAR(game->wheel->getRotation(), 20, 0.01f);
    finger(SDL_FINGERUP, 9001, rimPoint(70));
    // Alone on the screen, the next finger is the first again.
    finger(SDL_FINGERDOWN, 9003, hornPoint);
    // Lifting 9001 emptied the screen, so 9003 takes the first place although its own number is
    // new.
    finger(SDL_FINGERUP, 9003, hornPoint);
    EXPECT_TRUE(game->stopping);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bbang.mp3"), 1);
}

TEST_F(GameBusControls, HornWithoutAWaitingPassengerOnlySoundsTheStopSound) {
    drive();
    // The test depends on being early: once boarding is open, the same tap would brake the bus.
    ASSERT_FALSE(game->boardingOpen);
    ASSERT_TRUE(harness.tapNode(horn()));
    EXPECT_EQ(played().back(), "sound/eff_common_stop.mp3");
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bbang.mp3"), 0);
    EXPECT_FALSE(game->stopping);
    // Together with the unchanged time scale, this shows that the ride goes on and that touches
    // are still accepted.
    EXPECT_TRUE(game->touchReady);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(isDriving());
}

TEST_F(GameBusControls, HornWithAWaitingPassengerBrakesTheBus) {
    drive();
    ASSERT_TRUE(waitForBoardingSign());
    ASSERT_TRUE(harness.tapNode(horn()));
    EXPECT_EQ(played().back(), "game0_0/sound/snd_bbang.mp3");
    EXPECT_TRUE(game->stopping);
    EXPECT_FALSE(game->touchReady);
    EXPECT_FALSE(game->boardPrompt->isVisible());
    // The cast is needed to ask for isEnabled: the horn's menu has to be switched off separately
    // from the touches that touchReady blocks.
    auto* menu = dynamic_cast<eng::Menu*>(game->hornMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    // While braking no touch is handled.
    harness.tap(stickPoint());
    EXPECT_TRUE(game->stickUp);
}

TEST_F(GameBusControls, TappingTheWaitingPassengerIsTheSameAsTheHornAndSparkles) {
    drive();
    ASSERT_TRUE(waitForBoardingSign());
    eng::SkeletonNode* p = game->passengers[game->currentPassenger].get();
    // Counted before the tap, so that exactly one new node, the sparkle, can be told from what was
    // already there.
    const std::size_t children = p->getParent()->getChildrenCount();
    tapPosition(p);
    EXPECT_TRUE(game->stopping);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_bbang.mp3"), 1);
    ASSERT_EQ(p->getParent()->getChildrenCount(), children + 1);
    eng::Node* sparkle = nullptr;
    // Looked for by type, since nothing here fixes where among the children the sparkle is kept.
    for (const auto& child : p->getParent()->getChildren())
        if (dynamic_cast<BlingBling*>(child.get())) sparkle = child.get();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getLocalZOrder(), p->getLocalZOrder() + 100);
    EXPECT_EQ(sparkle->getPosition(), p->getPosition());
    EXPECT_EQ(sparkle->getContentSize(), eng::Size(70, 70));
    EXPECT_EQ(sparkle->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    harness.advance(0.1);
    EXPECT_EQ(timesPlayed("sound/ui_base_4.mp3"), 1) << "the sparkle's own sound";
}

TEST_F(GameBusControls, DashboardObjectsAreBusyUntilTheirReactionEnds) {
    drive(2);
    // For bus 2 the list holds the radio, the TV and the indicator in this order.
    eng::SkeletonNode* radio = game->dashboardObjects[0].get();
    eng::SkeletonNode* tv = game->dashboardObjects[1].get();
    eng::SkeletonNode* indicator = game->dashboardObjects[2].get();

    // TV: a programme 2..5 with its sound; a second touch meanwhile does nothing.
    tapAt(tv);
    EXPECT_EQ(tv->getTag(), -1);
    // Idle animations run on track 0 and reactions on track 2. The name is a number written as
    // text, and the TV's sound file carries the same number.
    const std::string programme = animationOn(tv, 2);
    // std::stoi throws on an empty string, so an idle track has to end the test here.
    ASSERT_FALSE(programme.empty());
    EXPECT_GE(std::stoi(programme), 2);
    EXPECT_LE(std::stoi(programme), 5);
    EXPECT_EQ(played().back(), "game0_0/sound/snd_tv_" + programme + ".mp3");
    EXPECT_EQ(animationOn(tv, 0), "");
    // The count stands still if the second tap is ignored, whatever programme was picked.
    const std::size_t sounds = played().size();
    tapAt(tv);
    EXPECT_EQ(played().size(), sounds);
    EXPECT_EQ(animationOn(tv, 2), programme);
    ASSERT_TRUE(runUntil([&] { return tv->getTag() == 1; }, 10));
    EXPECT_EQ(animationOn(tv, 0), "1");
    EXPECT_EQ(animationOn(tv, 2), "");
    tapAt(tv);
    EXPECT_EQ(played().size(), sounds + 1) << "touchable again";

    // Indicator: blinks once on track 2.
    tapAt(indicator);
    EXPECT_EQ(indicator->getTag(), -1);
    EXPECT_EQ(played().back(), "game0_0/sound/snd_arrow.mp3");
    EXPECT_EQ(animationOn(indicator, 2), "2");
    // The blink plays once and its object is free again afterwards. The radio's animation loops,
    // so there a time has to end the reaction.
    EXPECT_FALSE(indicator->getCurrent(2)->isLooping());
    const int arrows = timesPlayed("game0_0/sound/snd_arrow.mp3");
    tapAt(indicator);
    EXPECT_EQ(timesPlayed("game0_0/sound/snd_arrow.mp3"), arrows);
    ASSERT_TRUE(runUntil([&] { return indicator->getTag() == 1; }, 10));
    EXPECT_EQ(animationOn(indicator, 0), "1");

    // Radio: music for 4 s, then idle and touchable again.
    tapAt(radio);
    EXPECT_EQ(radio->getTag(), -1);
    const std::string song = played().back();
    EXPECT_TRUE(song == "game0_0/sound/snd_music_1.mp3" ||
                song == "game0_0/sound/snd_music_2.mp3" || song == "game0_0/sound/snd_music_3.mp3")
        << song;
    EXPECT_EQ(animationOn(radio, 2), "1");
    EXPECT_TRUE(radio->getCurrent(2)->isLooping());
    // 3.9 seconds is just short of the radio's 4, and the 0.2 below crosses that mark. The tap in
    // between must neither start a song nor begin the 4 seconds again.
    harness.advance(3.9);
    tapAt(radio);
    EXPECT_EQ(radio->getTag(), -1);
    EXPECT_EQ(played().back(), song) << "no second song while the first plays";
    harness.advance(0.2);
    EXPECT_EQ(radio->getTag(), 1);
    EXPECT_EQ(animationOn(radio, 0), "2");
    EXPECT_EQ(animationOn(radio, 2), "");
}

TEST_F(GameBusControls, RoadAnimalReactsOncePerReaction) {
    drive(0);
    // An animal on the road while no passenger waits.
    ASSERT_TRUE(runUntil(
        [&] {
            // The pointer is tested first because there may be no animal on the road yet.
            return game->roadAnimal && !game->passengerPending &&
                   game->roadAnimal->getScale() > 0.1f && game->roadAnimal->getScale() < 0.3f;
        },
        60));
    // Holds a reference of its own, so the animal can still be examined if the game replaces or
    // drops it during the reaction.
    eng::RefPtr<eng::SkeletonNode> animal = game->roadAnimal;
    const std::string sound =
        std::string("game0_0/sound/snd_animal_") + game->animalLetter + ".mp3";
    // The node's name serves as its state: "no" when it can react, "yes" while it is reacting.
    EXPECT_EQ(animal->getName(), "no");
    tapPosition(animal.get());
    EXPECT_EQ(animal->getName(), "yes");
    // The animal's reaction runs on track 1, not on track 2 as for the dashboard objects, and the
    // idle animation on track 0 is cleared meanwhile.
    EXPECT_EQ(animationOn(animal.get(), 1), "2");
    EXPECT_EQ(animationOn(animal.get(), 0), "");
    EXPECT_EQ(timesPlayed(sound), 1);
    bool sparkled = false;
    for (const auto& child : animal->getParent()->getChildren())
        if (dynamic_cast<BlingBling*>(child.get()) &&
            child->getLocalZOrder() == animal->getLocalZOrder() + 100)
            sparkled = true;
    EXPECT_TRUE(sparkled);

    harness.step();
    tapPosition(animal.get());
    EXPECT_EQ(timesPlayed(sound), 1) << "busy while reacting";

    ASSERT_TRUE(runUntil([&] { return animal->getName() == "no"; }, 5));
    EXPECT_EQ(animationOn(animal.get(), 0), "1");
    // The bus drove on during the reaction, so the second tap is tried only if this animal is
    // still the current one and no passenger has come up.
    if (game->roadAnimal == animal && !game->passengerPending) {
        tapPosition(animal.get());
        EXPECT_EQ(timesPlayed(sound), 2) << "reacts again after its reaction";
    }
}

TEST_F(GameBusControls, InTheCabinOnlyTheCallingPassengerReacts) {
    start(1, 0, 2);
    beginPlay();
    driveToCabin();
    // Nobody calls yet: taps on passengers do nothing.
    for (const auto& p : game->passengers) tapAt(p.get());
    EXPECT_EQ(game->boardedCount, 0);

    ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 6));
    eng::SkeletonNode* calling = caller();
    EXPECT_EQ(animationOn(calling, 2), "4") << "the snow call of the house set";
    // Taps on the others, where the caller is not.
    const auto overCaller = [&](const eng::SkeletonNode* p) {
        // A bounding box is given in the coordinates of the node's parent, so the screen point is
        // brought into that space before the two are compared.
        const eng::Vec2 at = calling->getParent()->convertToNodeSpace(screenPoint(p));
        return calling->getBoundingBox().containsPoint(at);
    };
    int tapped = 0;
    for (const auto& p : game->passengers) {
        // Seated figures can overlap. A tap meant for a neighbour could land on the caller too and
        // count as a boarding, so those neighbours are left out.
        if (p.get() == calling || overCaller(p.get())) continue;
        tapAt(p.get());
        ++tapped;
    }
    // Guards the check below: had nearly everyone been skipped, a count of 0 would prove little.
    EXPECT_GE(tapped, 3);
    EXPECT_EQ(game->boardedCount, 0);
    EXPECT_EQ(calling->getTag(), 1);

    // Taken before the tap, so the sparkle shows as exactly one child more.
    const std::size_t children = game->cabinLayer->getChildrenCount();
    tapAt(calling);
    EXPECT_EQ(game->boardedCount, 1);
    EXPECT_EQ(calling->getTag(), -1);
    EXPECT_EQ(game->narrationId, -1) << "the call's voice stops";
    // The calling animation on track 2 is gone, and track 0 now plays the taken passenger's own.
    EXPECT_EQ(animationOn(calling, 0), "3");
    EXPECT_EQ(animationOn(calling, 2), "");
    ASSERT_EQ(game->cabinLayer->getChildrenCount(), children + 1);
    eng::Node* sparkle = game->cabinLayer->getChildren().back().get();
    EXPECT_NE(dynamic_cast<BlingBling*>(sparkle), nullptr);
    EXPECT_EQ(sparkle->getLocalZOrder(), 10);
    EXPECT_EQ(sparkle->getContentSize(), eng::Size(100, 100));

    // It hops three times and lands where it sat; a taken passenger never reacts again.
    const eng::Vec2 seat = calling->getPosition();
    // A quarter of a second falls inside the hops, so the figure is above its seat; 0.8 more makes
    // 1.05 seconds, by when all three are over.
    harness.advance(0.25);
    EXPECT_GT(calling->getPositionY(), seat.y);
    harness.advance(0.8);
    EXPECT_EQ(calling->getPosition(), seat);
    tapAt(calling);
    EXPECT_EQ(game->boardedCount, 1);
}

}  // namespace
}  // namespace game::test
