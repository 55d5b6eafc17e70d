/*
 * Plays through the consent screen a new player meets before the main menu, from its layout in
 * either language to the stored consent and the next start. open() stores the language and runs
 * the scene; the tests then tap rows, links and the accept button by tag or by points of the
 * panel. ticks() reads the visible state back, checking on the way that the highlights, tick marks
 * and the scene's own flag agree. Leaving the screen takes a timed fade, so tests move the clock
 * and use layer() to find out which screen has arrived.
 */
#include "GameTestFixture.h"
#include "GateTaps.h"
#include "LogoScene.h"
#include "MainScene.h"
#include "PrivacyPopupScene.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"

namespace game::test {
namespace {

using P = PrivacyPopupScene;
// Ends with a slash because shows() puts the bare file name straight after it.
constexpr const char* kFolder = "common/img/popup/privacy/";

// Both rows' highlight and tick visibility, and the accept button's state.
struct Ticks {
    // Gathers the three states so that one comparison covers them all. The button has its own
    // value because it does not always follow the rows: once the consent is accepted, both are
    // ticked and the button is off.
    bool terms, privacy, enabled;
    bool operator==(const Ticks&) const = default;
};

// GoogleTest finds this function through the namespace of Ticks, so it has to stay next to the
// type; without it a failed comparison would print raw bytes.
void PrintTo(const Ticks& t, std::ostream* os) {
    *os << "{terms " << t.terms << ", privacy " << t.privacy << ", accept " << t.enabled << "}";
}

class PrivacyPopupTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The expected page addresses all begin with this site, and a static setter keeps it, so
        // TearDown has to clear it again.
        MainScene::setPolicySite("https://policy.example.org/");
        // The main menu, when reached, shows its network notice instead of asking a server.
        hostBridge->setNetworkConnected(false);
    }
    void TearDown() override {
        MainScene::setPolicySite("");
        GameTest::TearDown();
    }

