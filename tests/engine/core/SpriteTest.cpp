/*
 * Builds sprites from textures, frames, frame names and files, then checks both their layout
 * values and the quads a recording renderer receives for them. A shared stage runs a scene, and
 * each step of its harness draws one frame whose quads and statistics can then be read. Layout is
 * in design space with y up, while vertices have y down from a design height of 614, hence the
 * repeated subtractions from 614. Quad corners run clockwise from the top left: 0 top left, 1 top
 * right, 2 bottom right, 3 bottom left.
 */
#include <gtest/gtest.h>

#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"

using namespace eng;

namespace {

// Recording is switched on before the scene runs, so that the quads of the frames stepped later
// can be read back.
struct SpriteStage {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Texture> texture;
    SpriteStage() {
        h.nullRenderer().setRecording(true);
        texture = h.nullRenderer().createTexture(256, 128, nullptr);
        h.run(scene);
    }
    // Empties the scene first, so the single quad expected can come only from this sprite. The
    // result refers to the last frame's quads, so read it before stepping again. With no quad
    // drawn, at() throws instead of reading past the end.
    const NullRenderer::Quad& drawOnly(RefPtr<Sprite> s) {
        scene->removeAllChildren();
        scene->addChild(s);
        h.step();
        EXPECT_EQ(h.nullRenderer().lastFrameQuads().size(), 1u);
        return h.nullRenderer().lastFrameQuads().at(0);
    }
};

void expectUv(const Vertex& v, float u, float vv) {
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, vv);
}

}  // namespace

TEST(Sprite, WholeTextureSpriteIsTheTexturesSizeAnchoredAtItsCentre) {
    SpriteStage st;
    auto s = Sprite::createWithTexture(st.texture);
    EXPECT_EQ(s->getContentSize(), Size(256, 128));
    s->setPosition(512, 307);
    const auto& q = st.drawOnly(s);
    // The centre is at x 512 and the texture is 256 wide, so the left edge is 512 - 128 = 384. The
    // top edge is 64 above y 307, which gives 614 - 371 = 243 with y down.
    EXPECT_FLOAT_EQ(q.vertices[0].x, 384);
    EXPECT_FLOAT_EQ(q.vertices[0].y, 614 - 307 - 64);
    expectUv(q.vertices[0], 0, 0);
    expectUv(q.vertices[2], 1, 1);
}

TEST(Sprite, TrimmedRotatedFrameDrawsAtItsOffsetWithTurnedTextureCorners) {
    SpriteStage st;
    // Shown 30 x 40, stored turned in the atlas at (10, 20) covering 40 x 30.
    auto frame =
        SpriteFrame::create(st.texture, Rect(10, 20, 30, 40), true, Vec2(2, -3), Size(50, 60));
    auto s = Sprite::createWithSpriteFrame(frame);
    // The content size is the untrimmed 50 x 60, while the quad covers just the 30 x 40 picture.
    // The offset counts from the centred place: x = (50 - 30) / 2 + 2 = 12 and y = (60 - 40) / 2 -
    // 3 = 7.
    EXPECT_EQ(s->getContentSize(), Size(50, 60));
    EXPECT_EQ(s->getQuadRect(), Rect(12, 7, 30, 40));
    // With the anchor at the corner and no position set, the drawn corners equal the quad
    // rectangle, so 12 and 7 show up directly in the vertices.
    s->setAnchorPoint({0, 0});
    const auto& q = st.drawOnly(s);
    // The stored region is 40 wide and 30 high because the frame is turned, so u runs from 10 to
    // 50 and v from 20 to 50.
    const float u0 = 10 / 256.f, u1 = 50 / 256.f, v0 = 20 / 128.f, v1 = 50 / 128.f;
    // The picture's top edge lies along the stored region's right side.
    expectUv(q.vertices[0], u1, v0);
    expectUv(q.vertices[1], u1, v1);
    expectUv(q.vertices[2], u0, v1);
    expectUv(q.vertices[3], u0, v0);
    EXPECT_FLOAT_EQ(q.vertices[3].x, 12);
    EXPECT_FLOAT_EQ(q.vertices[3].y, 614 - 7);
}

