// The main menu's header and its server-driven popups: icon scales, the buttons, the
// order of the event and cross-promotion popups, the language switch, the privacy page.
#include "AdAppPopup.h"
#include "EventAppPopup.h"
#include "GateTaps.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "ToastBox.h"

namespace game::test {
namespace {

// Opens the menu against a prepared server answer and checks the header and popups it builds from
// it. Tests that need a special answer fill an InitAnswer and give its JSON to the server before
// openMenu(), because the request goes out on opening. After that they find nodes by tag, tap them
// and read the effects in host calls, reports, sounds and stored settings. Links out of the app
// pass a gate, so those tests check the host both before and after the gate is answered.
class MainMenuHeader : public MenuTest {
  protected:
    // Settings -> Language -> "yes", then waits until the curtain has gone.
    void switchLanguage(MainScene* menu) {
        // A fatal assertion here leaves just this helper, not the test that called it, so after a
        // failure the caller goes on with a menu whose language may not have changed.
        ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(tapItem(options->getMenu(), OptionPopup::kLanguageEntry));
        EXPECT_EQ(menu->getChildByTag(MainScene::kOptionTag), nullptr);  // closed by the entry
        auto* question = menu->getChildByTag<ToastBox>(MainScene::kQuestionTag);
        ASSERT_NE(question, nullptr);
        // 190 puts the question above the settings panel, which sits at 180.
        EXPECT_EQ(question->getLocalZOrder(), 190);
        harness.advance(0.4);
        ASSERT_TRUE(tapItem(question->getButtonMenu(), 1));
        eng::Node* curtain = menu->getChildByName("curtain");
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(curtain->getLocalZOrder(), 9999);
        // The curtain is looked up by name on every step. The pointer from above must not be used
        // for this, as it may dangle once the node is removed. Waiting for the end lets a test
        // switch again straight away on an uncovered menu.
        ASSERT_TRUE(stepUntil([menu] { return !menu->getChildByName("curtain"); }));
    }
};

// A picture of the asset tree named for the test server (see MenuServer::picturePath).
const std::string k140WideIcon = "common.img.popup.option.icon_setup_privacy.png";

// The scale is a fixed target width divided by the picture's own width. The more-apps icon aims at
// 105, so 105 / 140 = 0.75, and the channel icon at 112, so 112 / 100 = 1.12. A picture of another
// width would need another expected scale here.
TEST_F(MainMenuHeader, ServerIconsAreFittedByTheirWidth) {
    InitAnswer answer;
    answer.moreIcon = k140WideIcon;           // 140 wide
    answer.youtubeIcon = "icon_youtube.png";  // 100 wide
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Menu* header = menu->getHeaderMenu();
    eng::Node* more = header->getChildByTag(MainScene::kMoreAppsTag);
    eng::Node* video = header->getChildByTag(MainScene::kYoutubeTag);
    eng::Node* setup = header->getChildByTag(MainScene::kSetupTag);
    ASSERT_TRUE(more && video && setup);
    EXPECT_FLOAT_EQ(more->getContentSize().width, 140);
    EXPECT_FLOAT_EQ(more->getScale(), 0.75f);
    EXPECT_FLOAT_EQ(video->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(video->getScale(), 1.12f);
    EXPECT_FLOAT_EQ(setup->getScale(), 1.0f);
    // Positions are given as 614 minus the distance from the top, so this one is y = 595. With the
    // anchor at (0.5, 1) that point is the icon's top centre, and icons of different heights hang
    // from the same line whatever their scale.
    EXPECT_EQ(more->getPosition(), eng::Vec2(102, 614 - 19));
    EXPECT_EQ(video->getPosition(), eng::Vec2(216, 614 - 19));
    EXPECT_EQ(more->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    eng::Node* plate = menu->getChildByName("button_ad");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->getLocalZOrder(), 2);
}

// An empty button has width 0, so fitting it by width would mean dividing by zero. The expected
// scale of 1 pins down that it is left unscaled. It still takes its usual place, and the menu goes
// on without the network notice.
TEST_F(MainMenuHeader, AnIconWithoutAPictureStillGivesAnEmptyButtonInItsPlace) {
    InitAnswer answer;
    answer.moreIcon = "icon";  // no picture name: nothing is fetched
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kNetworkErrorTag), nullptr);
    eng::Node* more = menu->getHeaderMenu()->getChildByTag(MainScene::kMoreAppsTag);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->getContentSize().width, 0);
    EXPECT_EQ(more->getPosition(), eng::Vec2(102, 614 - 19));
    EXPECT_FLOAT_EQ(more->getScale(), 1.0f);
}

