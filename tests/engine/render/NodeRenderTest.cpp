// Pixel probes of whole frames drawn offscreen through the scene manager: sprites, atlas
// frames (rotated, trimmed, both sheet formats), nine-slice panels, fading menus, labels.
// The surface is the design size, so design (x, y) is pixel (x, 614 - y).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/action/ColorActions.h"
#include "engine/base/Log.h"
#include "engine/media/Files.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/media/TextureCache.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/SystemFont.h"

using namespace eng;

namespace {

// Pixels nothing was drawn on read back as this opaque black. Test pictures use other colours
// where they are solid, or a drawn pixel couldn't be told from the background.
const Color4B kClear{0, 0, 0, 255};
const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Gives each test fresh shared services, an offscreen renderer and a running empty scene. A test
// writes its pictures and sheets to the scratch folder, adds nodes to scene_, calls frame() and
// then reads pixels back; changes to nodes don't show up in the pixels until another frame() is
// drawn.
class NodeRender : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::resetShared();
        Files::resetShared();
        // Lets tests name their files without a path, such as "box.png".
        Files::shared().addSearchPath(dir_.string() + "/");
        SdlRendererOptions o;
        o.offscreen = true;
        renderer_ = SdlRenderer::create(o);
        // A fatal failure here makes gtest skip the test body, so tests may use renderer_ without
        // checking it. TearDown still runs and copes with a null renderer.
        ASSERT_TRUE(renderer_);
        SceneManager::shared().setRenderer(renderer_.get());
        SceneManager::shared().setClearColor(kClear);
        // The cache needs the renderer before a test creates its first sprite from a file.
        TextureCache::shared().setRenderer(renderer_.get());
        scene_ = Scene::create();
        SceneManager::shared().runWithScene(scene_);
    }
    // Lets go of the scene and empties the caches before the renderer is destroyed, and clears the
    // raw pointer the texture cache was given. Emptying also keeps tests apart: "bar.png" is 40 x
    // 10 in one test and 20 x 10 in another, so nothing cached under a name may carry over.
    void TearDown() override {
        scene_ = nullptr;
        SceneManager::resetShared();
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAllTextures();
        TextureCache::shared().setRenderer(nullptr);
        renderer_.reset();
        Files::resetShared();
    }

    // A picture painted by paint(x, y) -> colour, saved as PNG under name.
    void picture(const std::string& name, int w, int h,
                 const std::function<Color4B(int, int)>& paint) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color4B c = paint(x, y);
                // y counts down from the top row here, unlike design space. Rows are found through
                // pitch because a surface may pad them.
                auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        // IMG_SavePNG returns 0 on success. A failure ends this helper but not the test that
        // called it.
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / name).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    void text(const std::string& name, const std::string& content) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything loads it.
        std::ofstream(dir_ / name) << content;
    }

    // Draws one frame and moves running actions on by a sixtieth of a second, so 60 calls make one
    // second of animation.
    void frame() { SceneManager::shared().step(1.0f / 60); }
    struct Probe {
        float x, y;
        Color4B colour;
    };
    // Uses EXPECT, so one wrong pixel doesn't hide the others; the message gives the design
    // position of each mismatch.
    void expectPixels(std::initializer_list<Probe> probes) {
        for (const auto& p : probes)
            EXPECT_EQ(at(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }
    // Flips y, as design space counts up from the bottom and pixel rows count down from the top:
    // design (100, 50) reads column 100, row 564. Fractions are cut off, not rounded.
    Color4B at(float designX, float designY) {
        return renderer_->readPixel(int(designX), int(614 - designY));
    }
    // Pixels of a colour inside a design-space box.
    int count(Rect box, Color4B c, int tolerance = 0) {
        int n = 0;
        // The lower bounds are included and the upper ones are not, so a 60 x 60 box with whole
        // corners gives 3600 probes.
        for (int y = int(box.minY()); y < int(box.maxY()); ++y)
            for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
                const Color4B p = at(float(x), float(y));
                // Each channel must be within the tolerance by itself. Alpha is left out of the
                // comparison.
                n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                     std::abs(p.b - c.b) <= tolerance;
            }
        return n;
    }

    testsupport::ScratchDir scratch_{"node-render"};
    // Refers into scratch_, which must stay declared before it: members are initialised in the
    // order of their declaration.
    const std::filesystem::path& dir_ = scratch_.path();
    std::unique_ptr<SdlRenderer> renderer_;
    RefPtr<Scene> scene_;
};

