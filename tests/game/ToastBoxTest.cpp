/*
 * Tests the message box from its layout to its closing. Each box is added to a running scene,
 * which then alone keeps it alive, and is pressed through the harness. A press is reported to a
 * callable or, without one, to the delegate, and afterwards the box leaves the scene. The shared
 * record of the open box must follow along and be empty or point to a living box at every step.
 */
#include <cmath>

#include "GameTestFixture.h"
#include "ToastBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/NineSliceSprite.h"

namespace game::test {
namespace {

const std::string kShort = "Leave?";
// Has to stay wider than 600 points at the message's font size, or the wrapping tests lose their
// case.
const std::string kLong =
    "This message is far too long to stay on one line of the box, so it has to wrap "
    "onto a second line once it passes the limit";

// Copies what it needs from the box during the call, because the box may be destroyed right after
// the press and its pointer is then useless.
class RecordingDelegate : public ToastBoxDelegate {
  public:
    void clickedButtonAtIndex(ToastBox* box, int index) override {
        indices.push_back(index);
        stillInScene = box->getParent() != nullptr;
        tag = box->getTag();
    }
    // A list rather than a single number, so that a press reported twice would show.
    std::vector<int> indices;
    bool stillInScene = false;
    int tag = 0;
};

class ToastBoxTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = eng::Scene::create();
        harness.run(scene);
    }
    // Added as an owner does: at a high z-order, the scene graph alone holding it.
    ToastBox* open(eng::RefPtr<ToastBox> box) {
        box->delegate = &delegate;
        scene->addChild(box, 500);
        // The parameter's own reference ends on return, so the pointer is valid only while the box
        // stays in the scene.
        return box.get();
    }
    // Looks at the panel's direct children; the button captions sit deeper, inside the button
    // pictures, and are not found here.
    static eng::Label* message(ToastBox* box) {
        for (const auto& child : box->getPanel()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child.get())) return label;
        return nullptr;
    }
    // The tag is the button's index, 0 for the first and 1 for the second, and the same number is
    // reported on a press.
    static eng::MenuItemSprite* button(ToastBox* box, int index) {
        return box->getButtonMenu()->getChildByTag<eng::MenuItemSprite>(index);
    }
    // Expects the caption to be the first child of the button picture, which therefore must not be
    // empty.
    static eng::Label* caption(eng::Node* picture) {
        return dynamic_cast<eng::Label*>(picture->getChildren().front().get());
    }

    // This reference keeps the scene alive in addition to the harness, so a test that wants the
    // scene destroyed has to drop it first.
    eng::RefPtr<eng::Scene> scene;
    RecordingDelegate delegate;
};

TEST_F(ToastBoxTest, PanelWidthFollowsTheButtonsAndTheMessage) {
    const struct {
        std::string message;
        std::string second;
        float minWidth;
    } cases[] = {{kShort, "", 450}, {kShort, "Yes", 512}, {kLong, "", 660}, {kLong, "Yes", 660}};
    // An empty second caption stands for a box with a single button.
    for (const auto& c : cases) {
        ToastBox* box = open(eng::make<ToastBox>(c.message, "No", c.second, false));
        const eng::Label* text = message(box);
        ASSERT_NE(text, nullptr);
        const eng::Size panel = box->getPanel()->getContentSize();
        // The message needs 30 points on either side: a text wrapped at 600 asks for 660, while a
        // narrow one falls back to the minimum, 450 with one button and 512 with two.
        EXPECT_EQ(panel.width, std::max(c.minWidth, text->getContentSize().width + 60))
            << c.message;
        EXPECT_EQ(panel.height, text->getContentSize().height + 131);
        EXPECT_EQ(box->getButtonMenu()->getChildrenCount(), c.second.empty() ? 1u : 2u);
        box->removeFromParent();
    }
}

