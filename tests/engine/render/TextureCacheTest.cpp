// Pictures decoded once through SDL_image and handed to the renderer that is set.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/ImageDecoding.h"
#include "engine/media/TextureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/WorkerPool.h"
#include "tests/support/ScratchDir.h"

using namespace eng;

namespace {

// Gives a test its own scratch directory as search path and an empty texture cache. Files,
// TextureCache and MainThreadQueue are shared by the whole process, so what a test changes in them
// has to be undone in TearDown or by the test itself.
class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Files::resetShared();
        Files::shared().addSearchPath(dir_.string() + "/");
        TextureCache::shared().setRenderer(nullptr);
        TextureCache::shared().removeAllTextures();
    }
    void TearDown() override {
        // The renderer made by a test is a local of its body and is gone by now, so the cache's
        // pointer to it is cleared before the cache is emptied.
        TextureCache::shared().setRenderer(nullptr);
        TextureCache::shared().removeAllTextures();
        // Some tests switch background decoding off or set an image limit. Both belong to the
        // shared cache and would carry over into the next test.
        TextureCache::shared().setBackgroundDecoding(true);
        TextureCache::shared().setImageLimit({});
        MainThreadQueue::shared().clear();
        Files::resetShared();
    }
    // Makes a 16x8 offscreen renderer and hands the cache a plain pointer to it. The caller owns
    // the result and must keep it for as long as the cache is to draw or upload with it.
    std::unique_ptr<SdlRenderer> drawingCache() {
        SdlRendererOptions o;
        o.offscreen = true;
        o.width = 16;
        o.height = 8;
        auto r = SdlRenderer::create(o);
        TextureCache::shared().setRenderer(r.get());
        // Starts the queue at zero, so that a test waiting for one or three posted uploads does
        // not count older tasks.
        MainThreadQueue::shared().clear();
        return r;
    }
    // Draws the texture over the left 8x8 pixels and reads the red left half back.
    static Color4B drawnLeft(SdlRenderer& r, Texture* t) {
        // The frame is cleared to opaque black, so a texture without pixels reads back as (0, 0,
        // 0, 255) and can be told from the red of a loaded one.
        r.beginFrame({0, 0, 0, 255});
        Vertex v[4] = {{0, 0, {}, 0, 0}, {8, 0, {}, 1, 0}, {8, 8, {}, 1, 1}, {0, 8, {}, 0, 1}};
        r.drawQuads(t, v, 1);
        r.endFrame();
        return r.readPixel(1, 4);
    }
    std::vector<std::uint8_t> bytesOf(const std::string& name) {
        std::vector<std::uint8_t> bytes;
        // A failed read is reported but does not stop the test; the caller then works on whatever
        // the vector holds.
        EXPECT_TRUE(Files::shared().getContents((dir_ / name).string(), bytes));
        return bytes;
    }
    // A w x h picture whose left half is opaque red and right half half-transparent blue.
    void writePicture(const std::string& name, int w, int h, bool jpeg = false) {
        // RGBA32 names the order of the bytes in memory on any platform, which is why p[0] to p[3]
        // below can be written as red, green, blue and alpha.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by the pitch, since SDL may pad a row beyond w * 4 bytes.
                auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                // Integer division puts the middle column of an odd width on the blue side: for w
                // = 9 the red columns are 0 to 3.
                const bool left = x < w / 2;
                p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = left ? 255 : 128;
            }
        const std::string path = (dir_ / name).string();
        // ASSERT needs a function returning void, and it leaves just this helper: the calling test
        // goes on after a failed save.
        ASSERT_EQ(jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Must stay declared before dir_, which binds to its path: members are initialised in the
    // order of declaration.
    testsupport::ScratchDir scratch_{"texture-cache"};
    const std::filesystem::path& dir_ = scratch_.path();
};

}  // namespace

// The plain name and the full path must lead to one cache entry, so the key has to be the file
// found and not the text passed in. Removal by the short name must reach that same entry.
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
    // The first texture is still held by a, so this asks just for a working reload, not for a
    // particular address.
    EXPECT_NE(cache.addImage("pic.png").get(), nullptr);
}

// Covers two ways to fail: a name that no search path holds, and a file that is found but is no
// picture. The captured lines add up, hence 1 and then 2, and neither failure may leave an entry
// behind.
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

