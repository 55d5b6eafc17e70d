// Every asset the game asks for while it is played exists in the generated tree: whole rides
// of each bus in each time, weather and language, and the splash, consent, main menu (with
// events, promotions, settings, notices and questions) and selection in both languages.
// What is asked for is seen, not listed: every name looked up through Files and the sprite
// frame cache, and every animation a skeleton is told to play. Each missing asset is named
// once with the first situation that asked for it.
// The same rides check the scene file lists (SceneFiles, kept in web/scene-files.txt): in
// the browser only what the scenes' loads fetched is there, so every asset opened must be
// in a list that the game loaded on its way there (the page brings the splash's). With
// BUSRIDE_SCENE_FILES=FILE they record the lists instead: each asset under the scene
// whose load came last, written to FILE when the rides are done.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "BusTable.h"
#include "CardAlbum.h"
#include "CardAlbumScene.h"
#include "CommonPopup.h"
#include "GameBusTestFixture.h"
#include "GrownUpsPopup.h"
#include "LogoScene.h"
#include "MainSceneTest.h"
#include "OptionPopup.h"
#include "ParentalGate.h"
#include "PrivacyPopupScene.h"
#include "SceneFiles.h"
#include "SelectCharacterScene.h"
#include "SettingsKeys.h"
#include "SleepScene.h"
#include "TurnPhoneCover.h"
#include "engine/media/Prefetch.h"
#include "engine/media/TextureCache.h"
#include "engine/skeleton/SkeletonDataCache.h"

namespace game::test {
namespace {

// The page's files along one way through the game: what the game's loads fetched (by
// the lists), against every asset of the tree it opens. Recording, the assets opened go
// to the list of the scene loaded last instead.
class FetchedFiles {
  public:
    FetchedFiles() {
        static const std::string kept = BUSRIDE_SOURCE_DIR "/web/scene-files.txt";
        if (recording()) {
            SceneFiles::setLists({});
        } else {
            std::ifstream in(kept);
            std::stringstream text;
            text << in.rdbuf();
            SceneFiles::setLists(SceneFiles::parse(text.str()));
        }
        EXPECT_TRUE(recording() || !SceneFiles::lists().empty()) << "no lists in " << kept;
        eng::Prefetch::shared().setObserver(
            [this](const std::vector<std::string>& names, bool background) {
                if (background) return;  // not sure to be in before the next scene
                std::lock_guard lock(mutex_);
                fetched_.insert(names.begin(), names.end());
            });
        SceneFiles::setObserver([this](const std::string& key) {
            std::lock_guard lock(mutex_);
            key_ = key;
        });
    }
    ~FetchedFiles() {
        eng::Prefetch::shared().setObserver(nullptr);
        SceneFiles::setObserver(nullptr);
        SceneFiles::setLists({});
    }
    FetchedFiles(const FetchedFiles&) = delete;
    FetchedFiles& operator=(const FetchedFiles&) = delete;

    static bool recording() { return std::getenv("BUSRIDE_SCENE_FILES") != nullptr; }

    // A new page that has fetched these scenes' lists (the splash's always), and has
    // none of the files opened before in memory: each is opened again where it is used.
    void openPage(const std::vector<std::string>& keys) {
        eng::TextureCache::shared().removeAllTextures();
        eng::SpriteFrameCache::shared().removeSpriteFrames();
        eng::SkeletonDataCache::shared().clear();
        std::lock_guard lock(mutex_);
        fetched_.clear();
        key_ = "splash";
        for (std::string key : keys) {
            const auto& all = SceneFiles::lists();
            if (const auto it = all.find(key); it != all.end())
                fetched_.insert(it->second.begin(), it->second.end());
        }
        const auto& all = SceneFiles::lists();
        if (const auto it = all.find("splash"); it != all.end())
            fetched_.insert(it->second.begin(), it->second.end());
    }
    void setChecking(bool on) {
        std::lock_guard lock(mutex_);
        checking_ = on;
    }
    void opened(const std::string& asset, const std::string& situation) {
        std::lock_guard lock(mutex_);
        if (recording()) {
            recorded()[key_].insert(asset);
        } else if (checking_ && !fetched_.count(asset)) {
            unfetched_.emplace(asset, situation + " (scene " + key_ + ")");
        }
    }
    std::string report() const {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const auto& [asset, situation] : unfetched_)
            text += "  " + asset + "  (first opened in " + situation + ")\n";
        return text;
    }
    bool complete() const {
        std::lock_guard lock(mutex_);
        return unfetched_.empty();
    }

    // Everything recorded by the tests of this run, written at its end.
    static std::map<std::string, std::set<std::string>>& recorded() {
        static std::map<std::string, std::set<std::string>> lists;
        return lists;
    }