    P* open(int korean) {
        // Written straight into the settings and not through a yes or no, so that a test can also
        // try -1. It has to happen before the scene is created, as the panel is built in that
        // language.
        settings().setIntegerForKey("is_korean", korean);
        harness.run(P::createScene());
        return layer<P>();
    }
    template <class T>
    T* layer() {
        // Returns null while a fade is running, because the transition itself is the running scene
        // then. A non-null result therefore means that the screen has fully arrived. It relies on
        // the layer being the scene's first child.
        auto* scene = harness.runningScene();
        if (!scene || dynamic_cast<eng::TransitionFade*>(scene) || scene->getChildren().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    static eng::Node* panel(P* p) { return p->getChildByTag(P::kPanelTag); }
    static eng::MenuItemSprite* accept(P* p) {
        return p->getMenu()->getChildByTag<eng::MenuItemSprite>(P::kAcceptTag);
    }
    // Whether a picture node shows the file of the privacy folder.
    static bool shows(eng::Node* node, const std::string& file) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        return sprite &&
               sprite->getTexture() == eng::TextureCache::shared().addImage(kFolder + file).get();
    }
    // A point of the panel (its own coordinates) on screen.
    static eng::Vec2 onPanel(P* p, eng::Vec2 local) { return panel(p)->convertToWorldSpace(local); }
    float panelHeight(P* p) { return panel(p)->getContentSize().height; }
    // A failed assertion in here ends this helper but not the test that called it, which goes on
    // with its next line.
    void tapTag(P* p, int tag) { ASSERT_TRUE(harness.tapNode(p->getMenu()->getChildByTag(tag))); }

    static Ticks ticks(P* p) {
        eng::Node* box = panel(p);
        const bool terms = box->getChildByTag(P::kTermsHighlightTag)->isVisible();
        const bool privacy = box->getChildByTag(P::kPrivacyHighlightTag)->isVisible();
        // Each row has a highlight and a tick mark as separate nodes; they must change together,
        // so every call checks that they agree.
        EXPECT_EQ(box->getChildByTag(P::kTermsTickTag)->isVisible(), terms);
        EXPECT_EQ(box->getChildByTag(P::kPrivacyTickTag)->isVisible(), privacy);
        // The scene's own flag must be true exactly when both rows are ticked. The button's state
        // is returned and not checked here, since it differs after accepting.
        EXPECT_EQ(p->isCheckEnable(), terms && privacy);
        return {terms, privacy, accept(p)->isEnabled()};
    }
};

TEST_F(PrivacyPopupTest, BuildsThePanelInThePlayersLanguage) {
    // Any value other than 1 gives the English panel, which the -1 case proves. English pictures
    // carry the _en suffix, while the Korean ones have none.
    const struct {
        int korean;
        const char* suffix;
        const char* title;
        const char* link;
        float linkX;
        const char* button;
    } cases[] = {
        {1, "", "서비스 약관 / 개인정보 보호 정책", "읽기", 664, "확인"},
        {0, "_en", "Term of Service / Privacy Policy", "View", 720, "Accept"},
        {-1, "_en", "Term of Service / Privacy Policy", "View", 720, "Accept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.korean);
        auto* p = open(c.korean);
        ASSERT_NE(p, nullptr);
        eng::Node* box = panel(p);
        const std::string suffix = c.suffix;
        EXPECT_TRUE(shows(box, "popup" + suffix + ".png"));
        EXPECT_EQ(box->getPosition(), eng::Vec2(512, 307));
        // Heights run upward from the panel's bottom edge, so places measured from the top are
        // written as h minus a distance.
        const float h = panelHeight(p);
        EXPECT_TRUE(
            shows(box->getChildByTag(P::kTermsHighlightTag), "form_select" + suffix + ".png"));
        EXPECT_EQ(box->getChildByTag(P::kPrivacyHighlightTag)->getPositionY(), h - 253);

        // The labels are picked out of the children by type, in the order in which the panel holds
        // them, so the title has to be the first of the three.
        std::vector<std::string> texts;
        for (const auto& child : box->getChildren()) {
            if (auto* label = dynamic_cast<eng::Label*>(child.get())) {
                texts.push_back(label->getString());
                EXPECT_TRUE(label->hasFont());
                EXPECT_EQ(label->getTextColor(), eng::Color4B(73, 42, 21, 255));
            }
        }
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], c.title);

        for (int tag : {P::kTermsViewTag, P::kPrivacyViewTag}) {
            auto* link = p->getMenu()->getChildByTag<eng::MenuItemLabel>(tag);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(dynamic_cast<eng::Label*>(link->getLabel())->getString(), c.link);
            EXPECT_EQ(link->getPositionX(), c.linkX);
        }
        EXPECT_EQ(p->getMenu()->getChildByTag(P::kPrivacyViewTag)->getPositionY(), h - 254);
        auto* button = accept(p);
        EXPECT_FALSE(button->isEnabled());
        // With nothing ticked, the off picture is the normal one and the on picture the pressed
        // one; the pair swaps when the button becomes active.
        EXPECT_TRUE(shows(button->getNormalImage(), "button_off.png"));
        EXPECT_TRUE(shows(button->getSelectedImage(), "button_on.png"));
        EXPECT_EQ(button->getPosition(), eng::Vec2(box->getContentSize().width / 2, h - 351));
        // The caption carries no tag that is used here, so the button's children are searched for
        // a label.
        eng::Label* caption = nullptr;
        for (const auto& child : button->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child.get())) caption = label;
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getString(), c.button);
        EXPECT_EQ(caption->getPosition(), eng::Vec2(button->getContentSize().width / 2,
                                                    button->getContentSize().height / 2));
    }
}

TEST_F(PrivacyPopupTest, AcceptWorksOnlyWhileBothRowsAreTicked) {
    auto* p = open(1);
    EXPECT_EQ(ticks(p), (Ticks{false, false, false}));
    // The steps build on one another: terms on, privacy on, terms off, terms on, privacy off. The
    // button works after the second and the fourth, the two moments when both rows are ticked, and
    // the two pictures swap each time it changes.
    const struct {
        int row;
        Ticks after;
        const char* normal;
        const char* pressed;
    } steps[] = {
        {P::kTermsRowTag, {true, false, false}, "button_off.png", "button_on.png"},
        {P::kPrivacyRowTag, {true, true, true}, "button_on.png", "button_off.png"},
        {P::kTermsRowTag, {false, true, false}, "button_off.png", "button_on.png"},
        {P::kTermsRowTag, {true, true, true}, "button_on.png", "button_off.png"},
        {P::kPrivacyRowTag, {true, false, false}, "button_off.png", "button_on.png"},
    };
    for (const auto& step : steps) {
        tapTag(p, step.row);
        EXPECT_EQ(ticks(p), step.after);
        EXPECT_TRUE(shows(accept(p)->getNormalImage(), step.normal));
        EXPECT_TRUE(shows(accept(p)->getSelectedImage(), step.pressed));
    }
    // A disabled accept button does nothing.
    tapTag(p, P::kAcceptTag);
    // Longer than the 1.55 seconds in which an accepted consent reaches the main menu, so a change
    // started by mistake would have shown by now.
    harness.advance(2.0);
    EXPECT_FALSE(settings().getBoolForKey("isCheckPrivacy", false));
    EXPECT_EQ(layer<P>(), p);
}