// Nothing drains the main thread queue here, so drawing has to work with the pixels in whatever
// state addImage left them.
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
    // Two quads side by side: the PNG covers x from 0 to 8 and the JPEG x from 8 to 16, which is
    // why the second draw starts at v + 4.
    Vertex v[8] = {{0, 0, {}, 0, 0}, {8, 0, {}, 1, 0},  {8, 8, {}, 1, 1},  {0, 8, {}, 0, 1},
                   {8, 0, {}, 0, 0}, {16, 0, {}, 1, 0}, {16, 8, {}, 1, 1}, {8, 8, {}, 0, 1}};
    r->drawQuads(png, v, 1);
    r->drawQuads(jpg, v + 4, 1);
    r->endFrame();
    // At one texel per pixel, x = 1 lies in the PNG's red half, x = 6 in its blue half (from 4
    // on), and x = 9 is column 1 of the JPEG.
    Color4B red = r->readPixel(1, 4), blendedBlue = r->readPixel(6, 4), jpgRed = r->readPixel(9, 4);
    EXPECT_EQ(red, Color4B(255, 0, 0, 255));
    // Straight alpha gives 255 * 128 / 255 = 128. Colour multiplied by alpha once before the blend
    // as well would come out near 64.
    EXPECT_NEAR(blendedBlue.b, 128, 2);  // alpha 128 over black
    EXPECT_EQ(blendedBlue.r, 0);
    EXPECT_GT(jpgRed.r, 230);  // JPEG has no alpha: opaque, lossy
    // Detaches the cache while r still exists; r is destroyed when the body ends, before TearDown
    // runs.
    TextureCache::shared().setRenderer(nullptr);
}

TEST_F(TextureCacheTest, PicturesAreDecodedOnAWorkerAndUploadedFromTheMainThreadQueue) {
    // With no workers nobody would post the upload, and the wait below would just run into its
    // deadline.
    ASSERT_GT(WorkerPool::shared().threads(), 0) << "a build with threads";
    writePicture("pic.png", 8, 8);
    auto r = drawingCache();
    auto& cache = TextureCache::shared();
    auto t = cache.addImage("pic.png");
    ASSERT_TRUE(t);
    // The size is known at once, the pixels are not.
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 8);
    EXPECT_TRUE(t->hasPendingPixels());
    // The cache counts pictures whose pixels are not uploaded yet, while the queue's count further
    // down is of posted tasks. A picture that is decoded but not uploaded shows in both.
    EXPECT_EQ(cache.pendingCount(), 1u);
    // This thread does nothing for the picture: a worker decodes it and posts the upload.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls without draining, so the posted task can only come from another thread. The deadline
    // turns a hang into a failure at the assertion after the loop.
    while (MainThreadQueue::shared().pendingCount() == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(MainThreadQueue::shared().pendingCount(), 1u);
    EXPECT_TRUE(t->hasPendingPixels());  // uploads happen on the main thread only
    MainThreadQueue::shared().drain();
    EXPECT_FALSE(t->hasPendingPixels());
    EXPECT_EQ(cache.pendingCount(), 0u);
    EXPECT_EQ(drawnLeft(*r, t.get()), Color4B(255, 0, 0, 255));
}

// A scene's worth of pictures decoded together spreads its uploads over frames, by bytes and
// by time: each frame uploads at least one and more only while both budgets last.
TEST_F(TextureCacheTest, UploadsAFrameStopAtTheByteOrTheTimeBudget) {
    ASSERT_GT(WorkerPool::shared().threads(), 0) << "a build with threads";
    for (int i = 0; i < 3; ++i) writePicture("pic" + std::to_string(i) + ".png", 8, 8);
    struct Case {
        const char* name;
        std::size_t bytes;
        std::chrono::microseconds time;
        std::size_t uploadedAtOnce;
    };
    // An 8x8 picture takes 8 * 8 * 4 = 256 bytes, so three fit easily into 1 << 20. A budget of 1
    // byte or of 0 microseconds is used up by the first upload, which still has to happen.
    const Case cases[] = {
        {"within both budgets", 1 << 20, std::chrono::seconds(10), 3},
        {"past the bytes after one", 1, std::chrono::seconds(10), 1},
        {"past the time after one", 1 << 20, std::chrono::microseconds(0), 1},
    };
    auto& cache = TextureCache::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = drawingCache();
        // Without this the second case would get the textures of the first from the cache, and
        // nothing would be decoded or posted.
        cache.removeAllTextures();
        cache.setUploadBudget(c.bytes, c.time);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.addImage("pic" + std::to_string(i) + ".png"));
        // Every picture decoded (each posts its upload), none uploaded yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (MainThreadQueue::shared().pendingCount() < 3 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(cache.pendingCount(), 3u);
        // Drops the posted tasks but not the decoded pictures. The next call then stands for one
        // frame's upload, and the drains after it can do no more than what that call queued again
        // for the remainder.
        MainThreadQueue::shared().clear();
        cache.uploadDecoded();
        EXPECT_EQ(cache.pendingCount(), 3 - c.uploadedAtOnce);
        // Where one picture was uploaded at once, two are left, and two drains at one upload each
        // finish them.
        for (int frame = 0; frame < 2; ++frame) MainThreadQueue::shared().drain();  // the rest
        EXPECT_EQ(cache.pendingCount(), 0u);
    }
    // TearDown does not touch the upload budget, so it is set here for the tests that follow: 4
    // MiB and 2 ms.
    cache.setUploadBudget(std::size_t(4) << 20, std::chrono::milliseconds(2));
}