TEST(Sprite, FlippingMirrorsThePictureAndTheTrimOffset) {
    SpriteStage st;
    auto frame =
        SpriteFrame::create(st.texture, Rect(0, 0, 20, 10), false, Vec2(5, 2), Size(40, 30));
    auto s = Sprite::createWithSpriteFrame(frame);
    s->setFlippedX(true);
    // Unflipped, x would be (40 - 20) / 2 + 5 = 15. Mirrored inside the width of 40 it becomes 40
    // - 15 - 20 = 5, while y stays (30 - 10) / 2 + 2 = 12.
    EXPECT_EQ(s->getQuadRect(), Rect(5, 12, 20, 10));
    s->setFlippedY(true);
    // The same mirroring for y: 30 - 12 - 10 = 8.
    EXPECT_EQ(s->getQuadRect(), Rect(5, 8, 20, 10));
    // Undone before drawing, so the texture corners below show the horizontal flip alone.
    s->setFlippedY(false);
    const auto& q = st.drawOnly(s);
    expectUv(q.vertices[0], 20 / 256.f, 0);  // top-left shows the picture's top-right
    expectUv(q.vertices[1], 0, 0);
}

TEST(Sprite, ChangingTheFrameOrTextureChangesTheTrimOffsetWithIt) {
    SpriteStage st;
    auto trimmed =
        SpriteFrame::create(st.texture, Rect(0, 0, 20, 10), false, Vec2(5, 2), Size(40, 30));
    auto other =
        SpriteFrame::create(st.texture, Rect(0, 0, 20, 10), false, Vec2(-4, 1), Size(40, 30));
    auto s = Sprite::createWithSpriteFrame(trimmed);
    // Both frames share rectangle and size and differ only in offset. The centred place is (10,
    // 10), so this one lands at (15, 12) and the other at (10 - 4, 10 + 1) = (6, 11).
    EXPECT_EQ(s->getQuadRect(), Rect(15, 12, 20, 10));
    s->setSpriteFrame(other);
    EXPECT_EQ(s->getQuadRect(), Rect(6, 11, 20, 10));
    EXPECT_TRUE(s->isFrameDisplayed(other.get()));
    EXPECT_FALSE(s->isFrameDisplayed(trimmed.get()));
    // Setting a texture, even the one already in use, goes back to the whole texture and drops the
    // trim offset.
    s->setTexture(st.texture);
    EXPECT_EQ(s->getQuadRect(), Rect(0, 0, 256, 128));
    EXPECT_EQ(s->getSpriteFrame()->offset, Vec2());
}

TEST(Sprite, ColourOpacityAndBlendReachTheVertices) {
    SpriteStage st;
    auto s = Sprite::createWithTexture(st.texture, Rect(0, 0, 8, 8));
    s->setColor({10, 20, 30});
    s->setOpacity(40);
    s->setBlendMode(BlendMode::Additive);
    const auto& q = st.drawOnly(s);
    EXPECT_EQ(q.vertices[1].color, Color4B(10, 20, 30, 40));
    EXPECT_EQ(q.blend, BlendMode::Additive);
    EXPECT_EQ(q.texture, st.texture.get());
}

TEST(Sprite, MissingFileOrFrameGivesAnEmptySpriteAndOneLogLine) {
    SpriteStage st;
    auto fromFile = Sprite::create("no/such/picture.png");
    // A failed load still returns a usable sprite, not null, so callers can add it to a scene.
    ASSERT_TRUE(fromFile);
    EXPECT_FALSE(fromFile->hasTexture());
    EXPECT_EQ(fromFile->getContentSize(), Size(0, 0));
    EXPECT_EQ(st.h.logLines().size(), 1u);
    auto fromFrame = Sprite::createWithSpriteFrameName("nothing.png");
    EXPECT_FALSE(fromFrame->hasTexture());
    // The log count is cumulative: one line for the file and one for the frame name.
    EXPECT_EQ(st.h.logLines().size(), 2u);
    st.scene->addChild(fromFile);
    st.scene->addChild(fromFrame);
    st.h.step();
    // Sprites without a texture may sit in the scene but add no quads to the frame.
    EXPECT_EQ(st.h.nullRenderer().lastFrameStats().quads, 0);
}