// Unlike the name without a picture, this one is really requested, and the 404 stops the setup:
// the notice comes up and even the settings button, which needs no server picture, is missing.
TEST_F(MainMenuHeader, APictureThatCannotBeFetchedEndsInTheNetworkNotice) {
    InitAnswer answer;
    answer.moreIcon = "not_there.png";  // 404
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->getChildByTag(MainScene::kNetworkErrorTag), nullptr);
    EXPECT_EQ(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag), nullptr);
}

TEST_F(MainMenuHeader, TheButtonsOpenTheStoreTheChannelAndTheSettings) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Menu* header = menu->getHeaderMenu();

    ASSERT_TRUE(tapItem(header, MainScene::kMoreAppsTag));
    // The tap alone must not reach the host. The same call is expected only after answerGate(), so
    // the two checks together prove that the gate stands between the button and the store.
    EXPECT_FALSE(hostCalled("moveAppStore com.example.more")) << "a grown-up answers first";
    ASSERT_TRUE(answerGate(harness));
    EXPECT_TRUE(hostCalled("moveAppStore com.example.more"));
    // Reports arrive some time after the tap, so the test waits for one before front() reads the
    // list, which would be undefined on an empty one.
    ASSERT_TRUE(waitForReports("click", 1));
    const std::string click = reports("click").front();
    EXPECT_TRUE(contains(click, "click_package=com.example.more")) << click;
    EXPECT_TRUE(contains(click, "home=1")) << click;

    ASSERT_TRUE(tapItem(header, MainScene::kYoutubeTag));
    EXPECT_FALSE(hostCalled("moveYoutube https://video.example.org/channel"));
    ASSERT_TRUE(answerGate(harness));
    EXPECT_TRUE(hostCalled("moveYoutube https://video.example.org/channel"));
    // Two header taps so far, more apps and the channel, give one click sound each. The count is
    // taken before the settings button is tapped.
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 2);

    ASSERT_TRUE(tapItem(header, MainScene::kSetupTag));
    auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->getLocalZOrder(), 180);
}

TEST_F(MainMenuHeader, HeaderButtonsAndTheLanguageQuestionAreIgnoredOnceTheStartBarWasPressed) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    eng::Menu* header = menu->getHeaderMenu();
    ASSERT_TRUE(harness.tapNode(header->getChildByName("start")));
    // Without this the checks below would prove little, since they rest on the menu having begun
    // its start.
    ASSERT_TRUE(menu->isStarting());
    // The fade swallows taps; the handlers themselves refuse too.
    for (int tag : {MainScene::kMoreAppsTag, MainScene::kYoutubeTag, MainScene::kSetupTag})
        menu->callbackHeaderButtons(header->getChildByTag(tag));
    // Called directly, like the button handlers above, so the refusal has to come from the method
    // itself and not from a cover that catches the touch.
    menu->changeLanguage();
    EXPECT_EQ(menu->getChildByTag(MainScene::kOptionTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kQuestionTag), nullptr);
    EXPECT_FALSE(hostCalled("moveAppStore com.example.more"));
    EXPECT_EQ(timesPlayed("sound/ui_base_2.mp3"), 0);
    EXPECT_EQ(timesPlayed("sound/ui_base_1.mp3"), 0);
}

