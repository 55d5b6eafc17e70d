// The card album: every card kept with its bus and day, newest first, in the settings file;
// the picture book that shows them (spreads of eight, arrows only where a page is, a card
// big with its name on a tap, no words); the main menu's picture button that opens it.
#include "CardAlbum.h"
#include "CardAlbumScene.h"
#include "LocalDate.h"
#include "MainSceneTest.h"
#include "SettingsKeys.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"

namespace game::test {
namespace {

class CardAlbumTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        LocalDate::setToday([this] { return today; });
    }
    void TearDown() override {
        LocalDate::setToday(nullptr);
        MenuTest::TearDown();
    }
    // Cards "1-1.png" ... of bus 2, oldest first.
    void keepCards(int count) {
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(CardAlbum::keep(2, "1-" + std::to_string((i - 1) % 7 + 1) + ".png"));
    }
    CardAlbumScene* openAlbum() {
        harness.run(CardAlbumScene::createScene());
        return runningLayer<CardAlbumScene>(harness);
    }
    std::string today = "2027-01-01";
};

TEST_F(CardAlbumTest, KeepsEveryCardWithItsBusAndDayNewestFirstInTheSettingsFile) {
    EXPECT_TRUE(CardAlbum::cards().empty());
    ASSERT_TRUE(CardAlbum::keep(0, "1-3.png"));
    today = "2027-01-02";
    ASSERT_TRUE(CardAlbum::keep(3, "2-6_snow.png"));
    ASSERT_TRUE(CardAlbum::keep(3, "1-3.png"));  // the same card again is kept again
    for (const char* refused : {"../settings.sqlite", "1-3.jpg", ".png", "a/b.png", "1|2.png", ""})
        EXPECT_FALSE(CardAlbum::keep(1, refused)) << refused;
    EXPECT_FALSE(CardAlbum::keep(4, "1-1.png"));

    eng::SettingsStore reread;
    ASSERT_TRUE(reread.open(settings().path()));
    EXPECT_EQ(reread.getIntegerForKey(SettingsKeys::kAlbumSize, 0), 3);
    EXPECT_EQ(reread.getStringForKey(SettingsKeys::albumCard(1), ""), "3|2-6_snow.png|2027-01-02");

    const auto cards = CardAlbum::cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].picture, "1-3.png");
    EXPECT_EQ(cards[0].bus, 3);
    EXPECT_EQ(cards[1].picture, "2-6_snow.png");
    EXPECT_EQ(cards[2].bus, 0);
    EXPECT_EQ(cards[2].date, "2027-01-01");

    // An entry that does not read back is left out, not shown as an empty place.
    settings().setStringForKey(SettingsKeys::albumCard(1), "9|../../x.png|never");
    EXPECT_EQ(CardAlbum::cards().size(), 2u);
}

TEST_F(CardAlbumTest, ThePictureBookShowsEightASpreadTurnsOnlyWhereThereArePagesAndHasNoWords) {
    keepCards(10);
    CardAlbumScene* album = openAlbum();
    ASSERT_NE(album, nullptr);
    auto* next = album->getMenu()->getChildByTag<eng::MenuItem>(CardAlbumScene::kNextTag);
    auto* previous = album->getMenu()->getChildByTag<eng::MenuItem>(CardAlbumScene::kPreviousTag);
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(album->getCardMenu()->getChildrenCount(), 8u);
    EXPECT_EQ(album->shownCards().front().picture, "1-3.png") << "the tenth card kept comes first";
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(previous->isVisible());
    EXPECT_TRUE(nodesOf<eng::Label>(album).empty());

    harness.tapNode(next);
    harness.step();
    EXPECT_EQ(album->getCardMenu()->getChildrenCount(), 2u) << "no empty places";
    EXPECT_EQ(album->shownCards().back().picture, "1-1.png");
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(previous->isVisible());
    EXPECT_EQ(timesPlayed("sound/page_turn.mp3"), 1);
    EXPECT_FALSE(album->turnPage(1));

    // A card comes up big with its spoken name; the next tap anywhere puts it back.
    settings().setIntegerForKey(SettingsKeys::kIsKorean, 0);
    harness.tapNode(album->getCardMenu()->getChildByTag(CardAlbumScene::kFirstCardTag));
    harness.advance(1.0);
    ASSERT_NE(album->getChildByTag(CardAlbumScene::kBigCardTag), nullptr);
    EXPECT_EQ(timesPlayed("game0_0_en/card_2.mp3"), 1);
    harness.tap({100, 100});
    harness.step();
    EXPECT_EQ(album->getChildByTag(CardAlbumScene::kBigCardTag), nullptr);
    EXPECT_EQ(album->shownCards().size(), 2u) << "still the same spread";
}

TEST_F(CardAlbumTest, AnAlbumNotBegunShowsNoPlacesAndNoArrows) {
    CardAlbumScene* album = openAlbum();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getCardMenu()->getChildrenCount(), 0u);
    EXPECT_FALSE(album->getMenu()->getChildByTag(CardAlbumScene::kNextTag)->isVisible());
    EXPECT_FALSE(album->getMenu()->getChildByTag(CardAlbumScene::kPreviousTag)->isVisible());
    EXPECT_TRUE(nodesOf<eng::Label>(album).empty());
}

TEST_F(CardAlbumTest, TheMenusPictureButtonAwayFromTheBottomCornersOpensTheAlbumAndHomeReturns) {
    server.setAnswer(InitAnswer{}.json());
    keepCards(1);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Node* button = menu->getHeaderMenu()->getChildByName("album");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(nodesOf<eng::Label>(button).empty()) << "a picture, no word";
    const eng::Rect box = eng::Harness::worldBoundingBox(button);
    // Where a resting wrist lands: the lower third at either end.
    EXPECT_GT(box.minY(), 614.0f / 3) << "clear of the bottom corners";
    harness.tapNode(button);
    harness.advance(2.5);
    CardAlbumScene* album = runningLayer<CardAlbumScene>(harness);
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getCardMenu()->getChildrenCount(), 1u);
    harness.pressBack();
    harness.advance(2.5);
    EXPECT_NE(mainScene, nullptr);
}

}  // namespace
}  // namespace game::test