TEST(Sprite, FrameNamesComeFromTheSpriteFrameCache) {
    SpriteStage st;
    auto frame = SpriteFrame::create(st.texture, Rect(0, 0, 16, 16));
    SpriteFrameCache::shared().addSpriteFrame(frame, "home.png");
    auto s = Sprite::createWithSpriteFrameName("home.png");
    EXPECT_TRUE(s->isFrameDisplayed(frame));
    EXPECT_EQ(s->getSpriteFrame(), frame);
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    EXPECT_TRUE(st.h.logLines().empty());
}

TEST(Sprite, QuadsOfOneTextureBatchIntoOneDrawCall) {
    SpriteStage st;
    auto other = st.h.nullRenderer().createTexture(8, 8, nullptr);
    // The five sprites sharing a texture are drawn one after another, so they join into one draw
    // call. The sixth has another texture and needs a second.
    for (int i = 0; i < 5; ++i) st.scene->addChild(Sprite::createWithTexture(st.texture));
    st.scene->addChild(Sprite::createWithTexture(other));
    st.h.step();
    EXPECT_EQ(st.h.nullRenderer().lastFrameStats().quads, 6);
    EXPECT_EQ(st.h.nullRenderer().lastFrameStats().drawCalls, 2);
}

TEST(Sprite, ChangesToItselfOrItsParentReachItsVerticesOnTheNextFrame) {
    SpriteStage st;
    auto parent = Node::create();
    parent->setPosition(100, 100);
    auto s = Sprite::createWithTexture(st.texture, Rect(0, 0, 8, 8));
    s->setPosition(10, 0);
    parent->addChild(s);
    st.scene->addChild(parent);
    // Steps a frame before reading, so it also refreshes what colour() returns. Call it first
    // after a change, even when the corner itself isn't needed.
    auto bottomLeft = [&] {
        st.h.step();
        const Vertex& v = st.h.nullRenderer().lastFrameQuads().at(0).vertices[3];
        return Vec2(v.x, 614 - v.y);  // design space, y up
    };
    auto colour = [&] { return st.h.nullRenderer().lastFrameQuads().at(0).vertices[0].color; };
    // The centre is at (100 + 10, 100 + 0), and half of the 8 x 8 size is 4, which puts the corner
    // at (106, 96).
    EXPECT_EQ(bottomLeft(), Vec2(106, 96));
    EXPECT_EQ(bottomLeft(), Vec2(106, 96));  // a clean transform draws the same

    parent->setPosition(150, 100);
    EXPECT_EQ(bottomLeft(), Vec2(156, 96));
    s->setRotation(180);  // about its centre (160, 100): the corner goes to the top right
    const Vec2 turned = bottomLeft();
    // A half turn moves the corner from (-4, -4) to (4, 4) around the centre, giving (164, 104).
    // The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(turned.x, 164, 1e-4f);
    EXPECT_NEAR(turned.y, 104, 1e-4f);
    parent->setScale(2);  // around the parent's origin
    const Vec2 scaled = bottomLeft();
    // The corner was at (14, 4) from the parent's origin (150, 100), and the scale doubles that
    // distance to (28, 8).
    EXPECT_NEAR(scaled.x, 150 + 2 * 14, 1e-4f);
    EXPECT_NEAR(scaled.y, 100 + 2 * 4, 1e-4f);

    parent->setOpacity(128);
    parent->setColor({255, 0, 255});
    bottomLeft();
    EXPECT_EQ(colour(), Color4B(255, 255, 255, 255));  // nothing cascades yet
    // Only the switches change here. The opacity and colour set earlier must now reach the child
    // without being set again.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    bottomLeft();
    EXPECT_EQ(colour(), Color4B(255, 0, 255, 128));
    parent->setOpacity(255);
    bottomLeft();
    EXPECT_EQ(colour(), Color4B(255, 0, 255, 255));
}