TEST_F(MainMenuHeader, EventsComeOneAtATimeInOrderThenTheDueCrossPromotion) {
    InitAnswer answer;
    answer.events = 3;
    answer.popups = 2;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Counts by type rather than by tag, because a lookup by tag returns a single node and would
    // hide a second event popup stacked under the first.
    auto eventPopups = [menu] {
        int n = 0;
        for (const auto& child : menu->getChildren())
            if (dynamic_cast<EventAppPopup*>(child.get())) ++n;
        return n;
    };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        auto* popup = menu->getChildByTag<EventAppPopup>(MainScene::kEventPopupTag);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getEventName(), "event " + std::to_string(i));
        EXPECT_EQ(eventPopups(), 1);
        // The cross-promotion has to wait until the last event is gone, so it is checked as absent
        // in each of the three rounds.
        EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
        harness.advance(0.4);
        ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
        // The closed event sleeps, not the one the menu's callback brings up next.
        const auto key = [](int n) { return "event_ev" + std::to_string(n) + "_1000.000000"; };
        // Closing writes the time until which the event sleeps: the answer's time plus its
        // interval. In round 1 the key is "event_ev1_1000.000000", and the key for ev2 must still
        // be missing although popup 2 is already up by then.
        EXPECT_EQ(settings().getDoubleForKey(key(i), 0), answer.time + answer.eventInterval);
        EXPECT_FALSE(settings().hasKey(key(i + 1)));
    }
    EXPECT_EQ(eventPopups(), 0);
    auto* ad = menu->getChildByTag<AdAppPopup>(MainScene::kAdPopupTag);
    ASSERT_NE(ad, nullptr);
    // The answer carries two cross-promotions, and the first of them is the one shown.
    EXPECT_EQ(ad->getCaption(), "Another game 1");
    // The event reports: one showing each.
    ASSERT_TRUE(waitForReports("event", 3));
}

TEST_F(MainMenuHeader, EveryEventIsOfferedOnceInOrderWhateverCameOfTheLinkBefore) {
    // A link that opened nothing brings no return from the host, so the next popup comes at
    // once; one that opened a page waits for the host's resume.
    const struct {
        GateEnd gate;
        bool hostOpens;
    } links[] = {{GateEnd::Closed, true},
                 {GateEnd::WrongPick, true},
                 {GateEnd::Answered, false},
                 {GateEnd::Answered, true}};
    InitAnswer answer;
    answer.events = 4;
    answer.popups = 1;
    server.setAnswer(answer.json());
    // Passes the host's resume on to the menu. The global is null while no menu is alive, hence
    // the check before the call.
    hostBridge->setResumeHandler([] {
        if (mainScene) mainScene->onResume();
    });
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    int n = 0;
    for (const auto& link : links) {
        ++n;
        SCOPED_TRACE(n);
        auto* popup = menu->getChildByTag<EventAppPopup>(MainScene::kEventPopupTag);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getEventName(), "event " + std::to_string(n));
        harness.advance(0.4);
        // Has to be set before the tap, as it decides whether the host really opens a page and so
        // whether a resume is needed before the next popup.
        hostBridge->setOpensPages(link.hostOpens);
        ASSERT_TRUE(tapItem(popup, AdAppPopup::kMainButtonTag));
        EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr) << "the gate first";
        ASSERT_TRUE(endGate(harness, link.gate));
        ParentalGate::clearLockout();  // the next link is a grown-up's who waited
        // The host must be asked exactly when the gate was answered. That includes the third link,
        // where the request is made but opens nothing; the closed gate and the wrong pick must
        // make no request.
        EXPECT_EQ(hostCalled("moveWebView https://events.example.org/" + std::to_string(n)),
                  link.gate == GateEnd::Answered);
        const std::string key = "event_ev" + std::to_string(n) + "_1000.000000";
        // The event is put to sleep by the tap on its link, whatever the gate and the host then
        // did.
        EXPECT_EQ(settings().getDoubleForKey(key, 0), answer.time + answer.eventInterval);
    }
    // The last one's page opened: nothing more until the user is back.
    harness.advance(1.0);
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    // The fourth event is still in the list while its page is open. It leaves the list when the
    // menu moves on after the resume, which is why the list is empty further down.
    ASSERT_EQ(util().eventList.size(), 1u);
    hostBridge->onHostResume();
    harness.advance(0.4);
    EXPECT_TRUE(util().eventList.empty());
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    ASSERT_NE(menu->getChildByTag(MainScene::kAdPopupTag), nullptr) << "the cross-promotion";
    // Each showed once and each link was reported.
    ASSERT_TRUE(waitForReports("event", 8));
    int shows = 0, clicks = 0;
    for (const auto& body : reports("event")) {
        shows += contains(body, "type=show");
        clicks += contains(body, "type=click");
    }
    EXPECT_EQ(shows, 4);
    EXPECT_EQ(clicks, 4);
}

