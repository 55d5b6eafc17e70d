/*
 * Drives eng::Scheduler by hand with chosen frame times and reads the outcome from counters and
 * vectors that the callbacks write. Each test builds its own scheduler and reference-counted
 * targets, schedules per-frame updates or keyed timers on them, then calls update() once per
 * simulated frame. The order of calls matters: pausing, replacing or destroying something before,
 * during or after a frame decides whether it still runs in that frame. Targets that die during a
 * test unschedule themselves through a destructor hook, and plain-function updates report through
 * a global pointer because they can't capture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/Scheduler.h"

namespace {

// A target whose destructor calls a hook, so a test can unschedule it at the moment its last
// reference goes.
struct Target : eng::Ref {
    std::function<void()> onDestroy;
    // The hook has to capture a raw pointer: a RefPtr to its own target would keep the count above
    // zero and the destructor would not run.
    ~Target() override {
        if (onDestroy) onDestroy();
    }
};

constexpr float kFrame = 1.0f / 60.0f;

// Simulates n frames of dt seconds each; 60 frames at the default add up to one second, apart from
// float rounding.
void frames(eng::Scheduler& s, int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) s.update(dt);
}

}  // namespace

TEST(Scheduler, UpdatesRunByPriorityThenBySchedulingOrder) {
    eng::Scheduler s;
    auto a = eng::make<Target>(), b = eng::make<Target>(), c = eng::make<Target>(),
         d = eng::make<Target>();
    std::vector<char> order;
    s.scheduleUpdate(a, 0, [&](float) { order.push_back('a'); });
    s.scheduleUpdate(b, -5, [&](float) { order.push_back('b'); });
    s.scheduleUpdate(c, 0, [&](float) { order.push_back('c'); });
    s.scheduleUpdate(d, 3, [&](float) { order.push_back('d'); });
    s.update(kFrame);
    // b leads with the lowest number, -5; a and c tie at 0 and keep their scheduling order; d at 3
    // comes last.
    EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'c', 'd'}));
}

TEST(Scheduler, TimeScaleScalesUpdatesAndTimers) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    float seen = 0;
    int fired = 0;
    s.scheduleUpdate(t, 0, [&](float dt) { seen += dt; });
    s.schedule([&](float) { ++fired; }, t, "tick", 1.0f);
    s.setTimeScale(0.5f);
    frames(s, 60);  // one real second = half a scaled one
    EXPECT_NEAR(seen, 0.5f, 1e-5f);
    EXPECT_EQ(fired, 0);
    // 120 frames at half speed make 1.0 scaled second, which is the timer's interval, so it fires
    // once.
    frames(s, 60);
    EXPECT_EQ(fired, 1);
    // A negative scale is clamped to zero: time can stand still but not run backwards.
    s.setTimeScale(-1);
    EXPECT_EQ(s.timeScale(), 0.0f);
}

TEST(Scheduler, TimerFiresAfterDelayThenEveryIntervalAndStopsAfterItsRepeats) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    std::vector<float> args;
    // First at 0.5 s, then every 0.25 s, 2 repeats: 0.5, 0.75, 1.0.
    s.schedule([&](float dt) { args.push_back(dt); }, t, "k", 0.25f, 2, 0.5f);
    // 29 frames are about 0.483 s, just short of the 0.5 s delay; the next frame reaches it.
    frames(s, 29);
    EXPECT_TRUE(args.empty());
    frames(s, 1);
    EXPECT_EQ(args.size(), 1u);
    // This runs to about 1.5 s, well past the last firing at 1.0, so a surplus firing would be
    // counted.
    frames(s, 60);
    ASSERT_EQ(args.size(), 3u);
    // The argument is the time the timer waited, not the frame time: the delay for the first
    // firing, the interval for the later ones.
    EXPECT_FLOAT_EQ(args[0], 0.5f);
    EXPECT_FLOAT_EQ(args[1], 0.25f);
    EXPECT_FALSE(s.isScheduled("k", t));
}

TEST(Scheduler, OneLongFrameFiresEveryDueFiring) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    int fired = 0, once = 0;
    s.schedule([&](float) { ++fired; }, t, "every", 0.1f);
    s.scheduleOnce([&](float) { ++once; }, t, "once", 0.05f);
    // One update of 1.0 s holds ten intervals of 0.1 s, and the timer catches up on all of them.
    // 0.1f is slightly more than 0.1, so the tenth firing is due within rounding error of the
    // frame's end and must still count.
    s.update(1.0f);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(once, 1);
    s.update(1.0f);
    EXPECT_EQ(fired, 20);
    EXPECT_EQ(once, 1);
}

TEST(Scheduler, ZeroIntervalFiresOncePerFrameWithTheFrameTime) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    std::vector<float> args;
    s.schedule([&](float dt) { args.push_back(dt); }, t, "k", 0.0f);
    s.update(0.5f);
    s.update(0.25f);
    // With a zero interval there is nothing to catch up on: a long frame gives one call, and the
    // argument is that frame's own time.
    EXPECT_EQ(args, (std::vector<float>{0.5f, 0.25f}));
}

TEST(Scheduler, UnscheduleByKeyLeavesOtherTimers) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    int a = 0, b = 0;
    s.schedule([&](float) { ++a; }, t, "a", 0.0f);
    s.schedule([&](float) { ++b; }, t, "b", 0.0f);
    s.unschedule("a", t);
    s.update(kFrame);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Rescheduling a key replaces the timer.
    s.schedule([&](float) { b += 10; }, t, "b", 0.0f);
    s.update(kFrame);
    // 1 from the first frame plus 10 from the replacement; had the old timer survived beside it,
    // the sum would be 12.
    EXPECT_EQ(b, 11);
}

TEST(Scheduler, PausedTargetSkipsTimersAndUpdatesAndLosesNoTime) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    int updates = 0, fired = 0;
    s.scheduleUpdate(t, 0, [&](float) { ++updates; });
    s.schedule([&](float) { ++fired; }, t, "k", 1.0f);
    frames(s, 30);
    s.pauseTarget(t);
    EXPECT_TRUE(s.isTargetPaused(t));
    // Two seconds pass here, enough for two firings if the paused timer kept counting.
    frames(s, 120);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(fired, 0);
    s.resumeTarget(t);
    // The 30 frames before the pause still count: 30 + 29 = 59 stays below one second, and the
    // 60th unpaused frame fires.
    frames(s, 29);
    EXPECT_EQ(fired, 0);
    frames(s, 1);
    EXPECT_EQ(fired, 1);
}

TEST(Scheduler, PauseIsRememberedForATargetWithNothingScheduled) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    int updates = 0;
    // The pause comes before the scheduler has anything for this target, and the update scheduled
    // next must start out paused.
    s.pauseTarget(t);
    s.scheduleUpdate(t, 0, [&](float) { ++updates; });
    s.update(kFrame);
    EXPECT_EQ(updates, 0);
    s.resumeTarget(t);
    s.update(kFrame);
    EXPECT_EQ(updates, 1);
}

TEST(Scheduler, PauseAllReturnsOnlyWhatItPausedAndResumeTargetsUndoesExactlyThat) {
    eng::Scheduler s;
    auto a = eng::make<Target>(), b = eng::make<Target>();
    int ua = 0, ub = 0;
    s.scheduleUpdate(a, 0, [&](float) { ++ua; });
    s.scheduleUpdate(b, 0, [&](float) { ++ub; });
    // b is paused separately first, so pauseAllTargets() must leave it out of its list; otherwise
    // resumeTargets() would wake it too.
    s.pauseTarget(b);
    std::vector<eng::Ref*> paused = s.pauseAllTargets();
    EXPECT_EQ(paused, (std::vector<eng::Ref*>{a.get()}));
    s.update(kFrame);
    EXPECT_EQ(ua + ub, 0);
    s.resumeTargets(paused);
    s.update(kFrame);
    EXPECT_EQ(ua, 1);
    EXPECT_EQ(ub, 0);  // paused before: stays paused
}

TEST(Scheduler, ResumeTargetsIgnoresTargetsRemovedMeanwhile) {
    eng::Scheduler s;
    auto a = eng::make<Target>();
    bool destroyed = false;
    {
        auto gone = eng::make<Target>();
        gone->onDestroy = [&, raw = gone.get()] {
            s.unscheduleAllForTarget(raw);
            destroyed = true;
        };
        s.scheduleUpdate(gone, 0, [](float) {});
        s.scheduleUpdate(a, 0, [](float) {});
        auto paused = s.pauseAllTargets();
        // This drops the last reference, so the hook unschedules the target while the paused list
        // still holds its raw pointer. The assertion after it also shows that the scheduler keeps
        // no reference of its own.
        gone = nullptr;
        ASSERT_TRUE(destroyed);
        s.resumeTargets(paused);  // must not touch the destroyed target
    }
    EXPECT_FALSE(s.isTargetPaused(a));
    EXPECT_EQ(s.targetCount(), 1u);
}

TEST(Scheduler, CallbacksMayUnscheduleAndDestroyTargetsDuringTheLoop) {
    eng::Scheduler s;
    auto first = eng::make<Target>();
    eng::RefPtr<Target> second = eng::make<Target>();
    auto third = eng::make<Target>();
    std::vector<std::string> ran;
    second->onDestroy = [&s, raw = second.get()] { s.unscheduleAllForTarget(raw); };
    s.scheduleUpdate(first, 0, [&](float) {
        ran.push_back("first");
        s.unscheduleUpdate(first);  // itself
        second = nullptr;           // destroys another target that is due later this frame
        // Priority -1 sorts before the update now running, yet an update added during the loop
        // must not start until the next frame.
        s.scheduleUpdate(third, -1, [&](float) { ran.push_back("third"); });
    });
    s.scheduleUpdate(second, 0, [&](float) { ran.push_back("second"); });
    s.schedule([&](float) { ran.push_back("timer"); }, second, "t", 0.0f);
    s.update(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));  // new updates wait for the next frame
    s.update(kFrame);
    // first removed itself, and second took both its update and its timer along when it died, so
    // third alone is left.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
}

TEST(Scheduler, ATimerMayUnscheduleItselfOrRescheduleItsKey) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    int a = 0, b = 0;
    s.schedule(
        [&](float) {
            ++a;
            s.unschedule("a", t);
        },
        t, "a", 0.0f);
    s.schedule(
        [&](float) {
            ++b;
            s.schedule([&](float) { b += 100; }, t, "b", 0.0f);
        },
        t, "b", 0.0f);
    frames(s, 3);
    EXPECT_EQ(a, 1);
    // The original runs in frame 1 and adds 1; its replacement waits a frame, then adds 100 in
    // frames 2 and 3.
    EXPECT_EQ(b, 201);
}

TEST(Scheduler, AnUpdateMayReplaceItselfAndStillUseWhatItCaptured) {
    eng::Scheduler s;
    auto t = eng::make<Target>();
    std::vector<std::string> ran;
    // The captured string lives in the callback being replaced; reading it afterwards
    // needs the old callback to outlive the replacement (ASan sees it otherwise).
    s.scheduleUpdate(t, 0, [&, name = std::string(64, 'a')](float) {
        s.scheduleUpdate(t, 0, [&](float) { ran.push_back("replacement"); });
        ran.push_back(name.substr(0, 1));
    });
    frames(s, 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "replacement", "replacement"}));
}

TEST(Scheduler, TimersRunInTheOrderTheirTargetsWereFirstUsedAndComeBackAfterEnding) {
    eng::Scheduler s;
    auto early = eng::make<Target>();
    auto late = eng::make<Target>();
    std::vector<std::string> ran;
    s.scheduleUpdate(early, 0, [](float) {});  // first use, no timer yet
    s.schedule([&](float) { ran.push_back("late"); }, late, "t", 0.0f);
    s.schedule([&](float) { ran.push_back("early"); }, early, "t", 0.0f);
    s.update(kFrame);
    // The place in the order belongs to the target, not the timer: early got its place through the
    // update, so its timer goes first although it was scheduled second.
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));

    // A target whose only timer ended is forgotten; a new timer for it runs again.
    ran.clear();
    s.unscheduleAllForTarget(early);
    s.scheduleOnce([&](float) { ran.push_back("once"); }, late, "once", 0.0f);
    // With "t" gone the one-shot is late's last timer, so its firing must also remove the target
    // and bring targetCount() to 0.
    s.unschedule("t", late);
    frames(s, 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"once"}));
    EXPECT_EQ(s.targetCount(), 0u);
    s.scheduleOnce([&](float) { ran.push_back("again"); }, late, "once", 0.0f);
    frames(s, 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"once", "again"}));
    EXPECT_EQ(s.targetCount(), 0u);
}

namespace {

// What the plain-function updates below write, in call order.
std::vector<std::string>* g_ran = nullptr;

// Carries on the target what a plain function can't capture: the name to record and an optional
// action to run during the update.
struct Named : Target {
    std::string name;
    eng::Scheduler* scheduler = nullptr;
    std::function<void()> onUpdate;
};

// The cast is unchecked, so this function may only be scheduled on Named targets, and g_ran must
// point to a live vector before the first update.
void namedUpdate(eng::Ref* target, float) {
    auto* n = static_cast<Named*>(target);
    g_ran->push_back(n->name);
    if (n->onUpdate) n->onUpdate();
}

eng::RefPtr<Named> named(const std::string& name) {
    auto n = eng::make<Named>();
    n->name = name;
    return n;
}

}  // namespace

TEST(Scheduler, PlainFunctionUpdatesKeepOrderPauseAndRemovalLikeCallbacks) {
    eng::Scheduler s;
    std::vector<std::string> ran;
    g_ran = &ran;
    auto a = named("a"), b = named("b"), c = named("c");
    eng::RefPtr<Named> d = named("d");
    d->onDestroy = [&s, raw = d.get()] { s.unscheduleAllForTarget(raw); };
    s.scheduleUpdateFunction(a, 0, namedUpdate);
    s.scheduleUpdate(b, 0, [&](float) { ran.push_back("b-callback"); });
    s.scheduleUpdateFunction(c, -1, namedUpdate);
    s.scheduleUpdateFunction(d, 5, namedUpdate);
    s.update(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "a", "b-callback", "d"}));

    // During one tick: c pauses a, turns b's callback into a function (next tick), and
    // destroys d.
    ran.clear();
    // c has priority -1 and runs first, so these changes reach a, b and d while all three are
    // still due in the same frame.
    c->onUpdate = [&] {
        s.pauseTarget(a);
        s.scheduleUpdateFunction(b, 0, namedUpdate);
        d = nullptr;
        c->onUpdate = nullptr;
    };
    s.update(kFrame);
    // a is paused, d is destroyed, and b has lost its callback while its function starts a frame
    // later, so c stands alone.
    EXPECT_EQ(ran, (std::vector<std::string>{"c"}));
    ran.clear();
    s.resumeTarget(a);
    s.update(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "a", "b"}));

    // A function update that removes itself runs once; rescheduling brings it back.
    ran.clear();
    a->onUpdate = [&] { s.unscheduleUpdate(a); };
    frames(s, 2);
    // Frame one gives c, a, b and frame two only c, b, because a removed itself in its first run.
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "a", "b", "c", "b"}));
    EXPECT_FALSE(s.hasUpdate(a));
    a->onUpdate = nullptr;
    s.scheduleUpdateFunction(a, -2, namedUpdate, true);  // starts paused
    ran.clear();
    s.update(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "b"}));
    s.resumeTarget(a);
    ran.clear();
    s.update(kFrame);
    // The new priority -2 now puts a ahead of c, where its old priority 0 had it behind.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "b"}));
    // The vector is local to this test, so the global must not keep pointing to it.
    g_ran = nullptr;
}
