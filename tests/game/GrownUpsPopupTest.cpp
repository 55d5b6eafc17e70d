// The grown-ups' settings: reached from the options popup only through the gate, their words
// in both languages, music, voices and effects turned off one by one where the sounds start,
// the rides a day and counting again.
#include "GateTaps.h"
#include "GrownUpsPopup.h"
#include "LocalDate.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "RideLimit.h"
#include "SettingsKeys.h"
#include "engine/audio/MusicEngine.h"
#include "engine/scene/Label.h"

namespace game::test {
namespace {

// Builds on MenuTest with a pinned day, a ready server answer and one call that walks from the
// options popup through the gate to the panel. The tests then tap the panel's items and check the
// outcome in the settings store, the recorded sounds and the words on screen.
class GrownUps : public MenuTest {
  protected:
    void SetUp() override {
        // The base set-up goes first, so the day and the server's answer are laid over what it
        // prepares. With the day pinned, a test that runs across midnight still counts its rides
        // on a single date.
        MenuTest::SetUp();
        LocalDate::setToday([] { return std::string("2027-01-01"); });
        server.setAnswer(InitAnswer{}.json());
    }
    void TearDown() override {
        // The day is set through a static hook, so it would carry over into the next test if it
        // were not cleared here.
        LocalDate::setToday(nullptr);
        MenuTest::TearDown();
    }
    // Settings -> For grown-ups, and the gate ended as asked; the panel, if it opened.
    GrownUpsPopup* openPanel(MainScene* menu, GateEnd end) {
        EXPECT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
        // The ASSERT macros return without a value, which does not compile in a method returning a
        // pointer. So this expects, then leaves by hand before the null popup is used.
        EXPECT_NE(options, nullptr);
        if (!options) return nullptr;
        EXPECT_TRUE(tapItem(options->getMenu(), OptionPopup::kGrownUpsEntry));
        EXPECT_EQ(menu->getChildByTag(MainScene::kOptionTag), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainScene::kGrownUpsTag), nullptr);  // not before the gate
        // For Closed and WrongPick, true only means that the tap landed; for Answered the gate
        // must also have gone. Whether the panel opened is told by the look-up below, which gives
        // null after a refusal.
        EXPECT_TRUE(endGate(harness, end));
        harness.step();
        return menu->getChildByTag<GrownUpsPopup>(MainScene::kGrownUpsTag);
    }
    // Collects depth first, a node's own text before its children's. The root must not be null,
    // since its children are read without a check.
    static std::vector<std::string> labelsOf(eng::Node* root) {
        std::vector<std::string> out;
        if (auto* label = dynamic_cast<eng::Label*>(root)) out.push_back(label->getString());
        for (const auto& child : root->getChildren())
            for (auto& text : labelsOf(child.get())) out.push_back(text);
        return out;
    }
    static bool hasLabel(eng::Node* root, const std::string& text) {
        const auto labels = labelsOf(root);
        // The whole text has to match: "Rides today: 0" is not found in a label reading "Rides
        // today: 01".
        return std::find(labels.begin(), labels.end(), text) != labels.end();
    }
};

TEST_F(GrownUps, OpenOnlyOnceTheGateIsAnsweredWithWordsInTheMenusLanguage) {
    struct Case {
        bool korean;
        const char* entry;
        const char* title;
        const char* limit;
        const char* today;
    };
    for (const Case c :
         {Case{true, "보호자", "보호자 설정", "하루에 탈 수 있는 횟수", "오늘 탄 횟수: 0"},
          Case{false, "For grown-ups", "For grown-ups", "Rides a day", "Rides today: 0"}}) {
        SCOPED_TRACE(c.korean);
        setKorean(c.korean);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        auto* options = menu->getChildByTag<OptionPopup>(MainScene::kOptionTag);
        ASSERT_NE(options, nullptr);
        eng::Node* entry = itemUnder(options->getMenu(), OptionPopup::kGrownUpsEntry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getPosition(), eng::Vec2(334, 99));
        EXPECT_TRUE(hasLabel(entry, c.entry));
        // The popup is closed again because openPanel taps the set-up button itself and expects to
        // start from the bare menu.
        ASSERT_TRUE(tapItem(options->getMenu(), OptionPopup::kCloseTag));

        // The wrong pick comes last, so any wait it brings falls after the loop, where the clock
        // is moved on, and not between the two refusals.
        for (GateEnd refused : {GateEnd::Closed, GateEnd::WrongPick})
            EXPECT_EQ(openPanel(menu, refused), nullptr);
        harness.advance(11);  // past any wait the gate asks for after a wrong pick
        GrownUpsPopup* panel = openPanel(menu, GateEnd::Answered);
        ASSERT_NE(panel, nullptr);
        for (const char* text : {c.title, c.limit, c.today})
            EXPECT_TRUE(hasLabel(panel, text)) << text;
        // The back key closes it as it closes the other popups.
        harness.pressBack();
        harness.step();
        EXPECT_EQ(menu->getChildByTag(MainScene::kGrownUpsTag), nullptr);
    }
}

TEST_F(GrownUps, EachKindTurnsOffOnlyItsOwnSoundsAndTheSoundSwitchStillSilencesAll) {
    // The main menu starts its tune (music), the engine loop (an effect) and after 4 s a
    // bus voice (voices).
    struct Case {
        const char* name;
        // The first four flags are what is set before the menu opens, the last three what must
        // then be heard. In the last row the sound switch takes away the loop and the voice, while
        // the tune is still expected to play.
        bool music, voices, effects, soundSwitch;
        bool tune, loop, voice;
    };
    for (const Case c : {Case{"all on", true, true, true, true, true, true, true},
                         Case{"music off", false, true, true, true, false, true, true},
                         Case{"voices off", true, false, true, true, true, true, false},
                         Case{"effects off", true, true, false, true, true, false, true},
                         Case{"sound switch off", true, true, true, false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        // The three kinds are written straight to the store before the menu is opened, so they
        // already hold when its sounds start.
        settings().setBoolForKey(SettingsKeys::kMusicOn, c.music);
        settings().setBoolForKey(SettingsKeys::kVoicesOn, c.voices);
        settings().setBoolForKey(SettingsKeys::kEffectsOn, c.effects);
        settings().flush();
        util().soundEnabled = c.soundSwitch;
        // All rows share one backend, so the calls of the row before must go, or the loop would
        // count as started twice.
        backend->clearCalls();
        // A tune left over from the row before would pass for this row's: "music off" follows "all
        // on", and would find music still playing.
        eng::MusicEngine::shared().stopBackgroundMusic();
        ASSERT_NE(openMenu(), nullptr);
        // Half a second past the 4 s at which the bus voice is due.
        harness.advance(4.5);
        EXPECT_EQ(backend->musicState() == eng::PlaybackState::Playing, c.tune);
        EXPECT_EQ(timesPlayed("sound/eff_common_main_bus.mp3") == 1, c.loop);
        // Any of the three clips may be the one that plays, so their starts are added up and the
        // sum is compared with one.
        int voices = 0;
        for (const char* v :
             {"sound/eff_common_main_bimo_1.mp3", "sound/eff_common_main_bimo_2.mp3",
              "sound/eff_common_main_bimo_3.mp3"})
            voices += timesPlayed(v);
        EXPECT_EQ(voices == 1, c.voice);
    }
}

TEST_F(GrownUps, TogglesAreStoredAtOnceAndMusicStopsAndComesBackInTheMenu) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    GrownUpsPopup* panel = openPanel(menu, GateEnd::Answered);
    ASSERT_NE(panel, nullptr);
    // Music must be playing beforehand, or finding it stopped after the tap would prove nothing.
    ASSERT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    struct Case {
        int kind;
        const char* key;
    };
    for (const Case c : {Case{GrownUpsPopup::kMusic, SettingsKeys::kMusicOn},
                         Case{GrownUpsPopup::kVoices, SettingsKeys::kVoicesOn},
                         Case{GrownUpsPopup::kEffects, SettingsKeys::kEffectsOn}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(panel->isShownOn(c.kind));
        ASSERT_TRUE(tapItem(panel->getMenu(), c.kind));
        EXPECT_FALSE(panel->isShownOn(c.kind));
        // A fresh store on the same file: flushed, not only held in memory.
        eng::SettingsStore reread;
        ASSERT_TRUE(reread.open(settings().path()));
        EXPECT_FALSE(reread.getBoolForKey(c.key, true));
        // Only the music is looked at right after its tap, as it is the one sound known to be
        // running at this point.
        if (c.kind == GrownUpsPopup::kMusic) {
            EXPECT_NE(backend->musicState(), eng::PlaybackState::Playing);
        }
    }
    // The loop has left music off, so this second tap turns it on again, and the tune must return
    // without the menu being reopened.
    ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kMusic));
    EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
    EXPECT_EQ(music(), "back.mp3");
}

TEST_F(GrownUps, RidesADayAreChosenAndTodaysCountStartsAgain) {
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    GrownUpsPopup* panel = openPanel(menu, GateEnd::Answered);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->shownLimit(), 0);
    // Zero is shown at first and comes last here, so each tap changes the value. An item's tag is
    // the base plus its limit: the choice of 3 rides is kLimitTagBase + 3.
    for (int limit : {1, 2, 3, 5, 0}) {
        ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kLimitTagBase + limit));
        EXPECT_EQ(RideLimit::limit(), limit);
        EXPECT_EQ(panel->shownLimit(), limit);
    }
    // With a limit of 2, the two rides counted next reach it exactly. The reset then brings the
    // count to 0, which is below 2 again.
    ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kLimitTagBase + 2));
    RideLimit::countRide();
    RideLimit::countRide();
    EXPECT_TRUE(RideLimit::isReached());
    ASSERT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kResetTag));
    EXPECT_EQ(RideLimit::ridesToday(), 0);
    EXPECT_FALSE(RideLimit::isReached());
    // The same panel is still open, so its label has to be rewritten in place by the reset.
    EXPECT_TRUE(hasLabel(panel, "Rides today: 0"));
}

}  // namespace
}  // namespace game::test
