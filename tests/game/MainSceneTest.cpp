// The main menu's start: the init-data request and what its answer leads to, the loading
// cover, the engine loop and voices, the start bar, the back key.
#include "MainSceneTest.h"
#include "GateTaps.h"

#include "CommonPopup.h"
#include "OfflinePlay.h"
#include "OptionPopup.h"
#include "SelectCharacterScene.h"
#include "SettingsKeys.h"
#include "ToastBox.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/skeleton/SkeletonNode.h"

namespace game::test {
namespace {

// Follows the menu from its opening to the scene after it. The host's connection, the server's
// answer and the settings are prepared first, because the menu reads them while it starts.
// openMenu() then brings it up, while tests that need to look in before the answer is dealt with
// run the scene themselves. Time moves only through the harness, so delays, fades and voices can
// be checked at exact moments. What the menu did is read from its tagged children, the sounds
// played, the reports sent and the count of selection scenes.
class MainMenu : public MenuTest {};

TEST_F(MainMenu, NoNetworkShowsTheNetworkErrorNoticeWithoutRequestingAndItBlocksTheMenu) {
    hostBridge->setNetworkConnected(false);  // wifi is off too
    harness.run(MainScene::createScene());
    MainScene* menu = mainScene;
    ASSERT_NE(menu, nullptr);
    harness.advance(0.5);
    auto* notice = menu->getChildByTag<CommonPopup>(MainScene::kNetworkErrorTag);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getVariant(), CommonPopup::NETWORK_ERROR);
    EXPECT_EQ(notice->getLocalZOrder(), 190);
    // Without a connection nothing is requested, so no loading cover may be left waiting for an
    // answer.
    EXPECT_EQ(menu->getChildByTag(MainScene::kLoadingTag), nullptr);
    EXPECT_EQ(initRequests(), 0);

