/*
 * Loads a small skeleton rig from fixture files, adds it to a running scene and steps simulated
 * time through a harness, then checks the quads drawn, the bounding box, the listener calls and
 * the cached data. Being in the scene is what lets h.step() and h.advance() reach a node, so rig()
 * adds it before returning. The skeleton data cache and the file search paths are process-wide, so
 * each test starts with an empty cache and known paths.
 */
#include <gtest/gtest.h>

#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonDataCache.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"

using eng::SkeletonNode;

namespace {

// tests/fixtures/skeleton/rig.*: body (40 x 20, centred 20 above the origin) and a
// half-transparent arm (10 x 4, from 10 to 20 along x). "idle" loops 1 s (an event
// "blink" at 0.5 s), "walk" moves
// the body 100 along x in 1 s (looping), "wave" turns the arm once in 0.5 s.
class SkeletonNodeTest : public ::testing::Test {
  protected:
    // The search path is set first because rig() loads by relative name; the emptied cache lets
    // size() count this test's parses alone.
    void SetUp() override {
        eng::Files::shared().setSearchPaths({BUSRIDE_SOURCE_DIR "/tests/fixtures/"});
        eng::SkeletonDataCache::shared().clear();
        scene = eng::Scene::create();
        h.run(scene);
    }
    void TearDown() override {
        eng::SkeletonDataCache::shared().clear();
        eng::Files::resetShared();
    }
    // The scene takes its own reference, so a test may drop the returned one and the node lives
    // on.
    eng::RefPtr<SkeletonNode> rig(float scale = 1) {
        auto node = SkeletonNode::create("skeleton/rig.json", "skeleton/rig.atlas", scale);
        scene->addChild(node);
        return node;
    }

    eng::Harness h;
    // Declared after h, so this reference is released before the harness is destroyed.
    eng::RefPtr<eng::Scene> scene;
};

void expectRect(const eng::Rect& r, float x, float y, float w, float ht) {
    EXPECT_NEAR(r.origin.x, x, 1e-3);
    EXPECT_NEAR(r.origin.y, y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, ht, 1e-3);
}

}  // namespace

TEST_F(SkeletonNodeTest, DrawsRegionsInSlotOrderWithSlotColourAndNodeOpacity) {
    auto node = rig(2);
    node->setPosition(100, 200);
    node->setOpacity(128);
    // Recording must be on before the step for its frame to be read back.
    h.nullRenderer().setRecording(true);
    h.step();
    const auto& quads = h.nullRenderer().lastFrameQuads();
    ASSERT_EQ(quads.size(), 2u);
    auto page = eng::TextureCache::shared().textureForKey("skeleton/rig.png");
    ASSERT_TRUE(page);
    EXPECT_EQ(quads[0].texture, page.get());
    // Node opacity multiplies slot alpha: the body's 255 gives 128, the half-transparent arm's
    // gives 64. Red, green and blue stay 255, so the colour is not premultiplied.
    EXPECT_EQ(quads[0].vertices[0].color, eng::Color4B(255, 255, 255, 128));
    EXPECT_EQ(quads[1].vertices[0].color, eng::Color4B(255, 255, 255, 64));
    // Body top-left: local (-20, 30) -> parent (60, 260) -> pixels, y down from 614.
    const eng::Vertex& tl = quads[0].vertices[0];
    EXPECT_NEAR(tl.x, 60, 1e-3);
    EXPECT_NEAR(tl.y, 614 - 260, 1e-3);
    // Texels over page size: the 40 x 20 body region starts at (2, 2) on a 64 x 32 page and so
    // ends at (42, 22).
    EXPECT_NEAR(tl.u, 2 / 64.f, 1e-6);
    EXPECT_NEAR(tl.v, 2 / 32.f, 1e-6);
    // Vertex 2 is the corner opposite vertex 0: local (20, 10), doubled and moved, is (140, 220).
    const eng::Vertex& br = quads[0].vertices[2];
    EXPECT_NEAR(br.x, 140, 1e-3);
    EXPECT_NEAR(br.y, 614 - 220, 1e-3);
    EXPECT_NEAR(br.u, 42 / 64.f, 1e-6);
    EXPECT_NEAR(br.v, 22 / 32.f, 1e-6);
}

