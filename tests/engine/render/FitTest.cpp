// The design area on windows of every shape, stretched or kept in proportion: where it is
// drawn, where fingers land (through the desktop input, as SDL hands them over), and what
// the bands beside a kept picture show.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/DesktopInput.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

const Size kShapes[] = {{1024, 614}, {1480, 614},  {844, 390}, {1024, 768},
                        {1366, 768}, {2560, 1440}, {614, 1024}};
const ResolutionPolicy kFits[] = {ResolutionPolicy::ExactFit, ResolutionPolicy::Keep};

const char* fitName(ResolutionPolicy p) {
    return p == ResolutionPolicy::Keep ? "keep" : "stretch";
}

// Counts every touch that reaches the scene behind the buttons.
struct Backdrop : Layer {
    int began = 0;
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
};

// Buttons in the design area's corners (where the header's buttons sit) and its middle.
struct ButtonStage {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Backdrop> backdrop = make<Backdrop>();
    std::vector<RefPtr<MenuItem>> buttons;
    std::vector<int> pressed;
    DesktopInput input{SceneManager::shared()};
    SDL_FingerID nextFinger = 100;

    explicit ButtonStage(ResolutionPolicy fit, Size frame) {
        SceneManager::resetShared();
        auto& sm = SceneManager::shared();
        sm.setDesignResolutionSize(1024, 614, fit);
        sm.setFrameSize(frame);
        backdrop->setTouchEnabled(true);
        scene->addChild(backdrop, -1);
        auto menu = Menu::create();
        menu->setPosition({0, 0});
        const Vec2 centres[] = {{40, 30}, {984, 30}, {40, 584}, {984, 584}, {512, 307}};
        for (Vec2 c : centres) {
            const int index = int(buttons.size());
            pressed.push_back(0);
            auto item = MenuItem::create({80, 60}, [this, index](Ref*) { ++pressed[index]; });
            item->setPosition(c);
            menu->addChild(item);
            buttons.push_back(item);
        }
        scene->addChild(menu);
        sm.runWithScene(scene);
        sm.step(0);
    }
    ~ButtonStage() { SceneManager::resetShared(); }

    // A finger down and up at a frame pixel (y down), as SDL reports it.
    void tapPixel(Vec2 p, Vec2 liftAt) {
        const Size f = SceneManager::shared().getFrameSize();
        auto send = [&](Uint32 type, Vec2 at) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = nextFinger;
            e.tfinger.x = at.x / f.width;
            e.tfinger.y = at.y / f.height;
            input.handle(e, f, f);
        };
        send(SDL_FINGERDOWN, p);
        send(SDL_FINGERUP, liftAt);
        ++nextFinger;
        SceneManager::shared().step(1.0f / 60);
    }
    void tapPixel(Vec2 p) { tapPixel(p, p); }
    // A design point in frame pixels.
    static Vec2 toPixel(Vec2 design) {
        return SceneManager::shared().rootTransform().apply(design);
    }
};

TEST(Fit, TheDesignAreaIsStretchedOrKeptInProportionAndCentred) {
    for (Size shape : kShapes) {
        SceneManager::resetShared();
        auto& sm = SceneManager::shared();
        sm.setFrameSize(shape);
        sm.setDesignResolutionSize(1024, 614, ResolutionPolicy::ExactFit);
        EXPECT_EQ(sm.designViewport(shape), (Rect{0, 0, shape.width, shape.height}));
        sm.setResolutionPolicy(ResolutionPolicy::Keep);
        const Rect v = sm.designViewport(shape);
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        // One scale for both axes, touching two opposite sides, the rest split evenly.
        EXPECT_NEAR(v.size.width / 1024, v.size.height / 614, 1e-5);
        EXPECT_TRUE(std::abs(v.size.width - shape.width) < 0.01f ||
                    std::abs(v.size.height - shape.height) < 0.01f);
        EXPECT_NEAR(v.minX(), shape.width - v.maxX(), 0.01);
        EXPECT_NEAR(v.minY(), shape.height - v.maxY(), 0.01);
        EXPECT_NEAR(sm.getScaleX(), sm.getScaleY(), 1e-5);
        // The scene still lays itself out in design points.
        EXPECT_EQ(sm.getWinSize(), Size(1024, 614));
        // A driver's finger lands where the design point is drawn.
        for (Vec2 p : {Vec2{0, 0}, Vec2{1024, 614}, Vec2{852, 517}, Vec2{13, 600}}) {
            const Vec2 pixel = sm.convertDesignToFrame(p);
            EXPECT_NEAR(pixel.x, v.minX() + p.x * v.size.width / 1024, 0.01f);
            EXPECT_NEAR(pixel.y, v.maxY() - p.y * v.size.height / 614, 0.01f);
            const Vec2 back = sm.convertFrameToDesign(pixel);
            EXPECT_NEAR(back.x, p.x, 0.01f);
            EXPECT_NEAR(back.y, p.y, 0.01f);
        }
    }
    SceneManager::resetShared();
}