    // The start bar underneath cannot be reached.
    harness.tapNode(menu->getHeaderMenu()->getChildByName("start"));
    // A start that had been accepted would have set the flag by now, so the notice must have
    // caught the tap.
    harness.advance(1.5);
    EXPECT_FALSE(menu->isStarting());
}

// No network, a request that fails or an answer that cannot be used: the notice's button
// leads on to the menu, where the child plays without the header's ways out, their report,
// the events and promotions.
TEST_F(MainMenu, OfflineTheNoticesButtonLeadsOnToTheMenuWithoutWaysOutOrPromotions) {
    // Four ways to end at the same notice. Only the first sends no request at all; the others fail
    // on the status, on the parsing, and on a well-formed answer that lacks the service status.
    const struct {
        const char* what;
        bool connected;
        std::string answer;
    } cases[] = {
        {"no network", false, ""},
        {"the request fails", true, ""},  // status 500
        {"not JSON", true, "not json"},
        {"no service status", true, R"({"popup_period":1,"event_info":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hostBridge->setNetworkConnected(c.connected);
        server.setAnswer(c.answer);
        // The reports add up over the four cases, so each case compares with the count before its
        // own menu instead of with zero.
        const std::size_t showsBefore = reports("show").size();
        harness.run(MainScene::createScene());
        MainScene* menu = mainScene;
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(stepUntil([menu] { return menu->getChildByTag(MainScene::kNetworkErrorTag); }));
        // The failure alone does not make the menu offline. That state begins with the tap on the
        // notice's button.
        EXPECT_FALSE(menu->isOffline());
        ASSERT_TRUE(
            tapItem(menu->getChildByTag(MainScene::kNetworkErrorTag), CommonPopup::kButtonTag));
        // Gives a late quit, popup or report time to show itself before its absence is checked.
        harness.advance(2.0);
        EXPECT_FALSE(isQuitRequested());
        EXPECT_TRUE(menu->isOffline());
        EXPECT_EQ(menu->getChildByTag(MainScene::kNetworkErrorTag), nullptr);
        eng::Menu* header = menu->getHeaderMenu();
        EXPECT_EQ(header->getChildByTag(MainScene::kMoreAppsTag), nullptr);
        EXPECT_EQ(header->getChildByTag(MainScene::kYoutubeTag), nullptr);
        EXPECT_EQ(menu->getChildByName("button_ad"), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
        EXPECT_NE(header->getChildByTag(MainScene::kSetupTag), nullptr);  // language, sound
        EXPECT_EQ(reports("show").size(), showsBefore);
        // The child plays.
        const int before = selectionScenes;
        harness.tapNode(header->getChildByName("start"));
        harness.advance(1.5);
        EXPECT_EQ(selectionScenes, before + 1);
    }
}

// The setting off for good, or the switch for one run: the notice ends the app.
class MainMenuOfflinePlayOff : public MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MainMenuOfflinePlayOff, TheNetworkNoticeEndsTheApp) {
    // The parameter picks one of two independent ways to turn offline play off: true stores the
    // lasting setting, false sets the switch for this run. Either must be in place before the
    // notice's button is tapped.
    if (GetParam())
        settings().setBoolForKey(SettingsKeys::kOfflinePlay, false);
    else
        OfflinePlay::setQuitWhenOffline(true);
    hostBridge->setNetworkConnected(false);
    harness.run(MainScene::createScene());
    MainScene* menu = mainScene;
    ASSERT_NE(menu, nullptr);
    harness.advance(0.5);
    // The notice by itself must not end the app, so the quit below is the work of the button.
    EXPECT_FALSE(isQuitRequested());
    ASSERT_TRUE(tapItem(menu->getChildByTag(MainScene::kNetworkErrorTag), CommonPopup::kButtonTag));
    EXPECT_TRUE(isQuitRequested());
    EXPECT_FALSE(menu->isOffline());
}

INSTANTIATE_TEST_SUITE_P(SettingOrSwitch, MainMenuOfflinePlayOff, ::testing::Bool(),
                         [](const auto& info) {
                             // GoogleTest does not allow spaces in these names, so they are
                             // written as one word. They appear in the test list in place of 0 and
                             // 1.
                             return info.param ? "TheSettingOff" : "QuitWhenOfflineThisRun";
                         });

// Offline until a request succeeds: a later menu's, or the same menu's after the language
// switch, brings the header's ways out and the promotions.
TEST_F(MainMenu, ALaterMenusRequestThatSucceedsBringsTheWaysOutAndPromotions) {
    for (const bool laterMenu : {true, false}) {
        SCOPED_TRACE(laterMenu ? "a later menu" : "the language switch");
        // An empty answer makes the request fail, so both rounds start from a menu that has gone
        // offline.
        server.setAnswer("");
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(
            tapItem(menu->getChildByTag(MainScene::kNetworkErrorTag), CommonPopup::kButtonTag));
        ASSERT_TRUE(menu->isOffline());
        InitAnswer answer;
        answer.events = 1;
        server.setAnswer(answer.json());
        if (laterMenu) {
            // The new menu replaces the old one, so the pointer has to be replaced as well before
            // it is used again.
            menu = openMenu();
            ASSERT_NE(menu, nullptr);
        } else {
            menu->language_call(nullptr);
            // The condition below is also true before a cover has been put up. Letting time pass
            // first keeps it from succeeding before the new request has begun.
            harness.advance(1.1);
            ASSERT_TRUE(stepUntil([menu] { return !menu->getChildByTag(MainScene::kLoadingTag); }));
        }
        EXPECT_FALSE(menu->isOffline());
        eng::Menu* header = menu->getHeaderMenu();
        for (int tag : {MainScene::kMoreAppsTag, MainScene::kYoutubeTag, MainScene::kSetupTag})
            EXPECT_NE(header->getChildByTag(tag), nullptr) << tag;
        EXPECT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
        // The flag falls once an answer has been used to build the menu; it stays set under
        // maintenance.
        EXPECT_FALSE(menu->isFirstSetup());
    }
}

TEST_F(MainMenu, AFailedRequestShowsTheNetworkErrorNoticeAndNoHeader) {
    server.setAnswer("");  // status 500
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The request did go out here, which tells this case from the one without a network, where the
    // same notice comes with no request.
    EXPECT_EQ(initRequests(), 1);
    EXPECT_NE(menu->getChildByTag(MainScene::kNetworkErrorTag), nullptr);
    EXPECT_EQ(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag), nullptr);
}

TEST_F(MainMenu, WifiAloneCountsAsConnected) {
    hostBridge->setWifiConnected(true);
    // One of the two connections is enough: with the network reported off but wifi on, the menu
    // sends its request and shows no notice.
    hostBridge->setNetworkConnected(false);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(initRequests(), 1);
    EXPECT_EQ(menu->getChildByTag(MainScene::kNetworkErrorTag), nullptr);
}

TEST_F(MainMenu, MaintenanceShowsOnlyTheMaintenanceNoticeWhoseButtonEndsTheApp) {
    InitAnswer answer;
    // Events and a promotion are in the answer on purpose. Their popups must stay away because of
    // the maintenance, not for lack of content.
    answer.active = 0;
    answer.events = 2;
    answer.popups = 1;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);