TEST_F(SkeletonNodeTest, BoundingBoxFollowsATranslateAnimationInTheParentsSpace) {
    auto node = rig(2);
    node->setPosition(100, 200);
    node->setAnchorPoint({0.5f, 0.5f});  // content size 0: the origin stays put
    // The body spans x -20..20 and y 10..30 locally; doubled and moved by (100, 200) that is x
    // 60..140, y 220..260.
    expectRect(node->getBoundingBox(), 60, 220, 80, 40);
    node->setAnimation(0, "walk", true);
    h.advance(0.5);
    // Body from 30 to 70 along x, the arm inside it; doubled and moved.
    expectRect(node->getBoundingBox(), 160, 220, 80, 40);
    EXPECT_TRUE(node->getBoundingBox().containsPoint({230, 230}));
    // This point was inside the box before the walk, so a stale box would fail here.
    EXPECT_FALSE(node->getBoundingBox().containsPoint({100, 230}));
}

TEST_F(SkeletonNodeTest, CompletionFiresAtEveryLoopEndAndOnceForAOneShot) {
    auto node = rig();
    std::vector<int> completed;
    node->setCompletionListener([&](int track) { completed.push_back(track); });
    node->setAnimation(0, "idle", true);
    node->setAnimation(2, "wave", false);
    h.advance(3.5);
    // 3.5 s passes the loop ends at 1, 2 and 3 s; the one-shot ends at 0.5 s and must stay silent
    // afterwards.
    EXPECT_EQ(std::count(completed.begin(), completed.end(), 0), 3);
    EXPECT_EQ(std::count(completed.begin(), completed.end(), 2), 1);
    eng::TrackEntry* idle = node->getCurrent(0);
    ASSERT_TRUE(idle);
    // Track time runs on across loops instead of wrapping, so dividing by the length counts
    // finished loops: 3.5 / 1 gives 3.
    EXPECT_EQ(int(idle->trackTime() / idle->animationEnd()), 3);
    EXPECT_FLOAT_EQ(idle->animationEnd(), 1.f);
}

TEST_F(SkeletonNodeTest, KeyedEventsReachTheEventListener) {
    auto node = rig();
    std::vector<std::string> seen;
    node->setEventListener([&](int track, const eng::EventData& e, const eng::EventKey& key) {
        seen.push_back(std::to_string(track) + " " + e.name + " " + key.stringValue + " " +
                       std::to_string(key.intValue));
    });
    node->setAnimation(3, "idle", true);
    h.advance(2);
    // In 2 s the looping animation passes its event at 0.5 and 1.5 s; the leading 3 is the track.
    EXPECT_EQ(seen, (std::vector<std::string>{"3 blink eye 2", "3 blink eye 2"}));
}

