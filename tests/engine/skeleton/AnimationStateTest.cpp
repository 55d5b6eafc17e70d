/*
 * Plays four small JSON animations through an AnimationState and checks both the pose they leave
 * on the skeleton and the listener calls they cause. A Rig owns the data, skeleton and state of
 * one test; its listener turns each event into a line of text, so tests compare or count strings.
 * Time moves through Rig::frame, which updates the state, applies it and then computes world
 * transforms, in that order. Expected values follow from the keys: x moves 100 units per second in
 * "loop", so x / 100 is the time within the current pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "tests/engine/skeleton/SkeletonFixture.h"

using eng::AnimationEventType;
using eng::AnimationState;

namespace {

// "loop": 1 s, x 0 -> 100 with events at 0 and 0.25. "hop": 0.5 s, y 0 -> 10.
// "spin": rotation only, 1 s. "tint": slot alpha, keyed from 0.5 s.
const std::string kJson = R"({"skeleton": {"spine": "3.8.99"},
  "bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
  "slots": [{"name": "s", "bone": "b", "attachment": "box"}],
  "skins": [{"name": "default", "attachments": {"s": {"box": {"width": 20, "height": 10}}}}],
  "events": {"step": {"int": 7, "string": "left"}},
  "animations": {
    "loop": {"bones": {"b": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 100}]}},
             "events": [{"time": 0, "name": "step"}, {"time": 0.25, "name": "step", "int": 8}]},
    "hop": {"bones": {"b": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 10}]}}},
    "spin": {"bones": {"b": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "tint": {"slots": {"s": {"color": [{"time": 0.5, "color": "ffffff00"}]}}}
  }})";

const char* name(AnimationEventType t) {
    switch (t) {
        case AnimationEventType::Start:
            return "start";
        case AnimationEventType::Interrupt:
            return "interrupt";
        case AnimationEventType::End:
            return "end";
        case AnimationEventType::Dispose:
            return "dispose";
        case AnimationEventType::Complete:
            return "complete";
        case AnimationEventType::Event:
            return "event";
    }
    return "?";
}

// Members are initialised in declaration order, and sk and state are built from data, so data has
// to stay first. The listener captures this, so a Rig must not be copied or moved once
// constructed.
struct Rig {
    Rig() : data(skeltest::parse(kJson)), sk(data), state(data) {
        // Keyed events add the key's int and string to the line: "event 0 loop 8 left" is the key
        // at 0.25 s, whose int 8 replaces the definition's 7. onEvent runs after the line is
        // recorded, so a hook that changes tracks finds its own trigger already in events.
        state.setListener([this](const eng::AnimationEvent& e) {
            std::string line = std::string(name(e.type)) + " " + std::to_string(e.trackIndex) +
                               " " + e.entry->animationName();
            if (e.key) line += " " + std::to_string(e.key->intValue) + " " + e.key->stringValue;
            events.push_back(line);
            if (onEvent) onEvent(e);
        });
    }
    // Frames of 1/60 s: update, apply, world transforms.
    void run(float seconds) {
        // Rounding to the nearest frame keeps float error in seconds * 60 from dropping one: 3.5 s
        // gives 210 frames, 0.6 s gives 36.
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) frame(1 / 60.f);
    }
    void frame(float dt) {
        state.update(dt);
        state.apply(sk);
        sk.updateWorldTransform();
    }
    int count(const std::string& line) const {
        return int(std::count(events.begin(), events.end(), line));
    }
    eng::Bone& bone() { return sk.bones()[1]; }

    eng::RefPtr<eng::SkeletonData> data;
    eng::Skeleton sk;
    AnimationState state;
    std::vector<std::string> events;
    std::function<void(const eng::AnimationEvent&)> onEvent;
};

}  // namespace

TEST(AnimationState, LoopCompletesOnceAtTheEndOfEveryLoop) {
    Rig r;
    r.state.setAnimation(0, "loop", true);
    r.run(3.5f);
    // The completes fall at 1, 2 and 3 s. The fourth pass is half played, which puts x at 50.
    EXPECT_EQ(r.count("complete 0 loop"), 3);
    EXPECT_NEAR(r.state.getCurrent(0)->trackTime(), 3.5f, 1e-3);
    EXPECT_NEAR(r.bone().x, 50, 0.1);
    // Keys at 0 fire at the start and at every wrap; values default from the definition.
    EXPECT_EQ(r.count("event 0 loop 7 left"), 4);
    EXPECT_EQ(r.count("event 0 loop 8 left"), 4);
}

TEST(AnimationState, OneLongStepReportsEveryLoopAndEventInOrder) {
    Rig r;
    r.state.setAnimation(0, "loop", true);
    // setAnimation has already reported the start by now. Clearing drops that line, so the list
    // holds just what the single step produced.
    r.events.clear();
    // One step covers two full loops and a quarter of the third. The last key sits exactly on the
    // new time, 2.25 s, and still fires, so the end of a step's range is inclusive.
    r.frame(2.25f);
    EXPECT_EQ(r.events, (std::vector<std::string>{"event 0 loop 7 left", "event 0 loop 8 left",
                                                  "complete 0 loop", "event 0 loop 7 left",
                                                  "event 0 loop 8 left", "complete 0 loop",
                                                  "event 0 loop 7 left", "event 0 loop 8 left"}));
    EXPECT_NEAR(r.bone().x, 25, 1e-3);
}

TEST(AnimationState, NonLoopingCompletesOnceAndHoldsItsLastFrame) {
    Rig r;
    r.state.setAnimation(0, "hop", false);
    // The 0.5 s animation runs for 2 s: it stays the current entry, keeps y at its last key and
    // does not complete again.
    r.run(2);
    EXPECT_EQ(r.count("complete 0 hop"), 1);
    EXPECT_FLOAT_EQ(r.bone().y, 10);
    ASSERT_TRUE(r.state.getCurrent(0));
    EXPECT_FLOAT_EQ(r.state.getCurrent(0)->animationEnd(), 0.5f);
}

TEST(AnimationState, QueuedEntryFollowsTheEndOfThePreviousOne) {
    Rig r;
    r.state.setAnimation(0, "hop", false);
    auto spin = r.state.addAnimation(0, "spin", true, 0);
    ASSERT_TRUE(spin);
    // A delay of 0 is resolved when the entry is queued: it becomes the time on hop's track at
    // which hop ends.
    EXPECT_FLOAT_EQ(spin->delay(), 0.5f);
    r.frame(0.4f);
    EXPECT_EQ(r.state.getCurrent(0)->animationName(), "hop");
    r.frame(0.2f);  // 0.1 s past the switch carries over
    EXPECT_EQ(r.state.getCurrent(0), spin.get());
    EXPECT_NEAR(spin->trackTime(), 0.1f, 1e-5);
    EXPECT_NEAR(r.bone().rotation, 9, 1e-3);
    // hop's translate is not keyed by spin: back to setup.
    EXPECT_FLOAT_EQ(r.bone().y, 0);
    // The step from 0.4 to 0.6 s jumps over hop's end, yet its complete is still reported, ahead
    // of the interrupt. The outgoing entry is ended and disposed before the next one starts.
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"start 0 hop", "complete 0 hop", "interrupt 0 hop",
                                        "end 0 hop", "dispose 0 hop", "start 0 spin"}));
}

TEST(AnimationState, AddingAfterALoopWaitsForTheEndOfItsCurrentLoop) {
    Rig r;
    r.state.setAnimation(0, "loop", true);
    r.frame(1.25f);
    auto hop = r.state.addAnimation(0, "hop", false, 0);
    // The loop stands at 1.25 s, inside its second pass, so the resolved delay is 2 s, counted
    // from the loop's start and not from now.
    EXPECT_FLOAT_EQ(hop->delay(), 2.f);
    auto later = r.state.addAnimation(0, "spin", false, 0.3f);
    // A positive delay is kept as given and counts from hop's start, so it can cut hop short.
    EXPECT_FLOAT_EQ(later->delay(), 0.3f);
    r.frame(0.75f);  // exactly to the end of the second loop
    EXPECT_EQ(r.state.getCurrent(0), hop.get());
    // Its keys at 0 fired for the two loops it played, not for a third it never began.
    EXPECT_EQ(r.count("event 0 loop 7 left"), 2);
    EXPECT_EQ(r.count("complete 0 loop"), 2);
    // hop moves to 0.05 and then 0.35 s, past the 0.3 s delay, so spin takes over before hop's own
    // 0.5 s are up.
    r.frame(0.05f);
    r.frame(0.3f);
    EXPECT_EQ(r.state.getCurrent(0), later.get());
}

TEST(AnimationState, UnknownNameLogsOneLineAndLeavesTheTrack) {
    Rig r;
    auto loop = r.state.setAnimation(0, "loop", true);
    eng::LogCapture log;
    // Both calls return an empty result and log once each, without disturbing the entry that is
    // playing.
    EXPECT_FALSE(r.state.setAnimation(0, "fly", true));
    EXPECT_FALSE(r.state.addAnimation(0, "fly", true, 0));
    EXPECT_EQ(log.count("Skeleton: test.json has no animation \"fly\""), 2u);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(r.state.getCurrent(0), loop.get());
    EXPECT_TRUE(loop->isActive());
}

TEST(AnimationState, HigherTracksOverrideWhereTheyKeyAndLeaveTheRest) {
    Rig r;
    r.state.setAnimation(0, "loop", true);
    r.state.setAnimation(1, "spin", true);
    r.state.setAnimation(2, "tint", false);
    r.run(0.25f);
    EXPECT_NEAR(r.bone().x, 25, 0.1);             // track 0 only
    EXPECT_NEAR(r.bone().rotation, 22.5, 0.1);    // track 1 only
    EXPECT_FLOAT_EQ(r.sk.slots()[0].color.a, 1);  // track 2 before its first key: untouched
    // This second tint has played 0.25 s after the next run, still short of its key, so the alpha
    // of 0 below comes from track 2.
    r.state.setAnimation(1, "tint", false);
    r.run(0.25f);
    EXPECT_NEAR(r.bone().x, 50, 0.1);
    EXPECT_FLOAT_EQ(r.bone().rotation, 0);        // spin replaced: its rotation back to setup
    EXPECT_FLOAT_EQ(r.sk.slots()[0].color.a, 0);  // track 2 reached its key
}

TEST(AnimationState, ClearingKeepsThePoseAndEndsTheEntries) {
    Rig r;
    auto loop = r.state.setAnimation(0, "loop", true);
    r.state.addAnimation(0, "hop", false, 0);
    r.run(0.5f);
    r.events.clear();
    r.state.clearTracks();
    // loop was playing, so it gets an end and a dispose. hop was queued and never started, so it
    // is disposed without an end.
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"end 0 loop", "dispose 0 loop", "dispose 0 hop"}));
    EXPECT_FALSE(r.state.getCurrent(0));
    EXPECT_FALSE(loop->isActive());
    // With no entries left, applying the state does not touch the bone: x keeps its value until
    // the setup pose is asked for.
    r.run(0.5f);
    EXPECT_NEAR(r.bone().x, 50, 0.1);
    r.sk.setToSetupPose();
    EXPECT_FLOAT_EQ(r.bone().x, 0);
}

TEST(AnimationState, ListenersMayResetTheTracksTheyAreCalledFrom) {
    Rig r;
    int completes = 0;
    r.onEvent = [&](const eng::AnimationEvent& e) {
        // The calls below raise end, dispose and start events on this same listener. Returning
        // early for those keeps the hook from setting off itself again.
        if (e.type != AnimationEventType::Complete) return;
        ++completes;
        // What the game does when a one-shot ends: setup pose, clear, idle loop.
        r.sk.setToSetupPose();
        r.state.clearTracks();
        r.state.setAnimation(0, "spin", true);
    };
    r.state.setAnimation(1, "hop", false);
    r.run(0.6f);
    EXPECT_EQ(completes, 1);
    ASSERT_TRUE(r.state.getCurrent(0));
    EXPECT_EQ(r.state.getCurrent(0)->animationName(), "spin");
    EXPECT_FALSE(r.state.getCurrent(1));
    // Spin started at the frame hop ended (0.5 s, or a frame later with rounding).
    EXPECT_NEAR(r.bone().rotation, 9, 1.6);
}

TEST(AnimationState, TimeScalesMultiply) {
    Rig r;
    auto e = r.state.setAnimation(0, "loop", true);
    e->setTimeScale(0.5f);
    r.state.setTimeScale(3);
    // 0.2 s x 3 (state) x 0.5 (entry) = 0.3 s of track time, so x is 30.
    r.frame(0.2f);
    EXPECT_NEAR(e->trackTime(), 0.3f, 1e-5);
    EXPECT_NEAR(r.bone().x, 30, 1e-3);
}