TEST_F(ToastBoxTest, LongMessageWrapsAt600AndMakesThePanel660Wide) {
    ToastBox* box = open(eng::make<ToastBox>(kLong, "No", "Yes", false));
    eng::Label* text = message(box);
    EXPECT_EQ(text->getDimensions().width, 600);
    EXPECT_GT(text->getStringNumLines(), 1);
    EXPECT_EQ(box->getPanel()->getContentSize().width, 660);
    // Message near the panel's top, buttons along its bottom, panel in the window centre.
    const eng::Size panel = box->getPanel()->getContentSize();
    EXPECT_EQ(text->getPositionX(), panel.width / 2);
    // The position is cut to a whole number. With a text 41 high the panel is 172, and 172 - 20.5
    // - 30 = 121.5 becomes 121.
    EXPECT_EQ(text->getPositionY(),
              float(int(panel.height - text->getContentSize().height / 2 - 30)));
    // Half of the 1024 x 614 window.
    EXPECT_EQ(box->getPanel()->getPosition(), eng::Vec2(512, 307));
}

TEST_F(ToastBoxTest, ButtonsSitFiftyPointsAwayFromThePanelCentre) {
    ToastBox* two = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    const float half = two->getPanel()->getContentSize().width / 2;
    eng::MenuItemSprite* no = button(two, 0);
    eng::MenuItemSprite* yes = button(two, 1);
    // The 50 points are measured to the button's near edge, not its middle. With half = 256 and a
    // button 100 wide, the first is centred at 156 and its right edge lies at 206, 50 short of the
    // centre.
    EXPECT_EQ(no->getPosition(), eng::Vec2(half - (no->getContentSize().width / 2 + 50), 50));
    EXPECT_EQ(yes->getPosition(), eng::Vec2(half + (yes->getContentSize().width / 2 + 50), 50));
    // Pressed: 1.05, the first one's look kept centred.
    EXPECT_FLOAT_EQ(no->getSelectedImage()->getScale(), 1.05f);
    // Scaling by 1.05 adds 5 % to the size, and moving back by half of that keeps the middle in
    // place: a width of 100 becomes 105 and shifts by -2.5.
    EXPECT_EQ(
        no->getSelectedImage()->getPosition(),
        eng::Vec2(-0.025f * no->getContentSize().width, -0.025f * no->getContentSize().height));
    // The second button's pressed picture is enlarged without that shift.
    EXPECT_EQ(yes->getSelectedImage()->getPosition(), eng::Vec2(0, 0));

    ToastBox* one = open(eng::make<ToastBox>(kShort, "OK", "", false));
    // A lone button sits on the panel's centre line instead of to one side.
    EXPECT_EQ(button(one, 0)->getPosition(),
              eng::Vec2(one->getPanel()->getContentSize().width / 2, 50));
}

TEST_F(ToastBoxTest, LongButtonTextShrinksToAWholeSizeAndShortTextStaysAt23) {
    ToastBox* box =
        open(eng::make<ToastBox>(kShort, "No", "Yes, leave the ride and go back now", false));
    for (int index : {0, 1}) {
        eng::MenuItemSprite* b = button(box, index);
        eng::Label* normal = caption(b->getNormalImage());
        eng::Label* pressed = caption(b->getSelectedImage());
        // Both looks must share size and text, or the caption would jump when the button is
        // pressed.
        EXPECT_EQ(normal->getFontSize(), pressed->getFontSize());
        EXPECT_EQ(normal->getString(), pressed->getString());
        const eng::Size picture = b->getNormalImage()->getContentSize();
        EXPECT_EQ(normal->getPosition(), eng::Vec2(picture.width / 2, picture.height / 2));
    }
    EXPECT_EQ(caption(button(box, 0)->getNormalImage())->getFontSize(), 23);
    // The long text's size: the whole part of 23 x (button width - 20) / its width at 23.
    const float atFull = eng::Label::createWithTTF("Yes, leave the ride and go back now",
                                                   "common/font/nubbly.ttf", 23)
                             ->getContentSize()
                             .width;
    // The caption is centred, so the 20 points leave 10 free at either end.
    const float room = button(box, 1)->getContentSize().width - 20;
    ASSERT_GT(atFull, room) << "the case is a long text";
    const float shrunk = caption(button(box, 1)->getNormalImage())->getFontSize();
    // Rounded down so that the text cannot outgrow the room: with 180 points of room and a text
    // 400 wide at size 23, 23 x 180 / 400 = 10.35 gives size 10.
    EXPECT_EQ(shrunk, std::floor(23 * room / atFull));
}

