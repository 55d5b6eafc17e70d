// The settings panel: its entries by language, what each entry does, the close button and
// the touch shield.
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace game::test {
namespace {

// Opens the settings popup over a scene that already has a button, and keeps the indexes the popup
// reports in the order they arrive.
class OptionPopupTest : public MenuTest {
  protected:
    OptionPopup* open() {
        // Every report is appended and nothing is overwritten, so a test can see repeats and
        // order: two privacy taps followed by the language entry read 2, 2, 0.
        return showOverButton(eng::make<OptionPopup>(
            OptionPopup::FIVE, [this](int index) { chosen.push_back(index); }));
    }
    static std::string labelOf(OptionPopup* popup, int entry) {
        eng::Node* button = itemUnder(popup->getMenu(), entry);
        // A missing button or label gives an empty string, so the caller's comparison fails with a
        // readable message and no null pointer is followed.
        auto* label = button ? button->getChildByName<eng::Label>("label") : nullptr;
        return label ? label->getString() : "";
    }
    // The icon picture of the slot at x.
    static eng::Sprite* iconAt(OptionPopup* popup, float x) {
        for (const auto& child : popup->getPanel()->getChildren())
            if (child->getName() == "icon" && child->getPositionX() == x)
                return dynamic_cast<eng::Sprite*>(child.get());
        return nullptr;
    }
    std::vector<int> chosen;
};

TEST_F(OptionPopupTest, EntriesLabelsAndIconsFollowTheLanguage) {
    struct Case {
        bool korean;
        const char* language;
        const char* privacy;
        const char* languageIcon;
    };
    // The language icon shows the other language, the one a tap would lead to: a Korean player
    // gets the _en picture and an English player the _kr one.
    for (const Case c : {Case{true, "언어", "개인정보방침", "icon_setup_language_en.png"},
                         Case{false, "Language", "Privacy Policy", "icon_setup_language_kr.png"}}) {
        SCOPED_TRACE(c.korean);
        // The language is set before the popup is made, so its texts and icons are built under it.
        setKorean(c.korean);
        OptionPopup* popup = open();
        EXPECT_EQ(labelOf(popup, OptionPopup::kLanguageEntry), c.language);
        EXPECT_EQ(labelOf(popup, OptionPopup::kPrivacyEntry), c.privacy);
        eng::Sprite* languageIcon = iconAt(popup, 133);
        eng::Sprite* privacyIcon = iconAt(popup, 535);
        ASSERT_TRUE(languageIcon && privacyIcon);
        const auto expected =
            eng::Sprite::create(std::string("common/img/popup/option/") + c.languageIcon);
        // Loading the expected file again and comparing texture pointers tells which picture the
        // icon shows, because both sprites take the texture from the shared cache.
        EXPECT_EQ(languageIcon->getTexture(), expected->getTexture());
        EXPECT_EQ(languageIcon->getPositionY(), 203);
        eng::Node* languageButton = itemUnder(popup->getMenu(), OptionPopup::kLanguageEntry);
        EXPECT_EQ(languageButton->getPosition(), eng::Vec2(133, 99));
        const eng::Size panel = popup->getPanel()->getContentSize();
        // The close button's place is worked out from the panel's size, 14 in from the right and
        // top edges; on a panel of 700 by 400 that would be (686, 386).
        EXPECT_EQ(itemUnder(popup->getMenu(), OptionPopup::kCloseTag)->getPosition(),
                  eng::Vec2(panel.width - 14, panel.height - 14));
    }
}

TEST_F(OptionPopupTest, PrivacyReportsEachTimeAndStaysLanguageReportsOnceAndCloses) {
    OptionPopup* popup = open();
    eng::Node* scene = harness.runningScene();
    ASSERT_TRUE(tapItem(popup->getMenu(), OptionPopup::kPrivacyEntry));
    ASSERT_TRUE(tapItem(popup->getMenu(), OptionPopup::kPrivacyEntry));
    EXPECT_EQ(chosen, (std::vector<int>{2, 2}));
    // The popup has to be in the scene still, both as the rule under test and because its menu is
    // used again on the next line.
    ASSERT_TRUE(scene->hasChild(popup));
    ASSERT_TRUE(tapItem(popup->getMenu(), OptionPopup::kLanguageEntry));
    // The language entry adds its single 0 after the two privacy reports, so comparing the whole
    // list also shows that closing the popup reports nothing more.
    EXPECT_EQ(chosen, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);  // only the button below
    // One click sound for each of the three taps, the closing one included.
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 3);
}

TEST_F(OptionPopupTest, TheCloseButtonClosesWithoutReporting) {
    OptionPopup* popup = open();
    ASSERT_TRUE(tapItem(popup->getMenu(), OptionPopup::kCloseTag));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
}

TEST_F(OptionPopupTest, TouchesOutsideThePanelNeitherCloseItNorReachTheMenuBelow) {
    OptionPopup* popup = open();
    const int inside = tapAround(popup->getPanel());
    EXPECT_GT(inside, 0);
    // The button under the popup counts its presses here, so 0 means that none of the taps around
    // the panel fell through to it.
    EXPECT_EQ(pressesBelow, 0);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(harness.runningScene()->hasChild(popup));
}

}  // namespace
}  // namespace game::test
