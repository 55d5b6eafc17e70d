// Window output through SDL's dummy video driver (no display needed): the stretch of the
// design area over any window size, resizing, captured frames and the window title.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/media/TextureCache.h"
#include "engine/platform/DesktopLoop.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

// Opens windows without a display and clears the shared scene manager before and after each test,
// so that no scene or renderer is carried over.
class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it is set before a renderer is
        // created. The 1 replaces a value that is already there.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SceneManager::resetShared();
    }
    void TearDown() override {
        SceneManager::resetShared();
        // The test's renderer was a local object and is gone by now, so the shared cache must not
        // keep its address.
        TextureCache::shared().setRenderer(nullptr);
    }
    std::unique_ptr<SdlRenderer> window(int w, int h) {
        // The offscreen option stays unset here, so this renderer draws to a window and its pixels
        // can be read back after a capture request.
        SdlRendererOptions o;
        o.width = w;
        o.height = h;
        o.title = "stretch";
        return SdlRenderer::create(o);
    }
    // A 100 x 100 design-point square centred at (512, 307) on a dark scene.
    void showSquare(SdlRenderer& r) {
        auto& sm = SceneManager::shared();
        sm.setRenderer(&r);
        sm.setClearColor({0, 0, 0, 255});
        sm.setDesignResolutionSize(1024, 614, ResolutionPolicy::ExactFit);
        auto scene = Scene::create();
        auto square = ColorLayer::create({255, 255, 255, 255}, 100, 100);
        // The position is the corner of the square with the smaller coordinates: 462 + 50 = 512
        // and 257 + 50 = 307, the middle of the 1024 x 614 design area. Being centred, it is
        // crossed by the middle row and column that squareSize scans, whatever the window size.
        square->setPosition(462, 257);
        scene->addChild(square);
        sm.runWithScene(scene);
        // The request has to come before the step that draws the frame; without it the pixels read
        // back as zero and both counts would be 0.
        r.captureNextFrame();
        sm.step(0);
    }
    // The white run along the row and the column through the window's centre.
    static std::pair<int, int> squareSize(SdlRenderer& r) {
        const Size out = r.outputSize();
        int w = 0, h = 0;
        // Each comparison adds 1 or 0, so the sum is the number of bright pixels. The scene holds
        // just black 0 and white 255, and 128 parts them.
        for (int x = 0; x < int(out.width); ++x) w += r.readPixel(x, int(out.height / 2)).r > 128;
        for (int y = 0; y < int(out.height); ++y) h += r.readPixel(int(out.width / 2), y).r > 128;
        return {w, h};
    }
};

}  // namespace

TEST_F(SdlWindow, DesignAreaIsStretchedOverTheWindowInEachAxis) {
    auto r = window(2048, 1536);
    ASSERT_TRUE(r) << SDL_GetError();
    EXPECT_EQ(r->outputSize(), Size(2048, 1536));
    showSquare(*r);
    // 2.0 across and 1536 / 614 (about 2.50) down: the square becomes a tall box.
    auto [w, h] = squareSize(*r);
    // 100 * 2048 / 1024 is exactly 200, while 100 * 1536 / 614 is about 250.2; one pixel of slack
    // covers edges that fall inside a pixel.
    EXPECT_NEAR(w, 200, 1);
    EXPECT_NEAR(h, 250, 1);
}

TEST_F(SdlWindow, ResizedWindowRestretchesTheNextFrame) {
    auto r = window(1024, 614);
    ASSERT_TRUE(r);
    showSquare(*r);
    // Window and design area have the same size here, so the scale is 1 and the counts are exact.
    EXPECT_EQ(squareSize(*r), std::make_pair(100, 100));
    SDL_SetWindowSize(r->window(), 512, 614);
    // Lets SDL deal with the size change before the new output size is read.
    SDL_PumpEvents();
    ASSERT_EQ(r->outputSize(), Size(512, 614));
    r->captureNextFrame();
    SceneManager::shared().step(0);
    // Half the width at full height: 100 * 512 / 1024 = 50 across and 100 down. The scene was not
    // set up again, so the stretch must be worked out anew from the current output size.
    EXPECT_EQ(squareSize(*r), std::make_pair(50, 100));
}

TEST_F(SdlWindow, WindowFrameIsOnlyKeptWhenAskedFor) {
    auto r = window(64, 64);
    ASSERT_TRUE(r);
    r->beginFrame({10, 20, 30, 255});
    r->endFrame();
    // The frame was drawn opaque, so a zero alpha shows that nothing was kept, not that the colour
    // is wrong.
    EXPECT_EQ(r->readPixel(5, 5), Color4B(0, 0, 0, 0));
    EXPECT_FALSE(r->saveScreenshot("/nonexistent/never.png"));
    r->captureNextFrame();
    r->beginFrame({10, 20, 30, 255});
    r->endFrame();
    EXPECT_EQ(r->readPixel(5, 5), Color4B(10, 20, 30, 255));
}

namespace {

class TitledApp : public Application {
  public:
    // hasView is asked before openView, to record that the loop had not opened a window by itself.
    // The empty scene gives the loop something to run.
    bool applicationDidFinishLaunching() override {
        hadView = hasView();
        opened = openView("My Game");
        SceneManager::shared().runWithScene(Scene::create());
        return true;
    }
    // Both flags start at the opposite of what the test expects, so a launch hook that is not
    // called fails the test.
    bool opened = false;
    bool hadView = true;
};

}  // namespace

TEST_F(SdlWindow, LaunchHookOpensTheWindowWithItsTitle) {
    TitledApp app;
    DesktopOptions o;
    o.fast = true;
    // The loop ends by itself after two frames; nothing else in this test would stop it.
    o.maxFrames = 2;
    DesktopLoop loop(app, o);
    ASSERT_EQ(loop.run(), 0);
    EXPECT_FALSE(app.hadView);
    EXPECT_TRUE(app.opened);
    // The window is still there after run has returned, for as long as the loop object lives.
    ASSERT_TRUE(loop.renderer() && loop.renderer()->window());
    EXPECT_STREQ(SDL_GetWindowTitle(loop.renderer()->window()), "My Game");
    EXPECT_EQ(SceneManager::shared().getRenderer(), loop.renderer());
}

// The last name mentions LLVM although it belongs to real graphics hardware, so that word alone
// must not decide; llvmpipe as a whole does.
TEST(SdlRendererChoice, OpenGlThatRunsOnTheCpuCountsAsSoftware) {
    const struct {
        const char* glRenderer;
        bool cpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlRenderer::isSoftwareRasteriser(c.glRenderer), c.cpu) << c.glRenderer;
}

TEST_F(SdlWindow, AutomaticChoiceFallsBackToSoftwareWhereOpenGlCannotOpen) {
    SdlRendererOptions o;
    o.width = 64;
    o.height = 32;
    o.driver = SdlRendererOptions::Driver::Auto;  // the dummy video driver has no OpenGL
    auto r = SdlRenderer::create(o);
    ASSERT_TRUE(r);
    // Failing to open OpenGL is not an error for the automatic choice: creation succeeds and the
    // name tells which driver was taken. The frame below shows that the replacement really draws.
    EXPECT_EQ(r->driverName(), "software");
    r->captureNextFrame();
    r->beginFrame({10, 200, 30, 255});
    r->endFrame();
    EXPECT_EQ(r->readPixel(5, 5), Color4B(10, 200, 30, 255));
}