// Left half red, right half green.
Color4B halves(int x, int w) {
    return x < w / 2 ? kRed : kGreen;
}

}  // namespace

// The position is the centre of the sprite: 20 x 10 at (100, 50) covers 90..110 by 45..55. The
// probes sit just inside two opposite corners and 2 or 3 units beyond each side.
TEST_F(NodeRender, SpriteCoversItsBoxAroundItsPosition) {
    picture("box.png", 20, 10, [](int, int) { return kRed; });
    auto s = Sprite::create("box.png");
    s->setPosition(100, 50);
    scene_->addChild(s);
    frame();
    expectPixels({{100, 50, kRed},
                  {91, 46, kRed},
                  {109, 54, kRed},
                  {88, 50, kClear},
                  {112, 50, kClear},
                  {100, 57, kClear},
                  {100, 43, kClear}});
}

TEST_F(NodeRender, SpriteColourAndOpacityTintThePicture) {
    picture("white.png", 10, 10, [](int, int) { return Color4B(255, 255, 255, 255); });
    auto tinted = Sprite::create("white.png");
    // The tint multiplies the picture's channels, so over white the result is the tint itself.
    tinted->setColor({255, 128, 0});
    tinted->setPosition(100, 100);
    auto faded = Sprite::create("white.png");
    faded->setOpacity(64);
    faded->setPosition(200, 100);
    scene_->addChild(tinted);
    scene_->addChild(faded);
    frame();
    EXPECT_EQ(at(100, 100), Color4B(255, 128, 0, 255));
    const Color4B f = at(200, 100);
    EXPECT_NEAR(f.r, 64, 2);  // white at a quarter over black
    // Equal channels show that fading leaves white without a colour cast.
    EXPECT_EQ(f.r, f.b);
}

TEST_F(NodeRender, RotatedAndScaledSpriteTurnsClockwise) {
    picture("bar.png", 40, 10, [](int x, int) { return halves(x, 40); });
    auto s = Sprite::create("bar.png");
    s->setPosition(300, 300);
    s->setRotation(90);
    s->setScale(2);
    scene_->addChild(s);
    frame();
    // 80 x 20 turned a quarter clockwise: the right (green) end points down the screen.
    expectPixels({{300, 280, kGreen},
                  {300, 340, kRed},
                  {305, 262, kGreen},
                  {300, 255, kClear},
                  {300, 345, kClear},
                  {315, 300, kClear},
                  {285, 300, kClear}});
}

// Each box reaches 10 units from its centre. A horizontal flip swaps red and green and keeps the
// opaque half on top; a vertical flip moves the opaque half to the bottom and leaves red on the
// left. The see-through half is what makes the vertical flip visible.
TEST_F(NodeRender, MirroredSpritesAreDrawnMirrored) {
    // Left half red, right half green; top half opaque, bottom half see-through.
    picture("mirror.png", 20, 20,
            [](int x, int y) { return y < 10 ? halves(x, 20) : Color4B(0, 0, 0, 0); });
    auto plain = Sprite::create("mirror.png");
    auto flipX = Sprite::create("mirror.png");
    auto flipY = Sprite::create("mirror.png");
    flipX->setFlippedX(true);
    flipY->setFlippedY(true);
    plain->setPosition(100, 100);
    flipX->setPosition(200, 100);
    flipY->setPosition(300, 100);
    for (auto& s : {plain, flipX, flipY}) scene_->addChild(s);
    frame();
    expectPixels({{95, 105, kRed},
                  {105, 105, kGreen},
                  {100, 95, kClear},
                  {195, 105, kGreen},
                  {205, 105, kRed},
                  {295, 95, kRed},
                  {305, 95, kGreen},
                  {300, 105, kClear}});
}

