/*
 * Checks how nodes behave in a scene tree: draw order, transforms and conversions between spaces,
 * cascading colour and opacity, lookup and removal of children, and timed callbacks. A Harness
 * drives the tests that need frames or time: run() starts a scene and draws it, step() gives
 * another frame, and advance() lets seconds pass. The test of kept transforms instead calls
 * visit() itself with its own renderer. Small Node subclasses record what reaches draw(),
 * update(), onEnter() and onExit(), and the tests compare those records. Node positions are y-up,
 * while the recorded quads are in y-down pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using namespace eng;

namespace {

// Writes its name when drawn.
struct Probe : Node {
    // Not owned: the vector belongs to the test and must live as long as the probe may be drawn.
    std::vector<std::string>* out;
    explicit Probe(std::vector<std::string>* o) : out(o) {}
    void draw(Renderer&, const Affine&) override { out->push_back(getName()); }
};

RefPtr<Probe> probe(std::vector<std::string>& out, const std::string& name) {
    auto p = make<Probe>(&out);
    p->setName(name);
    return p;
}

// The tolerance absorbs float rounding from rotations and inverse transforms, where exact equality
// would be too strict.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST(Node, DrawsNegativeZThenItselfThenTheRestWithInsertionOrderForTies) {
    Harness h;
    std::vector<std::string> drawn;
    auto scene = Scene::create();
    auto parent = probe(drawn, "parent");
    scene->addChild(parent);
    // The children go in out of z order, so plain insertion order cannot produce the expected
    // list. The two at z 1 have another child between them and must still keep their relative
    // order.
    parent->addChild(probe(drawn, "z1-first"), 1);
    parent->addChild(probe(drawn, "z0"), 0);
    parent->addChild(probe(drawn, "z1-second"), 1);
    parent->addChild(probe(drawn, "z-1"), -1);
    auto back = probe(drawn, "z-5");
    parent->addChild(back, -5);
    // Running the scene draws it once, so each name is expected a single time.
    h.run(scene);
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"z-5", "z-1", "parent", "z0", "z1-first", "z1-second"}));

    // Reordering puts a child after the others of its new z.
    drawn.clear();
    back->setLocalZOrder(1);
    h.step();
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"z-1", "parent", "z0", "z1-first", "z1-second", "z-5"}));
}

TEST(Node, InvisibleNodeAndItsChildrenAreNotDrawn) {
    Harness h;
    std::vector<std::string> drawn;
    auto scene = Scene::create();
    auto hidden = probe(drawn, "hidden");
    hidden->addChild(probe(drawn, "child"));
    scene->addChild(hidden);
    scene->addChild(probe(drawn, "shown"));
    // Only the parent's flag is cleared. The child's own stays set, so the child is missing from
    // the list only because drawing skips the whole subtree.
    hidden->setVisible(false);
    h.run(scene);
    EXPECT_EQ(drawn, (std::vector<std::string>{"shown"}));
}

TEST(Node, BoundingBoxFollowsAnchorScaleAndRotation) {
    Harness h;
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setPosition(200, 100);
    EXPECT_EQ(n->getBoundingBox(), Rect(200, 100, 100, 50));
    n->setAnchorPoint({0.5f, 0.5f});
    // The anchor point is what lands on the position: 200 - 0.5 * 100 = 150 and 100 - 0.5 * 50 =
    // 75.
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));
    n->setScale(2);
    // Scaling works about the anchor, so the 200 x 100 box stays centred on (200, 100) and starts
    // at (100, 50).
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 50, 200, 100));
    n->setRotation(90);
    // The quarter turn swaps the scaled sides to 100 x 200 around the same centre, giving 200 - 50
    // = 150 and 100 - 100 = 0. It passes through float arithmetic, hence the tolerances.
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), 150, 1e-3f);
    EXPECT_NEAR(r.minY(), 0, 1e-3f);
    EXPECT_NEAR(r.size.width, 100, 1e-3f);
    EXPECT_NEAR(r.size.height, 200, 1e-3f);
    n->setScale(1, -1);  // mirrored: the box is still positive
    n->setRotation(0);
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));
}

TEST(Node, RotationIsClockwiseAndConversionsUseTheWholeChain) {
    Harness h;
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 10);
    parent->addChild(child);
    // The child's offset comes first, then the parent's scale and position: (5 + 10) * 2 + 100 =
    // 130 and (0 + 10) * 2 + 100 = 120.
    expectNear(child->convertToWorldSpace({5, 0}), {130, 120});
    expectNear(child->convertToNodeSpace({130, 120}), {5, 0});

    // 90 degrees clockwise turns local +x into world -y.
    parent->setRotation(90);
    expectNear(parent->convertToWorldSpace({1, 0}), {100, 98});
    // The child's origin (10, 10) scales to (20, 20), turns clockwise to (20, -20) and moves by
    // (100, 100).
    expectNear(child->convertToWorldSpace({0, 0}), {120, 80});
    for (Vec2 p : {Vec2(3, 4), Vec2(-7, 2), Vec2(0, 0)})
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);

    child->setContentSize({20, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    // The AR variants measure from the anchor, which is half of 20 x 10, so their origin is the
    // plain local point (10, 5).
    expectNear(child->convertToWorldSpaceAR({0, 0}), child->convertToWorldSpace({10, 5}));
    expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpace({10, 5})), {0, 0});
}

// A node that stands still keeps its transform between frames; every change of what it is
// made of shows in the next frame, as on a node built with the change from the start.
TEST(Node, AKeptTransformFollowsEveryChange) {
    // Keeps the matrix handed to draw(), so the comparison covers what drawing really receives and
    // not just the getters.
    struct Drawn : Node {
        Affine last;
        void draw(Renderer&, const Affine& toPixels) override { last = toPixels; }
    };
    // Each entry alters one input of the transform and runs on its own pair of nodes, so a change
    // that fails to show is named by the trace.
    const std::pair<const char*, std::function<void(Node&)>> changes[] = {
        {"position", [](Node& n) { n.setPosition(30, -4); }},
        {"rotation", [](Node& n) { n.setRotation(33); }},
        {"scale", [](Node& n) { n.setScale(1.5f, 0.5f); }},
        {"anchor",
         [](Node& n) {
             n.setAnchorPoint({0.25f, 1});
         }},
        {"content size",
         [](Node& n) {
             n.setContentSize({40, 12});
         }},
        {"anchor ignored", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
        {"skew x", [](Node& n) { n.setSkewX(10); }},
        {"skew y", [](Node& n) { n.setSkewY(-20); }},
    };
    // The size is not zero because an anchor has no effect on an empty node; with no size, the
    // anchor cases would pass without testing anything.
    auto build = [](Drawn& n) {
        n.setPosition(100, 50);
        n.setAnchorPoint({0.5f, 0.5f});
        n.setContentSize({20, 10});
        n.setRotation(10);
    };
    NullRenderer renderer;
    // Turns y-up points into y-down pixels of a 614-high view: y = 50 becomes 614 - 50 = 564.
    const Affine root = Affine::translation(0, 614) * Affine::scaling(1, -1);
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        auto kept = make<Drawn>(), fresh = make<Drawn>();
        build(*kept);
        kept->visit(renderer, root);
        kept->visit(renderer, root);  // drawn twice from what it kept
        change(*kept);
        kept->visit(renderer, root);
        // This node is changed before its first visit, so it has no earlier transform to reuse and
        // serves as the reference.
        build(*fresh);
        change(*fresh);
        fresh->visit(renderer, root);
        const Affine a = kept->last, b = fresh->last;
        for (auto [x, y] :
             {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.tx, b.tx}, {a.ty, b.ty}})
            EXPECT_FLOAT_EQ(x, y);
        // Two equal matrices could both be degenerate; this rules out a local x axis collapsed to
        // nothing.
        EXPECT_FALSE(a.a == 0 && a.b == 0);
    }
}

TEST(Node, IgnoringTheAnchorPlacesTheBottomLeftCornerAtThePosition) {
    Harness h;
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1024, 614));
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 1024, 614));
    // It still scales around its centre.
    layer->setScale(0.5f);
    // The unscaled centre is (10 + 512, 20 + 307) = (522, 327). Half of the smaller 512 x 307 box
    // back from it is (266, 173.5).
    EXPECT_EQ(layer->getBoundingBox(), Rect(10 + 256, 20 + 153.5f, 512, 307));
}

TEST(Node, SkewLeansTheContent) {
    Harness h;
    auto n = Node::create();
    n->setContentSize({10, 10});
    n->setSkewX(45);
    // The shift in x is the height times tan 45 = 1, so the top edge moves by 10 and the bottom
    // edge, at height 0, stays put.
    expectNear(n->convertToWorldSpace({0, 10}), {10, 10});
    expectNear(n->convertToWorldSpace({10, 0}), {10, 0});
    // A name given or taken away leaves the skew; skew back at 0 is the plain transform.
    n->setName("leaning");
    n->setName("");
    EXPECT_EQ(n->getSkewX(), 45.0f);
    expectNear(n->convertToWorldSpace({0, 10}), {10, 10});
    n->setSkewY(30);
    // Skew x is cleared while skew y is still 30, so the node passes through a state with just one
    // of them set before both are 0.
    n->setSkewX(0);
    n->setSkewY(0);
    expectNear(n->convertToWorldSpace({3, 10}), {3, 10});
    n->setName("upright");
    EXPECT_EQ(n->getName(), "upright");
    EXPECT_EQ(n->getSkewY(), 0.0f);
}

TEST(Node, OpacityAndColourCascadeOnlyFromParentsThatCascade) {
    Harness h;
    auto grand = Node::create();
    auto parent = Node::create();
    auto child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    grand->setOpacity(128);
    parent->setOpacity(128);
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    parent->setCascadeOpacityEnabled(true);
    // Integer division truncates: 200 * 128 / 255 = 100. The grandparent's opacity is left out
    // until it cascades too.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
    grand->setCascadeOpacityEnabled(true);
    // Truncation happens at each level, so the second step starts from 100: 100 * 128 / 255 = 50.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255 * 128 / 255);

    parent->setColor({255, 0, 128});
    child->setColor({100, 100, 100});
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 100, 100}));
    parent->setCascadeColorEnabled(true);
    // Each channel is scaled separately: 100 * 255 / 255 = 100, then 0, then 100 * 128 / 255 = 50.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 0, 50}));
}

TEST(Node, ChildrenAreFoundByTagAndNameAndRemovedWithCleanUp) {
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    auto a = Node::create();
    scene->addChild(a, 0, 7);
    auto b = Node::create();
    // The type of the third argument decides its meaning: an integer is a tag, a string is a name.
    scene->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(scene->getChildByTag(7), a.get());
    EXPECT_EQ(scene->getChildByName("bee"), b.get());
    EXPECT_EQ(scene->getChildByTag(99), nullptr);
    // Renaming moves the lookup; an empty name is no name.
    b->setName("wasp");
    EXPECT_EQ(scene->getChildByName("bee"), nullptr);
    EXPECT_EQ(scene->getChildByName("wasp"), b.get());
    b->setName("");
    EXPECT_EQ(b->getName(), "");
    EXPECT_EQ(scene->getChildByName("wasp"), nullptr);
    b->setName("bee");
    EXPECT_TRUE(a->isRunning());

    // The action and the callback are in place before the removal, so clean-up has something to
    // drop.
    a->runAction(MoveBy::create(1, {10, 0}));
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, 0, "t");
    scene->removeChildByTag(7);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(a->isScheduled("t"));

    // Without clean-up the node keeps its actions and picks them up when added again.
    b->runAction(MoveBy::create(1, {10, 0}));
    // The local reference keeps the node alive while it has no parent.
    b->removeFromParentAndCleanup(false);
    h.advance(1);
    // The second spent outside the scene does not count; the action's full second runs after the
    // node is added again.
    EXPECT_EQ(b->getPositionX(), 0.0f);
    scene->addChild(b);
    h.advance(1);
    EXPECT_EQ(b->getPositionX(), 10.0f);
    // No time passed between scheduling and removal, and the seconds advanced since then must not
    // have reached the callback.
    EXPECT_EQ(ticks, 0);

    // Emptied and filled again, a node's list of children works as before.
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(a->getChildren().empty());
    scene->addChild(a);
    EXPECT_EQ(scene->getChildren().front().get(), a.get());
}

TEST(Node, EnterAndExitReachTheWholeSubtree) {
    struct Counting : Node {
        int enters = 0, exits = 0;
        // Calls Node's own version as well, so that its handling of entering still takes place;
        // onExit() does the same.
        void onEnter() override {
            Node::onEnter();
            ++enters;
        }
        void onExit() override {
            Node::onExit();
            ++exits;
        }
    };
    Harness h;
    auto scene = Scene::create();
    auto parent = make<Counting>();
    auto child = make<Counting>();
    parent->addChild(child);
    scene->addChild(parent);
    // Adding to a scene that is not running yet enters nothing; that waits for run().
    EXPECT_EQ(child->enters, 0);
    h.run(scene);
    EXPECT_EQ(child->enters, 1);
    scene->removeAllChildren();
    EXPECT_EQ(child->exits, 1);
    EXPECT_EQ(parent->exits, 1);
}

TEST(Node, ScheduledUpdateGetsScaledSecondsAndStopsWhenPaused) {
    struct Ticking : Node {
        float total = 0;
        void update(float dt) override { total += dt; }
    };
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    auto n = make<Ticking>();
    scene->addChild(n);
    n->scheduleUpdate();
    h.manager().setTimeScale(0.7f);
    h.advance(1);
    // One second at a time scale of 0.7 adds up to 0.7, summed over the frames and so compared
    // with a tolerance.
    EXPECT_NEAR(n->total, 0.7f, 1e-4f);
    n->pause();
    h.advance(1);
    EXPECT_NEAR(n->total, 0.7f, 1e-4f);
    n->resume();
    // The node is resumed first, so an unchanged total below can come only from unscheduling and
    // not from the pause.
    n->unscheduleUpdate();
    h.advance(1);
    EXPECT_NEAR(n->total, 0.7f, 1e-4f);
}

TEST(Node, ScheduleOnceFiresAfterItsDelay) {
    Harness h;
    auto scene = Scene::create();
    h.run(scene);
    int fired = 0;
    scene->scheduleOnce([&](float) { ++fired; }, 0.5f, "once");
    // The two checks bracket the 0.5 s delay, at 0.45 and 0.55 s; the further second shows that it
    // does not repeat.
    h.advance(0.45);
    EXPECT_EQ(fired, 0);
    h.advance(0.1);
    EXPECT_EQ(fired, 1);
    h.advance(1);
    EXPECT_EQ(fired, 1);
}

TEST(ColorLayer, DrawsOneUntexturedQuadInItsColourOverItsSize) {
    Harness h;
    // Recording must be on before run(), which draws the frame examined below.
    h.nullRenderer().setRecording(true);
    auto scene = Scene::create();
    auto layer = ColorLayer::create(Color4B(10, 20, 30, 100), 100, 50);
    layer->setPosition(10, 20);
    scene->addChild(layer);
    h.run(scene);
    const auto& quads = h.nullRenderer().lastFrameQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, nullptr);
    EXPECT_EQ(quads[0].vertices[0].color, Color4B(10, 20, 30, 100));
    // Top-left corner in y-down pixels: (10, 614 - 70).
    EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 10);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 544);
    // Vertex 2 is the corner opposite vertex 0: x = 10 + 100 = 110, and the layer's bottom edge
    // lies at 614 - 20 = 594.
    EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 110);
    EXPECT_FLOAT_EQ(quads[0].vertices[2].y, 594);
    EXPECT_EQ(h.nullRenderer().lastFrameStats().drawCalls, 1);
}