TEST_F(PrivacyPopupTest, AnywhereOnTheRowTogglesItButNotBeyondIt) {
    auto* p = open(1);
    const float h = panelHeight(p);
    // The label area at the far end of the 500 x 70 row from x = 76, then its top edge.
    harness.tap(onPanel(p, {76 + 495, h - 165}));
    // The row runs from x = 76 to 576, so the tap at 571 is still 5 inside its right end.
    EXPECT_EQ(ticks(p), (Ticks{true, false, false}));
    // The second row is 70 high around h - 253, reaching 35 up and down, so 33 above the middle is
    // 2 inside its top edge.
    harness.tap(onPanel(p, {300, h - 253 + 33}));
    EXPECT_EQ(ticks(p), (Ticks{true, true, true}));
    // Just past the rows' ends and between the rows nothing changes.
    harness.tap(onPanel(p, {76 + 505, h - 165}));
    // 6 to the left of where the row begins at x = 76, just as the tap before it fell 5 beyond the
    // right end at 576.
    harness.tap(onPanel(p, {70, h - 253}));
    // With rows 70 high around h - 165 and h - 253, the first ends at h - 200 and the second
    // begins at h - 218, so this point falls into the gap between them.
    harness.tap(onPanel(p, {300, h - 209}));
    EXPECT_EQ(ticks(p), (Ticks{true, true, true}));
}