TEST_F(SkeletonNodeTest, AListenerMayRemoveItsOwnNode) {
    auto node = rig();
    SkeletonNode* raw = node.get();
    int calls = 0;
    // Captures a raw pointer: a counted one would let the listener keep its own node alive, and
    // the removal would no longer drop the last reference.
    node->setCompletionListener([raw, &calls](int) {
        ++calls;
        raw->removeFromParent();
    });
    node->setAnimation(0, "wave", false);
    node = nullptr;  // the scene holds the only reference now
    // The node loses its last reference at 0.5 s, in the middle of its own update, and the
    // remaining time must run without it.
    h.advance(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SkeletonNodeTest, ListenerCanResetAndRestartTheTracks) {
    auto node = rig();
    SkeletonNode* raw = node.get();
    node->setCompletionListener([raw](int track) {
        // Without this check, each loop end of the restarted track 0 would reset everything again.
        if (track != 1) return;
        raw->setToSetupPose();
        raw->clearTracks();
        raw->setAnimation(0, "idle", true);
    });
    node->setAnimation(1, "wave", false);
    // The wave ends at 0.5 s, which leaves the new animation about 0.25 s, short of its first loop
    // end.
    h.advance(0.75);
    ASSERT_TRUE(node->getCurrent(0));
    EXPECT_EQ(node->getCurrent(0)->animationName(), "idle");
    EXPECT_FALSE(node->getCurrent(1));
}

TEST_F(SkeletonNodeTest, PausingTheNodeHoldsItsAnimation) {
    auto node = rig();
    auto entry = node->setAnimation(0, "walk", true);
    h.advance(0.25);
    const float held = entry->trackTime();
    node->pause();
    h.advance(1);
    EXPECT_FLOAT_EQ(entry->trackTime(), held);
    node->resume();
    h.advance(0.25);
    EXPECT_NEAR(entry->trackTime(), held + 0.25f, 1e-3);
    node->setTimeScale(2);
    h.manager().setTimeScale(0.5f);
    h.advance(0.5);
    // The node's and the manager's time scales multiply: 0.5 s x 2 x 0.5 adds 0.5 to the 0.25
    // gained since resuming.
    EXPECT_NEAR(entry->trackTime(), held + 0.75f, 1e-3);
}

TEST_F(SkeletonNodeTest, NodesOfTheSameFilesShareOneParse) {
    auto a = rig();
    auto b = rig(0.5f);
    ASSERT_FALSE(a->isEmpty());
    // Scale belongs to the node, not to the parsed data, so a different scale still shares.
    EXPECT_EQ(a->getSkeleton()->dataRef().get(), b->getSkeleton()->dataRef().get());
    EXPECT_EQ(eng::SkeletonDataCache::shared().size(), 1u);
    eng::SkeletonDataCache::shared().clear();
    auto c = rig();
    // Node a still holds the old data, so its address can not be reused and differing pointers do
    // prove a new parse.
    EXPECT_NE(a->getSkeleton()->dataRef().get(), c->getSkeleton()->dataRef().get());
}

TEST_F(SkeletonNodeTest, AnotherResourceFolderLoadsItsOwnFiles) {
    auto plain = rig();
    // The added folder wins over the one from SetUp, so the same relative name now leads to
    // another file.
    eng::Files::shared().addSearchPath(BUSRIDE_SOURCE_DIR "/tests/fixtures/skeleton/alt/", true);
    auto alt = rig();
    ASSERT_FALSE(alt->isEmpty());
    EXPECT_TRUE(alt->getSkeleton()->data().findAnimation("other"));
    EXPECT_FALSE(plain->getSkeleton()->data().findAnimation("other"));
    EXPECT_EQ(eng::SkeletonDataCache::shared().size(), 2u);
}

TEST_F(SkeletonNodeTest, SharedDataFollowsAClearedTextureCache) {
    auto a = rig();
    eng::TextureCache::shared().removeAllTextures();
    auto b = rig();
    auto page = eng::TextureCache::shared().textureForKey("skeleton/rig.png");
    ASSERT_TRUE(page);
    // The atlas page must point at the texture cached now, not at the one loaded for a before the
    // clearing.
    EXPECT_EQ(b->getSkeleton()->data().atlas->pages()[0]->texture.get(), page.get());
}

TEST_F(SkeletonNodeTest, MissingOrBrokenFilesGiveAnEmptyNodeAndALogLine) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* line;
    } cases[] = {
        {"skeleton/none.json", "skeleton/rig.atlas", "Skeleton: missing skeleton/none.json"},
        {"skeleton/rig.json", "skeleton/none.atlas", "Skeleton: missing skeleton/none.atlas"},
        {"skeleton/broken.json", "skeleton/rig.atlas", "broken.json: JSON error"},
        {"skeleton/rig.json", "skeleton/broken.atlas", "broken.atlas: line 4: bad value for xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Cleared for each case, so the count below covers this create() alone.
        h.log().clear();
        auto node = SkeletonNode::create(c.json, c.atlas);
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->isEmpty());
        EXPECT_TRUE(h.log().containsSubstring(c.line));
        EXPECT_EQ(h.log().lines().size(), 1u);
        EXPECT_FALSE(node->setAnimation(0, "idle", true));
        EXPECT_FALSE(node->getCurrent(0));
        scene->addChild(node);
        h.nullRenderer().setRecording(true);
        h.step();
        EXPECT_TRUE(h.nullRenderer().lastFrameQuads().empty());
        node->removeFromParent();
    }
    // Failed loads leave no entry, even where one of the two files was good.
    EXPECT_EQ(eng::SkeletonDataCache::shared().size(), 0u);
}

TEST_F(SkeletonNodeTest, UnknownAnimationLogsOneLineAndKeepsTheTrack) {
    auto node = rig();
    auto idle = node->setAnimation(0, "idle", true);
    h.log().clear();
    EXPECT_FALSE(node->setAnimation(0, "9", true));
    EXPECT_EQ(h.log().lines(),
              std::vector<std::string>{"Skeleton: " BUSRIDE_SOURCE_DIR
                                       "/tests/fixtures/skeleton/rig.json has no animation \"9\""});
    // The failed call must leave the very same entry playing, not a restarted one.
    EXPECT_EQ(node->getCurrent(0), idle.get());
}