TEST(Fit, TapsJustInsideEachCornerOfEachButtonPressItAtEveryShapeAndFit) {
    for (ResolutionPolicy fit : kFits)
        for (Size shape : kShapes) {
            SCOPED_TRACE(testing::Message()
                         << fitName(fit) << " " << shape.width << "x" << shape.height);
            ButtonStage stage(fit, shape);
            for (std::size_t b = 0; b < stage.buttons.size(); ++b) {
                const Rect r = stage.buttons[b]->getBoundingBox();
                const Vec2 a = ButtonStage::toPixel({r.minX(), r.minY()});
                const Vec2 c = ButtonStage::toPixel({r.maxX(), r.maxY()});
                const float x0 = std::min(a.x, c.x) + 1, x1 = std::max(a.x, c.x) - 1;
                const float y0 = std::min(a.y, c.y) + 1, y1 = std::max(a.y, c.y) - 1;
                for (Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}})
                    stage.tapPixel(corner);
                EXPECT_EQ(stage.pressed[b], 4) << "button " << b;
                // Just outside its left and bottom edges, the button is not pressed.
                stage.tapPixel({x0 - 3, (y0 + y1) / 2});
                stage.tapPixel({(x0 + x1) / 2, y1 + 3});
                EXPECT_EQ(stage.pressed[b], 4) << "button " << b;
            }
        }
}

TEST(Fit, ATapInABandReachesNothingNotEvenWhenItEndsOnAButton) {
    for (Size shape : kShapes) {
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        ButtonStage stage(ResolutionPolicy::Keep, shape);
        const Rect v = SceneManager::shared().designViewport(shape);
        const bool sideBands = v.minX() >= 4;
        ASSERT_TRUE(sideBands || v.minY() >= 4 || shape.width * 614 == shape.height * 1024);
        if (shape.width * 614 == shape.height * 1024) continue;  // the design's own shape
        const Vec2 band =
            sideBands ? Vec2{v.minX() / 2, shape.height / 2} : Vec2{shape.width / 2, v.minY() / 2};
        const Vec2 otherBand = sideBands ? Vec2{(v.maxX() + shape.width) / 2, shape.height / 2}
                                         : Vec2{shape.width / 2, (v.maxY() + shape.height) / 2};
        stage.tapPixel(band);
        stage.tapPixel(otherBand);
        // Down in a band and up on the middle button.
        stage.tapPixel(band, ButtonStage::toPixel({512, 307}));
        EXPECT_EQ(stage.backdrop->began, 0);
        for (int n : stage.pressed) EXPECT_EQ(n, 0);
        // Inside the picture the backdrop hears it.
        stage.tapPixel(ButtonStage::toPixel({300, 200}));
        EXPECT_EQ(stage.backdrop->began, 1);
    }
}

// The backdrop's colour fills the design area; a bright stripe runs along its left edge and a
// dark one along its top edge.
TEST(Fit, TheBandsShowThePicturesOwnEdgesCarriedOutwardsNotTheClearColour) {
    for (Size shape : {Size{1480, 614}, Size{1024, 768}, Size{614, 1024}}) {
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        SceneManager::resetShared();
        auto& sm = SceneManager::shared();
        SdlRendererOptions o;
        o.offscreen = true;
        o.width = int(shape.width);
        o.height = int(shape.height);
        auto renderer = SdlRenderer::create(o);
        ASSERT_NE(renderer, nullptr);
        sm.setRenderer(renderer.get());
        sm.setDesignResolutionSize(1024, 614, ResolutionPolicy::Keep);
        sm.setClearColor({255, 0, 255, 255});
        auto scene = Scene::create();
        scene->addChild(ColorLayer::create({40, 120, 200, 255}, 1024, 614));
        auto left = ColorLayer::create({250, 250, 60, 255}, 8, 614);
        scene->addChild(left);
        auto top = ColorLayer::create({20, 20, 20, 255}, 1024, 8);
        top->setPosition({0, 606});
        scene->addChild(top);
        sm.runWithScene(scene);
        sm.step(0);
        for (bool copies : {true, false}) {
            SCOPED_TRACE(copies ? "copied" : "filled");
            renderer->setUprightRectangles(copies);
            renderer->setSpanCopies(copies);
            sm.render();
            const Rect v = sm.designViewport(shape);
            auto near = [](Color4B c, Color4B want) {
                return std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b) <
                       90;
            };
            if (v.minX() >= 1) {
                // Left band: the yellow edge, dimmed; right band: the blue, dimmed.
                EXPECT_TRUE(near(renderer->readPixel(int(v.minX() / 2), int(v.midY())),
                                 {215, 215, 50, 255}));
                EXPECT_TRUE(
                    near(renderer->readPixel(int((v.maxX() + shape.width) / 2), int(v.midY())),
                         {35, 100, 170, 255}));
            } else {
                // Above: the dark top edge; below: the blue.
                EXPECT_TRUE(
                    near(renderer->readPixel(int(v.midX()), int(v.minY() / 2)), {17, 17, 17, 255}));
                EXPECT_TRUE(
                    near(renderer->readPixel(int(v.midX()), int((v.maxY() + shape.height) / 2)),
                         {35, 100, 170, 255}));
            }
            for (int x : {0, int(shape.width) - 1})
                for (int y : {0, int(shape.height) - 1}) {
                    const Color4B c = renderer->readPixel(x, y);
                    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255)
                        << "clear colour at " << x << "," << y;
                }
        }
        sm.runWithScene(Scene::create());
        sm.step(0);
        SceneManager::resetShared();
    }
}

}  // namespace