    CommonPopup* notice = nullptr;
    // Looks through the children by type. If there were several notices, the last would be the one
    // checked.
    for (const auto& child : menu->getChildren())
        if (auto* popup = dynamic_cast<CommonPopup*>(child.get())) notice = popup;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getVariant(), CommonPopup::MAINTENANCE);
    EXPECT_EQ(notice->getLocalZOrder(), 180);
    EXPECT_EQ(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    EXPECT_TRUE(menu->isFirstSetup());

    ASSERT_TRUE(tapItem(notice, CommonPopup::kButtonTag));
    EXPECT_TRUE(isQuitRequested());
}

TEST_F(MainMenu, ANewerServerVersionAsksForTheUpdateAndAnEqualOneDoesNot) {
    struct Case {
        int server, installed;
        bool asks;
    };
    // An equal version, 5 against 5, asks nothing. One step newer on the server, 6 against 5, is
    // enough to ask.
    for (const Case c : {Case{5, 5, false}, Case{6, 5, true}}) {
        SCOPED_TRACE(c.server);
        hostBridge->setVersionCode(c.installed);
        InitAnswer answer;
        answer.versionCode = c.server;
        server.setAnswer(answer.json());
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        auto* question = menu->getChildByTag<ToastBox>(MainScene::kQuestionTag);
        EXPECT_EQ(question != nullptr, c.asks);
        EXPECT_EQ(menu->isUpdateRequired(), c.asks);
        // The settings button is missing exactly when the question is asked, so an outdated app
        // gets no finished header behind it.
        EXPECT_EQ(menu->getHeaderMenu()->getChildByTag(MainScene::kSetupTag) == nullptr, c.asks);
        if (!c.asks) continue;

        EXPECT_EQ(question->getLocalZOrder(), 180);
        // From now on the back key does nothing: no quit question, the box stays.
        harness.pressBack();
        harness.advance(0.5);
        EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
        // The same pointer as before: the box was neither closed nor replaced by the back key.
        EXPECT_EQ(menu->getChildByTag(MainScene::kQuestionTag), question);

        ASSERT_TRUE(tapItem(question->getButtonMenu(), 0));
        // The update leads out of the app, so the gate comes first here too. Only after it do the
        // host call and the quit follow.
        ASSERT_TRUE(answerGate(harness));
        EXPECT_TRUE(hostCalled("forceUpdateApp"));
        EXPECT_TRUE(isQuitRequested());
    }
}

TEST_F(MainMenu, TheGoodPathBuildsTheMenuAndTheHeaderOnce) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(music(), "back.mp3");
    EXPECT_FALSE(menu->isFirstSetup());
    // The height is measured down from the top of the 614 high design: 614 - 375 gives y = 239.
    EXPECT_EQ(menu->getMenuSkeleton()->getPosition(), eng::Vec2(438, 614 - 375));
    EXPECT_FALSE(menu->getMenuSkeleton()->isEmpty());
    eng::Menu* header = menu->getHeaderMenu();
    for (int tag : {MainScene::kMoreAppsTag, MainScene::kYoutubeTag, MainScene::kSetupTag})
        EXPECT_NE(header->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(header->getChildByTag(MainScene::kSetupTag)->getPosition(), eng::Vec2(967, 605));
    EXPECT_EQ(Util::getInstance()->gameInfo.backgroundImage, "main/bus_main_back.jpg");

    // The more-apps icon's showing is reported from the home screen.
    ASSERT_TRUE(waitForReports("show", 1));
    const std::string show = reports("show").front();
    EXPECT_TRUE(contains(show, "home=1")) << show;
    EXPECT_TRUE(contains(show, "popup=0")) << show;
    EXPECT_TRUE(contains(show, "popup_package=com.example.more")) << show;
    EXPECT_TRUE(contains(show, "package=com.example.busride")) << show;
}

