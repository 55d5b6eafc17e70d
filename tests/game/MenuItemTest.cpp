/*
 * Checks how picture menu items look and react under a finger, whether their picture comes from a
 * file or from a cached sprite frame. A test builds an item with the callback from counting(), and
 * where touches matter passes it to show(), which puts it into a menu of a running scene. The
 * harness then presses and releases at the item's centre, and the test compares the normal picture
 * with the pressed one. The fixture's activation counter tells whether the press reached the
 * callback.
 */
#include <functional>

#include "GameTestFixture.h"
#include "MyMenuItem.h"
#include "ScaleMenuItem.h"
#include "engine/media/SpriteFrameCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace game::test {
namespace {

class MenuItemTest : public GameTest {
  protected:
    // The item in a menu of a running scene, centred at (300, 200).
    void show(eng::RefPtr<eng::MenuItemSprite> item) {
        item->setPosition(300, 200);
        auto menu = eng::Menu::create({item});
        // With the menu at the origin, the item's position in the menu is also its place on the
        // screen, so touches at (300, 200) meet its centre.
        menu->setPosition(0, 0);
        auto scene = eng::Scene::create();
        scene->addChild(menu);
        harness.run(scene);
    }
    eng::MenuItem::Callback counting() {
        // The callback holds a pointer to the fixture, so every item made within one test adds to
        // the same counter.
        return [this](eng::Ref*) { ++activations; };
    }
    int activations = 0;
};

TEST_F(MenuItemTest, PressedLookIsTheSamePictureATenthLargerAroundTheSameCentre) {
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("data_game.plist", "data_game.png");
    // Kept as functions so that each item is built inside the loop, with its own callback and
    // after the sprite frames are loaded, which the home.png maker depends on.
    const std::function<eng::RefPtr<eng::MenuItemSprite>(eng::MenuItem::Callback)> makers[] = {
        [](auto cb) { return eng::make<MyMenuItem>("image/toast/button.png", cb, false); },
        [](auto cb) { return eng::make<MyMenuItem>("home.png", cb, true); },
        [](auto cb) { return eng::make<ScaleMenuItem>("image/toast/button.png", cb); },
    };
    for (const auto& make : makers) {
        // One fixture serves all three makers; without the reset the second item would end at 2
        // and fail the check for exactly one activation.
        activations = 0;
        auto item = make(counting());
        show(item);
        eng::Node* normal = item->getNormalImage();
        eng::Node* selected = item->getSelectedImage();
        ASSERT_TRUE(normal && selected);
        // A picture of width 0 would pass the ratio check below without proving anything, since 0
        // times 1.1 is still 0.
        ASSERT_GT(normal->getContentSize().width, 0);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(selected->isVisible());

        harness.touchDown({300, 200});
        EXPECT_FALSE(normal->isVisible());
        EXPECT_TRUE(selected->isVisible());
        // The boxes are taken in world coordinates while the finger is down, so they include any
        // scale. A normal picture 200 wide asks for a pressed one 220 wide, and the equal centres
        // mean it grows by 10 on either side.
        const eng::Rect n = eng::Harness::worldBoundingBox(normal);
        const eng::Rect s = eng::Harness::worldBoundingBox(selected);
        EXPECT_NEAR(s.size.width, n.size.width * 1.1f, 1e-3);
        EXPECT_NEAR(s.size.height, n.size.height * 1.1f, 1e-3);
        EXPECT_NEAR(s.midX(), n.midX(), 1e-3);
        EXPECT_NEAR(s.midY(), n.midY(), 1e-3);

        harness.touchUp({300, 200});
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(selected->isVisible());
        EXPECT_EQ(activations, 1);
    }
}

TEST_F(MenuItemTest, MyMenuItemKeepsThePictureAPressShows) {
    auto item = eng::make<MyMenuItem>("image/toast/button.png", counting(), false);
    show(item);
    auto* kept = dynamic_cast<eng::Sprite*>(item->getSelectedPicture());
    auto* normal = dynamic_cast<eng::Sprite*>(item->getNormalImage());
    ASSERT_TRUE(kept && normal);
    EXPECT_NE(kept, normal);
    // Textures are compared by pointer, so two separate sprites pass when they share one loaded
    // texture.
    EXPECT_EQ(kept->getTexture(), normal->getTexture()) << "the same picture";
    EXPECT_FALSE(harness.isVisibleOnScreen(kept));

    harness.touchDown({300, 200});
    EXPECT_TRUE(harness.isVisibleOnScreen(kept));
    EXPECT_FALSE(harness.isVisibleOnScreen(normal));
    EXPECT_NEAR(eng::Harness::worldBoundingBox(kept).size.width,
                eng::Harness::worldBoundingBox(normal).size.width * 1.1f, 1e-3);
    harness.touchUp({300, 200});
    EXPECT_FALSE(harness.isVisibleOnScreen(kept));
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuItemTest, FrameItemNeverReadsTheFileSystem) {
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("data_game.plist", "data_game.png");
    auto frame = eng::SpriteFrameCache::shared().getSpriteFrameByName("home.png");
    ASSERT_TRUE(frame);
    // The search paths are emptied after the frame is cached and before the item is made, so the
    // item has to be built from the cached frame.
    eng::Files::shared().setSearchPaths({});
    auto item = eng::make<MyMenuItem>("home.png", counting(), true);
    auto* normal = dynamic_cast<eng::Sprite*>(item->getNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->isFrameDisplayed(frame.get()));
    // The frame's original size counts the transparent border that packing may have trimmed, so
    // the touch area does not shrink with the packed picture.
    EXPECT_EQ(item->getContentSize().width, frame->originalSize.width);
}

TEST_F(MenuItemTest, ScaleMenuItemWithAMissingPictureLogsOnceShowsNothingAndNeverFires) {
    harness.log().clear();
    auto item = eng::make<ScaleMenuItem>("image/no/such.png", counting());
    // Other parts may log about the missing file as well, so just the lines that name
    // ScaleMenuItem are gathered. Comparing the whole list then demands exactly one such line.
    std::vector<std::string> ours;
    for (const auto& line : harness.logLines())
        if (line.find("ScaleMenuItem") != std::string::npos) ours.push_back(line);
    EXPECT_EQ(ours, std::vector<std::string>{
                        "____ ScaleMenuItem, IMAGE IS NOT CONSIST :: image/no/such.png"});
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_FALSE(item->hasCallback());
    item->setContentSize({100, 100});  // even with a size to hit
    show(item);
    harness.tap({300, 200});
    EXPECT_EQ(activations, 0);
}

}  // namespace
}  // namespace game::test
