// engine-demo: a small scene that exercises the engine's drawing, text, actions and input
// until the game program exists. Pictures are made in code, so it needs no asset tree.
//   engine-demo [--headless] [--fast] [--seconds S] [--screenshot PATH] [--renderer
//   software|opengl]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/TextureCache.h"
#include "engine/platform/Application.h"
#include "engine/platform/DesktopLoop.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace {

// An absolute system path, because the demo brings no asset tree to take a font from.
constexpr const char* kFont = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

// A soft-edged disc (or rounded box when `box`), straight alpha.
eng::RefPtr<eng::Texture> makePicture(const std::string& key, int size, eng::Color3B c, bool box) {
    // Four bytes a pixel, row after row. The size is widened before multiplying, so the product is
    // not computed in int.
    std::vector<std::uint8_t> px(std::size_t(size) * size * 4);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre to the picture's centre: with size 64, r is 32 and
            // the first column has dx = -31.5.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float edge;
            if (box) {
                const float corner = size * 0.3f;
                // Distance beyond the inner square that remains when the corner radius is taken
                // off each side; 0 inside it. With size 96 the radius is 28.8 and the inner square
                // reaches 19.2 from the centre. At the middle of the left side dx is -47.5, so qx
                // is 28.3 and the edge is 0.5 pixels away.
                const float qx = std::max(std::abs(dx) - (r - corner), 0.0f);
                const float qy = std::max(std::abs(dy) - (r - corner), 0.0f);
                edge = corner - std::sqrt(qx * qx + qy * qy);
            } else {
                // For a disc, the distance left to the circle: positive inside, negative outside.
                edge = r - std::sqrt(dx * dx + dy * dy);
            }
            // Fades over the last pixel: an edge of 0.25 gives alpha 64, anything a pixel or more
            // inside is opaque and anything outside is transparent.
            const float a = std::clamp(edge, 0.0f, 1.0f);
            // The outermost four pixels of a box get a fixed border colour; discs have no border.
            const bool rim = box && edge < 4;
            std::uint8_t* p = &px[(std::size_t(y) * size + x) * 4];
            p[0] = rim ? 90 : c.r;
            p[1] = rim ? 60 : c.g;
            p[2] = rim ? 40 : c.b;
            p[3] = std::uint8_t(std::lround(a * 255));
        }
    return eng::TextureCache::shared().addPixels(key, size, size, px.data());
}

class DemoLayer : public eng::Layer {
  public:
    DemoLayer() {
        setTouchEnabled(true);
        setKeyboardEnabled(true);
    }
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        // Stays null until the app has built its buses, so a tap before that moves nothing.
        if (follower) follower->runAction(eng::MoveTo::create(0.3f, touch->getLocation()));
        return true;
    }
    void onKeyReleased(eng::KeyCode key, eng::Event*) override {
        if (eng::isBackKey(key)) eng::SceneManager::shared().end();
    }
    // Not owned: the bus is a child of this layer, which keeps it alive.
    eng::Node* follower = nullptr;
};

class DemoApp : public eng::Application {
  public:
    bool applicationDidFinishLaunching() override {
        auto& sm = eng::SceneManager::shared();
        // Opens a window only if there is no view yet; returning false reports that the app could
        // not start.
        if (!hasView() && !openView("Engine Demo")) return false;
        sm.setAnimationInterval(1.0 / 60);
        // The positions below are in this 1024 by 614 space, whatever size the window has.
        sm.setDesignResolutionSize(1024, 614, eng::ResolutionPolicy::ExactFit);

        auto scene = eng::Scene::create();
        scene->addChild(eng::ColorLayer::create({120, 200, 240, 255}));
        auto layer = eng::make<DemoLayer>();
        scene->addChild(layer);

        auto panel =
            eng::NineSliceSprite::createWithSpriteFrame(eng::SpriteFrame::createWithTexture(
                makePicture("demo/panel", 96, {255, 244, 214}, true)));
        // The 96-pixel picture is stretched to this size in nine parts, so its rounded corners
        // keep their shape.
        panel->setPreferredSize({640, 220});
        panel->setPosition(512, 400);
        layer->addChild(panel);

        auto title = eng::Label::createWithTTF("버스를 타요!  Bus Ride engine", kFont, 44, {},
                                               eng::TextHAlign::Center);
        title->setTextColor({255, 255, 255, 255});
        title->enableOutline({73, 42, 21, 255}, 2);
        title->enableShadow({0, 0, 0, 160}, {0, -3});
        // Relative to the panel, as the title becomes its child: 320 is half the panel's width of
        // 640.
        title->setPosition(320, 150);
        panel->addChild(title);
        auto hint = eng::Label::createWithTTF(
            "Tap anywhere and the yellow bus drives there. Escape or Backspace ends the demo.",
            kFont, 22, {520, 0}, eng::TextHAlign::Center);
        hint->setTextColor({72, 42, 20, 255});
        hint->setLineHeight(30);
        hint->setPosition(320, 70);
        panel->addChild(hint);

        const eng::Color3B colours[] = {
            {230, 60, 60}, {60, 180, 90}, {60, 110, 230}, {250, 200, 40}};
        // The buses stand at x = 200, 400, 600 and 800 and jump 40, 55, 70 and 85 high. A round
        // lasts 1.8 seconds, the jump and then the turn. The jump has no net movement and the turn
        // is a full circle, so repeating them forever does not make a bus drift.
        for (int i = 0; i < 4; ++i) {
            auto bus = eng::Sprite::createWithTexture(
                makePicture("demo/bus" + std::to_string(i), 64, colours[i], false));
            bus->setPosition(200 + 200 * i, 140);
            bus->runAction(eng::RepeatForever::create(
                eng::Sequence::create({eng::JumpBy::create(1.2f, {0, 0}, 40.0f + 15 * i, 1),
                                       eng::RotateBy::create(0.6f, 360)})));
            layer->addChild(bus);
            // The last colour is the yellow one, which makes this the bus that the hint promises
            // will follow the taps.
            if (i == 3) layer->follower = bus;
        }
        sm.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        eng::SceneManager::shared().pause();
        eng::SceneManager::shared().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        // Undoes the two steps of entering the background in reverse order.
        eng::SceneManager::shared().startAnimation();
        eng::SceneManager::shared().resume();
    }
};

int usage() {
    std::fprintf(stderr, "usage: engine-demo [options]\n%s", eng::DesktopOptions::usage());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    eng::DesktopOptions options;
    for (int i = 1; i < argc; ++i)
        if (!options.parseArgument(argc, argv, i)) return usage();
    // A headless run needs an end: three seconds of game time unless told otherwise.
    if (options.headless && options.runSeconds <= 0) options.runSeconds = 3;
    // No one watches a headless run, so it need not keep to real time.
    if (options.headless) options.fast = true;
    DemoApp app;
    eng::DesktopLoop loop(app, options);
    return loop.run();
}