TEST_F(MainMenu, TheLoadingCoverSwallowsTouchesUntilTheAnswerArrives) {
    // Must be set before the scene runs, or the answer could arrive before the cover has been
    // looked at.
    server.setHeld(true);
    harness.run(MainScene::createScene());
    MainScene* menu = mainScene;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(stepUntil([&] { return initRequests() == 1; }));
    eng::Node* cover = menu->getChildByTag(MainScene::kLoadingTag);
    ASSERT_NE(cover, nullptr);
    // 185 lies between the settings at 180 and the network notice at 190, so a notice shown while
    // loading would be on top.
    EXPECT_EQ(cover->getLocalZOrder(), 185);
    EXPECT_NE(cover->getChildByName("spinner"), nullptr);

    harness.tapNode(menu->getHeaderMenu()->getChildByName("start"));
    harness.advance(1.5);
    EXPECT_FALSE(menu->isStarting());
    EXPECT_EQ(selectionScenes, 0);

    server.setHeld(false);
    ASSERT_TRUE(stepUntil([&] { return !menu->getChildByTag(MainScene::kLoadingTag); }));
    // The same tap that did nothing under the cover now starts the game, which proves that it was
    // the cover that stopped it.
    harness.tapNode(menu->getHeaderMenu()->getChildByName("start"));
    harness.advance(1.5);
    EXPECT_EQ(selectionScenes, 1);
}

TEST_F(MainMenu, TheEngineLoopAndAVoiceEveryFourSecondsPlayWithTheSoundSwitchOn) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const double opened = harness.now();
    // Time already spent in opening is taken off, so the check falls at 12.5 on the harness clock.
    // A menu that opened at 0.5 would get 12 more seconds. Voices due at about 4, 8 and 12 seconds
    // make the three expected below.
    harness.advance(12.5 - opened);
    EXPECT_EQ(timesPlayed("sound/eff_common_main_bus.mp3"), 1);
    const auto loops = backend->callsOf(Kind::Play);
    ASSERT_FALSE(loops.empty());
    EXPECT_TRUE(loops.front().loop);
    int voices = 0;
    // The voices are summed over the three files, so the test does not depend on which one is
    // chosen each time.
    for (const char* v : {"sound/eff_common_main_bimo_1.mp3", "sound/eff_common_main_bimo_2.mp3",
                          "sound/eff_common_main_bimo_3.mp3"})
        voices += timesPlayed(v);
    EXPECT_EQ(voices, 3);
    // One id for the engine loop and one for each of the three voices. Ids of 0 and above belong
    // to sounds that were really started.
    ASSERT_EQ(menu->getSoundIds().size(), 4u);
    for (int id : menu->getSoundIds()) EXPECT_GE(id, 0);
}

TEST_F(MainMenu, WithTheSoundSwitchOffOnlyTheBackgroundMusicPlays) {
    settings().setBoolForKey("isBackSound", false);
    // Util is thrown away after the setting is written, so the instance the menu uses is made with
    // the switch already off.
    Util::resetInstance();
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    harness.advance(8.5 - harness.now());
    EXPECT_EQ(music(), "back.mp3");
    EXPECT_TRUE(played().empty());
    ASSERT_EQ(menu->getSoundIds().size(), 3u);  // the loop and two voices
    // The loop and the voices still leave an entry each when they are silent, but with -1 in place
    // of a sound's id. Code that uses the list has to expect that value.
    for (int id : menu->getSoundIds()) EXPECT_EQ(id, -1);
}

