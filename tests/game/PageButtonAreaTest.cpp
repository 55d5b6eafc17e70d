// The browser page puts its fullscreen button in the middle of the window's top edge
// (web/index.html: 40 px square, 8 px down). At any window shape that spot is a band beside
// the game's picture or, down to a small phone's 568x320, lies within the design area's
// rect below: no control of any scene may reach into it.
#include "AdAppPopup.h"
#include "GameBusTestFixture.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "PrivacyPopupScene.h"
#include "SelectCharacterScene.h"
#include "engine/skeleton/SkeletonNode.h"

namespace game::test {
namespace {

// In design units with y upwards: x 472 to 552 around the middle 512, y 520 up to the top edge
// 614. At 568x320 the picture is fitted by height, 320 / 614 = 0.52, so the 40 px button is about
// 77 units wide and its lower edge, 48 px down, lies about 92 units below the top; 80 by 94 covers
// both.
const eng::Rect kPageButtonArea{{472, 520}, {80, 94}};

// A rect in the node's parent space, in design (world) coordinates.
eng::Rect pageAreaRect(const eng::Node* node, eng::Rect local) {
    // Without a parent the rect is already in world coordinates.
    const eng::Node* parent = node->getParent();
    if (!parent) return local;
    const eng::Vec2 a = parent->convertToWorldSpace({local.minX(), local.minY()});
    const eng::Vec2 b = parent->convertToWorldSpace({local.maxX(), local.maxY()});
    // A mirrored parent swaps the corners, so the smaller value becomes the origin and the size is
    // made positive: a.x = 300 and b.x = 200 give x 200 and width 100.
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

// A skeleton supplies its own bounding box in its parent's space, which still has to be converted;
// other nodes go through the harness, which already answers in world coordinates.
eng::Rect pageAreaBox(const eng::Node* node) {
    if (auto* skeleton = dynamic_cast<const eng::SkeletonNode*>(node))
        return pageAreaRect(node, skeleton->getBoundingBox());
    return eng::Harness::worldBoundingBox(node);
}

// The menu items a finger could press under `root` that reach into the area; items as large
// as the window (the opening's picture, the ending's restart) are the whole screen anyway.
void itemsInArea(eng::Harness& harness, eng::Node* root, std::vector<std::string>& found) {
    // Children are searched before the node itself is judged, so an item nested under a disabled,
    // hidden or window-sized one is still examined.
    for (const auto& child : root->getChildren()) {
        itemsInArea(harness, child.get(), found);
        auto* item = dynamic_cast<eng::MenuItem*>(child.get());
        if (!item || !item->isEnabled() || !harness.isVisibleOnScreen(item)) continue;
        const eng::Rect box = pageAreaBox(item);
        // Both sides must be large for the exemption: a bar 1024 wide but 100 high is still
        // checked.
        if (box.size.width >= 900 && box.size.height >= 550) continue;
        if (box.intersectsRect(kPageButtonArea))
            found.push_back("item tag " + std::to_string(item->getTag()) + " '" + item->getName() +
                            "'");
    }
}

class PageButtonAreaInTheMenus : public MenuTest {
  protected:
    // Returns descriptions instead of a yes or no, so that a failed comparison with the empty list
    // prints which controls are in the way.
    std::vector<std::string> controlsInArea() {
        std::vector<std::string> found;
        itemsInArea(harness, harness.runningScene(), found);
        return found;
    }
};

TEST_F(PageButtonAreaInTheMenus, NoMenuPopupOrSceneBeforeTheRidePutsAControlThere) {
    const std::vector<std::string> none;
    harness.run(PrivacyPopupScene::createScene());
    harness.advance(1.0);
    EXPECT_EQ(controlsInArea(), none) << "the consent";

    InitAnswer answer;
    answer.events = 1;
    answer.popups = 1;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The order matters: the event popup comes first, and closing it makes room for the
    // cross-promotion. Both close items carry the same tag.
    for (int tag : {MainScene::kEventPopupTag, MainScene::kAdPopupTag}) {
        SCOPED_TRACE(tag);
        harness.advance(0.5);
        ASSERT_NE(menu->getChildByTag(tag), nullptr);
        EXPECT_EQ(controlsInArea(), none);
        ASSERT_TRUE(tapItem(menu->getChildByTag(tag), AdAppPopup::kCloseTag));
    }
    harness.advance(0.5);
    // Makes sure the header is really there, since a missing one would also give an empty list.
    ASSERT_NE(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag), nullptr);
    EXPECT_EQ(controlsInArea(), none) << "the main menu and its header";
    ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
    harness.advance(0.5);
    EXPECT_EQ(controlsInArea(), none) << "the settings";
    ASSERT_TRUE(tapItem(menu->getChildByTag(MainScene::kOptionTag), OptionPopup::kPrivacyEntry));
    harness.advance(0.5);
    ASSERT_NE(ParentalGate::current(), nullptr);
    EXPECT_EQ(controlsInArea(), none) << "the grown-ups' gate";

    // Run directly, because the fixture's factory would put an empty placeholder in place of the
    // real selection.
    harness.run(SelectCharacterScene::createScene());
    harness.advance(1.5);
    EXPECT_EQ(controlsInArea(), none) << "the selection";
}

class PageButtonAreaInTheRide : public GameBusTest {
  protected:
    // Much of the ride is played with nodes that are not menu items, so these are checked by hand
    // on top of the item search: the driving controls and road figures at stage 0, the passengers
    // in the cabin otherwise.
    std::vector<std::string> controlsInArea() {
        std::vector<std::string> found;
        itemsInArea(harness, harness.runningScene(), found);
        auto check = [&](const char* what, const eng::Node* node, eng::Rect box) {
            if (node && box.intersectsRect(kPageButtonArea)) found.push_back(what);
        };
        if (game->stage == 0) {
            // The box is worked out before check() is entered, so its own null test would come too
            // late for the stick and the wheel.
            if (game->stick) check("stick", game->stick, pageAreaBox(game->stick));
            if (game->wheel) check("wheel", game->wheel, pageAreaBox(game->wheel));
            for (const auto& object : game->dashboardObjects)
                check("dashboard object", object.get(), pageAreaBox(object.get()));
            // The passenger at the stop and the animal answer within 100 of where they are.
            const auto current = static_cast<std::size_t>(game->currentPassenger);
            // Once the index has run past the last passenger nobody is waiting, and the null is
            // skipped below.
            const eng::SkeletonNode* waiting =
                current < game->passengers.size() ? game->passengers[current].get() : nullptr;
            const eng::SkeletonNode* animal = game->roadAnimal.get();
            for (const eng::SkeletonNode* n : {waiting, animal}) {
                if (!n || !harness.isVisibleOnScreen(n)) continue;
                const eng::Vec2 p = n->getPosition();
                // The touch reach is a square, not the drawing's box: a figure at (400, 300)
                // answers from 300 to 500 across and 200 to 400 up, measured in its parent's
                // space.
                check("a passenger or animal on the road", n,
                      pageAreaRect(n, {{p.x - 100, p.y - 100}, {200, 200}}));
            }
        } else {
            for (const auto& p : game->passengers)
                check("a cabin passenger", p.get(), pageAreaBox(p.get()));
        }
        return found;
    }
};

TEST_F(PageButtonAreaInTheRide, NoControlOfTheRoadTheCabinOrTheEndingReachesThere) {
    const std::vector<std::string> none;
    for (int bus : {0, 3}) {
        SCOPED_TRACE(bus);
        // Bus 0 starts with 0 and 0, bus 3 with 1 and 0, so the second argument varies between the
        // two rides as well.
        start(bus, bus % 2, bus % 3);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
        EXPECT_EQ(controlsInArea(), none) << "driving";
        for (int i = 0; i < GameBus::kPassengerCount; ++i) {
            // The first drive was awaited above; after each boarding the bus has to be driving
            // again before the next sign can be waited for.
            if (i > 0) {
                ASSERT_TRUE(waitUntilDriving());
            }
            ASSERT_TRUE(waitForBoardingSign());
            EXPECT_EQ(controlsInArea(), none) << "a passenger at the stop";
            boardNextPassenger();
        }
        // The stage turns to 1 after the last boarding, and from then on controlsInArea() checks
        // the cabin's passengers instead of the dashboard.
        ASSERT_TRUE(runUntil([&] { return game->stage == 1; }, 10));
        for (int i = 0; i < GameBus::kPassengerCount; ++i) {
            // A tap needs a passenger who is calling, so each round waits for one, looks at the
            // area and then answers the call.
            ASSERT_TRUE(runUntil([&] { return caller() != nullptr; }, 15));
            EXPECT_EQ(controlsInArea(), none) << "the cabin";
            tapNextCaller();
        }
        ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
        // Gives the ending time to play on before its controls are looked for.
        harness.advance(3.5);
        EXPECT_EQ(controlsInArea(), none) << "the ending";
    }
}

}  // namespace
}  // namespace game::test
