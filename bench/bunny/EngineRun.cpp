// The scene with the engine: every bunny a Sprite node moved by its own per-frame update,
// the frame one SceneManager step drawn through the SDL2 backend.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bunny/BunnyOptions.h"
#include "bench/bunny/BunnyScene.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace bunny {

namespace {

// Scale and alpha live in the node's own scale and opacity; the node keeps the motion.
class BunnySprite : public eng::Sprite {
  public:
    explicit BunnySprite(const Motion& m) : state(m) { place(m); }

    void update(float) override {
        state.step();
        place(state);
    }

    Motion state;

    // The scene is y down; design space is y up. Both turn clockwise on screen.
    void place(const Motion& b) {
        setPosition(float(b.x), float(kHeight - b.y));
        setRotation(float(b.angle));
    }
};

// One scheduled update for the whole scene: the bunnies' states in one array, as a scene
// script would keep them, placed on their sprites in index order.
class BunnyScene : public eng::Scene {
  public:
    void update(float) override {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            Motion& b = sprites[i]->state;
            b.step();
            sprites[i]->place(b);
        }
    }
    std::vector<BunnySprite*> sprites;
};

// The whole scene under the shared scene manager; the nodes run from the first step on.
std::vector<eng::RefPtr<BunnySprite>> buildScene(int n, eng::RefPtr<eng::Texture> texture,
                                                 bool nodeUpdates) {
    auto& sm = eng::SceneManager::shared();
    auto scene = eng::make<BunnyScene>();
    std::vector<eng::RefPtr<BunnySprite>> sprites;
    sprites.reserve(std::size_t(n));
    for (const Bunny& b : makeBunnies(n)) {
        auto s = eng::make<BunnySprite>(b);
        if (texture) s->setTexture(texture);
        s->setScale(float(b.scale));
        s->setOpacity(std::uint8_t(b.alpha));
        scene->addChild(s);
        if (nodeUpdates) s->scheduleUpdate();
        scene->sprites.push_back(s);
        sprites.push_back(s);
    }
    if (!nodeUpdates) scene->scheduleUpdate();
    sm.runWithScene(scene);
    // The scene starts running after this step's updates, so this moves nothing.
    eng::Renderer* renderer = sm.getRenderer();
    sm.setRenderer(nullptr);
    sm.step(0);
    sm.setRenderer(renderer);
    return sprites;
}

double sum(const std::vector<eng::RefPtr<BunnySprite>>& sprites) {
    return checksum(sprites,
                    [](const eng::RefPtr<BunnySprite>& s) -> const Motion& { return s->state; });
}

}  // namespace

bool runEngine(const Options& o, Result& r) {
    constexpr float kFrame = 1.0f / 60.0f;
    eng::SceneManager::resetShared();
    {
        auto fresh = buildScene(o.n, nullptr, o.updates == "node");
        for (int i = 0; i < 600; ++i) eng::SceneManager::shared().step(kFrame);
        r.check600 = sum(fresh);
    }
    eng::SceneManager::resetShared();

    const bool draw = o.renderer != "none";
    eng::SdlRendererOptions ro;
    ro.title = "bunny";
    ro.resizable = false;
    ro.driver = o.renderer == "opengl" ? eng::SdlRendererOptions::Driver::OpenGL
                                       : eng::SdlRendererOptions::Driver::Software;
    ro.offscreen = !draw;
    ro.submitDraws = draw;
    std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::create(ro);
    if (!renderer) return false;
    r.driver = draw ? renderer->driverName() : "none";
    renderer->setCapturesEveryFrame(!o.shot.empty());

    auto& sm = eng::SceneManager::shared();
    sm.setDesignResolutionSize(float(kWidth), float(kHeight), eng::ResolutionPolicy::ExactFit);
    sm.setRenderer(renderer.get());
    sm.setClearColor({24, 24, 40, 255});
    eng::TextureCache::shared().setRenderer(renderer.get());
    eng::RefPtr<eng::Texture> texture;
    if (!o.texture.empty()) {
        texture = eng::TextureCache::shared().addImage(o.texture);
        if (!texture) return false;
    }
    bool ok = true;
    {
        auto sprites = buildScene(o.n, texture, o.updates == "node");
        timeFrames(o, r, [&](bool) {
            SDL_Event e;
            if (draw)
                while (SDL_PollEvent(&e)) {
                }
            sm.step(kFrame);
        });
        r.checksum = sum(sprites);
        if (!o.shot.empty()) ok = renderer->saveScreenshot(o.shot);
    }
    eng::SceneManager::resetShared();
    eng::TextureCache::shared().removeAllTextures();
    eng::TextureCache::shared().setRenderer(nullptr);
    return ok;
}

}  // namespace bunny