TEST_F(MainMenu, TheStartBarPressedTwiceStartsOnceStoppingTheLoopAndPlayingTheTitle) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Just past the first voice at four seconds, so there is one for the start to cut off.
    harness.advance(4.2);  // a voice is playing
    eng::Node* start = menu->getHeaderMenu()->getChildByName("start");
    ASSERT_TRUE(harness.tapNode(start));
    harness.tapNode(start);
    menu->game_call(nullptr);  // a third press that a fade would not swallow
    // Three presses and one sound: the second and third were ignored. The third calls the handler
    // directly, so the refusal is the menu's own.
    EXPECT_EQ(timesPlayed("sound/ui_base_4.mp3"), 1);
    EXPECT_EQ(timesPlayed("sound/title_en.mp3"), 1);  // "is_korean" unset: English
    // A list of what can be heard right after the press. The engine loop and the voices must
    // already be gone, so they do not run on under the title narration.
    const auto now = audible();
    EXPECT_EQ(std::count(now.begin(), now.end(), "sound/eff_common_main_bus.mp3"), 0);
    for (const auto& name : now) EXPECT_FALSE(contains(name, "bimo")) << name;
    EXPECT_EQ(std::count(now.begin(), now.end(), "sound/title_en.mp3"), 1);
    harness.advance(1.5);
    EXPECT_EQ(selectionScenes, 1);
    EXPECT_EQ(harness.runningScene()->getName(), "selection-placeholder");
    EXPECT_EQ(music(), "back.mp3");  // goes on into the selection
    EXPECT_EQ(mainScene, nullptr);   // the menu went with its scene
}

TEST_F(MainMenu, TheStartBarLeadsToTheRideSelection) {
    // Takes out the placeholder the other tests land on, so the menu leads to its normal next
    // scene.
    MainScene::setSelectionSceneFactory(nullptr);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness.tapNode(menu->getHeaderMenu()->getChildByName("start")));
    harness.advance(1.5);
    bool selection = false;
    // The selection is a child of the running scene and not the scene itself, so the children are
    // searched by type.
    for (const auto& child : harness.runningScene()->getChildren())
        selection = selection || dynamic_cast<SelectCharacterScene*>(child.get());
    EXPECT_TRUE(selection);
}

TEST_F(MainMenu, TheKoreanTitleNarrationFollowsTheLanguage) {
    setKorean(true);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness.tapNode(menu->getHeaderMenu()->getChildByName("start")));
    // Checked right after the tap: the narration starts with the press and does not wait for the
    // fade to end.
    EXPECT_EQ(timesPlayed("sound/title.mp3"), 1);
    EXPECT_EQ(timesPlayed("sound/title_en.mp3"), 0);
}

// The back key closes the top popup in a fixed order, else asks whether to quit.
TEST_F(MainMenu, TheBackKeyClosesPopupsInOrderThenAsksWhetherToQuit) {
    InitAnswer answer;
    answer.events = 2;
    answer.popups = 1;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    Util* util = Util::getInstance();

    // Event 1 is up: back shows event 2, not the quit question.
    ASSERT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    // An event stays in the list while its popup is up, so both are still there. Closing the popup
    // takes it out and brings the next one, which is why one back press leaves a count of 1 and
    // again a popup.
    ASSERT_EQ(util->eventList.size(), 2u);
    harness.pressBack();
    harness.step();
    ASSERT_EQ(util->eventList.size(), 1u);
    EXPECT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
    // Event 2 gone: the cross-promotion follows, and back closes it.
    harness.pressBack();
    harness.step();
    EXPECT_TRUE(util->eventList.empty());
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    ASSERT_NE(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    harness.pressBack();
    harness.step();
    EXPECT_EQ(menu->getChildByTag(MainScene::kAdPopupTag), nullptr);
    // Closing the last popup uses up the key press. The quit question needs a further press with
    // nothing open.
    EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);

    // Settings, then the language question over it: back closes them one by one.
    ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
    ASSERT_NE(menu->getChildByTag(MainScene::kOptionTag), nullptr);
    // Called directly so that the settings stay open under the question; the panel's own language
    // entry would have closed them first.
    menu->changeLanguage();
    ASSERT_NE(menu->getChildByTag(MainScene::kQuestionTag), nullptr);
    harness.pressBack();
    harness.step();
    // The order is fixed and does not follow what lies on top: the settings go first, although the
    // question was opened after them. The next press closes the question.
    EXPECT_EQ(menu->getChildByTag(MainScene::kOptionTag), nullptr);
    EXPECT_NE(menu->getChildByTag(MainScene::kQuestionTag), nullptr);
    harness.pressBack();
    harness.step();
    EXPECT_EQ(menu->getChildByTag(MainScene::kQuestionTag), nullptr);

    // Nothing open: the quit question; back again closes it without quitting.
    harness.pressBack();
    harness.step();
    auto* quit = menu->getChildByTag<ToastBox>(MainScene::kFinishTag);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getName(), "toast");
    // 100 keeps the quit question below the settings at 180 and the notices at 190.
    EXPECT_EQ(quit->getLocalZOrder(), 100);
    harness.pressBack();
    harness.step();
    EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
    EXPECT_FALSE(isQuitRequested());
    // Other keys do nothing.
    harness.pressKey(eng::KeyCode::Space);
    harness.step();
    EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
}