// The sheet gives the size upright, {20,10}, although the stored area is 10 wide and 20 tall.
// Taking the size as the stored footprint would read x 8..28 by y 8..18, which holds red and empty
// pixels but no green.
TEST_F(NodeRender, RotatedFrameOfAFormat2SheetIsDrawnUpright) {
    // The 20 x 10 picture stored turned clockwise: a 10 wide, 20 tall footprint at (8, 8)
    // whose top half holds the picture's left (red) half.
    picture("sheet2.png", 64, 64, [](int x, int y) {
        if (x >= 8 && x < 18 && y >= 8 && y < 28) return y < 18 ? kRed : kGreen;
        return Color4B(0, 0, 0, 0);
    });
    text("sheet2.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>bar.png</key><dict>
      <key>frame</key><string>{{8,8},{20,10}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{20,10}}</string>
      <key>sourceSize</key><string>{20,10}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet2.png</string>
  </dict>
</dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet2.plist"));
    auto s = Sprite::createWithSpriteFrameName("bar.png");
    ASSERT_TRUE(s->hasTexture());
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    s->setScale(4);  // 80 x 40 on screen
    s->setPosition(200, 100);
    scene_->addChild(s);
    frame();
    // The sprite covers 160..240 by 80..120. Red left of the centre and green right of it show
    // that the stored turn was undone; the last two probes lie just above and just right of the
    // box.
    expectPixels({{170, 100, kRed},
                  {230, 100, kGreen},
                  {170, 115, kRed},
                  {230, 85, kGreen},
                  {200, 125, kClear},
                  {245, 100, kClear}});
}

TEST_F(NodeRender, QuarterTurnsOfUprightAndStoredTurnedFramesAllShowThePicture) {
    // The same 20 x 10 picture (left red, right green) as a plain file and as a frame stored
    // turned in a sheet, each shown at every quarter turn: the green end must point along
    // the turn (right, down, left, up on screen).
    picture("bar.png", 20, 10, [](int x, int) { return halves(x, 20); });
    picture("turned.png", 16, 24, [](int x, int y) {
        if (x >= 2 && x < 12 && y >= 2 && y < 22) return y < 12 ? kRed : kGreen;
        return Color4B(0, 0, 0, 0);
    });
    text("turned.plist", R"(<plist version="1.0"><dict><key>frames</key><dict>
        <key>bar.png</key><dict><key>frame</key><string>{{2,2},{20,10}}</string>
        <key>offset</key><string>{0,0}</string><key>rotated</key><true/>
        <key>sourceSize</key><string>{20,10}</string></dict></dict>
        <key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>turned.png</string></dict></dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("turned.plist"));
    // Unit vectors from the red end to the green end for 0, 90, 180 and 270 degrees clockwise.
    // Down on screen is negative y here.
    const Vec2 along[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};  // design space, y up
    for (int stored = 0; stored < 2; ++stored)
        for (int turn = 0; turn < 4; ++turn) {
            // Both calls say "bar.png", but the first looks up a frame of the sheet and the second
            // loads the file of that name.
            auto s =
                stored ? Sprite::createWithSpriteFrameName("bar.png") : Sprite::create("bar.png");
            // Gives each turn its own column, at x 128, 384, 640 and 896, and each kind of storage
            // its own row, at y 200 and 400.
            const Vec2 centre(float(128 + 256 * turn), float(200 + 200 * stored));
            s->setScale(4);
            s->setRotation(90.0f * float(turn));
            s->setPosition(centre);
            scene_->addChild(s);
            frame();
            const Vec2 a = along[turn];
            // Scaled by 4 the picture is 80 x 40, so 30 units along its length is still inside the
            // half length of 40.
            EXPECT_EQ(at(centre.x + a.x * 30, centre.y + a.y * 30), kGreen)
                << stored << " turn " << turn;
            EXPECT_EQ(at(centre.x - a.x * 30, centre.y - a.y * 30), kRed)
                << stored << " turn " << turn;
            // Goes 20 along the picture and 15 across it, inside the half width of 20. For no turn
            // that is (+20, -15) from the centre, and for one turn (-15, -20). It catches a box
            // whose length and width were swapped or squeezed.
            EXPECT_EQ(at(centre.x + a.y * 15 + a.x * 20, centre.y - a.x * 15 + a.y * 20), kGreen)
                << stored << " turn " << turn;
            // Taken away again so that no more than one sprite is on the scene at a time.
            s->removeFromParent();
        }
}

// The offset runs from the centre of the full picture to the centre of the kept part, with y up.
// The square's centre is (30, 10) from the top-left and the picture's is (20, 20), which gives 10
// right and 10 up, the {10,10} in the sheet.
TEST_F(NodeRender, TrimmedFrameOfAFormat3SheetSitsWhereItWasCut) {
    // A 40 x 40 picture that is empty but for a 10 x 10 blue square at (25, 5) from its
    // top-left; the sheet keeps only the square.
    picture("sheet3.png", 32, 32, [](int x, int y) {
        return x >= 2 && x < 12 && y >= 2 && y < 12 ? kBlue : Color4B(0, 0, 0, 0);
    });
    text("sheet3.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>dot.png</key><dict>
      <key>aliases</key><array/>
      <key>spriteOffset</key><string>{10,10}</string>
      <key>spriteSize</key><string>{10,10}</string>
      <key>spriteSourceSize</key><string>{40,40}</string>
      <key>textureRect</key><string>{{2,2},{10,10}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>3</integer>
    <key>realTextureFileName</key><string>sheet3.png</string>
    <key>size</key><string>{32,32}</string>
    <key>textureFileName</key><string>sheet3.png</string>
  </dict>
</dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet3.plist"));
    auto s = Sprite::createWithSpriteFrameName("dot.png");
    // The content size is that of the untrimmed picture, so positioning works as if nothing had
    // been cut away.
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    s->setPosition(500, 300);  // content box 480..520 x 280..320
    scene_->addChild(s);
    frame();
    // The square belongs at 505..515 by 305..315. The centre of the content box stays clear, which
    // it wouldn't if the trimmed part were simply centred.
    expectPixels({{510, 310, kBlue},
                  {506, 306, kBlue},
                  {514, 314, kBlue},
                  {500, 300, kClear},
                  {510, 302, kClear},
                  {502, 310, kClear}});
    // The searched box is 10 units larger than the content box on each side, so blue pixels that
    // stray outside would raise the count above 10 * 10.
    EXPECT_EQ(count(Rect(470, 270, 60, 60), kBlue), 100);
}

// Covers two ways for a sheet to fail: no sheet file, and a readable sheet whose picture is
// absent. A sprite asked for an unknown frame can still join the scene and be drawn, leaving the
// whole surface clear.
TEST_F(NodeRender, MissingAtlasOrFrameGivesNothingToDraw) {
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("nowhere.plist"));
    text("lonely.plist", R"(<plist version="1.0"><dict><key>frames</key><dict/>
        <key>metadata</key><dict><key>format</key><integer>2</integer>
        <key>textureFileName</key><string>gone.png</string></dict></dict></plist>)");
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("lonely.plist"));
    auto s = Sprite::createWithSpriteFrameName("nothing.png");
    scene_->addChild(s);
    frame();
    EXPECT_EQ(count(Rect(0, 0, 1024, 614), kClear), 1024 * 614);
}

TEST_F(NodeRender, MissingNineSlicePictureGivesAnEmptyPanelAndOneLogLine) {
    // Set up before the panel is created, since that is when the picture is first looked for. The
    // final count also covers resizing and drawing, so neither may log again.
    LogCapture capture;
    auto panel = NineSliceSprite::create("image/none.png");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getContentSize(), Size(0, 0));
    panel->setPreferredSize(Size(200, 100));
    panel->setPosition(300, 300);
    scene_->addChild(panel);
    frame();
    EXPECT_EQ(count(Rect(0, 0, 1024, 614), kClear), 1024 * 614);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(NodeRender, NineSliceKeepsCornersAndStretchesTheCentreAtAnySize) {
    // A 30 x 30 panel: a red border 10 wide around a green centre.
    picture("panel.png", 30, 30,
            [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 ? kGreen : kRed; });
    // No border sizes are passed in; the expected border of 10 is a third of the 30 x 30 picture.
    auto wide = NineSliceSprite::create("panel.png");
    EXPECT_EQ(wide->getContentSize(), Size(30, 30));
    wide->setPreferredSize(Size(100, 60));  // box 150..250 x 370..430
    wide->setPosition(200, 400);
    auto tall = NineSliceSprite::create("panel.png");
    // Uses setContentSize where the other panel uses setPreferredSize; both must stretch the
    // centre and leave the border alone.
    tall->setContentSize(Size(40, 200));  // box 580..620 x 200..400
    tall->setPosition(600, 300);
    scene_->addChild(wide);
    scene_->addChild(tall);
    frame();
    EXPECT_EQ(wide->getContentSize(), Size(100, 60));
    // The border stays 10 wide whatever the size; the centre fills the rest.
    expectPixels({{155, 400, kRed},
                  {165, 400, kGreen},
                  {245, 400, kRed},
                  {235, 400, kGreen},
                  {200, 425, kRed},
                  {200, 415, kGreen},
                  {200, 375, kRed},
                  {200, 385, kGreen},
                  {155, 425, kRed},
                  {145, 400, kClear},
                  {200, 432, kClear}});
    // The centre is the panel less 10 on each side: 100 - 20 by 60 - 20. The tolerance admits
    // slight blending where the slices meet. Plain scaling would fail the probes above, as a
    // border scaled by 100 / 30 would reach x 183 and cover the green expected at 165.
    EXPECT_EQ(count(Rect(150, 370, 100, 60), kGreen, 8), 80 * 40);
    expectPixels({{585, 300, kRed},
                  {600, 300, kGreen},
                  {615, 300, kRed},
                  {600, 395, kRed},
                  {600, 385, kGreen},
                  {600, 205, kRed},
                  {600, 215, kGreen},
                  {600, 402, kClear}});
    EXPECT_EQ(count(Rect(580, 200, 40, 200), kGreen, 8), 20 * 180);
}

// The fade runs on the menu, while the pixel read belongs to the item, so the test passes only if
// the parent's opacity reaches its child. The item sits at the menu's origin, which puts it at
// (100, 100) on screen.
TEST_F(NodeRender, MenuItemFadesWithItsMenu) {
    picture("white.png", 20, 20, [](int, int) { return Color4B(255, 255, 255, 255); });
    auto item = ImageMenuItem::create("white.png", "white.png");
    item->setPosition(0, 0);
    auto menu = Menu::create({item});
    menu->setPosition(100, 100);
    scene_->addChild(menu);
    frame();
    EXPECT_EQ(at(100, 100), Color4B(255, 255, 255, 255));
    menu->runAction(FadeTo::create(1.0f, 0));
    for (int i = 0; i < 30; ++i) frame();  // half way
    const Color4B half = at(100, 100);
    // Half a second into a fade of one second leaves about half of 255. Opacity drops by 4.25 a
    // frame, so the tolerance of 12 allows for almost three frames of difference.
    EXPECT_NEAR(half.r, 128, 12);
    EXPECT_EQ(half.r, half.g);
    // Makes 70 frames in all, past the 60 the fade takes, so the item must be gone completely.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(at(100, 100), kClear);
}

TEST_F(NodeRender, LabelIsAsBigAsItsTextAndWrapsAtItsWidth) {
    auto one = Label::createWithTTF("Bus", testsupport::kSystemFont, 30);
    const Size single = one->getContentSize();
    // Loose bounds, as the exact size depends on the face; they catch a size that is empty,
    // unscaled or far too large.
    EXPECT_GT(single.width, 30);
    EXPECT_LT(single.width, 90);
    EXPECT_GT(single.height, 25);
    auto wrapped =
        Label::createWithTTF("the red bus and the blue bus stop at the park",
                             testsupport::kSystemFont, 30, Size(200, 0), TextHAlign::Center);
    // The width is the one asked for, not that of the longest line, while the height of 0 lets the
    // label grow with its lines.
    EXPECT_EQ(wrapped->getContentSize().width, 200);
    EXPECT_GE(wrapped->getStringNumLines(), 3);
    EXPECT_GE(wrapped->getContentSize().height, 3 * single.height);
    wrapped->setTextColor({255, 255, 255, 255});
    wrapped->setPosition(512, 307);
    scene_->addChild(wrapped);
    frame();
    const Size box = wrapped->getContentSize();
    // The label is placed by its centre, so the box starts half a size to the left and below.
    const Rect inside(512 - box.width / 2, 307 - box.height / 2, box.width, box.height);
    EXPECT_GT(count(inside, {255, 255, 255, 255}), 300);
    // Nothing is drawn outside the label's box.
    EXPECT_EQ(count(Rect(0, 0, 1024, 614), {255, 255, 255, 255}),
              count(inside, {255, 255, 255, 255}));
    // Changing the text changes the size at once.
    one->setString("Bus Bus Bus");
    // No frame is drawn in between, and this label isn't even in the scene, so the size has to
    // follow from setString alone. Three words and two spaces easily pass 2.5 times the width of
    // one.
    EXPECT_GT(one->getContentSize().width, 2.5f * single.width);
}

// The shadow lies 3 units below the text and is mostly hidden by the letters and their outline, so
// far fewer blue pixels are demanded than white or red.
TEST_F(NodeRender, LabelOutlineAndShadowAreDrawn) {
    auto label = Label::createWithTTF("버스 Bus", testsupport::kSystemFont, 36);
    label->setTextColor({255, 255, 255, 255});
    label->enableOutline(kRed, 2);
    label->enableShadow(kBlue, Size(0, -3));
    label->setPosition(300, 300);
    scene_->addChild(label);
    frame();
    const Size box = label->getContentSize();
    const Rect inside(300 - box.width / 2, 300 - box.height / 2, box.width, box.height);
    EXPECT_GT(count(inside, {255, 255, 255, 255}), 100);
    EXPECT_GT(count(inside, kRed), 100);
    EXPECT_GT(count(inside, kBlue), 20);
}

// Compares what the layout produces, the size, line count and line height, and draws no frame, so
// a difference in colours would go unnoticed here. Setting everything up front and changing a
// finished label must lead to the same layout.
TEST_F(NodeRender, LabelMadeFromAStyleMatchesOneMadeStepByStep) {
    TextStyle style;
    style.textColor = {10, 20, 30, 255};
    style.hAlign = TextHAlign::Center;
    style.dimensions = {150, 0};
    style.outlineWidth = 2;
    style.shadow = true;
    style.shadowOffset = {0, -3};
    style.additionalKerning = -1;
    style.lineHeight = 45;
    auto whole =
        Label::create("a caption that wraps over lines", testsupport::kSystemFont, 36, style);
    auto steps = Label::createWithTTF("a caption that wraps over lines", testsupport::kSystemFont,
                                      36, {150, 0}, TextHAlign::Center);
    steps->setTextColor({10, 20, 30, 255});
    steps->enableOutline({0, 0, 0, 255}, 2);
    steps->enableShadow({0, 0, 0, 255}, {0, -3});
    steps->setAdditionalKerning(-1);
    steps->setLineHeight(45);
    EXPECT_EQ(whole->getContentSize(), steps->getContentSize());
    EXPECT_EQ(whole->getStringNumLines(), steps->getStringNumLines());
    // Kerning, wrapping and line height must really have come into play; two labels of a single
    // line could agree without testing the line step.
    EXPECT_GE(whole->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(whole->getLineHeight(), 45);
}

TEST_F(NodeRender, MissingFontGivesAnEmptyLabelAndOneLogLine) {
    LogCapture capture;
    auto label = Label::createWithTTF("hello", "fonts/missing.ttf", 30);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // A new size and a new text each give the label a reason to look for its font again. Together
    // with the drawn frame they must not add a second log line.
    label->setFontSize(40);
    label->setString("again");
    scene_->addChild(label);
    frame();
    EXPECT_EQ(capture.lines().size(), 1u);
}

// Runs without the fixture: no pixels are needed, just the identity of the texture that reaches
// the renderer. It therefore resets the shared scene manager itself, before and after.
TEST(LabelPicture, IsMadeOnceAndRemadeOnlyWhenTextOrStyleChange) {
    SceneManager::resetShared();
    NullRenderer renderer;
    // Recording is what lets the test look at the quads of the last frame.
    renderer.setRecording(true);
    auto& sm = SceneManager::shared();
    sm.setRenderer(&renderer);
    auto scene = Scene::create();
    auto label = Label::createWithTTF("one", testsupport::kSystemFont, 20);
    scene->addChild(label);
    sm.runWithScene(scene);
    auto shown = [&]() -> RefPtr<Texture> {
        // Draws with a time step of 0, so nothing but the label's own changes can affect the
        // result.
        sm.step(0);
        return renderer.lastFrameQuads().empty() ? nullptr : renderer.lastFrameQuads()[0].texture;
    };
    // Held as a reference, not as a bare address. While it is alive no new texture can take its
    // place in memory, so the pointer comparisons below are reliable.
    RefPtr<Texture> first = shown();
    ASSERT_TRUE(first);
    label->setPosition(300, 200);
    label->setOpacity(100);
    EXPECT_EQ(shown().get(), first.get());  // moving or fading keeps the picture
    label->setString("two");
    RefPtr<Texture> second = shown();
    EXPECT_NE(second.get(), first.get());
    // Changes the colour alone: the text and its size stay the same, but the colour is part of the
    // picture and calls for a new one.
    label->setTextColor({1, 2, 3, 255});
    RefPtr<Texture> third = shown();
    EXPECT_NE(third.get(), second.get());
    label->enableOutline({0, 0, 0, 255}, 1);
    EXPECT_NE(shown().get(), third.get());
    // The renderer is a local object, so the shared manager has to drop its pointer before the
    // test returns.
    sm.setRenderer(nullptr);
    scene = nullptr;
    label = nullptr;
    SceneManager::resetShared();
}