  private:
    mutable std::mutex mutex_;
    std::set<std::string> fetched_;
    std::string key_ = "splash";
    bool checking_ = true;
    std::map<std::string, std::string> unfetched_;
};

// A name with its last number, or its last one-letter part ("_b"), written as '#': the
// game picks among such siblings at random (voices, animals, programmes), so one ride
// opens one of them and the lists take them all.
std::string siblingShape(const std::string& name) {
    const std::size_t slash = name.rfind('/') + 1;  // 0 without a folder
    const std::size_t dot = name.find('.', slash);
    const std::size_t end = dot == std::string::npos ? name.size() : dot;
    for (std::size_t i = end; i-- > slash;) {
        const char c = name[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t from = i;
            while (from > slash && std::isdigit(static_cast<unsigned char>(name[from - 1]))) --from;
            return name.substr(0, from) + "#" + name.substr(i + 1);
        }
        const bool letter = c >= 'a' && c <= 'z' && i > slash && name[i - 1] == '_' &&
                            (i + 1 == end || name[i + 1] == '_');
        if (letter) return name.substr(0, i) + "#" + name.substr(i + 1);
    }
    return name;
}

const char* const kRecordAgain =
    "(a scene opens new files: record the lists again with BUSRIDE_SCENE_FILES=$PWD/web/"
    "scene-files.txt build/dev/tests/test_game --gtest_filter='*AssetCoverage*')";

class RecordedLists : public ::testing::Environment {
  public:
    void TearDown() override {
        const char* path = std::getenv("BUSRIDE_SCENE_FILES");
        if (!path || FetchedFiles::recorded().empty()) return;
        std::map<std::string, std::vector<std::string>> siblings;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().string().substr(kAssets.size());
            siblings[siblingShape(name)].push_back(name);
        }
        SceneFiles::Lists lists;
        for (const auto& [key, names] : FetchedFiles::recorded()) {
            std::set<std::string> all;
            for (const std::string& name : names) {
                all.insert(name);
                for (const std::string& other : siblings[siblingShape(name)]) all.insert(other);
            }
            lists[key] = std::vector<std::string>(all.begin(), all.end());
        }
        std::ofstream(path) << SceneFiles::write(lists);
    }
};
const auto* const kRecordedLists = ::testing::AddGlobalTestEnvironment(new RecordedLists);