// No reading needed: the two answers differ in colour (the picture is the same file), and a
// lone button looks like the agreeing second one.
TEST_F(ToastBoxTest, TheTwoAnswersWearDifferentColoursAndALoneButtonAgrees) {
    ToastBox* two = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    ToastBox* one = open(eng::make<ToastBox>(kShort, "Ok", "", false));
    auto colour = [](eng::MenuItemSprite* b) {
        // The displayed colour is read because it includes any tint passed down from parent nodes.
        const eng::Color3B normal = b->getNormalImage()->getDisplayedColor();
        const eng::Color3B pressed = b->getSelectedImage()->getDisplayedColor();
        EXPECT_TRUE(normal == pressed);
        return normal;
    };
    const eng::Color3B no = colour(button(two, 0)), yes = colour(button(two, 1));
    // Adds up the differences of the three channels. The bytes are widened to int before
    // subtracting, so a negative difference does not wrap around.
    const int apart = std::abs(no.r - yes.r) + std::abs(no.g - yes.g) + std::abs(no.b - yes.b);
    EXPECT_GT(apart, 150);
    EXPECT_GT(yes.g, yes.r);  // agreeing is green, declining reddish
    EXPECT_GT(no.r, no.g);
    EXPECT_TRUE(colour(button(one, 0)) == yes);
    // the captions keep their own colour
    EXPECT_TRUE(caption(button(two, 0)->getNormalImage())->getDisplayedColor() ==
                caption(button(two, 1)->getNormalImage())->getDisplayedColor());
}

TEST_F(ToastBoxTest, NothingUnderTheBoxCanBeTouched) {
    int underneath = 0;
    // Fills the whole window, so a touch that slips past the box anywhere would be counted.
    auto item = eng::MenuItem::create(eng::Size(1024, 614), [&](eng::Ref*) { ++underneath; });
    item->setPosition(512, 307);
    auto menu = eng::Menu::create({item});
    menu->setPosition(0, 0);
    scene->addChild(menu);
    harness.tap({100, 100});
    // Proves that the item can be hit while no box is open; without this the later unchanged count
    // would mean nothing.
    ASSERT_EQ(underneath, 1);

    ToastBox* box = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    harness.tap({100, 100});                      // outside the panel
    harness.tap(box->getPanel()->getPosition());  // on the panel, off the buttons
    // All eight fingers are down before the first is lifted, so the box has to hold back several
    // touches at once, not just the first.
    for (int finger = 0; finger < 8; ++finger) harness.touchDown({50.0f + finger, 50}, finger);
    for (int finger = 0; finger < 8; ++finger) harness.touchUp({50.0f + finger, 50}, finger);
    EXPECT_EQ(underneath, 1);
    EXPECT_TRUE(delegate.indices.empty());
}

TEST_F(ToastBoxTest, PressReportsBeforeTheBoxGoesAndPlaysTheClick) {
    ToastBox* box = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    // Set so that the delegate can show it was handed this very box.
    box->setTag(9180);
    EXPECT_EQ(util().openToastBox, box);
    ASSERT_TRUE(harness.tapNode(button(box, 1)));
    EXPECT_EQ(delegate.indices, std::vector<int>{1});
    EXPECT_TRUE(delegate.stillInScene);
    EXPECT_EQ(delegate.tag, 9180);
    // The scene held the last reference, so from here on the box pointer must not be followed.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(util().openToastBox, nullptr);
    EXPECT_EQ(played(), std::vector<std::string>{"sound/ui_base_2.mp3"});
}

