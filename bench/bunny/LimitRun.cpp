// The ceiling: the same scene in plain SDL2, the CPU filling 4N vertices and one
// SDL_RenderGeometry call per frame.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bunny/BunnyOptions.h"
#include "bench/bunny/BunnyScene.h"

namespace bunny {

namespace {

// Writes four corners per bunny through a raw pointer, in index order, so v must already hold 4 *
// bunnies.size() vertices. The corner order before rotation (top left, top right, bottom right,
// bottom left) is what the index list in runLimit relies on.
void fillVertices(const std::vector<Bunny>& bunnies, std::vector<SDL_Vertex>& v) {
    constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
    SDL_Vertex* out = v.data();
    for (const Bunny& b : bunnies) {
        // Half the side in pixels. makeBunnies draws scale between 0.5 and 1.5, so a bunny is 16
        // to 48 pixels wide whatever the size of its picture.
        const double h = 16 * b.scale, c = std::cos(b.angle * kDegToRad),
                     s = std::sin(b.angle * kDegToRad);
        const SDL_Color col{255, 255, 255, Uint8(b.alpha)};
        const double dx[4] = {-h, h, h, -h}, dy[4] = {-h, -h, h, h};
        const float u[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
        // With y down this turns clockwise: at 90 degrees c is 0 and s is 1, so corner 0 at (-h,
        // -h) moves to (h, -h), the top right.
        for (int k = 0; k < 4; ++k)
            *out++ = {{float(b.x + dx[k] * c - dy[k] * s), float(b.y + dx[k] * s + dy[k] * c)},
                      col,
                      {u[k], t[k]}};
    }
}

}  // namespace

bool runLimit(const Options& o, Result& r) {
    {
        // A separate set, stepped exactly 600 times, keeps check600 independent of the frame count
        // and time limit. makeBunnies restarts its generator on each call, so the timed set below
        // begins from the same state.
        auto fresh = makeBunnies(o.n);
        for (int i = 0; i < 600; ++i)
            for (auto& b : fresh) b.step();
        r.check600 = checksum(fresh, [](const Bunny& b) -> const Bunny& { return b; });
    }
    std::vector<Bunny> bunnies = makeBunnies(o.n);
    std::vector<SDL_Vertex> vertices(bunnies.size() * 4);
    std::vector<int> indices;
    indices.reserve(bunnies.size() * 6);
    // Two triangles per quad sharing the diagonal 0-2; quad 1 gives 4, 5, 6, 4, 6, 7. The corner
    // order never changes, so one list serves every frame.
    for (int q = 0; q < int(bunnies.size()); ++q)
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(q * 4 + k);

    const bool draw = o.renderer != "none";
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Uint8> shot;
    if (draw) {
        const bool software = o.renderer == "software";
        // The hints come before the window and renderer because SDL reads them while creating
        // those.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : "opengl");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, software ? "0" : "1");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "bunny: SDL_Init: %s\n", SDL_GetError());
            return false;
        }
        window = SDL_CreateWindow("bunny", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024,
                                  614, SDL_WINDOW_SHOWN | (software ? 0 : SDL_WINDOW_OPENGL));
        renderer =
            window ? SDL_CreateRenderer(window, -1,
                                        software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)
                   : nullptr;
        // SDL picks the renderer's own best format for the picture, as plain SDL2 code does.
        SDL_Surface* loaded = renderer ? IMG_Load(o.texture.c_str()) : nullptr;
        if (loaded) texture = SDL_CreateTextureFromSurface(renderer, loaded);
        SDL_FreeSurface(loaded);
        // Each set-up step runs only if the one before it succeeded, so this one test catches a
        // failed window, renderer, picture load or texture.
        if (!texture) {
            std::fprintf(stderr, "bunny: cannot set up SDL: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        r.driver = info.name;
        if (!software) {
            using GetString = const unsigned char* (*)(unsigned int);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
            if (name) r.driver = reinterpret_cast<const char*>(name);
        }
    } else {
        r.driver = "none";
    }

    timeFrames(o, r, [&](bool capture) {
        SDL_Event e;
        if (draw)
            while (SDL_PollEvent(&e)) {
            }
        // Motion and vertices are computed even with renderer none, so that run times the CPU work
        // alone.
        for (auto& b : bunnies) b.step();
        fillVertices(bunnies, vertices);
        if (!draw) return;
        SDL_SetRenderDrawColor(renderer, 24, 24, 40, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        // Read before presenting, since the back buffer's contents are not dependable afterwards.
        // Each timed frame overwrites the last, so the final one is what gets saved.
        if (capture) {
            shot.resize(1024 * 614 * 4);
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot.data(), 1024 * 4);
        }
        SDL_RenderPresent(renderer);
    });
    r.checksum = checksum(bunnies, [](const Bunny& b) -> const Bunny& { return b; });

    bool ok = true;
    if (!o.shot.empty() && !shot.empty()) {
        // The surface borrows shot's memory rather than copying it, so shot must outlive it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(shot.data(), 1024, 614, 32, 1024 * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        ok = s && IMG_SavePNG(s, o.shot.c_str()) == 0;
        SDL_FreeSurface(s);
    }
    // Released in reverse order of creation: destroying the renderer would also free its textures,
    // leaving this pointer dangling.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (draw) SDL_Quit();
    return ok;
}

}  // namespace bunny
