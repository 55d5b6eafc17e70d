/*
 * Runs actions on nodes under a harness whose time the tests move by hand, then reads the nodes
 * back. A Stage puts an empty scene on the harness, runAction attaches an action to a node, and
 * step or advance lets time pass: step makes one frame of a given length, advance covers a span.
 * Many tests repeat the same action with short and very long frames, because end values and the
 * order of calls must not depend on the frame rate. Others stop, pause or remove nodes while their
 * actions are running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/media/AnimationCache.h"
#include "engine/media/FrameAnimation.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"

using namespace eng;

namespace {

// A node that says when it is destroyed.
struct Watched : Node {
    // Belongs to the test and must outlive the node, since the destructor writes through it.
    bool* destroyed;
    explicit Watched(bool* flag) : destroyed(flag) {}
    ~Watched() override { *destroyed = true; }
};

// A running scene ready for nodes. The constructor body runs after both members are built, so the
// harness is given a finished scene.
struct Stage {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    Stage() { h.run(scene); }
    // The node is held by the scene and by the returned reference, so a test can still read it
    // after it has left the scene.
    RefPtr<Node> add() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
};

}  // namespace

TEST(Action, EveryActionLandsExactlyOnItsEndValueWhateverTheFrames) {
    struct Case {
        const char* name;
        // A factory and not a finished action, because each case runs once per timing and needs an
        // unused action on a new node.
        std::function<RefPtr<Action>()> make;
        std::function<bool(const Node&)> atEnd;
    };
    // The expected values build on the start state set in the loop below: position (10, 20), scale
    // (1.5, 1), rotation 30 and opacity 10. ScaleBy 3 must therefore end at (4.5, 3), and RotateBy
    // 360 at 390, without wrapping. The comparisons are exact, so a position summed up frame by
    // frame with rounding errors would fail.
    const std::vector<Case> cases = {
        {"MoveTo",
         [] {
             return MoveTo::create(0.7f, {123.4f, -56.7f});
         },
         [](const Node& n) { return n.getPosition() == Vec2(123.4f, -56.7f); }},
        {"MoveBy",
         [] {
             return MoveBy::create(0.7f, {0.1f, 0.3f});
         },
         [](const Node& n) { return n.getPosition() == Vec2(10.0f + 0.1f, 20.0f + 0.3f); }},
        {"JumpTo",
         [] {
             return JumpTo::create(0.9f, {300.3f, 7.7f}, 80, 3);
         },
         [](const Node& n) { return n.getPosition() == Vec2(300.3f, 7.7f); }},
        {"JumpBy",
         [] {
             return JumpBy::create(0.9f, {0.7f, 0}, 30, 2);
         },
         [](const Node& n) { return n.getPosition() == Vec2(10.0f + 0.7f, 20.0f); }},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 1.1f); },
         [](const Node& n) { return n.getScaleX() == 1.1f && n.getScaleY() == 1.1f; }},
        {"ScaleToXY", [] { return ScaleTo::create(0.3f, 0.7f, 1.3f); },
         [](const Node& n) { return n.getScaleX() == 0.7f && n.getScaleY() == 1.3f; }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 3.0f); },
         [](const Node& n) { return n.getScaleX() == 1.5f * 3.0f && n.getScaleY() == 3.0f; }},
        {"RotateBy", [] { return RotateBy::create(4.0f, 360.0f); },
         [](const Node& n) { return n.getRotation() == 30.0f + 360.0f; }},
        {"RotateTo", [] { return RotateTo::create(0.5f, -90.0f); },
         [](const Node& n) { return n.getRotation() == -90.0f; }},
        {"FadeTo", [] { return FadeTo::create(0.4f, 77); },
         [](const Node& n) { return n.getOpacity() == 77; }},
        {"FadeIn", [] { return FadeIn::create(0.4f); },
         [](const Node& n) { return n.getOpacity() == 255; }},
        {"FadeOut", [] { return FadeOut::create(0.4f); },
         [](const Node& n) { return n.getOpacity() == 0; }},
        {"TintTo",
         [] {
             return TintTo::create(0.4f, {1, 2, 3});
         },
         [](const Node& n) {
             return n.getColor() == Color3B{1, 2, 3};
         }},
        {"EaseElasticOut",
         [] {
             return EaseElasticOut::create(MoveTo::create(0.6f, {5.5f, 6.6f}));
         },
         [](const Node& n) { return n.getPosition() == Vec2(5.5f, 6.6f); }},
        {"EaseBackOut", [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)); },
         [](const Node& n) { return n.getScaleX() == 1.0f; }},
        {"EaseExponentialIn", [] { return EaseExponentialIn::create(FadeTo::create(0.3f, 200)); },
         [](const Node& n) { return n.getOpacity() == 200; }},
    };
    struct Timing {
        float timeScale;
        double frameSeconds;
    };
    // The frame lengths do not divide the durations evenly, and the last pair passes 2.5 * 3.0 =
    // 7.5 seconds in one frame, more than the longest action here (4 seconds).
    const std::vector<Timing> timings = {
        {1.0f, 1.0 / 60}, {0.7f, 1.0 / 60}, {1.0f, 0.37}, {2.5f, 3.0}};
    for (const Case& c : cases) {
        for (const Timing& t : timings) {
            SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(t.timeScale) + " dt " +
                         std::to_string(t.frameSeconds));
            Stage st;
            st.h.manager().setTimeScale(t.timeScale);
            auto n = st.add();
            n->setPosition(10, 20);
            n->setScale(1.5f, 1.0f);
            n->setRotation(30);
            n->setOpacity(10);
            n->runAction(c.make());
            int frames = 0;
            // The frame limit turns an action that never ends into a failed check instead of a
            // hang. The slowest case, 4 seconds at scale 0.7 and 60 frames a second, needs only
            // about 343 frames.
            while (n->getNumberOfRunningActions() > 0 && frames < 10000) {
                st.h.step(static_cast<float>(t.frameSeconds));
                ++frames;
            }
            EXPECT_TRUE(c.atEnd(*n));
        }
    }
}

TEST(Action, IntervalActionsPassThroughTheirMiddleValues) {
    Stage st;
    auto n = st.add();
    n->runAction(MoveTo::create(1.0f, {100, 50}));
    auto r = st.add();
    r->runAction(RotateBy::create(2.0f, 90));
    auto j = st.add();
    j->runAction(JumpBy::create(1.0f, {100, 0}, 40, 1));
    // Half a second is half of the one-second actions but a quarter of the two-second turn, hence
    // 90 / 4 = 22.5.
    st.h.advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01f);
    EXPECT_NEAR(n->getPositionY(), 25, 0.01f);
    EXPECT_NEAR(r->getRotation(), 22.5f, 0.01f);
    // The top of the single hop is at half time.
    EXPECT_NEAR(j->getPositionY(), 40, 0.01f);
    EXPECT_NEAR(j->getPositionX(), 50, 0.01f);
}

TEST(Action, EasingCurvesMatchTheirFormulasAtSamplePoints) {
    struct Sample {
        const char* name;
        float (*curve)(float, float);
        // The rate for in, out and inOut, and the period for elasticOut. The remaining samples
        // pass 0.
        float parameter;
        float t;
        float expected;
    };
    // Worked by hand: in gives 0.5^2 = 0.25 and out gives 0.25^(1/2) = 0.5. For inOut the second
    // half mirrors the first: 1 - 0.5 * (2 - 1.5)^2 = 0.875. At one full period the elastic sine
    // is -1, so the result is 1 - 2^-3 = 0.875. exponentialIn gives 2^-1 - 0.001 = 0.499.
    const std::vector<Sample> samples = {
        {"in", Easing::in, 2, 0.5f, 0.25f},
        {"in rate 3", Easing::in, 3, 0.5f, 0.125f},
        {"out", Easing::out, 2, 0.25f, 0.5f},
        {"inOut first half", Easing::inOut, 2, 0.25f, 0.125f},
        {"inOut second half", Easing::inOut, 2, 0.75f, 0.875f},
        {"elasticOut at one period", Easing::elasticOut, 0.3f, 0.3f, 0.875f},
        {"exponentialIn", Easing::exponentialIn, 0, 0.9f, 0.499f},
        {"exponentialOut", Easing::exponentialOut, 0, 0.1f, 0.5f},
        {"backOut overshoots", Easing::backOut, 0, 0.5f, 1.0876975f},
        {"sineInOut middle", Easing::sineInOut, 0, 0.5f, 0.5f},
        {"sineInOut quarter", Easing::sineInOut, 0, 0.25f, 0.14644661f},
        {"sineIn", Easing::sineIn, 0, 0.5f, 0.29289322f},
        {"sineOut", Easing::sineOut, 0, 0.5f, 0.70710678f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_NEAR(s.curve(s.t, s.parameter), s.expected, 1e-5f);
        // Looser than the check above because a curve may only come close to zero: the
        // exponentialIn formula gives 2^-10 - 0.001, about -0.00002.
        EXPECT_NEAR(s.curve(0, s.parameter), 0.0f, 1e-3f);
        // Exact, since an eased action can only land on its end value if the curve does. The bare
        // formula 1 - 2^-10 for exponentialOut would stop at about 0.999.
        EXPECT_EQ(s.curve(1, s.parameter), 1.0f);
    }
}

TEST(Action, EaseWrapperFeedsTheCurveToItsAction) {
    Stage st;
    auto n = st.add();
    n->runAction(EaseIn::create(MoveTo::create(1.0f, {100, 0}), 2.0f));
    // Half the time at rate 2 gives 0.5^2 = 0.25 of the way, so 25 of 100.
    st.h.advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 25, 0.05f);
}

TEST(Action, SequenceMakesEveryCallInOrderEvenWhenOneFrameSpansThemAll) {
    // The parts last 0.4 seconds together. The shortest frame splits them finely, 0.15 crosses
    // borders between parts in mid-frame, and 10.0 must run through the whole list in one frame.
    for (double dt : {1.0 / 60, 0.15, 10.0}) {
        SCOPED_TRACE(dt);
        Stage st;
        auto n = st.add();
        std::vector<int> calls;
        n->runAction(Sequence::create({
            CallFunc::create([&] { calls.push_back(1); }),
            DelayTime::create(0.1f),
            CallFunc::create([&] { calls.push_back(2); }),
            MoveBy::create(0.2f, {10, 0}),
            CallFuncN::create([&](Node* who) {
                EXPECT_EQ(who, n.get());
                calls.push_back(3);
            }),
            DelayTime::create(0.1f),
        }));
        // The limit on frames keeps a sequence that never finishes from hanging the test.
        for (int i = 0; i < 200 && n->getNumberOfRunningActions(); ++i)
            st.h.step(static_cast<float>(dt));
        EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(n->getPositionX(), 10.0f);
    }
}

TEST(Action, SequenceCallsComeAtTheirTimes) {
    Stage st;
    auto n = st.add();
    std::vector<double> at;
    n->runAction(Sequence::create(
        {DelayTime::create(1.0f), CallFunc::create([&] { at.push_back(st.h.now()); }),
         DelayTime::create(0.5f), CallFunc::create([&] { at.push_back(st.h.now()); })}));
    // Stops just short of the first call to show that it does not come early. The next advance
    // ends at 1.99, past both calls, and the second delay counts from the end of the first: 1.0 +
    // 0.5.
    st.h.advance(0.99);
    EXPECT_TRUE(at.empty());
    st.h.advance(1.0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 1.0, 1e-6);
    EXPECT_NEAR(at[1], 1.5, 1e-6);
}

TEST(Action, SequenceCarriesTheOvershootIntoTheNextPart) {
    Stage st;
    auto n = st.add();
    n->runAction(Sequence::create({MoveBy::create(1.0f, {10, 0}), MoveBy::create(1.0f, {0, 10})}));
    // The first move uses 1.0 of the 1.5 seconds and the second gets the remaining 0.5, half of
    // its 10. Without the carry-over y would still be 0.
    st.h.step(1.5f);
    EXPECT_EQ(n->getPositionX(), 10.0f);
    EXPECT_NEAR(n->getPositionY(), 5.0f, 1e-4f);
}

TEST(Action, SpawnRunsItsPartsTogetherAndCallsInListOrder) {
    Stage st;
    auto n = st.add();
    std::vector<char> calls;
    n->runAction(Spawn::create({
        MoveTo::create(1.0f, {100, 0}),
        CallFunc::create([&] { calls.push_back('a'); }),
        RotateTo::create(0.5f, 90),
        CallFunc::create([&] { calls.push_back('b'); }),
    }));
    // One frame is enough for both calls, although each stands after a timed part in the list: a
    // spawn does not wait for the part before.
    st.h.step();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b'}));
    st.h.advance(0.5);
    EXPECT_EQ(n->getRotation(), 90.0f);
    // The turn is over after half a second but the move is not, so the spawn has to last as long
    // as its longest part.
    EXPECT_LT(n->getPositionX(), 100.0f);
    st.h.advance(0.5);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
    EXPECT_EQ(calls.size(), 2u);  // instant parts act once
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Action, RepeatRunsExactlyNTimesCarryingTheOvershoot) {
    // Three runs take 1.5 seconds. A frame of 0.7 crosses the border between runs, and 5.0 holds
    // all three, yet must not add a fourth.
    for (double dt : {1.0 / 60, 0.7, 5.0}) {
        SCOPED_TRACE(dt);
        Stage st;
        auto n = st.add();
        int calls = 0;
        n->runAction(Repeat::create(
            Sequence::create({MoveBy::create(0.5f, {1, 0}), CallFunc::create([&] { ++calls; })}),
            3));
        for (int i = 0; i < 500 && n->getNumberOfRunningActions(); ++i)
            st.h.step(static_cast<float>(dt));
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(n->getPositionX(), 3.0f);
    }
    Stage st;
    auto n = st.add();
    n->runAction(Repeat::create(MoveBy::create(1.0f, {10, 0}), 2));
    st.h.step(1.25f);
    // One full run gives 10, and the 0.25 seconds left over give a quarter of the second: 2.5.
    EXPECT_NEAR(n->getPositionX(), 12.5f, 1e-4f);
}

TEST(Action, RepeatForeverKeepsItsPhaseAcrossRuns) {
    Stage st;
    auto n = st.add();
    int calls = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({RotateBy::create(1.0f, 90), CallFunc::create([&] { ++calls; })})));
    // Two full turns of 90 and half of a third make 225, with the call made at the end of the two
    // finished runs.
    st.h.step(2.5f);
    EXPECT_NEAR(n->getRotation(), 225.0f, 1e-3f);
    EXPECT_EQ(calls, 2);
    // Now 102.5 seconds in. Being half a run away from the nearest border, the count of 102 cannot
    // tip over through small rounding in the time.
    st.h.advance(100);
    EXPECT_EQ(calls, 102);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST(Action, TimeScaleSlowsActionsAndTheyStillEndExactly) {
    Stage st;
    st.h.manager().setTimeScale(0.5f);
    auto n = st.add();
    n->runAction(MoveTo::create(1.0f, {100, 0}));
    // At scale 0.5 a second on the clock is half a second for the action, so the one-second move
    // needs two.
    st.h.advance(1.0);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01f);
    st.h.advance(1.0);
    EXPECT_EQ(n->getPositionX(), 100.0f);
    EXPECT_EQ(st.h.manager().getTimeScale(), 0.5f);
}

TEST(Action, TagsFindAndStopActions) {
    Stage st;
    auto n = st.add();
    auto move = MoveBy::create(10, {100, 0});
    move->setTag(7);
    n->runAction(move);
    auto turn = RotateBy::create(10, 100);
    turn->setTag(8);
    n->runAction(turn);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    // The lookup gives the very action that was started, not a copy.
    EXPECT_EQ(n->getActionByTag(7), move.get());
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    st.h.advance(1);
    // The move was stopped before any time had passed, so x never left 0. The turn under the other
    // tag goes on: 100 degrees over 10 seconds is 10 after one.
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_NEAR(n->getRotation(), 10, 1e-3f);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Action, PausedNodeKeepsItsActionsWaitingUntilResumed) {
    Stage st;
    auto n = st.add();
    n->runAction(MoveTo::create(1.0f, {100, 0}));
    st.h.advance(0.5);
    n->pause();
    // These five seconds must not count. With only half a second of the move left, they would
    // otherwise finish it.
    st.h.advance(5);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01f);
    n->resume();
    st.h.advance(0.5);
    EXPECT_EQ(n->getPositionX(), 100.0f);
}

TEST(Action, PauseAllTargetsStopsEveryActionAndUpdateUntilResumed) {
    Stage st;
    auto a = st.add();
    auto b = st.add();
    a->runAction(MoveTo::create(1.0f, {100, 0}));
    b->runAction(RotateBy::create(1.0f, 90));
    int ticks = 0;
    // Counts updates next to the actions, so the test sees that scheduled callbacks are held back
    // as well.
    b->schedule([&](float) { ++ticks; }, 0, "tick");
    st.h.advance(0.5);
    // The count is compared with itself and not with a fixed number, which would depend on the
    // frame length.
    const int ticksBefore = ticks;
    auto& scheduler = st.h.manager().getScheduler();
    // The result has to be kept: it is what tells resumeTargets whom to wake.
    auto paused = scheduler.pauseAllTargets();
    st.h.advance(3);
    EXPECT_NEAR(a->getPositionX(), 50, 0.01f);
    EXPECT_NEAR(b->getRotation(), 45, 0.01f);
    EXPECT_EQ(ticks, ticksBefore);
    // A node paused on its own before stays paused after the others resume.
    scheduler.resumeTargets(paused);
    st.h.advance(0.5);
    EXPECT_EQ(a->getPositionX(), 100.0f);
    EXPECT_EQ(b->getRotation(), 90.0f);
    EXPECT_GT(ticks, ticksBefore);
}

TEST(Action, ActionsOfANodeNotYetOnStageWaitForItToEnter) {
    Stage st;
    auto n = Node::create();
    n->runAction(MoveTo::create(1.0f, {100, 0}));
    // The node is not in the scene yet, so twice the length of the move passes without effect. Its
    // full second starts once the node is added.
    st.h.advance(2);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    st.scene->addChild(n);
    st.h.advance(1);
    EXPECT_EQ(n->getPositionX(), 100.0f);
}

TEST(Action, NodeRemovingItselfFromItsOwnActionCallbackStaysAliveUntilTheCallReturns) {
    Stage st;
    bool destroyed = false;
    bool laterPartRan = false;
    {
        // This handle goes away at the end of the block, before time moves. If it lived on, the
        // node would survive its own removal and the check on destroyed at the end would fail.
        auto n = make<Watched>(&destroyed);
        st.scene->addChild(n);
        n->runAction(Sequence::create({
            DelayTime::create(0.1f),
            CallFuncN::create([&](Node* self) {
                self->removeFromParent();  // the scene held the only reference
                // The node has lost its parent but its callback is still running, so something
                // must hold it until the call returns.
                EXPECT_FALSE(destroyed);
                self->setPosition(1, 1);  // still usable here
            }),
            CallFunc::create([&] { laterPartRan = true; }),
        }));
    }
    st.h.advance(0.5);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(laterPartRan);  // clean-up stopped the rest of the sequence
}

TEST(Action, RemoveSelfTakesTheNodeOutAndStopsItsActions) {
    Stage st;
    bool destroyed = false;
    {
        auto n = make<Watched>(&destroyed);
        st.scene->addChild(n);
        n->runAction(Sequence::create({FadeOut::create(0.2f), RemoveSelf::create()}));
        // This action never ends by itself, so the count of zero at the end can only come from the
        // node's removal.
        n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    }
    st.h.advance(0.1);
    // At 0.1 seconds the fade is half done and the node still there; at 0.3 it is over and
    // RemoveSelf has acted.
    EXPECT_EQ(st.scene->getChildrenCount(), 1u);
    st.h.advance(0.2);
    EXPECT_EQ(st.scene->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(st.h.manager().getActionManager().getNumberOfRunningActions(), 0u);
}

TEST(Action, StoppingAllActionsFromInsideASequenceIsSafe) {
    Stage st;
    auto n = st.add();
    int after = 0;
    n->runAction(Sequence::create({CallFuncN::create([](Node* self) { self->stopAllActions(); }),
                                   CallFunc::create([&] { ++after; })}));
    // Started after the sequence but on the same node, so the stop from inside the callback has to
    // end this one too, not just the sequence that made the call.
    n->runAction(MoveBy::create(1, {10, 0}));
    st.h.advance(1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // An action started from a callback begins with the next frame.
    n->runAction(Sequence::create({CallFuncN::create([](Node* self) {
        self->runAction(MoveBy::create(1, {10, 0}));
    })}));
    // This frame only makes the call. x is still 0 because the new move takes no share of the
    // frame it was started in.
    st.h.step();
    EXPECT_EQ(n->getPositionX(), 0.0f);
    st.h.advance(1);
    EXPECT_EQ(n->getPositionX(), 10.0f);
}

TEST(Action, ShowHidePlaceAndToggleActAtOnce) {
    Stage st;
    auto n = st.add();
    n->runAction(Sequence::create(
        {Hide::create(), DelayTime::create(1), Show::create(), Place::create({5, 6})}));
    // The first frame already hides the node, while Show and Place wait behind the one-second
    // delay.
    st.h.step();
    EXPECT_FALSE(n->isVisible());
    st.h.advance(1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(5, 6));
    n->runAction(ToggleVisibility::create());
    st.h.step();
    EXPECT_FALSE(n->isVisible());
}

TEST(Action, ClonedSequenceRunsOnAnotherNodeIndependently) {
    Stage st;
    auto a = st.add();
    auto b = st.add();
    // The original is never run and serves only as a pattern. The clones start a second apart, so
    // progress shared between them would show in the results.
    auto seq = Sequence::create({MoveBy::create(1, {10, 0}), ScaleTo::create(1, 2)});
    a->runAction(seq->clone());
    st.h.advance(1);
    b->runAction(seq->clone());
    st.h.advance(1);
    // After two seconds the first clone has finished moving and scaling. The second has had one
    // second, enough for its move only.
    EXPECT_EQ(a->getScale(), 2.0f);
    EXPECT_EQ(b->getPositionX(), 10.0f);
    EXPECT_NE(b->getScale(), 2.0f);
}

TEST(Action, AnimateShowsEachFrameForItsDelayAndEndsOnTheLast) {
    Stage st;
    NullRenderer r;
    auto tex = r.createTexture(64, 16, nullptr);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(SpriteFrame::create(tex, Rect(16.0f * i, 0, 16, 16)));
    auto sprite = Sprite::createWithSpriteFrame(frames[0]);
    st.scene->addChild(sprite);
    // Four frames of 0.1 seconds shown twice, 0.8 seconds in all.
    auto animate = Animate::create(FrameAnimation::create(frames, 0.1f, 2));
    sprite->runAction(animate);
    // Gives the index of the frame on display, or -1 if it is none of the four.
    auto shown = [&] {
        for (int i = 0; i < 4; ++i)
            if (sprite->isFrameDisplayed(frames[i])) return i;
        return -1;
    };
    std::vector<int> seen;
    // The samples fall in the middle of a frame's time, away from the moments of change, so
    // rounding cannot pick the neighbour. The fifth, at 0.45, is in the second round and sees
    // frame 0 again.
    for (int i = 0; i < 6; ++i) {  // 0.05, 0.15, ... 0.55 s
        st.h.advance(i == 0 ? 0.05 : 0.1);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    st.h.advance(1);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST(Action, AnimationFromTheCacheCanPutTheOriginalFrameBack) {
    Stage st;
    NullRenderer r;
    auto tex = r.createTexture(32, 16, nullptr);
    auto still = SpriteFrame::create(tex, Rect(0, 0, 16, 16));
    auto moving = SpriteFrame::create(tex, Rect(16, 0, 16, 16));
    auto animation = FrameAnimation::create({moving}, 0.2f);
    animation->setRestoreOriginalFrame(true);
    // The cache is shared by the whole program, so the name stays known after this test.
    AnimationCache::shared().addAnimation(animation, "wave");
    auto sprite = Sprite::createWithSpriteFrame(still);
    st.scene->addChild(sprite);
    sprite->runAction(Animate::create(AnimationCache::shared().getAnimation("wave")));
    st.h.advance(0.1);
    EXPECT_TRUE(sprite->isFrameDisplayed(moving));
    // 0.3 seconds in, past the single 0.2-second frame, so the sprite is back on the picture it
    // had before.
    st.h.advance(0.2);
    EXPECT_TRUE(sprite->isFrameDisplayed(still));
    EXPECT_EQ(AnimationCache::shared().getAnimation("none"), nullptr);
}

TEST(Action, ManyNodesWithNestedActionsAllLandWhileSomeLeaveHalfway) {
    // Enough nodes for the manager's look-ahead over its elements to be used.
    Stage st;
    // Holds on to the nodes, so those that leave the scene can still be examined at the end.
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 200; ++i) {
        auto n = st.add();
        nodes.push_back(n);
        // Moves 1 every half second, that is 2 per second for as long as the node stays in the
        // scene.
        n->runAction(RepeatForever::create(
            Spawn::create({MoveBy::create(0.5f, {1, 0}), RotateBy::create(0.5f, 10)})));
        // Takes 0.25 + 2 * 0.25 = 0.75 seconds before its call, so the leaving nodes go with a
        // quarter of a second still to run.
        n->runAction(Sequence::create({EaseIn::create(MoveBy::create(0.25f, {0, 2}), 2.0f),
                                       Repeat::create(FadeTo::create(0.25f, 100), 2),
                                       CallFuncN::create([i](Node* self) {
                                           if (i % 3 == 0) self->removeFromParent();
                                       })}));
    }
    st.h.advance(1.0);
    int onStage = 0;
    for (int i = 0; i < 200; ++i) {
        const Node& n = *nodes[i];
        if (n.getParent()) ++onStage;
        EXPECT_EQ(n.getOpacity(), 100);
        EXPECT_EQ(n.getPositionY(), 2.0f);
        // A node that left at 0.75 seconds stopped at 0.75 * 2 = 1.5, one that stayed reached 2.0.
        // The looser tolerance allows for the frame in which the removal falls.
        EXPECT_NEAR(n.getPositionX(), i % 3 == 0 ? 1.5f : 2.0f, 0.02f) << i;
    }
    // Of the numbers 0 to 199, 67 divide by three, which leaves 200 - 67 = 133.
    EXPECT_EQ(onStage, 133);
}