TEST_F(ToastBoxTest, SoundSwitchOffPressIsSilentButStillReportsAndCloses) {
    util().soundEnabled = false;
    ToastBox* box = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    ASSERT_TRUE(harness.tapNode(button(box, 0)));
    // The sound switch affects the click alone; report and closing do not depend on it.
    EXPECT_EQ(delegate.indices, std::vector<int>{0});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(played().empty());
}

TEST_F(ToastBoxTest, CallableIsPreferredOverTheDelegate) {
    std::vector<int> called;
    // open() sets the delegate as well, so both receivers are present and the box has to pick one.
    ToastBox* box = open(eng::make<ToastBox>(
        ToastBox::ButtonCallback([&](ToastBox*, int index) { called.push_back(index); }), kShort,
        "No", "Yes", false));
    ASSERT_TRUE(harness.tapNode(button(box, 0)));
    EXPECT_EQ(called, std::vector<int>{0});
    EXPECT_TRUE(delegate.indices.empty());
}

TEST_F(ToastBoxTest, AnimatedBoxPopsInThenSaysItIsShown) {
    std::vector<bool> shown;
    ToastBox* box = open(eng::make<ToastBox>(
        ToastBox::ShownCallback([&](bool s) { shown.push_back(s); }), kShort, "No", "Yes", true));
    // The panel starts at 0.7 of its size. At 0.2 s it has not reported yet; by 0.35 s it is at
    // full size and has reported exactly once, with true.
    EXPECT_FLOAT_EQ(box->getPanel()->getScale(), 0.7f);
    harness.advance(0.2);
    EXPECT_TRUE(shown.empty());
    harness.advance(0.15);
    EXPECT_FLOAT_EQ(box->getPanel()->getScale(), 1.0f);
    EXPECT_EQ(shown, std::vector<bool>{true});
}

TEST_F(ToastBoxTest, BoxThatIsNotAnimatedNeverSaysItIsShown) {
    int shown = 0;
    ToastBox* box = open(eng::make<ToastBox>(ToastBox::ShownCallback([&](bool) { ++shown; }),
                                             kShort, "No", "Yes", false));
    EXPECT_FLOAT_EQ(box->getPanel()->getScale(), 1.0f);
    // Well past the 0.35 s within which an animated box would have reported.
    harness.advance(1.0);
    EXPECT_EQ(shown, 0);
}

TEST_F(ToastBoxTest, OpenBoxRecordNeverPointsToABoxThatIsGone) {
    // Closed from outside.
    ToastBox* box = open(eng::make<ToastBox>(kShort, "No", "Yes", true));
    EXPECT_EQ(util().openToastBox, box);
    // No button is pressed here, so the record has to be cleared by the box's removal rather than
    // by the press handler.
    box->removeFromParent();
    EXPECT_EQ(util().openToastBox, nullptr);

    // Gone with its scene.
    open(eng::make<ToastBox>(kShort, "No", "Yes", true));
    ASSERT_NE(util().openToastBox, nullptr);
    // Without dropping the fixture's reference the old scene, and the box in it, would outlive the
    // switch to the new one.
    scene = nullptr;
    harness.run(eng::Scene::create());
    EXPECT_EQ(util().openToastBox, nullptr);
}

TEST_F(ToastBoxTest, ClosingAnOlderBoxKeepsTheNewerOneRecorded) {
    ToastBox* older = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    // Raised above the newer box at 500, which would otherwise swallow the tap meant for this one.
    older->setLocalZOrder(600);
    ToastBox* newer = open(eng::make<ToastBox>(kShort, "No", "Yes", false));
    ASSERT_TRUE(harness.tapNode(button(older, 0)));
    // A closing box may clear the record only if it is the one recorded; clearing it regardless
    // would lose the newer box that is still open.
    EXPECT_EQ(util().openToastBox, newer);
}

}  // namespace
}  // namespace game::test
