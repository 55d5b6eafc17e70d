// Every asset the game asks for while it is played exists in the generated tree: whole rides
// of each bus in each time, weather and language, and the splash, consent, main menu (with
// events, promotions, settings, notices and questions) and selection in both languages.
// What is asked for is seen, not listed: every name looked up through Files and the sprite
// frame cache, and every animation a skeleton is told to play. Each missing asset is named
// once with the first situation that asked for it.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "CommonPopup.h"
#include "GameBusTestFixture.h"
#include "LogoScene.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "PrivacyPopupScene.h"
#include "SelectCharacterScene.h"

namespace game::test {
namespace {

// Records, while alive, each asset name asked for but absent, with the situation it was
// asked for in. Names outside the asset tree (the writable directory, downloads) are the
// program's own business and are not recorded.
class AssetMisses {
  public:
    explicit AssetMisses(std::string writable) : writable_(std::move(writable)) {
        eng::Files::shared().setLookupObserver([this](const std::string& name, bool found) {
            if (!found) note(fileName(name));
        });
        eng::SpriteFrameCache::shared().setLookupObserver(
            [this](const std::string& name, bool found) {
                if (!found) note("sprite frame " + name);
            });
    }
    ~AssetMisses() {
        eng::Files::shared().setLookupObserver(nullptr);
        eng::SpriteFrameCache::shared().setLookupObserver(nullptr);
    }
    AssetMisses(const AssetMisses&) = delete;
    AssetMisses& operator=(const AssetMisses&) = delete;

    void setSituation(std::string situation) {
        std::lock_guard lock(mutex_);
        situation_ = std::move(situation);
    }
    // Animations asked of skeletons that lack them, and assets that are there but cannot be
    // read, are only told by the log; takes the lines logged since the last call.
    void readLog(eng::LogCapture& log) {
        for (const std::string& line : log.lines()) {
            for (const char* complaint :
                 {" has no animation ", ": cannot read ", "cannot decode image ",
                  "cannot open font ", "(not a sound file?)"}) {
                if (line.find(complaint) != std::string::npos) note(relative(line));
            }
        }
        log.clear();
    }

    // One line per missing asset: "<asset>  (first asked for in <situation>)".
    std::string report() const {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const auto& [asset, situation] : missing_)
            text += "  " + asset + "  (first asked for in " + situation + ")\n";
        return text;
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return missing_.empty();
    }

  private:
    std::string fileName(const std::string& name) const {
        if (name.rfind(kAssets, 0) == 0) return name.substr(kAssets.size());
        if (name.empty() || name.front() == '/') return "";  // outside the tree
        return name;
    }
    static std::string relative(std::string line) {
        for (std::size_t at; (at = line.find(kAssets)) != std::string::npos;)
            line.erase(at, kAssets.size());
        return line;
    }
    void note(const std::string& asset) {
        if (asset.empty()) return;
        std::lock_guard lock(mutex_);
        missing_.emplace(asset, situation_);  // keeps the first situation
    }