TEST_F(PrivacyPopupTest, ViewOpensThePageInThePlayersLanguageAndKeepsTheTicks) {
    const struct {
        int korean;
        std::vector<std::string> calls;
    } cases[] = {
        {1,
         {"showWebView https://policy.example.org/policy/kr/service/",
          "showWebView https://policy.example.org/policy/kr/privacy/"}},
        {0,
         {"showWebView https://policy.example.org/policy/en/service/",
          "showWebView https://policy.example.org/policy/en/privacy/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.korean);
        // Emptied for each language, so the list holds this case's calls alone and can be compared
        // as a whole.
        hostBridge->clearCalls();
        auto* p = open(c.korean);
        tapTag(p, P::kTermsRowTag);
        tapTag(p, P::kTermsViewTag);
        // The link asks the parental gate first, so the page is not requested before this answer.
        EXPECT_TRUE(answerGate(harness));
        tapTag(p, P::kPrivacyViewTag);
        EXPECT_TRUE(answerGate(harness));
        EXPECT_EQ(hostBridge->calls(), c.calls);
        // Reading a page must not tick its row, nor lose the tick that was already set.
        EXPECT_EQ(ticks(p), (Ticks{true, false, false}));
        tapTag(p, P::kPrivacyRowTag);
        tapTag(p, P::kPrivacyViewTag);
        EXPECT_TRUE(answerGate(harness));
        EXPECT_EQ(ticks(p), (Ticks{true, true, true}));
        // Two pages from the first part and one from this last view; ticking the row added no
        // call.
        EXPECT_EQ(hostBridge->calls().size(), 3u);
    }
}

TEST_F(PrivacyPopupTest, AcceptingStoresTheConsentFadesAndOpensTheMainMenu) {
    auto* p = open(0);
    tapTag(p, P::kTermsRowTag);
    tapTag(p, P::kPrivacyRowTag);
    tapTag(p, P::kAcceptTag);
    EXPECT_TRUE(settings().getBoolForKey("isCheckPrivacy", false));
    // Accepting switches the button off at once although both rows stay ticked, which keeps a
    // second press from starting the change again.
    EXPECT_FALSE(accept(p)->isEnabled());
    {
        // Flushed: a second store on the same file sees it.
        eng::SettingsStore other;
        ASSERT_TRUE(other.open(writableDir() + "settings.sqlite"));
        EXPECT_TRUE(other.getBoolForKey("isCheckPrivacy", false));
    }

    eng::ColorLayer* cover = nullptr;
    // The cover has no tag used here and is recognised by its order of 100, which draws it above
    // the rest of the panel.
    for (const auto& child : p->getChildren())
        if (child->getLocalZOrder() == 100) cover = dynamic_cast<eng::ColorLayer*>(child.get());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getContentSize(), eng::Size(1280, 720));
    EXPECT_EQ(cover->getOpacity(), 0);
    harness.advance(0.75);
    // Halfway through a fade of 1.5 seconds the opacity is half of 255, about 128; the margin of 3
    // allows for the step of the frames.
    EXPECT_NEAR(cover->getOpacity(), 128, 3);
    backend->clearCalls();
    // Neither a second press nor a row can be worked any more: re-ticking a row would
    // otherwise enable the button again for a second acceptance.
    tapTag(p, P::kAcceptTag);
    // Two taps, because the first would untick a live row and the second tick it again and enable
    // the button. The rows would then look unchanged, and the button's state in the check below is
    // what would give it away.
    for (int i = 0; i < 2; ++i) harness.tap(onPanel(p, {300, panelHeight(p) - 165}));
    tapTag(p, P::kAcceptTag);
    tapTag(p, P::kTermsViewTag);
    EXPECT_EQ(ticks(p), (Ticks{true, true, false})) << "the rows stay as they were";
    EXPECT_TRUE(hostBridge->calls().empty());
    // The sounds were cleared in the middle of the fade, so this shows that none of the late taps
    // made a click.
    EXPECT_TRUE(played().empty());
    harness.advance(0.7);
    // 1.45 seconds have passed, just short of the full fade, so the consent screen must still be
    // the one running.
    EXPECT_EQ(layer<P>(), p);
    harness.advance(0.1);
    // At 1.55 seconds the main menu has to be there directly, with no further transition in
    // between.
    EXPECT_EQ(dynamic_cast<eng::TransitionFade*>(harness.runningScene()), nullptr);
    EXPECT_NE(layer<MainScene>(), nullptr);
}

TEST_F(PrivacyPopupTest, ButtonsClickOnlyWithTheSoundSwitchOn) {
    for (bool sound : {true, false}) {
        util().soundEnabled = sound;
        backend->clearCalls();
        auto* p = open(1);
        tapTag(p, P::kTermsRowTag);
        tapTag(p, P::kTermsViewTag);
        EXPECT_TRUE(tapGate(harness, ParentalGate::kCloseTag)) << "the gate makes no sound";
        tapTag(p, P::kPrivacyRowTag);
        tapTag(p, P::kAcceptTag);
        // The four clicks belong to the terms row, its link, the privacy row and the accept
        // button. Closing the gate comes between them and adds none.
        EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), sound ? 4 : 0);
        // Counting all sounds as well shows that nothing other than these clicks was played.
        EXPECT_EQ(played().size(), sound ? 4u : 0u);
        EXPECT_TRUE(settings().getBoolForKey("isCheckPrivacy", false));
        // The consent stored in the first pass is removed, so the second has to store it again for
        // its check to mean anything.
        settings().deleteValueForKey("isCheckPrivacy");
    }
}

TEST_F(PrivacyPopupTest, BackKeyDoesNotLeave) {
    auto* p = open(1);
    harness.pressBack();
    // Time enough for a change of screen to finish, had the key started one.
    harness.advance(2.0);
    EXPECT_EQ(layer<P>(), p);
    EXPECT_FALSE(harness.manager().isQuitRequested());
}

TEST_F(PrivacyPopupTest, TheNextStartSkipsTheConsent) {
    util().soundEnabled = false;
    harness.run(LogoScene::createScene());
    // Waits until the logo screen has passed. layer() gives null during a fade, so finding the
    // consent screen also shows that the change is complete.
    harness.advance(4.05);
    auto* p = layer<P>();
    ASSERT_NE(p, nullptr) << "first start";
    tapTag(p, P::kPrivacyRowTag);
    tapTag(p, P::kTermsRowTag);
    tapTag(p, P::kAcceptTag);
    // The full fade after accepting, the same 1.55 seconds as in the test of accepting.
    harness.advance(1.55);
    ASSERT_NE(layer<MainScene>(), nullptr);

    // Runs within the same test so that the stored consent is still there; the same wait after the
    // logo now has to end in the main menu.
    harness.run(LogoScene::createScene());
    harness.advance(4.05);
    EXPECT_NE(layer<MainScene>(), nullptr) << "a later start";
}

}  // namespace
}  // namespace game::test
