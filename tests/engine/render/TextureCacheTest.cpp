// Pictures decoded once through SDL_image and handed to the renderer that is set.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "tests/support/ScratchDir.h"

using namespace eng;

namespace {

class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Files::resetShared();
        Files::shared().addSearchPath(dir_.string() + "/");
        TextureCache::shared().setRenderer(nullptr);
        TextureCache::shared().removeAllTextures();
    }
    void TearDown() override {
        TextureCache::shared().setRenderer(nullptr);
        TextureCache::shared().removeAllTextures();
        Files::resetShared();
    }
    // A w x h picture whose left half is opaque red and right half half-transparent blue.
    void writePicture(const std::string& name, int w, int h, bool jpeg = false) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                const bool left = x < w / 2;
                p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = left ? 255 : 128;
            }
        const std::string path = (dir_ / name).string();
        ASSERT_EQ(jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }
    testsupport::ScratchDir scratch_{"texture-cache"};
    const std::filesystem::path& dir_ = scratch_.path();
};

}  // namespace

TEST_F(TextureCacheTest, LoadsEachFileOnceWhateverNameFindsIt) {
    writePicture("pic.png", 6, 4);
    auto& cache = TextureCache::shared();
    auto a = cache.addImage("pic.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 6);
    EXPECT_EQ(a->height(), 4);
    EXPECT_EQ(cache.addImage("pic.png").get(), a.get());
    EXPECT_EQ(cache.addImage((dir_ / "pic.png").string()).get(), a.get());
    EXPECT_EQ(cache.textureCount(), 1u);
    EXPECT_EQ(cache.textureForKey("pic.png").get(), a.get());
    cache.removeTextureForKey("pic.png");
    EXPECT_EQ(cache.textureCount(), 0u);
    EXPECT_NE(cache.addImage("pic.png").get(), nullptr);
}

TEST_F(TextureCacheTest, MissingOrBrokenPictureGivesNullAndOneLogLine) {
    std::filesystem::path broken = dir_ / "broken.png";
    FILE* f = std::fopen(broken.string().c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    LogCapture capture;
    EXPECT_EQ(TextureCache::shared().addImage("nowhere.png").get(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(TextureCache::shared().addImage("broken.png").get(), nullptr);
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(TextureCache::shared().textureCount(), 0u);
}

TEST_F(TextureCacheTest, DecodedPixelsReachTheRendererAsStraightAlpha) {
    writePicture("png.png", 8, 8);
    writePicture("jpg.jpg", 8, 8, true);
    SdlRendererOptions o;
    o.offscreen = true;
    o.width = 16;
    o.height = 8;
    auto r = SdlRenderer::create(o);
    TextureCache::shared().setRenderer(r.get());
    auto png = TextureCache::shared().addImage("png.png");
    auto jpg = TextureCache::shared().addImage("jpg.jpg");
    ASSERT_TRUE(png && jpg);
    r->beginFrame({0, 0, 0, 255});
    Vertex v[8] = {{0, 0, {}, 0, 0}, {8, 0, {}, 1, 0},  {8, 8, {}, 1, 1},  {0, 8, {}, 0, 1},
                   {8, 0, {}, 0, 0}, {16, 0, {}, 1, 0}, {16, 8, {}, 1, 1}, {8, 8, {}, 0, 1}};
    r->drawQuads(png, v, 1);
    r->drawQuads(jpg, v + 4, 1);
    r->endFrame();
    Color4B red = r->readPixel(1, 4), blendedBlue = r->readPixel(6, 4), jpgRed = r->readPixel(9, 4);
    EXPECT_EQ(red, Color4B(255, 0, 0, 255));
    EXPECT_NEAR(blendedBlue.b, 128, 2);  // alpha 128 over black
    EXPECT_EQ(blendedBlue.r, 0);
    EXPECT_GT(jpgRed.r, 230);  // JPEG has no alpha: opaque, lossy
    TextureCache::shared().setRenderer(nullptr);
}