TEST_F(TextureCacheTest, APictureDrawnBeforeAnyWorkerGotToItIsDecodedForThatFrame) {
    ASSERT_GT(WorkerPool::shared().threads(), 0) << "a build with threads";
    writePicture("pic.png", 8, 8);
    auto r = drawingCache();
    // Every worker busy until released, so none is left for the main thread to take. The
    // gate outlives the test: a worker still leaving it must not touch a finished frame.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        int busy = 0;
        bool release = false;
    };
    // The tasks capture this pointer by value, which keeps the mutex and the condition variable
    // alive until the last of them is done.
    auto gate = std::make_shared<Gate>();
    const int workers = WorkerPool::shared().threads();
    // One task per worker: a task blocks the thread that took it, so no worker can take two.
    for (int i = 0; i < workers; ++i)
        WorkerPool::shared().submit([gate] {
            std::unique_lock<std::mutex> lock(gate->m);
            ++gate->busy;
            gate->cv.notify_all();
            // Waiting gives up the mutex, which lets the other workers count themselves in and the
            // test thread read the count.
            gate->cv.wait(lock, [&] { return gate->release; });
            --gate->busy;
            gate->cv.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(gate->m);
        // Adding the picture has to wait for this point; a worker still free could take the
        // decoding and the test would prove nothing.
        gate->cv.wait(lock, [&] { return gate->busy == workers; });
    }
    auto t = TextureCache::shared().addImage("pic.png");
    ASSERT_TRUE(t && t->hasPendingPixels());
    // No worker is free and the queue is not drained, so the pixels have to be decoded and
    // uploaded by the draw itself.
    EXPECT_EQ(drawnLeft(*r, t.get()), Color4B(255, 0, 0, 255));  // not a transparent frame
    EXPECT_FALSE(t->hasPendingPixels());
    EXPECT_EQ(TextureCache::shared().pendingCount(), 0u);
    {
        std::unique_lock<std::mutex> lock(gate->m);
        gate->release = true;
        gate->cv.notify_all();
        // Waits until the blocked tasks have counted themselves out, so the pool is usable again
        // for later tests.
        gate->cv.wait(lock, [&] { return gate->busy == 0; });
    }
    // The worker finds the picture taken and leaves it.
    while (WorkerPool::shared().runOne()) {
    }
}

// With decoding done inside addImage, nothing is left pending in the cache or posted to the queue,
// and the texture can be drawn without a drain.
TEST_F(TextureCacheTest, WithoutBackgroundDecodingAddImageDecodesAtOnce) {
    writePicture("pic.png", 8, 8);
    auto r = drawingCache();
    TextureCache::shared().setBackgroundDecoding(false);
    auto t = TextureCache::shared().addImage("pic.png");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->hasPendingPixels());
    EXPECT_EQ(TextureCache::shared().pendingCount(), 0u);
    EXPECT_EQ(MainThreadQueue::shared().pendingCount(), 0u);
    EXPECT_EQ(drawnLeft(*r, t.get()), Color4B(255, 0, 0, 255));
}

