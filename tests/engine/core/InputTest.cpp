/*
 * Sends synthetic touches and key presses through the harness and checks who hears them and in
 * what order. A fixture runs a scene and owns one shared log; recording layers placed in that
 * scene append to it from their callbacks, so a test can compare the log with the expected
 * sequence. Where scene order is not the point, a listener is registered directly with the
 * dispatcher at a fixed priority. Events sent through the harness are delivered before the call
 * returns, while events queued on the manager wait for the next step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using namespace eng;

namespace {

// A layer that records what it hears and claims touches when told to.
struct Pad : Layer {
    std::string name;
    std::vector<std::string>* log;
    bool claim = true;
    Pad(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    bool onTouchBegan(Touch* t, Event*) override {
        log->push_back(name + " began " + std::to_string(t->getId()));
        // The return value decides whether this layer receives the rest of the touch, so clearing
        // claim also silences the moved and ended lines.
        return claim;
    }
    void onTouchMoved(Touch* t, Event*) override {
        log->push_back(name + " moved " + std::to_string(t->getId()));
    }
    void onTouchEnded(Touch* t, Event*) override {
        log->push_back(name + " ended " + std::to_string(t->getId()));
    }
    void onTouchCancelled(Touch*, Event*) override { log->push_back(name + " cancelled"); }
    void onKeyReleased(KeyCode k, Event*) override {
        if (isBackKey(k)) log->push_back(name + " back");
    }
};

struct InputStage {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    std::vector<std::string> log;
    InputStage() { h.run(scene); }
    // A null parent means the scene itself. The layer keeps a raw pointer to this fixture's log,
    // so it must not receive events once the fixture is gone.
    RefPtr<Pad> pad(const std::string& name, int z, bool swallow, Node* parent = nullptr) {
        auto p = make<Pad>(name, &log);
        p->setSwallowsTouches(swallow);
        p->setTouchEnabled(true);
        (parent ? parent : scene.get())->addChild(p, z);
        return p;
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(Input, FrontMostListenerHearsFirstAndASwallowedTouchGoesNoFurther) {
    InputStage st;
    st.pad("back", 0, true);
    auto front = st.pad("front", 5, true);
    st.h.tap({10, 10});
    // Both pads cover the point, but the one at z 5 is asked first, claims and swallows, so "back"
    // gets neither the press nor the release.
    EXPECT_EQ(st.log, (Lines{"front began 0", "front ended 0"}));

    st.log.clear();
    front->setSwallowsTouches(false);
    st.h.tap({10, 10});
    // Without swallowing, both pads claim the same finger, and each phase runs front to back
    // before the next phase starts.
    EXPECT_EQ(st.log, (Lines{"front began 0", "back began 0", "front ended 0", "back ended 0"}));

    // A listener that does not claim the touch lets it through and hears no more of it.
    st.log.clear();
    front->setSwallowsTouches(true);
    // Swallowing is on again here, yet "back" still hears the press: swallowing takes effect only
    // together with a claim.
    front->claim = false;
    st.h.touchDown({1, 1});
    st.h.touchMove({2, 2});
    st.h.touchUp({2, 2});
    EXPECT_EQ(st.log, (Lines{"front began 0", "back began 0", "back moved 0", "back ended 0"}));
}

TEST(Input, DrawOrderAcrossTheTreeDecidesPriority) {
    InputStage st;
    auto low = Layer::create();
    auto high = Layer::create();
    st.scene->addChild(low, 1);
    st.scene->addChild(high, 2);
    // A child of the higher branch beats a deeper z inside the lower one.
    st.pad("low-child", 100, true, low);
    // The branches are compared first, 2 against 1, so the children's own 100 and -100 never meet.
    st.pad("high-child", -100, true, high);
    st.h.tap({5, 5});
    EXPECT_EQ(st.log.front(), "high-child began 0");
}

TEST(Input, ListenersOfNodesOffStageOrPausedHearNothing) {
    InputStage st;
    auto pad = st.pad("pad", 0, true);
    pad->pause();
    st.h.tap({1, 1});
    EXPECT_TRUE(st.log.empty());
    pad->resume();
    // Removal without clean-up keeps the touch listener, which is why adding the pad back is
    // enough to make it hear again.
    pad->removeFromParentAndCleanup(false);
    st.h.tap({1, 1});
    EXPECT_TRUE(st.log.empty());
    st.scene->addChild(pad);
    st.h.tap({1, 1});
    // One tap logs two lines, began and ended.
    EXPECT_EQ(st.log.size(), 2u);
}

TEST(Input, FingersAreTrackedByIdWithTheirLocations) {
    InputStage st;
    auto pad = st.pad("pad", 0, true);
    std::vector<Vec2> seen;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->setSwallowTouches(true);
    listener->onTouchMoved = [&](Touch* t, Event*) {
        // Only finger 1 is recorded, and each move overwrites the last, so the checks see the
        // state at the second move: now (70, 65), before (60, 55), start (50, 50).
        if (t->getId() == 1)
            seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation()};
    };
    st.h.manager().getEventDispatcher().addEventListenerWithFixedPriority(listener, -1);
    st.h.touchDown({10, 10}, 0);
    st.h.touchDown({50, 50}, 1);
    st.h.touchMove({60, 55}, 1);
    st.h.touchMove({70, 65}, 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Vec2(70, 65));
    EXPECT_EQ(seen[1], Vec2(60, 55));
    EXPECT_EQ(seen[2], Vec2(50, 50));
    st.h.touchUp({10, 10}, 0);
    // Finger 0 was lifted and finger 1 is still down, which leaves one active touch.
    EXPECT_EQ(st.h.manager().getEventDispatcher().activeTouchCount(), 1u);
    // The fixed negative priority went before the scene graph (which the pad never saw).
    EXPECT_TRUE(st.log.empty());
}

TEST(Input, BackKeyReachesKeyboardListeners) {
    InputStage st;
    auto pad = st.pad("pad", 0, true);
    pad->setKeyboardEnabled(true);
    std::vector<KeyCode> keys;
    auto l = EventListenerKeyboard::create();
    l->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
    // Keyboard events are not used up by the first listener: the pad and this one both record the
    // same presses.
    st.h.manager().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
    st.h.pressBack();
    st.h.pressKey(KeyCode::Escape);
    st.h.pressKey(KeyCode::Backspace);
    st.h.pressKey(KeyCode::A);
    EXPECT_EQ(st.log, (Lines{"pad back", "pad back", "pad back"}));
    // Escape and Backspace arrive already turned into Back, while A passes unchanged. The pad
    // filters for the back key, so A adds nothing to its log.
    EXPECT_EQ(keys,
              (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back, KeyCode::Back, KeyCode::A}));
    pad->setKeyboardEnabled(false);
    st.h.pressBack();
    EXPECT_EQ(st.log.size(), 3u);
}

TEST(Input, ANodeRemovedByItsOwnTouchHandlerStaysAliveUntilItReturns) {
    struct SelfRemoving : Layer {
        bool* destroyed;
        explicit SelfRemoving(bool* d) : destroyed(d) { setTouchEnabled(true); }
        ~SelfRemoving() override { *destroyed = true; }
        bool onTouchBegan(Touch*, Event*) override {
            removeFromParent();
            setTag(5);  // touching members after removal must be safe
            return true;
        }
    };
    InputStage st;
    bool destroyed = false;
    // The scene holds the only lasting reference, so removeFromParent inside the handler gives up
    // the last owner while the handler is still running.
    st.scene->addChild(make<SelfRemoving>(&destroyed));
    st.h.touchDown({1, 1});
    // Destruction is put off only until the handler returns; it has happened by the time touchDown
    // is back.
    EXPECT_TRUE(destroyed);
    // The finger was claimed by a node that no longer exists, so the release has to cope with a
    // missing receiver.
    st.h.touchUp({1, 1});
}

TEST(Input, DisablingTheDispatcherCancelsFingersAndDropsEvents) {
    InputStage st;
    st.pad("pad", 0, true);
    auto& d = st.h.manager().getEventDispatcher();
    st.h.touchDown({1, 1});
    // Disabling cancels the finger that is down at once. The later release and tap are dropped,
    // not saved up for when the dispatcher is enabled again.
    d.setEnabled(false);
    st.h.touchUp({1, 1});
    st.h.tap({1, 1});
    d.setEnabled(true);
    EXPECT_EQ(st.log, (Lines{"pad began 0", "pad cancelled"}));
}

TEST(Input, QueuedEventsArriveAtTheNextStep) {
    InputStage st;
    st.pad("pad", 0, true);
    st.h.manager().queueTouch(TouchPhase::Began, 0, {3, 3});
    st.h.manager().queueTouch(TouchPhase::Ended, 0, {3, 3});
    EXPECT_TRUE(st.log.empty());
    // Both queued phases are delivered within this single step, in the order they were queued.
    st.h.step();
    EXPECT_EQ(st.log, (Lines{"pad began 0", "pad ended 0"}));
}
