// The grown-ups' gate before every way out of the game: each way is gated, a right answer
// opens the page once, a wrong one or a close opens nothing and leaves the scene as it
// was, reports go out gate or not, the words follow the language, taps by chance pass once
// in sixteen, and the setting and the run's switch turn it off.
#include "AdAppPopup.h"
#include "EventAppPopup.h"
#include "GateTaps.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "PrivacyPopupScene.h"
#include "ToastBox.h"
#include "engine/audio/AudioBackend.h"
#include "engine/scene/Label.h"

#include <set>

namespace game::test {
namespace {

// Fixture for the tests that need a running menu. Each way out is described once in waysOut and
// reached by simulated taps, so a test meets the gate as a player would and judges the result by
// the calls the host recorded.
class ParentalGateTest : public MenuTest {
  protected:
    // The switch is static and outlives a test. The last test ends with it on, and without this
    // reset a test run after that one would get no gate at all.
    void TearDown() override {
        ParentalGate::setSwitchedOff(false);
        MenuTest::TearDown();
    }

    // Host calls that open something (the queries of network and identity left out).
    std::vector<std::string> pagesAsked() const {
        // Keeps calls in the order they were made, repeats included, so comparing with a
        // one-element list also proves that a page was asked for only once. rfind with position 0
        // matches at the very start of the call or not at all.
        std::vector<std::string> pages;
        for (const auto& call : hostBridge->calls())
            for (const char* kind :
                 {"showWebView", "moveWebView", "moveAppStore", "moveYoutube", "forceUpdateApp"})
                if (call.rfind(kind, 0) == 0) pages.push_back(call);
        return pages;
    }

    MainScene* openMenuWith(InitAnswer answer) {
        // Set ahead of openMenu, so that the menu opens on this answer and not on the one of an
        // earlier case.
        server.setAnswer(answer.json());
        return openMenu();
    }
    bool tapHeader(MainScene* menu, int tag) { return tapItem(menu->getHeaderMenu(), tag); }
    // Settings, then its privacy entry.
    bool tapPrivacyEntry(MainScene* menu) {
        // The settings popup is looked up only once the tap on its button has succeeded.
        if (!tapHeader(menu, MainScene::kSetupTag)) return false;
        return tapItem(menu->getChildByTag(MainScene::kOptionTag), OptionPopup::kPrivacyEntry);
    }
    // The popup grown in, then its main button.
    bool tapPopupButton(MainScene* menu, int popupTag) {
        eng::Node* popup = menu->getChildByTag(popupTag);
        if (!popup) return false;
        harness.advance(0.4);
        // The event popup is tapped through this same tag, so both popups must keep their main
        // button under it.
        return tapItem(popup, AdAppPopup::kMainButtonTag);
    }
    // Sets the language itself and leaves it set. The terms link switches to Korean, so it stands
    // in the list after the settings' privacy entry, which expects an English page.
    bool tapConsentLink(int korean, int tag) {
        setKorean(korean == 1);
        harness.run(PrivacyPopupScene::createScene());
        return tapItem(harness.runningScene(), tag);
    }