// Records, while alive, each asset name asked for but absent, with the situation it was
// asked for in. Names outside the asset tree (the writable directory, downloads) are the
// program's own business and are not recorded.
class AssetMisses {
  public:
    AssetMisses(std::string writable, FetchedFiles& fetched)
        : writable_(std::move(writable)), fetched_(fetched) {
        eng::Files::shared().setLookupObserver([this](const std::string& name, bool found) {
            const std::string asset = fileName(name);
            if (!found) note(asset);
            if (found && !asset.empty()) fetched_.opened(asset, situation());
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
    std::string situation() const {
        std::lock_guard lock(mutex_);
        return situation_;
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
    FetchedFiles& fetched_;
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
    FetchedFiles* fetched_ = nullptr;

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
    void ride(int time, int weather, bool withTheDashboard, unsigned round = 0) {
        // A seed of its own for each ride, so that random choices differ between them.
        seed =
            1000u * (round + 1) + static_cast<unsigned>(GetParam().bus * 10 + time * 3 + weather);
        // A page that came by the menu and the selection, which loads the ride's files.
        fetched_->openPage({SceneFiles::mainKey(), SceneFiles::selectionKey()});
        util().selectedBus = GetParam().bus;
        util().selectedTime = time;
        util().selectedWeather = weather;
        SceneFiles::load(SceneFiles::rideKey(), nullptr, [] {});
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
    FetchedFiles fetched;
    fetched_ = &fetched;
    AssetMisses misses(writableDir(), fetched);
    for (int time = 0; time < 2; ++time) {
        for (int weather = 0; weather < 3; ++weather) {
            const std::string situation = "bus " + std::to_string(c.bus) + ", " + kTimes[time] +
                                          ", " + kWeathers[weather] + ", " + languageName(c.korean);
            SCOPED_TRACE(situation);
            misses.setSituation(situation);
            // Recorded, each ride is played with more seeds, so that the lists hold what
            // the game picks at random (the road's places, passengers, programmes).
            for (unsigned round = 0; round < (FetchedFiles::recording() ? 4u : 1u); ++round)
                ride(time, weather, weather == 0 || round > 0, round);
            misses.readLog(harness.log());
            if (HasFatalFailure()) break;
        }
    }
    EXPECT_TRUE(misses.empty()) << "missing from the asset tree:\n" << misses.report();
    EXPECT_TRUE(fetched.complete()) << "opened but not in a list loaded before:\n"
                                    << fetched.report() << kRecordAgain;
    fetched_ = nullptr;
}

std::string rideName(const ::testing::TestParamInfo<RideCase>& info) {
    std::string bus = BusTable::of(info.param.bus).colour;
    bus[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(bus[0])));
    return bus + languageName(info.param.korean);
}

// Every bus of the table, in each language.
std::vector<RideCase> everyBusAndLanguage() {
    std::vector<RideCase> cases;
    for (const bool korean : {true, false})
        for (int bus = 0; bus < BusTable::count(); ++bus) cases.push_back({bus, korean});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachBusAndLanguage, AssetCoverageRides,
                         ::testing::ValuesIn(everyBusAndLanguage()), rideName);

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
    FetchedFiles fetched;
    AssetMisses misses(writableDir(), fetched);
    for (bool korean : {true, false}) {
        const std::string lang = ", " + languageName(korean);
        setKorean(korean);
        fetched.openPage({});

        misses.setSituation("splash" + lang);
        harness.run(LogoScene::createScene());
        // The notice to turn an upright phone can cover any scene from the first one on.
        {
            TurnPhoneCover upright;
            upright.frameChanged({390, 844});
            look(misses, "splash" + lang, 0.5);
            upright.frameChanged({1024, 614});
        }
        look(misses, "splash" + lang, 4.0);  // the splash waited while it showed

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
        SceneFiles::load(SceneFiles::mainKey(), nullptr, [] {});  // as the consent does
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
        misses.setSituation("grown-ups" + lang);
        ParentalGate::setSwitchedOff(true);  // the gate's own pictures are the gate tour's
        EXPECT_TRUE(tapItem(menu->getHeaderMenu(), MainScene::kSetupTag));
        EXPECT_TRUE(
            tapItem(menu->getChildByTag(MainScene::kOptionTag), OptionPopup::kGrownUpsEntry));
        look(misses, "grown-ups" + lang, 0.5);
        if (auto* panel = menu->getChildByTag<GrownUpsPopup>(MainScene::kGrownUpsTag)) {
            EXPECT_TRUE(tapItem(panel->getMenu(), GrownUpsPopup::kVoices));  // the off picture
        }
        look(misses, "grown-ups" + lang, 0.5);
        EXPECT_TRUE(tapItem(menu->getChildByTag(MainScene::kGrownUpsTag), GrownUpsPopup::kVoices));
        harness.pressBack();
        harness.step();
        ParentalGate::setSwitchedOff(false);
        misses.setSituation("start bar" + lang);
        harness.tapNode(menu->getHeaderMenu()->getChildByName("start"));
        look(misses, "start bar" + lang, 2.0);

        // The notices the menu can show, and every settings layout: the menu's own, on a
        // page that has come no further (the network notice is the first thing it shows).
        fetched.openPage({});
        SceneFiles::load(SceneFiles::mainKey(), nullptr, [] {});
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

        // The card album, empty and with cards (one of each kind names them all), a card
        // shown big; the sleeping bus.
        misses.setSituation("album" + lang);
        settings().setIntegerForKey(SettingsKeys::kAlbumSize, 0);
        SceneFiles::load(SceneFiles::albumKey(), nullptr, [] {});
        harness.run(CardAlbumScene::createScene());
        look(misses, "album" + lang, 0.5);
        for (const char* card :
             {"1-1.png", "1-1_p.png", "1-1_snow.png", "2-1.png", "2-1_p.png", "2-1_snow.png"})
            CardAlbum::keep(0, card);
        SceneFiles::load(SceneFiles::albumKey(), nullptr, [] {});
        harness.run(CardAlbumScene::createScene());
        if (auto* album = layer<CardAlbumScene>())
            harness.tapNode(album->getCardMenu()->getChildByTag(CardAlbumScene::kFirstCardTag));
        look(misses, "album" + lang, 1.0);
        const int chosenBus = util().selectedBus;
        for (int bus = 0; bus < BusTable::count(); ++bus) {
            misses.setSituation("sleep of bus " + std::to_string(bus) + lang);
            util().selectedBus = bus;
            SceneFiles::load(SceneFiles::sleepKey(), nullptr, [] {});
            harness.run(SleepScene::createScene());
            look(misses, "sleep of bus " + std::to_string(bus) + lang, bus == 0 ? 3.0 : 0.5);
        }
        util().selectedBus = chosenBus;

        // The selection: its narration, the choice of each bus, and the ride it opens.
        for (int bus = 0; bus < BusTable::count(); ++bus) {
            const std::string situation = "selection of bus " + std::to_string(bus) + lang;
            misses.setSituation(situation);
            SceneFiles::load(SceneFiles::selectionKey(), nullptr, [] {});  // as the menu does
            harness.run(SelectCharacterScene::createScene());
            look(misses, situation, 3.5);
            auto* selection = layer<SelectCharacterScene>();
            ASSERT_NE(selection, nullptr);
            const eng::Rect box =
                selection->getBusLayer()->getChildByTag<eng::SkeletonNode>(bus)->getBoundingBox();
            // The ride it opens, with weather and time drawn from the clock, is the rides'
            // to check against the lists.
            fetched.setChecking(false);
            harness.tap(selection->getBusLayer()->convertToWorldSpace({box.midX(), box.midY()}));
            look(misses, situation, 4.0);
            fetched.setChecking(true);
        }
    }
    EXPECT_TRUE(misses.empty()) << "missing from the asset tree:\n" << misses.report();
    EXPECT_TRUE(fetched.complete()) << "opened but not in a list loaded before:\n"
                                    << fetched.report() << kRecordAgain;
}

}  // namespace
}  // namespace game::test