    const std::string writable_;
    mutable std::mutex mutex_;  // lookups come from loader threads too
    std::string situation_ = "set-up";
    std::map<std::string, std::string> missing_;
};

std::string languageName(bool korean) {
    return korean ? "Korean" : "English";
}

// ---- Rides ---------------------------------------------------------------------------

struct RideCase {
    int bus;
    bool korean;
};
void PrintTo(const RideCase& c, std::ostream* os) {
    *os << "bus " << c.bus << ", " << languageName(c.korean);
}

class AssetCoverageRides : public GameBusTest, public ::testing::WithParamInterface<RideCase> {
  protected:
    // Taps each dashboard object again and again, each time once it is touchable, so that
    // the programmes and songs chosen at random come round.
    void playWithTheDashboard(int taps) {
        for (int i = 0; i < taps; ++i) {
            for (const auto& object : game->dashboardObjects) {
                const std::optional<eng::Vec2> point = freePointOf(object.get());
                if (!point ||
                    !runUntil([&] { return object->getTag() == GameBus::kTagTouchable; }, 10))
                    continue;
                harness.tap(*point);
            }
        }
    }
    // The stick down and up again, and the horn with nobody waiting.
    void playWithTheControls() {
        for (int i = 0; i < 2; ++i) {
            harness.tap(eng::Harness::worldCentre(game->stick));
            harness.advance(0.5);
        }
        if (!game->boardingOpen && horn()) harness.tapNode(horn());
        harness.advance(0.5);
    }
    // Taps the road animal once one walks by while no passenger waits, if one does soon.
    void tapTheRoadAnimal() {
        const bool walking = runUntil(
            [&] {
                return game->roadAnimal && !game->passengerPending &&
                       game->roadAnimal->getName() == "no" && game->roadAnimal->getScale() > 0.1f &&
                       game->roadAnimal->getScale() < 0.3f;
            },
            60);
        if (walking) tapPosition(game->roadAnimal.get());
    }
    // A point of the object's posed box where neither the wheel (with the horn) nor the
    // stick would take the touch, if there is one.
    std::optional<eng::Vec2> freePointOf(eng::SkeletonNode* object) const {
        const eng::Rect box = object->getBoundingBox();
        for (eng::Vec2 local :
             {eng::Vec2(box.midX(), box.midY()), eng::Vec2(box.midX(), box.maxY() - 5),
              eng::Vec2(box.minX() + 5, box.midY()), eng::Vec2(box.maxX() - 5, box.midY())}) {
            const eng::Vec2 point = object->getParent()->convertToWorldSpace(local);
            if (!eng::Harness::worldBoundingBox(game->wheel).containsPoint(point) &&
                !eng::Harness::worldBoundingBox(game->stick).containsPoint(point))
                return point;
        }
        return std::nullopt;
    }
    // Opens the pause question with the back key and answers "no" with it.
    void pauseAndGoOn() {
        harness.pressBack();
        harness.advance(0.5);
        harness.pressBack();
        harness.advance(0.2);
    }