    // A way out: what a finger does to reach it, and the one page it asks the host for.
    struct Way {
        const char* name;
        // Returns false when something on the path could not be tapped, which tells a broken path
        // from a missing gate.
        std::function<bool()> reach;
        // The whole host call, argument included, so a right kind of page with a wrong address
        // fails too.
        std::string page;
    };
    // The lambdas run after this function has returned, so they capture the answers by value;
    // captured by reference, the local answers would be gone by then.
    std::vector<Way> waysOut() {
        InitAnswer plain;
        InitAnswer withEvent;
        withEvent.events = 1;
        InitAnswer withPopup;
        withPopup.popups = 1;
        InitAnswer newer;
        newer.versionCode = 99;
        return {
            {"more-apps icon",
             [=, this] { return tapHeader(openMenuWith(plain), MainScene::kMoreAppsTag); },
             "moveAppStore com.example.more"},
            {"video icon",
             [=, this] { return tapHeader(openMenuWith(plain), MainScene::kYoutubeTag); },
             "moveYoutube https://video.example.org/channel"},
            {"privacy entry of the settings",
             [=, this] { return tapPrivacyEntry(openMenuWith(plain)); },
             "showWebView https://policy.example.org/policy/en/privacy/"},
            {"event popup's button",
             [=, this] {
                 return tapPopupButton(openMenuWith(withEvent), MainScene::kEventPopupTag);
             },
             "moveWebView https://events.example.org/1"},
            {"cross-promotion store button",
             [=, this] { return tapPopupButton(openMenuWith(withPopup), MainScene::kAdPopupTag); },
             "moveAppStore com.example.app1"},
            {"update question",
             [=, this] {
                 // Version 1 has to be in place before the menu opens: the answer's 99 is then the
                 // newer one and the update question comes up.
                 hostBridge->setVersionCode(1);
                 MainScene* menu = openMenuWith(newer);
                 // Either pointer may be null here; the last line turns that into a plain false
                 // instead of a crash.
                 auto* box =
                     menu ? menu->getChildByTag<ToastBox>(MainScene::kQuestionTag) : nullptr;
                 harness.advance(0.4);  // popped in
                 return box && tapItem(box->getButtonMenu(), 0);
             },
             "forceUpdateApp"},
            {"consent terms link",
             [this] { return tapConsentLink(1, PrivacyPopupScene::kTermsViewTag); },
             "showWebView https://policy.example.org/policy/kr/service/"},
            {"consent privacy link",
             [this] { return tapConsentLink(0, PrivacyPopupScene::kPrivacyViewTag); },
             "showWebView https://policy.example.org/policy/en/privacy/"},
        };
    }
};

TEST_F(ParentalGateTest, EveryWayOutIsGatedAndARightAnswerOpensItOnce) {
    setKorean(false);
    for (const Way& way : waysOut()) {
        SCOPED_TRACE(way.name);
        // Drops the page of the way before, and does it ahead of reach, so that a page opened too
        // early, before the gate is answered, is still caught.
        hostBridge->clearCalls();
        ASSERT_TRUE(way.reach());
        ParentalGate* gate = ParentalGate::current();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getParent(), harness.runningScene()) << "over the whole scene";
        EXPECT_EQ(pagesAsked(), std::vector<std::string>{}) << "nothing before the answer";
        // Half a minute without a tap must leave the very same gate object open, not a fresh one
        // in its place.
        harness.advance(30);
        EXPECT_EQ(ParentalGate::current(), gate) << "no time limit";
        ASSERT_TRUE(answerGate(harness));
        // Equality with a one-element list checks three things at once: that the page opened, that
        // it was the right one and that it opened once.
        EXPECT_EQ(pagesAsked(), std::vector<std::string>{way.page});
    }
}

// The taps outside the gate and on its panel count for nothing: they neither close it nor use up a
// round, so the second case still opens the page with its two right taps.
TEST_F(ParentalGateTest, TapSequencesOnlyTheRightKeyTwiceOpensThePage) {
    enum Tap { Right, Wrong, Close, Back, Outside, OnThePanel };
    const struct {
        // The last tap of a sequence must be the one that ends the gate, since the loop expects an
        // open gate before each tap and none after the last.
        std::vector<Tap> taps;
        bool opens;
    } cases[] = {
        {{Right, Right}, true}, {{Outside, Right, OnThePanel, Outside, Right}, true},
        {{Wrong}, false},       {{Right, Wrong}, false},
        {{Close}, false},       {{Right, Close}, false},
        {{Back}, false},        {{Right, Back}, false},
    };
    setKorean(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        ParentalGate::clearLockout();  // a grown-up who waited after the last wrong pick
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        // Cleared after the menu has opened, so that only calls made from the tap onwards are
        // counted.
        hostBridge->clearCalls();
        ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
        // Counted while the gate is open and compared once it is gone. The two can agree because
        // the gate hangs from the running scene and not from the menu.
        const auto childrenBefore = menu->getChildrenCount();
        for (Tap tap : c.taps) {
            ParentalGate* gate = ParentalGate::current();
            ASSERT_NE(gate, nullptr) << "every tap of a sequence lands on an open gate";
            // The panel sits two levels down, inside the gate's child with tag 0. Its world centre
            // is the reference for the tap on the words.
            const eng::Vec2 panel = eng::Harness::worldCentre(
                gate->getChildByTag(0)->getChildByTag(ParentalGate::kPanelTag));
            switch (tap) {
                case Right:
                    // Read from the gate at each tap, because every round asks a new question: the
                    // two right taps of a sequence may be on different keys.
                    ASSERT_TRUE(tapGate(harness, gate->getRightChoiceTag()));
                    break;
                case Wrong:
                    ASSERT_TRUE(tapGate(harness, wrongChoiceTag(*gate)));
                    break;
                case Close:
                    ASSERT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
                    break;
                case Back:
                    harness.pressBack();
                    harness.step();
                    break;
                case Outside:
                    harness.tap({30, 30});
                    harness.step();
                    break;
                case OnThePanel:
                    harness.tap({panel.x, panel.y + 60});  // on the words
                    harness.step();
                    break;
            }
        }
        EXPECT_EQ(ParentalGate::current(), nullptr);
        // Only the number matters here; which page the video icon opens is checked with the other
        // ways out.
        EXPECT_EQ(pagesAsked().size(), c.opens ? 1u : 0u);
        // The menu as it was: running, sounding, no popup of its own opened or closed (the
        // back key went to the gate alone), nothing muted.
        EXPECT_FALSE(harness.manager().isPaused());
        EXPECT_EQ(menu->getChildrenCount(), childrenBefore);
        EXPECT_EQ(menu->getChildByTag(MainScene::kFinishTag), nullptr);
        EXPECT_EQ(backend->musicState(), eng::PlaybackState::Playing);
        const auto voices = audible();
        EXPECT_NE(std::find(voices.begin(), voices.end(), "sound/eff_common_main_bus.mp3"),
                  voices.end());
        // The voice is one of three clips, so their plays are summed: whichever comes next within
        // the 4.1 seconds raises the sum.
        const int bimo = timesPlayed("sound/eff_common_main_bimo_1.mp3") +
                         timesPlayed("sound/eff_common_main_bimo_2.mp3") +
                         timesPlayed("sound/eff_common_main_bimo_3.mp3");
        harness.advance(4.1);
        EXPECT_GT(timesPlayed("sound/eff_common_main_bimo_1.mp3") +
                      timesPlayed("sound/eff_common_main_bimo_2.mp3") +
                      timesPlayed("sound/eff_common_main_bimo_3.mp3"),
                  bimo)
            << "the voice chain goes on";
    }
}

// Four keys over two rounds give 4 x 4 = 16 pairs, and for a fixed pair of questions exactly one
// of them is right twice.
TEST_F(ParentalGateTest, TapsByChanceOnTheKeysPassOnceInSixteen) {
    // Every pair of keys a child could tap, for a few layouts of the questions.
    setKorean(true);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    for (unsigned seed : {1u, 2u, 77u}) {
        SCOPED_TRACE(seed);
        int passes = 0;
        for (int first = 1; first <= ParentalGate::kChoices; ++first) {
            for (int second = 1; second <= ParentalGate::kChoices; ++second) {
                // Seeded anew for every pair, so that all sixteen are tried on the same two
                // questions. With fresh questions each time the number of passes would be a matter
                // of luck instead of exactly 1.
                ParentalGate::setSeed(seed);
                // Most pairs end in a wrong pick, which shuts the gate for ten seconds; no such
                // time passes between the pairs here.
                ParentalGate::clearLockout();
                hostBridge->clearCalls();
                ASSERT_TRUE(tapHeader(menu, MainScene::kMoreAppsTag));
                ASSERT_TRUE(tapGate(harness, first));
                // A wrong first key has already closed the gate, so the second tap happens only
                // for the four pairs that begin with the right key.
                if (ParentalGate::current()) {
                    ASSERT_TRUE(tapGate(harness, second));
                }
                EXPECT_EQ(ParentalGate::current(), nullptr);
                // Adds the pages and not just a yes or no, so a page opened twice would also spoil
                // the total of 1.
                passes += static_cast<int>(pagesAsked().size());
            }
        }
        EXPECT_EQ(passes, 1);
    }
}

// Plays the draw directly, without a scene. Each picker sees the four numbers but not the words;
// if one did better than blind chance, the numbers themselves would be giving the answer away.
TEST(ParentalGateChance, NoPickerThatIgnoresTheWordsPassesMoreThanOnceInSixteen) {
    using Numbers = std::array<int, ParentalGate::kChoices>;
    // Swaps the two digits: 47 becomes 7 * 10 + 4 = 74. A number such as 40 becomes 4, which is
    // never among the choices.
    auto reversed = [](int n) { return n % 10 * 10 + n / 10; };
    auto has = [](const Numbers& s, int n) { return std::find(s.begin(), s.end(), n) != s.end(); };
    // The first key for which `look` holds (the first key when none does).
    auto firstWhere = [](const Numbers& s, const std::function<bool(int)>& look) {
        for (int i = 0; i < ParentalGate::kChoices; ++i)
            if (look(i)) return i;
        return 0;
    };
    // True when another key has the same digit at this place: 10 compares tens, 1 compares units.
    // With 47 and 42 on the keys, 47 shares its tens digit. The key itself is skipped, or every
    // key would match.
    auto sharesDigitAt = [](const Numbers& s, int i, int place) {
        for (int j = 0; j < ParentalGate::kChoices; ++j)
            if (j != i && (s[j] / place) % 10 == (s[i] / place) % 10) return true;
        return false;
    };
    // Gives the position in s of the number that is wanted-th from below, counted from 0. For 74,
    // 20, 47, 31 the sorted order is 20, 31, 47, 74, so rank 3 finds 74 at key 0 and rank 1 finds
    // 31 at key 3.
    auto rank = [](const Numbers& s, int wanted) {
        // Sorts a copy, because the answer is a position in the unsorted order of the keys.
        Numbers sorted = s;
        std::sort(sorted.begin(), sorted.end());
        return static_cast<int>(std::find(s.begin(), s.end(), sorted[wanted]) - s.begin());
    };
    // A generator of its own with a fixed seed: the random picks repeat from run to run and take
    // nothing from the numbers the questions are drawn from.
    std::mt19937 child(7);
    const struct {
        const char* name;
        // Returns a key from 0 to 3, counted in the same way as the question's right key.
        std::function<int(const Numbers&)> pick;
    } pickers[] = {
        {"random", [&](const Numbers&) { return std::uniform_int_distribution<int>(0, 3)(child); }},
        {"reversed twin",
         [&](const Numbers& s) {
             return firstWhere(s, [&](int i) { return has(s, reversed(s[i])); });
         }},
        {"same tens digit",
         [&](const Numbers& s) {
             return firstWhere(s, [&](int i) { return sharesDigitAt(s, i, 10); });
         }},
        {"same units digit",
         [&](const Numbers& s) {
             return firstWhere(s, [&](int i) { return sharesDigitAt(s, i, 1); });
         }},
        {"largest", [&](const Numbers& s) { return rank(s, 3); }},
        {"smallest", [&](const Numbers& s) { return rank(s, 0); }},
        {"middle", [&](const Numbers& s) { return rank(s, 1); }},
        {"always the first key", [](const Numbers&) { return 0; }},
    };
    constexpr int kGates = 16000;
    for (const auto& picker : pickers) {
        SCOPED_TRACE(picker.name);
        int passes = 0;
        for (unsigned seed = 1; seed <= kGates; ++seed) {
            // One generator per gate, carried through its rounds, so each seed stands for one
            // whole gate.
            std::mt19937 random(seed);
            // Zero is never drawn as a number, so the first round has nothing to avoid.
            int previous = 0;
            bool passed = true;
            // Stops at the first wrong pick, as the gate itself does; a gate is passed only when
            // every round is right.
            for (int round = 0; round < ParentalGate::kRounds && passed; ++round) {
                const ParentalGate::Question q = ParentalGate::drawQuestion(random, previous);
                // The number asked before may not come back on any key, not merely not as the
                // answer.
                ASSERT_FALSE(has(q.numbers, previous)) << "each round asks anew";
                passed = picker.pick(q.numbers) == q.right;
                previous = q.numbers[static_cast<std::size_t>(q.right)];
            }
            passes += passed ? 1 : 0;
        }
        // 1 in 16 is 1000 of 16000, with a standard deviation of 31.
        EXPECT_LT(passes, 1125);
        // Both bounds lie 125 from the expected 1000, about four standard deviations, so ordinary
        // scatter stays inside. A picker that gained from the layout would go over the upper one,
        // and one that the layout worked against would fall below the lower.
        EXPECT_GT(passes, 875) << "chance still passes";
    }
}

// Ties the draw tested on its own to the gate on screen: were the gate to choose its numbers in
// another way, the chance test would say nothing about it.
TEST_F(ParentalGateTest, TheGateAsksWhatItsDrawGivesRoundAfterRound) {
    setKorean(false);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    for (unsigned seed : {3u, 40u, 999u}) {
        SCOPED_TRACE(seed);
        // The seed must be set before the tap, since the gate draws its first question on opening.
        ParentalGate::setSeed(seed);
        // Starts from the gate's seed and makes the same calls, so the two stay in step only while
        // the gate draws once per round and takes nothing else from its generator.
        std::mt19937 mirror(seed);
        ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
        int previous = 0;
        for (int round = 0; round < ParentalGate::kRounds; ++round) {
            ParentalGate* gate = ParentalGate::current();
            ASSERT_NE(gate, nullptr);
            const ParentalGate::Question q = ParentalGate::drawQuestion(mirror, previous);
            for (int i = 0; i < ParentalGate::kChoices; ++i)
                EXPECT_EQ(gate->getNumberAt(ParentalGate::kFirstChoiceTag + i),
                          q.numbers[static_cast<std::size_t>(i)]);
            EXPECT_EQ(gate->getRightChoiceTag(), ParentalGate::kFirstChoiceTag + q.right);
            // Read before the tap, which moves the gate to its next question or closes it. The
            // next draw needs this number in order to avoid it.
            previous = gate->getAskedNumber();
            ASSERT_TRUE(tapGate(harness, gate->getRightChoiceTag()));
        }
    }
}

// Four taps are refused during the ten seconds, and the gate still opens at 10.2, so a refused tap
// does not start the wait over again.
TEST_F(ParentalGateTest, AfterAWrongPickTheGateStaysShutForTenSecondsWithItsPadlockOnTheLink) {
    setKorean(false);
    MainScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Closing it shuts nothing.
    ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
    ASSERT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
    // Succeeds straight after a close, which shows that only a wrong pick shuts the gate.
    ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
    ASSERT_NE(ParentalGate::current(), nullptr);
    ASSERT_TRUE(tapGate(harness, wrongChoiceTag(*ParentalGate::current())));
    const double wrongAt = harness.now();
    // A quick child taps on, on one link and another: each shows the padlock where it tapped.
    for (int tag : {MainScene::kYoutubeTag, MainScene::kMoreAppsTag, MainScene::kYoutubeTag}) {
        SCOPED_TRACE(tag);
        // With the half second at the end of each turn, the taps fall roughly 1, 2.5 and 4 seconds
        // after the wrong pick, well inside the ten.
        harness.advance(1.0);
        ASSERT_TRUE(tapHeader(menu, tag));
        EXPECT_EQ(ParentalGate::current(), nullptr);
        eng::Node* lock = harness.runningScene()->getChildByName(ParentalGate::kPadlockName);
        ASSERT_NE(lock, nullptr);
        const eng::Rect link =
            eng::Harness::worldBoundingBox(menu->getHeaderMenu()->getChildByTag(tag));
        // The padlock is a direct child of the running scene, so its position can be compared with
        // the link's box in world coordinates.
        EXPECT_TRUE(link.containsPoint(lock->getPosition()));
        harness.advance(0.5);
        EXPECT_TRUE(harness.isVisibleOnScreen(lock));
    }
    // The padlock is still visible half a second after a tap and has to be gone by itself two
    // seconds later.
    harness.advance(2.0);
    EXPECT_EQ(harness.runningScene()->getChildByName(ParentalGate::kPadlockName), nullptr);
    // Advances to a fixed moment after the wrong pick, however much time the taps themselves took.
    // The 0.4 seconds further down then lead from 9.8 to 10.2, across the limit.
    harness.advance(wrongAt + 9.8 - harness.now());
    ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
    EXPECT_EQ(ParentalGate::current(), nullptr) << "still shut just before 10 s";
    harness.advance(0.4);
    ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
    ASSERT_NE(ParentalGate::current(), nullptr) << "open again after 10 s";
    EXPECT_TRUE(answerGate(harness));
    // The list was not cleared during this test, so the single entry also shows that no tap before
    // this one opened a page.
    EXPECT_EQ(pagesAsked(),
              std::vector<std::string>{"moveYoutube https://video.example.org/channel"});
}

// The reports are expected although the gate is only ever closed here: they belong to the tap on
// the link, not to the answer.
TEST_F(ParentalGateTest, ClosingLeavesEachPopupAsItWasAndTheReportsGoOutAllTheSame) {
    setKorean(false);
    InitAnswer withEvent;
    withEvent.events = 1;
    InitAnswer withPopup;
    withPopup.popups = 1;
    const struct {
        const char* name;
        InitAnswer answer;
        std::function<bool(MainScene*)> reach;
        // -1 when the way has no popup; the check of the popup is then skipped.
        int popupTag;
        bool popupStays;  // the privacy entry keeps the settings open; the others close
        // Null when no report is expected; otherwise the kind to look up, with reportPart as text
        // that one of the new reports must contain.
        const char* report;
        const char* reportPart;
    } cases[] = {
        {"more-apps icon", InitAnswer{},
         [this](MainScene* m) { return tapHeader(m, MainScene::kMoreAppsTag); }, -1, false, "click",
         "click_package=com.example.more"},
        {"privacy entry", InitAnswer{}, [this](MainScene* m) { return tapPrivacyEntry(m); },
         MainScene::kOptionTag, true, nullptr, nullptr},
        {"event popup", withEvent,
         [this](MainScene* m) { return tapPopupButton(m, MainScene::kEventPopupTag); },
         MainScene::kEventPopupTag, false, "event", "type=click"},
        {"cross-promotion popup", withPopup,
         [this](MainScene* m) { return tapPopupButton(m, MainScene::kAdPopupTag); },
         MainScene::kAdPopupTag, false, "click", "click_package=com.example.app1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hostBridge->clearCalls();
        // Reports of earlier cases stay in the list, and two cases send a "click". Counting first
        // lets the search below start after the old ones, so an earlier click cannot pass for the
        // new one.
        const std::size_t reportsBefore = c.report ? reports(c.report).size() : 0;
        MainScene* menu = openMenuWith(c.answer);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(c.reach(menu));
        ASSERT_NE(ParentalGate::current(), nullptr);
        ASSERT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
        EXPECT_EQ(pagesAsked(), std::vector<std::string>{});
        EXPECT_FALSE(harness.manager().isPaused());
        if (c.popupTag >= 0) {
            EXPECT_EQ(menu->getChildByTag(c.popupTag) != nullptr, c.popupStays);
        }
        if (!c.report) continue;
        // The report may take some frames to arrive, so the list is fetched again at each step
        // until a matching one is there.
        EXPECT_TRUE(stepUntil([&] {
            const auto sent = reports(c.report);
            return std::any_of(sent.begin() + static_cast<long>(reportsBefore), sent.end(),
                               [&](const std::string& b) { return contains(b, c.reportPart); });
        }));
    }
}

TEST_F(ParentalGateTest, TheQuestionIsANumberInWordsAmongFourNumeralsInThePlayersLanguage) {
    for (bool korean : {true, false}) {
        SCOPED_TRACE(korean ? "Korean" : "English");
        // Chosen before the menu and its gate are built, so both come up in this language.
        setKorean(korean);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
        int previous = 0;
        for (int round = 0; round < ParentalGate::kRounds; ++round) {
            ParentalGate* gate = ParentalGate::current();
            ASSERT_NE(gate, nullptr);
            const int asked = gate->getAskedNumber();
            EXPECT_NE(asked, previous) << "each round asks anew";
            previous = asked;
            EXPECT_EQ(gate->getAskedWords(), ParentalGate::numberInWords(asked, korean));
            // A set drops repeats, so its size of 4 further down proves that the four numbers
            // differ.
            std::set<int> shown;
            for (int tag = 1; tag <= ParentalGate::kChoices; ++tag) {
                auto* numeral = gateItem(gate, tag)->getChildByName<eng::Label>("numeral");
                ASSERT_NE(numeral, nullptr);
                EXPECT_EQ(numeral->getString(), std::to_string(gate->getNumberAt(tag)));
                shown.insert(gate->getNumberAt(tag));
                // 11 to 99 is also the range for which numberInWords gives words; 10 and 100 give
                // an empty text.
                EXPECT_GE(gate->getNumberAt(tag), 11);
                EXPECT_LE(gate->getNumberAt(tag), 99);
                // Large enough for a grown-up's thumb.
                const eng::Rect box = eng::Harness::worldBoundingBox(gateItem(gate, tag));
                EXPECT_GE(box.size.width, 140);
                EXPECT_GE(box.size.height, 120);
            }
            EXPECT_EQ(shown.size(), 4u);
            EXPECT_EQ(gate->getNumberAt(gate->getRightChoiceTag()), asked);
            // The last right answer closes the gate, so the next language starts with none open.
            ASSERT_TRUE(tapGate(harness, gate->getRightChoiceTag()));
        }
    }
}

TEST(ParentalGateWords, NumbersAreWrittenOutInKoreanAndEnglish) {
    // Korean joins the tens digit, 십 and the units digit, so 47 is 사, 십, 칠; a tens digit of one is
    // left out, as in 십일 for 11, and so is a zero unit, as in 이십. English has words of its own
    // below twenty and a hyphen above. The last two rows lie just outside the range on either
    // side.
    const struct {
        int number;
        const char* english;
        const char* korean;
    } cases[] = {
        {11, "eleven", "십일"}, {15, "fifteen", "십오"},       {19, "nineteen", "십구"},
        {20, "twenty", "이십"}, {47, "forty-seven", "사십칠"}, {74, "seventy-four", "칠십사"},
        {80, "eighty", "팔십"}, {99, "ninety-nine", "구십구"}, {10, "", ""},
        {100, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ParentalGate::numberInWords(c.number, false), c.english);
        EXPECT_EQ(ParentalGate::numberInWords(c.number, true), c.korean);
    }
}

// Either one is enough to let the link open its page at once: the last row has the setting on and
// the switch still wins.
TEST_F(ParentalGateTest, TheSettingAndTheRunsSwitchTurnItOff) {
    const struct {
        const char* name;
        bool settingOn;
        bool switchedOff;
        bool gated;
    } cases[] = {
        {"by default", true, false, true},
        {"setting off", false, false, false},
        {"switched off for the run", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.settingOn) {
            // Removes the key instead of writing true, so the case shows that a setting never
            // stored counts as on.
            settings().deleteValueForKey(ParentalGate::kSettingsKey);
        } else {
            settings().setBoolForKey(ParentalGate::kSettingsKey, false);
        }
        // Set in every case, false included, because the value would otherwise carry over from the
        // case before.
        ParentalGate::setSwitchedOff(c.switchedOff);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        hostBridge->clearCalls();
        ASSERT_TRUE(tapHeader(menu, MainScene::kYoutubeTag));
        EXPECT_EQ(ParentalGate::current() != nullptr, c.gated);
        // Without a gate the page must open from the tap itself; with one, nothing may open yet.
        EXPECT_EQ(pagesAsked().size(), c.gated ? 0u : 1u);
        if (c.gated) {
            EXPECT_TRUE(tapGate(harness, ParentalGate::kCloseTag));
        }
    }
}

}  // namespace
}  // namespace game::test