TEST_F(MainMenu, TheQuitQuestionEndsTheAppOnlyOnItsSecondButton) {
    setKorean(false);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    harness.pressBack();
    harness.advance(0.5);
    auto* quit = menu->getChildByTag<ToastBox>(MainScene::kFinishTag);
    ASSERT_NE(quit, nullptr);
    // Read aloud in the player's language; staying is the inviting, pictured answer.
    const std::string voice = "sound/en/narr_finish.mp3";
    EXPECT_EQ(timesPlayed(voice), 1);
    // The buttons carry their index as tag: 0 is staying and 1 is leaving. Swapping them would
    // make the inviting answer the one that quits.
    auto* stay = static_cast<eng::MenuItemSprite*>(quit->getButtonMenu()->getChildByTag(0));
    auto* leave = static_cast<eng::MenuItemSprite*>(quit->getButtonMenu()->getChildByTag(1));
    EXPECT_EQ(stay->getNormalImage()->getColor(), (eng::Color3B{120, 206, 100}));
    EXPECT_NE(stay->getNormalImage()->getChildByName("image/toast/answer_play.png"), nullptr);
    EXPECT_NE(leave->getNormalImage()->getChildByName("image/toast/answer_home.png"), nullptr);
    ASSERT_TRUE(tapItem(quit->getButtonMenu(), 0));  // "no"
    EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
    EXPECT_FALSE(isQuitRequested());
    const auto heard = audible();
    // The narration must stop with the answer and not talk on over the menu.
    EXPECT_EQ(std::find(heard.begin(), heard.end(), voice), heard.end()) << "answered";

    // Written without a flush here, so finding it in the file later shows that the quit itself
    // saved the settings.
    settings().setIntegerForKey("written-before-quitting", 7);
    harness.pressBack();
    harness.advance(0.5);
    quit = menu->getChildByTag<ToastBox>(MainScene::kFinishTag);
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(tapItem(quit->getButtonMenu(), 1));  // "yes"
    EXPECT_TRUE(isQuitRequested());
    // The quit made the settings durable: a second store on the same file sees them.
    eng::SettingsStore reader;
    reader.open(writableDir() + "settings.sqlite");
    EXPECT_EQ(reader.getIntegerForKey("written-before-quitting", 0), 7);
}

TEST_F(MainMenu, AHostResumeOffersTheNextEventAfterAShortDelay) {
    InitAnswer answer;
    answer.events = 2;
    server.setAnswer(answer.json());
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    Util* util = Util::getInstance();
    ASSERT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    // The child followed event 1's link: the popup went without calling back.
    auto* first = menu->getChildByTag(MainScene::kEventPopupTag);
    harness.advance(0.4);  // grown in
    ASSERT_TRUE(tapItem(first, 10));
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    // Following the link does not take event 1 off the list. That happens when the menu moves on
    // after the resume.
    ASSERT_EQ(util->eventList.size(), 2u);

    menu->onResume();
    // Nothing may come up after 0.2 seconds, but after 0.4 the next event must be there, so the
    // delay has to lie between the two.
    harness.advance(0.2);
    EXPECT_EQ(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
    harness.advance(0.2);
    EXPECT_EQ(util->eventList.size(), 1u);
    EXPECT_NE(menu->getChildByTag(MainScene::kEventPopupTag), nullptr);
}

TEST_F(MainMenu, TheGlobalPointsAtTheLiveMenuOnly) {
    {
        // The scene is created but never run, so this handle is what keeps it alive. At the
        // closing brace the menu goes with it and must clear the global, or later callers would
        // reach a dead menu.
        auto scene = MainScene::createScene();
        EXPECT_NE(mainScene, nullptr);
    }
    EXPECT_EQ(mainScene, nullptr);
}

}  // namespace
}  // namespace game::test