    // One ride from its opening to its ending and the next ride's opening in the other
    // place; every stage on screen long enough to load what it shows.
    void ride(int time, int weather, bool withTheDashboard) {
        // A seed of its own for each ride, so that random choices differ between them.
        seed = 1000u + static_cast<unsigned>(GetParam().bus * 10 + time * 3 + weather);
        start(GetParam().bus, time, weather);
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
        if (withTheDashboard) {
            playWithTheDashboard(6);
            playWithTheControls();
            tapTheRoadAnimal();
        }
        pauseAndGoOn();
        driveToCabin();
        tapEveryCaller();
        ASSERT_TRUE(runUntil([&] { return game->isEnding; }, 15));
        harness.advance(3.0);
        pauseAndGoOn();
        harness.tap({100, 300});
        ASSERT_TRUE(runUntil([&] { return openingPicture() != nullptr && !game->isEnding; }, 5));
        beginPlay();
        ASSERT_TRUE(waitUntilDriving());
    }
};

TEST_P(AssetCoverageRides, EveryTimeAndWeatherOfTheBusFindsAllItsAssets) {
    static const char* const kTimes[] = {"day", "night"};
    static const char* const kWeathers[] = {"sunny", "rain", "snow"};
    const RideCase c = GetParam();
    settings().setIntegerForKey("is_korean", c.korean ? 1 : 0);
    settings().flush();
    AssetMisses misses(writableDir());
    for (int time = 0; time < 2; ++time) {
        for (int weather = 0; weather < 3; ++weather) {
            const std::string situation = "bus " + std::to_string(c.bus) + ", " + kTimes[time] +
                                          ", " + kWeathers[weather] + ", " + languageName(c.korean);
            SCOPED_TRACE(situation);
            misses.setSituation(situation);
            ride(time, weather, weather == 0);
            misses.readLog(harness.log());
            if (HasFatalFailure()) break;
        }
    }
    EXPECT_TRUE(misses.empty()) << "missing from the asset tree:\n" << misses.report();
}

std::string rideName(const ::testing::TestParamInfo<RideCase>& info) {
    static const char* const kBuses[] = {"Red", "Green", "Blue", "Yellow"};
    return std::string(kBuses[info.param.bus]) + languageName(info.param.korean);
}

INSTANTIATE_TEST_SUITE_P(EachBusAndLanguage, AssetCoverageRides,
                         ::testing::Values(RideCase{0, true}, RideCase{1, true}, RideCase{2, true},
                                           RideCase{3, true}, RideCase{0, false},
                                           RideCase{1, false}, RideCase{2, false},
                                           RideCase{3, false}),
                         rideName);

// ---- Menus and the scenes around the rides -------------------------------------------

class AssetCoverageScenes : public MenuTest {
  protected:
    template <class T>
    T* layer() {
        auto* scene = harness.runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    // Lets the scene run under the situation's name, then takes what the log told.
    void look(AssetMisses& misses, const std::string& situation, double seconds = 1.0) {
        misses.setSituation(situation);
        harness.advance(seconds);
        misses.readLog(harness.log());
    }
};

TEST_F(AssetCoverageScenes, SplashConsentMenuPopupsAndSelectionFindAllTheirAssets) {
    AssetMisses misses(writableDir());
    for (bool korean : {true, false}) {
        const std::string lang = ", " + languageName(korean);
        setKorean(korean);

        misses.setSituation("splash" + lang);
        harness.run(LogoScene::createScene());
        look(misses, "splash" + lang, 4.0);

        misses.setSituation("consent" + lang);
        harness.run(PrivacyPopupScene::createScene());
        harness.advance(0.5);
        if (auto* consent = layer<PrivacyPopupScene>()) {
            for (int tag : {PrivacyPopupScene::kTermsRowTag, PrivacyPopupScene::kPrivacyRowTag})
                harness.tapNode(consent->getMenu()->getChildByTag(tag));
            look(misses, "consent" + lang, 0.5);
        }

        // The menu with two events and three promotions, its settings, the language and
        // quit questions (the quit question brings a promotion).
        InitAnswer answer;
        answer.events = 2;
        answer.popups = 3;
        server.setAnswer(answer.json());
        misses.setSituation("main menu" + lang);
        MainScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        look(misses, "main menu" + lang, 14.0);  // its voices come every 4 s
        if (auto* event = menu->getChildByTag(MainScene::kEventPopupTag)) {
            harness.advance(0.4);
            tapItem(event, 10);
        }
        misses.setSituation("settings" + lang);
        EXPECT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        look(misses, "settings" + lang, 0.5);
        harness.pressBack();
        harness.step();
        misses.setSituation("language question" + lang);
        menu->changeLanguage();
        look(misses, "language question" + lang, 0.5);
        harness.pressBack();
        harness.step();
        misses.setSituation("quit question" + lang);
        harness.pressBack();
        look(misses, "quit question" + lang, 0.5);
        harness.pressBack();
        harness.step();
        misses.setSituation("start bar" + lang);
        harness.tapNode(menu->getHeaderMenu()->getChildByName("start"));
        look(misses, "start bar" + lang, 2.0);

        // The notices the menu can show, and every settings layout.
        for (int variant :
             {CommonPopup::NETWORK_ERROR, CommonPopup::MAINTENANCE, CommonPopup::RPC_EXCEPTION}) {
            misses.setSituation("notice " + std::to_string(variant) + lang);
            showOverButton(eng::make<CommonPopup>(variant, [](int) {}));
            look(misses, "notice " + std::to_string(variant) + lang, 0.5);
        }
        for (auto category : {OptionPopup::FOUR, OptionPopup::FIVE, OptionPopup::SIX}) {
            misses.setSituation("settings layout " + std::to_string(category) + lang);
            showOverButton(eng::make<OptionPopup>(category, [](int) {}));
            look(misses, "settings layout " + std::to_string(category) + lang, 0.5);
        }

        // The selection: its narration, the choice of each bus, and the ride it opens.
        for (int bus = 0; bus < 4; ++bus) {
            const std::string situation = "selection of bus " + std::to_string(bus) + lang;
            misses.setSituation(situation);
            harness.run(SelectCharacterScene::createScene());
            look(misses, situation, 3.5);
            auto* selection = layer<SelectCharacterScene>();
            ASSERT_NE(selection, nullptr);
            const eng::Rect box =
                selection->getBusLayer()->getChildByTag<eng::SkeletonNode>(bus)->getBoundingBox();
            harness.tap(selection->getBusLayer()->convertToWorldSpace({box.midX(), box.midY()}));
            look(misses, situation, 4.0);
        }
    }
    EXPECT_TRUE(misses.empty()) << "missing from the asset tree:\n" << misses.report();
}

}  // namespace
}  // namespace game::test
