// The event popup: its caption's fit, the sleep key written on close and on the action
// button, the callback, the event page, an empty list.
#include <filesystem>
#include <fstream>
#include <optional>

#include "AdAppPopup.h"
#include "EventAppPopup.h"
#include "GateTaps.h"
#include "MainSceneTest.h"
#include "engine/media/TextureCache.h"
#include "engine/scene/Label.h"

namespace game::test {
namespace {

// Shows the popup for one prepared event, with its picture already in place, above a button that
// counts stray presses. Each test opens it, taps an item and then checks three results against
// each other: the time stored under the event's sleep key, the number of callbacks to the opener,
// and what the host and the report server were told. The event list and server time must be set
// before open(), because the popup works from them.
class EventAppPopupTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        util().serverTime = kNow;
        EventInfo event;
        event.tbl_key = "spring";
        event.event_name = "Spring ride";
        // Added to the server time to give the end of the sleep; both are in milliseconds, so this
        // is one hour.
        event.interval = 3.6e6;
        event.event_link = "https://events.example.org/spring";
        event.img_url = "http://127.0.0.1/pictures/event_1.png";
        event.btn_text = "Join";
        event.fix_date = 20270039;
        util().eventList = {event};
        // The copy has the file name at the end of img_url, where the popup finds it. copy_file
        // throws if the target exists, so the writable directory must not hold the picture yet.
        std::filesystem::copy_file(kAssets + "server/event_1.png", writableDir() + "event_1.png");
    }
    EventAppPopup* open() {
        EventAppPopup* popup = showOverButton(eng::make<EventAppPopup>([this] { ++callbacks; }));
        harness.advance(0.4);
        return popup;
    }
    // A server time of late 2026 and a date a float cannot hold: both kept to the unit.
    static constexpr double kNow = 1798000000123.0;
    // Made of tbl_key and fix_date, the date printed with six decimals. A float would round the
    // odd 20270039 to 20270040 and so produce a different key.
    static constexpr const char* kKey = "event_spring_20270039.000000";
    int callbacks = 0;
};

TEST_F(EventAppPopupTest, ACaptionWiderThan124PointsIsShrunkToExactly124) {
    const struct {
        const char* text;
        bool wide;
    } cases[] = {{"Go", false}, {"Join the big spring ride", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Changed before open(), since the caption is fitted when the popup is built.
        util().eventList.front().btn_text = c.text;
        EventAppPopup* popup = open();
        auto* label =
            itemUnder(popup, AdAppPopup::kMainButtonTag)->getChildByName<eng::Label>("label");
        ASSERT_NE(label, nullptr);
        const float width = label->getContentSize().width;
        // Makes sure the text falls on the intended side of the limit with the font in use;
        // otherwise the next check would prove nothing.
        ASSERT_EQ(width > 124, c.wide) << width;
        // The content size ignores the scale, so the product is the width on screen. A caption of
        // 200 points would get the scale 0.62, while a narrow one keeps scale 1 and is not
        // stretched.
        EXPECT_FLOAT_EQ(width * label->getScale(), c.wide ? 124 : width);
    }
}

TEST_F(EventAppPopupTest, ClosingPutsTheEventToSleepThenCallsBackOnce) {
    EventAppPopup* popup = open();
    // Showing the event does not put it to sleep; only closing or the action button does.
    EXPECT_FALSE(settings().hasKey(kKey));
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
    // Exact comparison is right here: 1798003600123 is a whole number that a double holds without
    // rounding.
    EXPECT_EQ(settings().getDoubleForKey(kKey, 0), kNow + 3.6e6);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
    EXPECT_FALSE(hostCalled("moveWebView https://events.example.org/spring"));
    // Reports arrive on their own time, so the test waits for one before reading it.
    ASSERT_TRUE(waitForReports("event", 1));
    EXPECT_TRUE(contains(reports("event").front(), "type=show"));
}

// The event's picture is let go of as the popup closes (see AdAppPopup's test).
TEST_F(EventAppPopupTest, ThePictureIsLetGoOfWhenThePopupCloses) {
    const std::string path = writableDir() + "event_1.png";
    EventAppPopup* popup = open();
    EXPECT_NE(eng::TextureCache::shared().textureForKey(path), nullptr);
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
    EXPECT_EQ(eng::TextureCache::shared().textureForKey(path), nullptr);
}

TEST_F(EventAppPopupTest, TheActionButtonSleepsTheEventAndCallsBackOnlyWhenNoPageOpened) {
    // An opened page is followed by the host's resume, which brings the next popup; without
    // one the opener is called back at once, as for a close.
    const struct {
        const char* what;
        std::optional<GateEnd> gate;  // none: the gate is off
        bool hostOpens;
        bool asked;
        int callbacks;
    } cases[] = {
        {"page opened", GateEnd::Answered, true, true, 0},
        {"the host opened nothing", GateEnd::Answered, false, true, 1},
        {"gate closed", GateEnd::Closed, true, false, 1},
        {"wrong pick", GateEnd::WrongPick, true, false, 1},
        {"gate off, page opened", std::nullopt, true, true, 0},
        {"gate off, nothing opened", std::nullopt, false, true, 1},
    };
    // Reports are not cleared between cases, so the expected numbers grow from round to round.
    std::size_t clicks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with the event awake, so the value checked below can only come from
        // this round's tap.
        settings().deleteValueForKey(kKey);
        settings().setBoolForKey(ParentalGate::kSettingsKey, c.gate.has_value());
        hostBridge->setOpensPages(c.hostOpens);
        hostBridge->clearCalls();
        // Reset before open(), so that anything called during the opening would be counted too.
        callbacks = 0;
        EventAppPopup* popup = open();
        ASSERT_TRUE(tapItem(popup, AdAppPopup::kMainButtonTag));
        EXPECT_EQ(settings().getDoubleForKey(kKey, 0), kNow + 3.6e6);
        // The popup leaves at the tap in every case. With the gate on, the second child is the
        // gate itself.
        EXPECT_EQ(harness.runningScene()->getChildrenCount(), c.gate ? 2u : 1u)
            << "gone, the gate over the scene";
        // While the gate is up its outcome is unknown, so the opener must not hear anything yet.
        // With the gate off the outcome is already final.
        EXPECT_EQ(callbacks, c.gate ? 0 : c.callbacks) << "not before the gate went";
        if (c.gate) {
            ASSERT_TRUE(endGate(harness, *c.gate));
        }
        EXPECT_EQ(hostCalled("moveWebView https://events.example.org/spring"), c.asked);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
        // Reported whatever came of the gate.
        ++clicks;
        // Each round adds two reports, one for showing and one for the click: the third case waits
        // for six and then finds three clicks among them.
        ASSERT_TRUE(waitForReports("event", 2 * clicks));
        std::size_t clicked = 0;
        for (const auto& body : reports("event"))
            if (contains(body, "type=click") && contains(body, "event_name=Spring")) ++clicked;
        EXPECT_EQ(clicked, clicks);
    }
}