TEST_F(MainMenuHeader, NoEventsAndTheIntervalNotPassedShowNoPopup) {
    InitAnswer answer;
    answer.popups = 1;
    // The last cross-promotion was shown ten minutes ago under this configuration.
    settings().setFloatForKey("popup_setting_time", static_cast<float>(answer.fixDate));
    settings().setIntegerForKey("popup_index", 0);
    settings().setFloatForKey("interval_popup_time", static_cast<float>(answer.time - 600000));
    settings().flush();
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    harness.advance(1);
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    // The settings button shows that the answer was used in full, so the missing popups come from
    // the interval and not from a start that got stuck.
    EXPECT_NE(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag), nullptr);
}

TEST_F(MainMenuHeader, SwitchingTheLanguageTwiceRequestsTwiceAndReturnsToTheFirstLanguage) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(initRequests(), 1);
    EXPECT_TRUE(contains(server.bodies(kInitPath)[0], "language=english"));

    switchLanguage(menu);
    // The default of -1 keeps a setting that was never written apart from a stored 0, which stands
    // for English.
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 1);
    ASSERT_TRUE(stepUntil([this] { return initRequests() == 2; }));
    EXPECT_TRUE(contains(server.bodies(kInitPath)[1], "language=korean"));
    EXPECT_EQ(menu->text("yes"), "네");

    switchLanguage(menu);
    EXPECT_EQ(settings().getIntegerForKey("is_korean", -1), 0);
    ASSERT_TRUE(stepUntil([this] { return initRequests() == 3; }));
    EXPECT_TRUE(contains(server.bodies(kInitPath)[2], "language=english"));
    // The header was built once.
    int setups = 0;
    // Three answers have arrived by now, and each could have added buttons. Counting the settings
    // buttons catches a second one that a lookup by tag would miss.
    for (const auto& child : menu->getHeaderMenu()->getChildren())
        if (child->getTag() == MainScene::kSetupTag) ++setups;
    EXPECT_EQ(setups, 1);
}

TEST_F(MainMenuHeader, TheNewAnswerAfterALanguageSwitchOffersItsEventsAgain) {
    InitAnswer answer;
    answer.events = 1;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    auto* first = menu->getChildByTag(MainScene::kEventPopupTag);
    ASSERT_NE(first, nullptr);
    // The way of closing matters: the close button would store a sleep time for the event, and
    // then it could not be expected again after the second answer.
    harness.pressBack();  // taken away without putting it to sleep
    harness.step();
    ASSERT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    menu->language_call(nullptr);
    ASSERT_TRUE(stepUntil([this] { return initRequests() == 2; }));
    ASSERT_TRUE(stepUntil([menu] { return menu->getChildByTag(MainScene::kEventPopupTag); }));
}

TEST_F(MainMenuHeader, ThePrivacyEntryOpensThePageInTheCurrentLanguageAndKeepsTheSettingsOpen) {
    struct Case {
        bool korean;
        const char* page;
    };
    for (const Case c : {Case{false, "showWebView https://policy.example.org/policy/en/privacy/"},
                         Case{true, "showWebView https://policy.example.org/policy/kr/privacy/"}}) {
        SCOPED_TRACE(c.korean);
        setKorean(c.korean);
        // Drops the host calls of the previous round, so the page found below was opened in this
        // one.
        hostBridge->clearCalls();
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(tapItem(options->getMenu(), OptionPopup::kPrivacyEntry));
        ASSERT_TRUE(answerGate(harness));
        EXPECT_TRUE(hostCalled(c.page));
        // Compared with the earlier pointer, so the panel must be the same one left open and not a
        // new one.
        EXPECT_EQ(menu->getChildByTag(MainScene::kOptionTag), options);
        EXPECT_EQ(menu->getChildByTag(MainScene::kQuestionTag), nullptr);
        const auto lines = harness.logLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return contains(l, "MainScene.cpp [") && contains(l, " , Button Index : 2");
        }));
    }
}

}  // namespace
}  // namespace game::test