TEST_F(TextureCacheTest, APictureWhosePixelsDoNotDecodeStaysTransparentWithOneLogLine) {
    writePicture("good.png", 8, 8);
    std::vector<std::uint8_t> bytes = bytesOf("good.png");
    // A PNG has an 8 byte signature and a 25 byte header chunk, 33 bytes in all. Cutting at 40
    // keeps the size readable, so addImage still returns a texture and the failure shows up later,
    // in decoding.
    bytes.resize(40);  // the header reads, the pixels are gone
    FILE* f = std::fopen((dir_ / "cut.png").string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto r = drawingCache();
    LogCapture capture;
    auto t = TextureCache::shared().addImage("cut.png");
    ASSERT_TRUE(t);
    // Completes the decoding before the log is counted, so that the one line is there however the
    // worker was scheduled.
    TextureCache::shared().finishDecoding();
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(drawnLeft(*r, t.get()), Color4B(0, 0, 0, 255));
}

// In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, so a cut at 20 loses the
// height alone. Four bytes of a JPEG hold little more than its start marker, well before the frame
// header that carries the size.
TEST_F(TextureCacheTest, TheSizeIsReadFromAPngOrJpegHeader) {
    writePicture("a.png", 6, 4);
    writePicture("b.jpg", 9, 5, true);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool readable;
        int w, h;
    };
    auto png = bytesOf("a.png"), jpg = bytesOf("b.jpg");
    const Case cases[] = {
        {"png", png, true, 6, 4},
        {"jpeg", jpg, true, 9, 5},
        {"png cut inside its header", {png.begin(), png.begin() + 20}, false, 0, 0},
        {"jpeg cut before its frame", {jpg.begin(), jpg.begin() + 4}, false, 0, 0},
        {"not a picture", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        ASSERT_EQ(readImageSize(c.bytes, w, h), c.readable);
        if (!c.readable) continue;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// The size is checked from the header before anything is decoded: a downloaded picture
// (below the writable directory) against the network's limit, others against the limit set.
// A refused download is removed; the program's own files never are.
TEST_F(TextureCacheTest, PicturesOverTheirLimitAreRefusedFromTheHeader) {
    const std::filesystem::path downloads = dir_ / "data";
    std::filesystem::create_directories(downloads);
    Files::shared().setWritablePath(downloads.string());
    // One pixel over the width limit with a height of 1, against a picture exactly at the limit in
    // the next line: the limit itself is still allowed.
    writePicture("data/wide.png", kDownloadedImageLimit.width + 1, 1);
    writePicture("data/largest.png", kDownloadedImageLimit.width, 2);
    writePicture("asset.png", 40, 30);
    writePicture("asset.jpg", 40, 30, true);
    // The same picture outside the writable directory. It shows that the network's limit does not
    // apply there, and it replaces the download that the first pass removes.
    std::filesystem::copy_file(dir_ / "data/wide.png", dir_ / "own_wide.png");
    // The 40x30 pictures break this limit by their width alone, so being over in one direction
    // must be enough.
    TextureCache::shared().setImageLimit({32, 32});

    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "decoded on a worker" : "decoded at once");
        // The pass that decodes at once does without a renderer: refusing and loading must work
        // there too, and the drawing check further down is left out.
        auto r = background ? drawingCache() : nullptr;
        TextureCache::shared().setBackgroundDecoding(background);
        TextureCache::shared().removeAllTextures();
        if (!std::filesystem::exists(downloads / "wide.png"))
            std::filesystem::copy_file(dir_ / "own_wide.png", downloads / "wide.png");
        LogCapture capture;
        EXPECT_EQ(TextureCache::shared().addImage((downloads / "wide.png").string()), nullptr);
        EXPECT_EQ(TextureCache::shared().addImage("asset.png"), nullptr);
        EXPECT_EQ(TextureCache::shared().addImage("asset.jpg"), nullptr);
        const std::vector<std::string> expected = {
            "TextureCache: image " + (downloads / "wide.png").string() +
                " of 4097x1 is over 4096x4096, refused and removed",
            "TextureCache: image " + (dir_ / "asset.png").string() +
                " of 40x30 is over 32x32, refused",
            "TextureCache: image " + (dir_ / "asset.jpg").string() +
                " of 40x30 is over 32x32, refused"};
        EXPECT_EQ(capture.lines(), expected);
        EXPECT_FALSE(std::filesystem::exists(downloads / "wide.png"));
        EXPECT_TRUE(std::filesystem::exists(dir_ / "asset.png"));

        // Wide enough for the 4097 pixels of own_wide.png, which the network's limit of 4096 would
        // refuse.
        TextureCache::shared().setImageLimit({8192, 40});
        auto own = TextureCache::shared().addImage("own_wide.png");
        ASSERT_TRUE(own) << "the limit set is not the network's";
        auto largest = TextureCache::shared().addImage((downloads / "largest.png").string());
        ASSERT_TRUE(largest);
        TextureCache::shared().finishDecoding();
        EXPECT_EQ(largest->width(), 4096);
        if (r) {
            // Squeezed into 8 pixels, the centre of pixel 1 samples near column 768 of 4096, well
            // inside the red half.
            EXPECT_EQ(drawnLeft(*r, largest.get()), Color4B(255, 0, 0, 255));
        }
        // The second pass expects the same refusals as the first, so the small limit has to be
        // back in place.
        TextureCache::shared().setImageLimit({32, 32});
    }
}

// The decoder itself refuses a picture over its limit.
TEST_F(TextureCacheTest, DecodingChecksTheHeaderAgainstTheLimit) {
    writePicture("p.png", 20, 10);
    const auto bytes = bytesOf("p.png");
    DecodedImage image;
    // Each call is one short in a single direction, 19 against 20 and then 9 against 10, so a
    // check of one side alone would not pass. A refusal must leave the output empty, and a limit
    // equal to the size is accepted.
    EXPECT_FALSE(decodeImage(bytes, image, PixelOrder::RGBA, {19, 10}));
    EXPECT_FALSE(decodeImage(bytes, image, PixelOrder::RGBA, {20, 9}));
    EXPECT_TRUE(image.rgba.empty());
    ASSERT_TRUE(decodeImage(bytes, image, PixelOrder::RGBA, {20, 10}));
    EXPECT_EQ(image.width, 20);
}