TEST_F(EventAppPopupTest, BuiltWithNoEventsItCallsBackOnceAndShowsNothing) {
    util().eventList.clear();
    EventAppPopup* popup = open();
    EXPECT_EQ(callbacks, 1);
    // An empty popup puts up no shield, so the tap below reaches the button under it.
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    harness.tap({512, 307});
    harness.step();
    EXPECT_EQ(pressesBelow, 1);
}

TEST_F(EventAppPopupTest, AMissingPictureStillShowsItsButtonsAndCloses) {
    // Takes away the copy made in SetUp, leaving the event without a picture on disk.
    std::filesystem::remove(writableDir() + "event_1.png");
    EventAppPopup* popup = open();
    eng::Node* close = itemUnder(popup, AdAppPopup::kCloseTag);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(harness.isVisibleOnScreen(close));
    EXPECT_TRUE(harness.isVisibleOnScreen(itemUnder(popup, AdAppPopup::kMainButtonTag)));
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 1u);
}

// A picture an older version stored that states 16000x16000 pixels (a few hundred bytes
// that would take 1 GB decoded) is refused from its header when the popup shows it,
// removed from the data folder with one log line, and the popup still works without it.
TEST_F(EventAppPopupTest, APictureBombInTheDataFolderIsRefusedAndRemoved) {
    std::string bomb("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0", 29);
    bomb += std::string(4, '\0') + std::string(200, '\0');
    {
        std::ofstream out(writableDir() + "event_1.png", std::ios::binary | std::ios::trunc);
        out << bomb;
    }
    eng::LogCapture log;
    EventAppPopup* popup = open();
    EXPECT_EQ(log.count("TextureCache: image " + writableDir() +
                        "event_1.png of 16000x16000 is over 4096x4096, refused and removed"),
              1u);
    EXPECT_FALSE(std::filesystem::exists(writableDir() + "event_1.png"));
    EXPECT_TRUE(harness.isVisibleOnScreen(itemUnder(popup, AdAppPopup::kMainButtonTag)));
    ASSERT_TRUE(tapItem(popup, AdAppPopup::kCloseTag));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(EventAppPopupTest, TouchesAroundThePopupReachNothingBelow) {
    EventAppPopup* popup = open();
    // Taps beside the picture are swallowed, and they do not count as closing: the opener is not
    // called.
    tapAround(popup->getChildByTag(0)->getChildByTag(AdAppPopup::kPictureTag));
    EXPECT_EQ(pressesBelow, 0);
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
}  // namespace game::test
