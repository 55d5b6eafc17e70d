/*
 * Presses, drags and releases menu items through the harness and checks selection, activation and
 * what falls through to the layers behind. The fixture puts a touch-counting backdrop behind a
 * menu, so a touch the menu declines shows up as a higher count there, and a swallowed one leaves
 * it unchanged. Other tests call the items directly to check their pictures, sizes, colours and
 * the menu's alignment arithmetic. Textures come from the null renderer with no pixel data, since
 * only their sizes matter here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/ImageMenuItem.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"
#include "tests/engine/core/TouchCounter.h"

using namespace eng;

namespace {

// The game's kind of item: its pressed look scales the picture.
struct ScalingItem : MenuItemSprite {
    void selected() override {
        // The base call does the picture switching, so it stays in front of the scale change
        // rather than being replaced by it.
        MenuItemSprite::selected();
        setScale(1.1f);
    }
    void unselected() override {
        MenuItemSprite::unselected();
        setScale(1.0f);
    }
};

struct MenuStage {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<TouchCounter> backdrop = make<TouchCounter>();  // behind everything
    RefPtr<Menu> menu = Menu::create();
    int activations = 0;
    MenuStage() {
        scene->addChild(backdrop, -1);
        // With the menu at the origin, item positions equal the design coordinates that the tests
        // touch.
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
        h.run(scene);
    }
    // A 100 x 60 item centred at (cx, cy).
    RefPtr<MenuItem> item(float cx, float cy) {
        // The callback captures the fixture by pointer, so the fixture must stay where it is while
        // its items can still be activated.
        auto i = MenuItem::create(Size(100, 60), [this](Ref*) { ++activations; });
        i->setPosition(cx, cy);
        menu->addChild(i);
        return i;
    }
};

}  // namespace

TEST(Menu, PressedItemShowsSelectedAndActivatesOnReleaseInside) {
    MenuStage st;
    auto it = st.item(200, 100);
    Ref* sender = nullptr;
    // This replaces the counting callback the fixture installed, so it has to raise the count
    // itself.
    it->setCallback([&](Ref* s) {
        sender = s;
        ++st.activations;
    });
    st.h.touchDown({200, 100});
    EXPECT_TRUE(it->isSelected());
    EXPECT_EQ(st.activations, 0);
    // The item spans x 150 to 250 and y 70 to 130, so (240, 120) is still inside although the
    // finger has moved.
    st.h.touchUp({240, 120});  // still on the item
    EXPECT_FALSE(it->isSelected());
    EXPECT_EQ(st.activations, 1);
    EXPECT_EQ(sender, it.get());
    EXPECT_EQ(st.backdrop->began, 0);  // the menu swallowed it
}

TEST(Menu, DraggingOutUnselectsAndReleasingOutsideDoesNothing) {
    MenuStage st;
    auto it = st.item(200, 100);
    st.h.touchDown({200, 100});
    st.h.touchMove({400, 300});
    EXPECT_FALSE(it->isSelected());
    // The finger still belongs to the item it pressed, so coming back inside selects it again
    // without a new press.
    st.h.touchMove({210, 100});
    EXPECT_TRUE(it->isSelected());
    st.h.touchMove({400, 300});
    st.h.touchUp({400, 300});
    EXPECT_EQ(st.activations, 0);
    // Releasing on another item does not activate that one either.
    auto other = st.item(500, 100);
    // The press starts on the first item and ends on the second, which spans x 450 to 550.
    // Activation needs both ends on the same item, so neither fires.
    st.h.touchDown({200, 100});
    st.h.touchUp({500, 100});
    EXPECT_EQ(st.activations, 0);
    EXPECT_FALSE(other->isSelected());
}

TEST(Menu, DisabledOrHiddenItemsAndDisabledMenusLetTouchesThrough) {
    MenuStage st;
    auto it = st.item(200, 100);
    // Each block below switches off one thing and restores it before the next, so a rise in the
    // backdrop count has a single cause.
    it->setEnabled(false);
    st.h.tap({200, 100});
    EXPECT_EQ(st.activations, 0);
    EXPECT_EQ(st.backdrop->began, 1);

    it->setEnabled(true);
    it->setVisible(false);
    st.h.tap({200, 100});
    EXPECT_EQ(st.backdrop->began, 2);

    it->setVisible(true);
    st.menu->setEnabled(false);
    st.h.tap({200, 100});
    EXPECT_EQ(st.backdrop->began, 3);

    st.menu->setEnabled(true);
    st.menu->setVisible(false);
    st.h.tap({200, 100});
    EXPECT_EQ(st.backdrop->began, 4);
    EXPECT_EQ(st.activations, 0);

    st.menu->setVisible(true);
    st.h.tap({200, 100});
    EXPECT_EQ(st.activations, 1);
    // A miss goes through to the backdrop.
    st.h.tap({900, 500});
    // The count was 4 before the successful tap, so reaching 5 only now also proves that the
    // successful tap never got to the backdrop.
    EXPECT_EQ(st.backdrop->began, 5);
}

TEST(Menu, FrontMostOverlappingItemWinsAndHitsFollowTheItemsTransform) {
    MenuStage st;
    int first = 0, second = 0;
    auto a = MenuItem::create(Size(100, 100), [&](Ref*) { ++first; });
    auto b = MenuItem::create(Size(100, 100), [&](Ref*) { ++second; });
    a->setPosition(300, 300);
    b->setPosition(300, 300);
    // Scaled to half around its centre, b covers x 275 to 325 while a covers 250 to 350. Both have
    // the same z, and b is in front because it was added later.
    b->setScale(0.5f);
    st.menu->addChild(a);
    st.menu->addChild(b);
    st.h.tap({300, 300});
    EXPECT_EQ(second, 1);
    st.h.tap({340, 300});  // outside the half-size item, inside the other
    // A count of one after two taps shows that the first tap, where both items overlapped, did not
    // activate a as well.
    EXPECT_EQ(first, 1);
}

TEST(Menu, ItemRemovingItselfAndItsMenuFromItsCallbackIsSafe) {
    struct Gone : MenuItem {
        bool* destroyed;
        explicit Gone(bool* d) : destroyed(d) { setContentSize({50, 50}); }
        ~Gone() override { *destroyed = true; }
    };
    MenuStage st;
    bool itemGone = false;
    {
        // The inner scope drops the local references, leaving the scene to own the menu and the
        // menu to own the item.
        auto menu = Menu::create();
        menu->setPosition(0, 0);
        auto item = make<Gone>(&itemGone);
        item->setPosition(100, 100);
        item->setCallback([&](Ref* sender) {
            auto* self = static_cast<MenuItem*>(sender);
            self->getParent()->removeFromParent();  // the menu, which the scene alone held
            // The menu has just lost its owner, but the item must live on while its own callback
            // is running.
            EXPECT_FALSE(itemGone);
            self->setTag(3);
        });
        menu->addChild(item);
        st.scene->addChild(menu, 2);
    }
    st.h.tap({100, 100});
    EXPECT_TRUE(itemGone);
    // The two left are the backdrop and the fixture's own menu.
    EXPECT_EQ(st.scene->getChildrenCount(), 2u);
    // One more frame shows that nothing still points at the removed menu.
    st.h.step();
}

TEST(Menu, MenuOpacityShowsOnItsItemsPictures) {
    MenuStage st;
    auto tex = st.h.nullRenderer().createTexture(40, 20, nullptr);
    auto normal = Sprite::createWithTexture(tex);
    auto item = MenuItemSprite::create(normal, Sprite::createWithTexture(tex));
    st.menu->addChild(item);
    st.menu->setOpacity(0);
    EXPECT_EQ(normal->getDisplayedOpacity(), 0);
    st.menu->setOpacity(128);
    item->setOpacity(128);
    // Integer division truncates at each level: 255 * 128 / 255 is 128 for one level, then 128 *
    // 128 / 255 is 64 for the other.
    EXPECT_EQ(normal->getDisplayedOpacity(), 255 * 128 / 255 * 128 / 255);
}

TEST(MenuItemSprite, ShowsSelectedAndDisabledPicturesAndSizesToTheNormalOne) {
    Harness h;
    auto tex = h.nullRenderer().createTexture(40, 20, nullptr);
    auto normal = Sprite::createWithTexture(tex);
    auto selected = Sprite::createWithTexture(tex);
    auto disabled = Sprite::createWithTexture(tex);
    auto item = MenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    // Pictures are anchored at their bottom-left corner, so the normal one fills the item exactly.
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    // Gives one letter per visible picture, so a string longer than one letter would reveal two
    // shown at once.
    auto shown = [&] {
        std::string s;
        if (normal->isVisible()) s += "n";
        if (selected->isVisible()) s += "s";
        if (disabled->isVisible()) s += "d";
        return s;
    };
    EXPECT_EQ(shown(), "n");
    item->selected();
    EXPECT_EQ(shown(), "s");
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), "d");
    // The item is still disabled here. With its disabled picture taken away it falls back to the
    // normal one instead of showing nothing.
    item->setDisabledImage(nullptr);
    EXPECT_EQ(disabled->getParent(), nullptr);
    EXPECT_TRUE(normal->isVisible());
    // A selected picture the game moved and scaled keeps its placement.
    selected->setScale(1.1f);
    selected->setAnchorPoint({0.5f, 0.5f});
    selected->setPosition(20, 10);
    // Enabling and selecting refresh which picture is visible, and that refresh must not reset
    // position or scale.
    item->setEnabled(true);
    item->selected();
    EXPECT_EQ(selected->getPosition(), Vec2(20, 10));
    EXPECT_EQ(selected->getScale(), 1.1f);
}

TEST(MenuItemSprite, SubclassesGiveTheirOwnPressedLook) {
    MenuStage st;
    auto tex = st.h.nullRenderer().createTexture(40, 20, nullptr);
    auto item = make<ScalingItem>();
    item->setNormalImage(Sprite::createWithTexture(tex));
    item->setSelectedImage(Sprite::createWithTexture(tex));
    item->setPosition(100, 100);
    st.menu->addChild(item);
    // The press goes through the menu, which shows that the menu reaches the subclass's overrides
    // and not just the base behaviour.
    st.h.touchDown({100, 100});
    EXPECT_EQ(item->getScale(), 1.1f);
    st.h.touchUp({100, 100});
    EXPECT_EQ(item->getScale(), 1.0f);
}

TEST(ImageMenuItem, EmptyItemHasNoPicturesYetTakesTouchesOverItsSize) {
    MenuStage st;
    auto shield = ImageMenuItem::create();
    shield->setContentSize({1024, 614});
    shield->setPosition(512, 307);
    st.menu->addChild(shield);
    // The item is centred on the 1024 x 614 design area and covers it, so even a tap near a corner
    // is swallowed.
    st.h.tap({5, 600});
    EXPECT_EQ(st.backdrop->began, 0);
    EXPECT_EQ(shield->getNormalImage(), nullptr);
    // Having no pictures is a valid state and must not log a complaint.
    EXPECT_TRUE(st.h.logLines().empty());
}

TEST(ImageMenuItem, FramesBecomeSpritePictures) {
    Harness h;
    auto tex = h.nullRenderer().createTexture(64, 64, nullptr);
    auto item = ImageMenuItem::create();
    item->setNormalSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 32, 16)));
    item->setSelectedSpriteFrame(SpriteFrame::create(tex, Rect(32, 0, 32, 16)));
    // The size comes from the 32 x 16 frame, not from the 64 x 64 texture it is cut from.
    EXPECT_EQ(item->getContentSize(), Size(32, 16));
    // The next check dereferences the picture, so a null has to end the test here.
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
}

TEST(MenuItemLabel, GrowsWhilePressedAndGreysWhenDisabled) {
    Harness h;
    auto label = Node::create();
    label->setContentSize({80, 20});
    label->setColor({200, 10, 10});
    auto item = MenuItemLabel::create(label);
    EXPECT_EQ(item->getContentSize(), Size(80, 20));
    item->selected();
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    item->unselected();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    item->setEnabled(false);
    // The grey replaces the label's own colour, which the item must remember in order to give it
    // back on enabling.
    EXPECT_EQ(label->getColor(), (Color3B{126, 126, 126}));
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), (Color3B{200, 10, 10}));
}

TEST(Menu, AlignsItemsInAColumnAndARow) {
    Harness h;
    auto menu = Menu::create();
    auto a = MenuItem::create(Size(10, 20));
    auto b = MenuItem::create(Size(30, 40));
    menu->addChild(a);
    menu->addChild(b);
    menu->alignItemsVertically(10);
    // The column is 20 + 10 + 40 = 70 high and centred on 0, so it starts at 35. The first centre
    // is 35 - 10 = 25; the second is 35 - 20 - 10 - 20 = -15.
    EXPECT_EQ(a->getPosition(), Vec2(0, 25));
    EXPECT_EQ(b->getPosition(), Vec2(0, -15));
    menu->alignItemsHorizontally(10);
    // The row is 10 + 10 + 30 = 50 wide and starts at -25, giving centres at -25 + 5 = -20 and -25
    // + 10 + 10 + 15 = 10.
    EXPECT_EQ(a->getPosition(), Vec2(-20, 0));
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
}
